// The scripted session of `make demo`: the official MCP TypeScript SDK client (the copy pinned
// for the interop test) drives veltu-mcp, which asks the sample app standing in for Veltu.
//   node scripts/demo_session.mjs SERVER SAMPLE_APP
import { mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { startSampleApp, stopSampleApp } from '../tests/interop/sample_app_process.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const sdk = createRequire(path.join(here, '../tests/interop/package.json'));
const { Client } = sdk('@modelcontextprotocol/sdk/client/index.js');
const { StdioClientTransport } = sdk('@modelcontextprotocol/sdk/client/stdio.js');

const [server, sampleApp] = process.argv.slice(2).map((p) => path.resolve(p));
const dir = mkdtempSync(path.join(tmpdir(), 'veltu-demo-'));
const dbPath = path.join(dir, 'veltu.sqlite');

const say = (text = '') => console.log(text);
const step = (title) => say(`\n== ${title}`);
const indent = (text, prefix = '   ') =>
  text.replace(/\n$/, '').split('\n').map((line) => prefix + line).join('\n');
const firstSentence = (text) => {
  const sentence = text.split(/(?<=\.)\s/)[0];
  return sentence.length > 72 ? `${sentence.slice(0, 71)}…` : sentence;
};
const textOf = (result) => result.content.filter((c) => c.type === 'text').map((c) => c.text).join('');

async function connect(extraArgs) {
  const transport = new StdioClientTransport({
    command: server,
    args: ['--db', dbPath, ...extraArgs],
    env: { HOME: dir, NO_COLOR: '1' },
    stderr: 'ignore', // the server's log; a host keeps it in its own log files
  });
  const client = new Client({ name: 'veltu-demo', version: '1.0.0' });
  await client.connect(transport);
  return client;
}

const call = (client, name, args = {}) => client.callTool({ name, arguments: args });

async function showTools(client) {
  const { tools } = await client.listTools();
  for (const tool of tools) {
    const mark = tool.annotations?.readOnlyHint ? 'read ' : 'WRITE';
    say(`   [${mark}] ${tool.name.padEnd(21)} ${firstSentence(tool.description)}`);
  }
  return tools;
}

async function readWriteSession(client) {
  const info = client.getServerVersion();
  say(`Connected to ${info.name} ${info.version}; the sample app serves four meetings, one still recording.`);

  step('The tools (read tools only look; WRITE tools change meetings)');
  await showTools(client);

  step('search-transcripts {"query": "PDF layout", "limit": 3}');
  const search = await call(client, 'search-transcripts', { query: 'PDF layout', limit: 3 });
  for (const hit of search.structuredContent.results) {
    say(`   ${hit.meetingTitle} [${hit.timestamp}] ${hit.speaker}: ${hit.text}`);
  }

  step('get-transcript {"meeting_id": "m-102", "format": "plain"}');
  const transcript = await call(client, 'get-transcript', { meeting_id: 'm-102', format: 'plain' });
  say(indent(transcript.structuredContent.transcript.split('\n').slice(0, 4).join('\n')));
  say(`   ... latestSegmentAt ${transcript.structuredContent.latestSegmentAt}`);

  step('create-action-point on m-102, then list-action-points');
  const created = await call(client, 'create-action-point', {
    meeting_id: 'm-102',
    description: 'Send Jonas the custom vocabulary timeline',
    assignee_speaker_id: 'spk-priya',
  });
  say(`   created ${created.structuredContent.id}: ${created.structuredContent.description}`);
  const listed = await call(client, 'list-action-points', { meeting_id: 'm-102' });
  for (const point of listed.structuredContent.actionPoints) {
    const owner = point.assignee ? point.assignee.label : 'unassigned';
    say(`   ${point.id.padEnd(5)} ${point.status.padEnd(9)} ${point.description} (${owner})`);
  }

  step('prompts/get summarize-meeting {"meeting_id": "m-103"}');
  const prompt = await client.getPrompt({ name: 'summarize-meeting', arguments: { meeting_id: 'm-103' } });
  say(`   ${prompt.description}`);
  say(indent(prompt.messages[0].content.text.split('\n').slice(0, 5).join('\n'), '   | '));
  say('   | ...');

  step('resources/list, then resources/read meeting://m-101/summary');
  const { resources } = await client.listResources();
  say(`   ${resources.length} resources, such as ${resources.slice(0, 3).map((r) => r.uri).join(', ')}`);
  const read = await client.readResource({ uri: 'meeting://m-101/summary' });
  say(indent(read.contents[0].text, '   | '));
}

async function readOnlySession() {
  step('The same server with --read-only (library mode)');
  const client = await connect(['--read-only']);
  const tools = await showTools(client);
  say(`   ${tools.length} tools, all read-only; no prompts, no resources.`);
  const open = await call(client, 'get-open-meeting');
  say('   get-open-meeting answers as text fenced as data:');
  const lines = textOf(open).split('\n');
  const { meeting } = JSON.parse(lines.slice(2, -2).join('\n'));
  say(indent(lines.slice(0, 2).join('\n'), '   | '));
  say(`   | {"appRunning": true, "meeting": {"title": "${meeting.title}", "state": "${meeting.state}", ...}}`);
  say(`   | ${lines.at(-2)}`);
  try {
    await call(client, 'update-summary', { meeting_id: 'm-101', content: 'x' });
  } catch (error) {
    say(`   update-summary is refused: ${error.message}`);
  }
  await client.close();
}

async function appStoppedSession(client) {
  step('The app is stopped: what the assistant sees');
  const search = await call(client, 'search-transcripts', { query: 'budget' });
  say(`   search-transcripts -> isError ${search.isError}: "${textOf(search)}"`);
  const open = await call(client, 'get-open-meeting');
  say(`   get-open-meeting   -> ${JSON.stringify(open.structuredContent)}`);
  const imported = await call(client, 'import-file', { file_path: '/tmp/call.m4a' });
  say(`   import-file        -> isError ${imported.isError}: "${textOf(imported)}"`);
  const prompt = await client.getPrompt({ name: 'find-action-items', arguments: { meeting_id: 'm-101' } });
  say(`   find-action-items  -> "${prompt.messages[0].content.text}"`);
}

let app;
// Also when the demo ends early (an output pipe closed, an uncaught error): no app left behind.
process.on('exit', () => {
  app?.kill('SIGTERM');
  rmSync(dir, { recursive: true, force: true });
});
try {
  say('veltu-mcp demo: a real MCP client (the official TypeScript SDK) starts veltu-mcp, which');
  say(`asks the sample app standing in for Veltu on ${path.join(dir, 'mcp-bridge.sock')}.`);
  app = await startSampleApp(sampleApp, dir);
  const client = await connect([]);
  await readWriteSession(client);
  await readOnlySession();
  await stopSampleApp(app);
  app = undefined;
  await appStoppedSession(client);
  await client.close();

  step('Point your own assistant at the sample app');
  const bin = path.dirname(server);
  say('   1. Start it and leave it running:');
  say(`        ${sampleApp} /tmp/veltu-sample`);
  say("   2. Print the configuration for your assistant's host (and check that the app answers):");
  say(`        ${path.join(bin, 'veltu-mcp-check')} --db /tmp/veltu-sample/veltu.sqlite`);
  say('      It gives the server the absolute path and "--db", "/tmp/veltu-sample/veltu.sqlite".');
  say('   3. Restart the host and ask: "What did we decide in the Q4 roadmap review?"');
} catch (error) {
  console.error(`demo failed: ${error.message}`);
  process.exitCode = 1;
} finally {
  if (app) await stopSampleApp(app);
  rmSync(dir, { recursive: true, force: true });
}
