// The .mcpb bundle as a desktop host uses it: unpacked, its manifest's mcp_config filled in with
// ${__dirname} and the user's settings by the bundle library's own substitution, the server
// started from that command and environment, and a real SDK client session against the sample
// app. VELTU_MCPB_DIR holds the bundle that `make mcpb` (or its ctest twin) built.
import assert from 'node:assert/strict';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { getMcpConfigForManifest, unpackExtension } from '@anthropic-ai/mcpb';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';

import { startSampleApp, stopSampleApp } from './sample_app_process.mjs';

const bundleDir = process.env.VELTU_MCPB_DIR;
const sampleApp = process.env.VELTU_SAMPLE_APP_BINARY;
const appFolder = path.join('Library', 'Application Support', 'Veltu-Kesh');

describe('the bundle, installed and started as a host does', () => {
  const scratch = mkdtempSync(path.join(tmpdir(), 'veltu-mcpb-'));
  const home = path.join(scratch, 'home');
  const emptyHome = path.join(scratch, 'empty-home');
  const elsewhere = path.join(scratch, 'elsewhere');
  const installed = path.join(scratch, 'installed');
  let manifest;
  const apps = [];

  before(async () => {
    const bundles = readdirSync(bundleDir).filter((name) => name.endsWith('.mcpb'));
    assert.equal(bundles.length, 1, `one bundle in ${bundleDir}: ${bundles}`);
    await unpackExtension({ mcpbPath: path.join(bundleDir, bundles[0]), outputDir: installed, silent: true });
    manifest = JSON.parse(readFileSync(path.join(installed, 'manifest.json'), 'utf8'));
    // One app in the default place under HOME, another one where only the setting leads.
    apps.push(await startSampleApp(sampleApp, path.join(home, appFolder)));
    apps.push(await startSampleApp(sampleApp, elsewhere));
  });

  after(async () => {
    await Promise.all(apps.map(stopSampleApp));
    rmSync(scratch, { recursive: true, force: true });
  });

  test('the manifest describes a binary server for this platform with both settings', () => {
    assert.equal(manifest.server.type, 'binary');
    assert.equal(manifest.server.entry_point, 'server/veltu-mcp');
    assert.deepEqual(manifest.compatibility.platforms, [process.platform]);
    assert.equal(manifest.server.mcp_config.env.NO_COLOR, '1');
    assert.deepEqual(Object.keys(manifest.user_config).sort(), ['db_path', 'read_only']);
    assert.equal(manifest.user_config.read_only.default, false);
    assert.equal(manifest.tools.length, 16);
    assert.deepEqual(manifest.prompts.map((prompt) => prompt.name).sort(), ['find-action-items', 'summarize-meeting']);
  });

  // The user's settings as the install dialog saves them, and what the session must then offer.
  const cases = [
    { name: 'defaults', userConfig: {}, tools: 16, prompts: 2 },
    { name: 'read-only on', userConfig: { read_only: true }, tools: 7, prompts: 0 },
    // No app under this HOME: only the setting leads to one.
    { name: 'a database path', userConfig: { db_path: path.join(elsewhere, 'veltu.sqlite') }, home: emptyHome, tools: 16, prompts: 2 },
    { name: 'a blank database path', userConfig: { db_path: '' }, tools: 16, prompts: 2 },
    { name: 'read-only off, written out', userConfig: { read_only: false, db_path: '' }, tools: 16, prompts: 2 },
  ];

  for (const c of cases) {
    test(`${c.name}: ${c.tools} tools, and a call reaches the app`, async () => {
      const userHome = c.home ?? home;
      const config = await getMcpConfigForManifest({
        manifest,
        extensionPath: installed,
        systemDirs: { HOME: userHome },
        userConfig: c.userConfig,
        pathSeparator: path.sep,
      });
      assert.ok(config, 'no configuration is missing');
      assert.equal(config.command, path.join(installed, 'server/veltu-mcp'));
      const client = new Client({ name: 'bundle-host', version: '1.0.0' });
      // A host passes the configuration's environment over a small base of its own.
      await client.connect(new StdioClientTransport({
        command: config.command,
        args: config.args,
        env: { HOME: userHome, PATH: process.env.PATH, ...config.env },
        stderr: 'ignore',
      }));
      try {
        const { tools } = await client.listTools();
        assert.equal(tools.length, c.tools);
        assert.equal(tools.every((tool) => manifest.tools.some((listed) => listed.name === tool.name)), true);
        if (c.prompts > 0) {
          assert.equal((await client.listPrompts()).prompts.length, c.prompts);
        }
        const result = await client.callTool({ name: 'list-meetings', arguments: {} });
        assert.notEqual(result.isError, true, JSON.stringify(result.content));
        assert.match(JSON.stringify(result), /Q4 roadmap review/i);
      } finally {
        await client.close();
      }
    });
  }
});
