// A small stand-in for the desktop app on the bridge socket, and the set-up and checks that every
// interop suite shares: each client, in each mode, lists, calls a tool of each reply kind, gets
// a prompt and reads a resource, and each answer is compared with what its era must show.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

export const binary = process.env.VELTU_MCP_BINARY;
assert.ok(binary, 'VELTU_MCP_BINARY names the built server');

// The value every structured tool answer that is no object carries.
export const listed = [{ id: 'm1', title: 'Standup' }];

// Answers each bridge request from its kind and name.
function answerFor(request) {
  switch (request.kind) {
    case 'mcpTool':
    case 'readTool':
      switch (request.name) {
        case 'get-open-meeting':
          return { kind: 'structured', value: { appRunning: true, meeting: null } };
        case 'get-transcript':
          return { kind: 'text', message: `transcript of ${request.args.meeting_id}`, isError: false };
        case 'get-summary':
          return { kind: 'text', message: 'no such meeting', isError: true };
        case 'list-meetings':
          return { kind: 'structured', value: listed };
        case 'delete-action-point':
          return { kind: 'failed', message: 'database is locked' };
        default:
          return { kind: 'structured', value: { tool: request.name, args: request.args } };
      }
    case 'mcpPrompt':
      return { kind: 'prompt', text: `notes for ${request.args.meeting_id}` };
    case 'mcpResourceList':
      return {
        kind: 'resourceList',
        entries: [{ uri: 'meeting://42', name: 'Standup', description: 'Daily standup' }],
      };
    case 'mcpResourceRead':
      if (request.uri === 'meeting://404') {
        return { kind: 'notFound', message: 'no such meeting' };
      }
      return { kind: 'resource', uri: request.uri, text: '{"title":"Standup"}' };
    case 'startImport':
      return { meetingId: 'm-1' };
    default:
      return { kind: 'failed', message: 'unknown request' };
  }
}

// Listens in `dir` and keeps every request it got.
export function startStandInApp(dir) {
  const requests = [];
  const server = net.createServer((socket) => {
    let buffered = '';
    socket.setEncoding('utf8');
    socket.on('data', (chunk) => {
      buffered += chunk;
      const end = buffered.indexOf('\n');
      if (end < 0) return;
      const request = JSON.parse(buffered.slice(0, end));
      requests.push(request);
      socket.end(`${JSON.stringify(answerFor(request))}\n`);
    });
    socket.on('error', () => {});
  });
  return new Promise((resolve) => {
    server.listen(path.join(dir, 'mcp-bridge.sock'), () => resolve({ server, requests }));
  });
}

// The server's command line for the stand-in in `dir`.
export function serverParameters(dir, libraryMode) {
  return {
    command: binary,
    args: ['--db', path.join(dir, 'veltu.sqlite'), ...(libraryMode ? ['--read-only'] : [])],
    env: { HOME: dir, NO_COLOR: '1' },
    stderr: 'pipe',
  };
}

// Registers the suite's set-up: a stand-in app in a fresh directory and a client connected by
// `connect(parameters)`. The returned object is filled in before the first test runs.
export function sessionForSuite(libraryMode, connect) {
  const session = {};
  before(async () => {
    session.dir = mkdtempSync(path.join(tmpdir(), 'veltu-interop-'));
    session.app = await startStandInApp(session.dir);
    session.client = await connect(serverParameters(session.dir, libraryMode));
  });
  after(async () => {
    await session.client?.close();
    session.app?.server.close();
    rmSync(session.dir, { recursive: true, force: true });
  });
  return session;
}

export async function rejectsWithCode(promise, code) {
  await assert.rejects(promise, (error) => {
    assert.equal(error.code, code, `expected code ${code}, got ${error}`);
    return true;
  });
}

const text = (value) => ({ type: 'text', text: value });

// What a client of `era` ('2024-11-05', '2025-11-25' or 'modern') must read for a structured
// value: its compact JSON text always, for hosts that read only the content, and the value beside
// it where the revision can hold it (a session's revision only an object).
export function structuredAnswer(value, era) {
  const copy = [text(JSON.stringify(value))];
  const isObject = value !== null && typeof value === 'object' && !Array.isArray(value);
  if (era !== 'modern' && !isObject) return { content: copy, isError: false };
  return { content: copy, structuredContent: value, isError: false };
}

// The members of a tool result that every era has, to compare whole.
function toolAnswer(result) {
  const answer = { content: result.content, isError: result.isError ?? false };
  if (result.structuredContent !== undefined) answer.structuredContent = result.structuredContent;
  return answer;
}

// The checks every client passes in both modes. `era` says what its answers must look like;
// `clientInfo` is the identity the app must be told.
export function describeClient(name, { era, clientInfo, connect }) {
  const resourceNotFound = era === 'modern' ? -32602 : -32002;

  describe(`${name}, normal mode`, () => {
    const session = sessionForSuite(false, connect);

    test('lists the sixteen tools, two prompts and three templates', async () => {
      const { tools } = await session.client.listTools();
      assert.equal(tools.length, 16);
      assert.deepEqual(tools.map((tool) => tool.name), tools.map((tool) => tool.name).sort());
      const { prompts } = await session.client.listPrompts();
      assert.deepEqual(prompts.map((prompt) => prompt.name), ['find-action-items', 'summarize-meeting']);
      const { resourceTemplates } = await session.client.listResourceTemplates();
      assert.equal(resourceTemplates.length, 3);
    });

    test('every reply kind reads as its era says', async () => {
      const call = async (tool, args) =>
        toolAnswer(await session.client.callTool({ name: tool, arguments: args }));
      assert.deepEqual(
        await call('get-open-meeting', {}),
        structuredAnswer({ appRunning: true, meeting: null }, era),
      );
      assert.deepEqual(await call('list-meetings', {}), structuredAnswer(listed, era));
      assert.deepEqual(await call('get-transcript', { meeting_id: '42' }), {
        content: [text('transcript of 42')],
        isError: false,
      });
      assert.deepEqual(await call('get-summary', { meeting_id: '42' }), {
        content: [text('no such meeting')],
        isError: true,
      });
      assert.deepEqual(
        await call('import-file', { file_path: '/tmp/call.m4a' }),
        structuredAnswer({ meetingId: 'm-1', started: true }, era),
      );
      await rejectsWithCode(session.client.callTool({ name: 'delete-action-point', arguments: { id: 'a' } }), -32603);
      await rejectsWithCode(session.client.callTool({ name: 'no-such-tool', arguments: {} }), -32602);
    });

    test('the app is told who the client is', () => {
      const sent = session.app.requests.find((request) => request.name === 'get-transcript');
      assert.equal(sent.kind, 'mcpTool');
      assert.deepEqual(sent.client, clientInfo);
    });

    test('a prompt comes through the app', async () => {
      const prompt = await session.client.getPrompt({ name: 'summarize-meeting', arguments: { meeting_id: '42' } });
      assert.match(prompt.description, /^Generate comprehensive meeting notes/);
      assert.deepEqual(prompt.messages, [{ role: 'user', content: text('notes for 42') }]);
    });

    test('resources are listed and read through the app', async () => {
      const { resources } = await session.client.listResources();
      assert.deepEqual(resources, [
        { uri: 'meeting://42', name: 'Standup', description: 'Daily standup', mimeType: 'application/json' },
      ]);
      const read = await session.client.readResource({ uri: 'meeting://42' });
      assert.deepEqual(read.contents, [{ uri: 'meeting://42', mimeType: 'text', text: '{"title":"Standup"}' }]);
      await rejectsWithCode(session.client.readResource({ uri: 'meeting://404' }), resourceNotFound);
    });
  });

  describe(`${name}, library mode`, () => {
    const session = sessionForSuite(true, connect);

    test('lists the seven read tools and nothing else', async () => {
      const { tools } = await session.client.listTools();
      assert.equal(tools.length, 7);
      assert.deepEqual((await session.client.listPrompts()).prompts, []);
      assert.deepEqual((await session.client.listResources()).resources, []);
      assert.deepEqual((await session.client.listResourceTemplates()).resourceTemplates, []);
    });

    test('text reads as text, a structured reply is refused', async () => {
      const result = await session.client.callTool({ name: 'get-transcript', arguments: { meeting_id: '7' } });
      assert.deepEqual(toolAnswer(result), { content: [text('transcript of 7')], isError: false });
      assert.equal(session.app.requests.at(-1).kind, 'readTool');
      assert.deepEqual(session.app.requests.at(-1).client, clientInfo);
      await rejectsWithCode(session.client.callTool({ name: 'list-meetings', arguments: {} }), -32603);
    });

    test('prompts and resources are refused without contacting the app', async () => {
      const before = session.app.requests.length;
      await rejectsWithCode(
        session.client.getPrompt({ name: 'summarize-meeting', arguments: { meeting_id: '7' } }),
        -32602,
      );
      await rejectsWithCode(session.client.readResource({ uri: 'meeting://7' }), resourceNotFound);
      assert.equal(session.app.requests.length, before);
    });
  });
}
