#!/usr/bin/env node
// The registry entry for a release: server.json with the bundle's release address and SHA-256.
//   node packaging/registry/fill-server-json.mjs BUNDLE OUTPUT
// The bundle's name carries the version, which must be the entry's: a mismatch is refused.
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const repository = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

export function filledEntry(entry, bundleName, bundleBytes) {
  const version = /^veltu-mcp-(.+)-[a-z0-9]+-[a-z0-9_]+\.mcpb$/.exec(bundleName)?.[1];
  if (version !== entry.version) {
    throw new Error(`${bundleName} is not version ${entry.version} of server.json`);
  }
  const filled = structuredClone(entry);
  const bundle = filled.packages.find((pkg) => pkg.registryType === 'mcpb');
  bundle.identifier = `${entry.repository.url}/releases/download/v${version}/${bundleName}`;
  bundle.fileSha256 = createHash('sha256').update(bundleBytes).digest('hex');
  return filled;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [bundlePath, output] = process.argv.slice(2);
  if (!bundlePath || !output) {
    console.error('usage: fill-server-json.mjs BUNDLE OUTPUT');
    process.exit(2);
  }
  try {
    const entry = JSON.parse(readFileSync(join(repository, 'server.json'), 'utf8'));
    const filled = filledEntry(entry, basename(bundlePath), readFileSync(bundlePath));
    writeFileSync(output, JSON.stringify(filled, null, 2) + '\n');
  } catch (error) {
    console.error(`fill-server-json: ${error.message}`);
    process.exit(1);
  }
}
