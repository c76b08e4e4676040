// The schema check on answers made up to fit and to fail, and the recordings check on
// recordings made up likewise: a check that let everything through would leave every suite
// that uses it passing.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { Conversation, revisions } from './answer_schemas.mjs';

const checker = fileURLToPath(new URL('check_transcripts.mjs', import.meta.url));

const line = (message) => JSON.stringify(message);
const request = (id, method, params = {}) => line({ jsonrpc: '2.0', id, method, params });
const result = (id, value) => line({ jsonrpc: '2.0', id, result: value });
const error = (id, code, message) => line({ jsonrpc: '2.0', id, error: { code, message } });
const unreadable = { jsonrpc: '2.0', error: { code: -32700, message: 'Parse error' } };
const modern = (params = {}) => ({
  ...params,
  _meta: { 'io.modelcontextprotocol/protocolVersion': '2026-07-28', 'io.modelcontextprotocol/clientCapabilities': {} },
});

// A session whose initialize answer negotiated `version`.
function session(version) {
  const conversation = new Conversation();
  conversation.clientLine(request(0, 'initialize', { protocolVersion: version }));
  const answer = conversation.serverLine(
    result(0, { protocolVersion: version, capabilities: {}, serverInfo: { name: 'veltu', version: '1' } }),
  );
  assert.equal(answer.kind, 'answer');
  assert.deepEqual(answer.problems, []);
  return conversation;
}

// The kind and problems of `answer` to the client lines `sent`.
function check(conversation, sent, answer) {
  for (const text of sent) conversation.clientLine(text);
  return conversation.serverLine(answer);
}

const tool = (inputSchema) => ({ name: 'get-meeting', inputSchema });
const objectSchema = { $schema: 'https://json-schema.org/draft/2020-12/schema', type: 'object' };

const cases = [
  ['a fitting tool result', '2025-06-18', [request(1, 'tools/call')], result(1, { content: [] }), []],
  [
    'a structured value that is no object, in 2025-06-18',
    '2025-06-18',
    [request(1, 'tools/call')],
    result(1, { content: [], structuredContent: [1] }),
    [/CallToolResult: answer\.result\/structuredContent must be object/],
  ],
  [
    'the same in 2024-11-05, whose results take any member',
    '2024-11-05',
    [request(1, 'tools/call')],
    result(1, { content: [], structuredContent: [1] }),
    [],
  ],
  [
    'an echoed revision older than all is held to the oldest',
    '1.0',
    [request(1, 'tools/call')],
    result(1, { content: 'text' }),
    [/^2024-11-05 CallToolResult: answer\.result\/content must be array/],
  ],
  [
    'a modern request answered without resultType',
    '2025-06-18',
    [request(1, 'tools/list', modern())],
    result(1, { tools: [] }),
    [/^2026-07-28 JSONRPCResultResponse: answer\/result must have required property 'resultType'/],
  ],
  [
    'a modern request answered with resultType',
    null,
    [request('d', 'server/discover', modern())],
    result('d', {
      resultType: 'complete',
      cacheScope: 'public',
      ttlMs: 0,
      supportedVersions: ['2026-07-28'],
      capabilities: {},
      serverInfo: { name: 'veltu', version: '1' },
    }),
    [],
  ],
  [
    'a tool whose input schema does not compile',
    '2025-06-18',
    [request(1, 'tools/list')],
    result(1, { tools: [tool(objectSchema), tool({ type: 'object', properties: { a: { type: 'nope' } } })] }),
    [/^tool "get-meeting" inputSchema does not compile: .*type/],
  ],
  [
    'a tool whose input schema names an unknown dialect',
    '2025-06-18',
    [request(1, 'tools/list')],
    result(1, { tools: [tool({ $schema: 'https://example.com/dialect', type: 'object' })] }),
    [/names a dialect this check does not know/],
  ],
  ['a result nobody asked for', '2025-06-18', [], result(7, {}), [/answers id 7, which no request awaits/]],
  [
    'an initialize answered where the revision has none',
    null,
    [request(1, 'initialize', modern())],
    result(1, { resultType: 'complete' }),
    [/2026-07-28 has no initialize, yet it was answered/],
  ],
  ['an error answer with the request id', '2025-06-18', [request('x', 'nope')], error('x', -32601, 'nope'), []],
  ['a line that is not JSON', '2025-06-18', [], 'oops', [/^not JSON$/]],
];

for (const [name, version, sent, answer, expected] of cases) {
  test(name, () => {
    const conversation = version === null ? new Conversation() : session(version);
    const { kind, problems } = check(conversation, sent, answer);
    assert.equal(kind, 'answer');
    assert.equal(problems.length, expected.length, problems.join('\n'));
    expected.forEach((pattern, index) => assert.match(problems[index], pattern));
  });
}

test('every revision is vendored', () => {
  assert.deepEqual(revisions, ['2024-11-05', '2025-03-26', '2025-06-18', '2025-11-25', '2026-07-28']);
});

// The id of an answer to an unreadable line: before any initialize answer the newest
// initialize revision (2025-11-25) leaves it out; sessions of revisions whose error answers
// need an id take null, as JSON-RPC 2.0 gives it.
const unreadableCases = [
  [
    'null before initialize',
    null,
    { ...unreadable, id: null },
    [/2025-11-25 JSONRPCErrorResponse: answer\/id must be/],
  ],
  ['left out before initialize', null, unreadable, []],
  ['left out in 2025-11-25', '2025-11-25', unreadable, []],
  ['null in 2025-06-18', '2025-06-18', { ...unreadable, id: null }, []],
  [
    'left out in 2025-06-18',
    '2025-06-18',
    unreadable,
    [/2025-06-18: the answer to an unreadable line needs "id": null/],
  ],
  [
    'null in 2024-11-05, the rest still checked',
    '2024-11-05',
    { jsonrpc: '2.0', id: null, error: { code: 'x', message: 'm' } },
    [/answer\/error\/code must be integer/],
  ],
];

for (const [name, version, answer, expected] of unreadableCases) {
  test(`an unreadable line's answer with its id ${name}`, () => {
    const conversation = version === null ? new Conversation() : session(version);
    // A request whose id is no string or number is unreadable too: its answer is not its own.
    const { kind, problems } = check(conversation, [line({ jsonrpc: '2.0', id: null, method: 'ping' })], line(answer));
    assert.equal(kind, 'unreadable');
    assert.equal(problems.length, expected.length, problems.join('\n'));
    expected.forEach((pattern, index) => assert.match(problems[index], pattern));
  });
}

test('only the first initialize answer sets the session revision', () => {
  const conversation = session('2025-06-18');
  const again = { protocolVersion: '2024-11-05', capabilities: {}, serverInfo: { name: 'veltu', version: '1' } };
  assert.equal(check(conversation, [request(1, 'initialize')], result(1, again)).revision, '2024-11-05');
  const { revision } = check(conversation, [request(2, 'ping')], result(2, {}));
  assert.equal(revision, '2025-06-18');
});

test('the revision in force', () => {
  const meta = (version) => ({ _meta: { 'io.modelcontextprotocol/protocolVersion': version } });
  const cases = [
    [null, {}, '2025-11-25'], // before any initialize answer: the newest that initialize negotiates
    ['2025-06-18', {}, '2025-06-18'],
    ['2025-05-01', {}, '2025-03-26'], // an echoed name between two revisions
    ['1.0', {}, '2024-11-05'],
    ['2025-06-18', meta('2026-07-28'), '2026-07-28'], // a request's own revision wins
    [null, meta('2099-01-01'), '2026-07-28'], // one the server does not speak: the newest rules
  ];
  for (const [version, params, expected] of cases) {
    const conversation = version === null ? new Conversation() : session(version);
    const { revision } = check(conversation, [request(1, 'ping', params)], result(1, {}));
    assert.equal(revision, expected, `session ${version}, params ${JSON.stringify(params)}`);
  }
});

// check_transcripts.mjs on recordings made up here: what it passes, fails and skips.
test('the end-to-end recordings check', () => {
  const ping = '> {"jsonrpc":"2.0","id":1,"method":"ping"}';
  const answered = '< {"jsonrpc":"2.0","id":1,"result":{}}';
  const cases = [
    ['no recordings: no test ran', null, 77, /no recordings/],
    ['a test that sent nothing', [''], 0, /0 lines of 1 recordings/],
    ['an answered request', [`${ping}\n${answered}\n`], 0, /1 lines of 1 recordings checked \(1 by 2025-11-25\)/],
    ['requests and not one answer', [`${ping}\n`, ''], 1, /1 requests were recorded and not one line/],
    ['a wrong answer', [`${ping}\n< {"jsonrpc":"2.0","id":1,"result":[]}\n`], 1, /a\.transcript:2: 2025-11-25 /],
    ['a line of neither side', ['oops\n'], 1, /a\.transcript:1: not a recorded line/],
  ];
  for (const [name, files, status, output] of cases) {
    const dir = mkdtempSync(path.join(tmpdir(), 'veltu-transcripts-'));
    try {
      (files ?? []).forEach((text, index) => writeFileSync(path.join(dir, `${'ab'[index]}.transcript`), text));
      const run = spawnSync(process.execPath, [checker, '--answers', files ? dir : path.join(dir, 'none')]);
      assert.equal(run.status, status, `${name}: ${run.stdout}${run.stderr}`);
      assert.match(run.stdout.toString(), output, name);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  }
});
