#!/usr/bin/env node
// Builds veltu-mcp-<version>-<os>-<arch>.mcpb from a built veltu-mcp with the pinned bundle CLI:
//   node packaging/mcpb/build-bundle.mjs BINARY OUTPUT_DIR [--arch NAME]
// The version, tools and prompts come from BINARY itself, the repository facts from server.json;
// the platform is the one this runs on. Prints the bundle's path.
import { spawnSync } from 'node:child_process';
import { chmodSync, copyFileSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { listings, serverVersion } from './catalogue.mjs';
import { iconPng } from './icon.mjs';
import { bundleManifest } from './manifest.mjs';

const repository = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const mcpbCli = join(repository, 'tests/interop/node_modules/@anthropic-ai/mcpb/dist/cli/cli.js');

// Node's names for the machine, as the bundle format and release names use them.
const archNames = { x64: 'x86_64', arm64: 'arm64' };

function mcpb(...args) {
  const result = spawnSync(process.execPath, [mcpbCli, ...args], { encoding: 'utf8' });
  if (result.status !== 0) {
    throw new Error(`mcpb ${args.join(' ')} failed (${result.status}):\n${result.stdout}${result.stderr}`);
  }
}

function main(argv) {
  const [binary, outputDir] = argv.filter((arg, i) => !arg.startsWith('--') && argv[i - 1] !== '--arch');
  if (!binary || !outputDir) {
    throw new Error('usage: build-bundle.mjs BINARY OUTPUT_DIR [--arch NAME]');
  }
  const archFlag = argv.indexOf('--arch');
  const arch = archFlag >= 0 ? argv[archFlag + 1] : (archNames[process.arch] ?? process.arch);

  const version = serverVersion(binary);
  const manifest = bundleManifest({
    version,
    platform: process.platform,
    full: listings(binary, false),
    readOnly: listings(binary, true),
    registryEntry: JSON.parse(readFileSync(join(repository, 'server.json'), 'utf8')),
  });

  const staging = join(outputDir, 'bundle');
  rmSync(staging, { recursive: true, force: true });
  mkdirSync(join(staging, 'server'), { recursive: true });
  copyFileSync(binary, join(staging, 'server/veltu-mcp'));
  chmodSync(join(staging, 'server/veltu-mcp'), 0o755);
  writeFileSync(join(staging, 'icon.png'), iconPng());
  writeFileSync(join(staging, 'manifest.json'), JSON.stringify(manifest, null, 2) + '\n');

  mcpb('validate', join(staging, 'manifest.json'));
  // The output folder holds this one bundle, never one of an earlier version beside it.
  for (const earlier of readdirSync(outputDir).filter((name) => name.endsWith('.mcpb'))) {
    rmSync(join(outputDir, earlier));
  }
  const bundle = resolve(outputDir, `veltu-mcp-${version}-${process.platform}-${arch}.mcpb`);
  mcpb('pack', staging, bundle);
  console.log(bundle);
}

try {
  main(process.argv.slice(2));
} catch (error) {
  console.error(`build-bundle: ${error.message}`);
  process.exit(1);
}
