// The registry entry: the committed server.json and the one a release fills in both validate
// against the registry's schema, and both carry the project's one version.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import Ajv from 'ajv';
import addFormats from 'ajv-formats';

import { filledEntry } from '../../packaging/registry/fill-server-json.mjs';

const repository = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const readJson = (file) => JSON.parse(readFileSync(path.join(repository, file), 'utf8'));
const projectVersion = process.env.VELTU_PROJECT_VERSION;

const ajv = new Ajv({ allErrors: true, strict: false });
addFormats(ajv);
const validate = ajv.compile(readJson('packaging/registry/server.schema.json'));

function assertValid(entry) {
  assert.equal(validate(entry), true, JSON.stringify(validate.errors, null, 2));
}

describe('server.json', () => {
  const entry = readJson('server.json');

  test('validates against the registry schema', () => assertValid(entry));

  test('the schema catches a broken entry', () => {
    const broken = structuredClone(entry);
    broken.name = 'no slash here';
    broken.packages[0].fileSha256 = 'not a digest';
    delete broken.packages[0].transport;
    assert.equal(validate(broken), false);
    assert.deepEqual(validate.errors.map((error) => error.instancePath).sort(),
      ['/name', '/packages/0', '/packages/0/fileSha256']);
  });

  test("carries the project's version everywhere", () => {
    assert.equal(entry.version, projectVersion);
    for (const pkg of entry.packages) {
      assert.equal(pkg.version, projectVersion);
      assert.match(pkg.identifier, new RegExp(`/v${projectVersion.replaceAll('.', '\\.')}/veltu-mcp-`));
    }
  });

  test('offers the bundle over stdio with both settings as environment variables', () => {
    const [bundle] = entry.packages;
    assert.equal(bundle.registryType, 'mcpb');
    assert.deepEqual(bundle.transport, { type: 'stdio' });
    assert.deepEqual(bundle.environmentVariables.map((variable) => variable.name), ['VELTU_READ_ONLY', 'VELTU_DB_SETTING']);
  });
});

describe('server.json as a release fills it in', () => {
  const entry = readJson('server.json');

  test('with the built bundle: its address and SHA-256, and still valid', () => {
    const dir = process.env.VELTU_MCPB_DIR;
    const name = readdirSync(dir).find((file) => file.endsWith('.mcpb'));
    const bytes = readFileSync(path.join(dir, name));
    const filled = filledEntry(entry, name, bytes);
    assertValid(filled);
    assert.equal(filled.packages[0].fileSha256, createHash('sha256').update(bytes).digest('hex'));
    assert.equal(filled.packages[0].identifier, `${entry.repository.url}/releases/download/v${projectVersion}/${name}`);
  });

  test('a bundle of another version is refused', () => {
    assert.throws(() => filledEntry(entry, 'veltu-mcp-0.0.1-darwin-universal.mcpb', Buffer.from('x')),
      /is not version/);
  });
});
