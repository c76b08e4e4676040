// The pinned SDK 1.32.2 client, which negotiates 2025-11-25, drives the built veltu-mcp over
// stdio in both modes.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { CallToolResultSchema } from '@modelcontextprotocol/sdk/types.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';

import { describeAnswerCheck, tapAnswers } from './answer_tap.mjs';
import { describeClient, rejectsWithCode, sessionForSuite } from './stand_in_app.mjs';

tapAnswers(StdioClientTransport);

const clientInfo = { name: 'sdk-interop', version: '2.0.0' };

// Keeps the version the client negotiated, which the client hands its transport.
class RecordingTransport extends StdioClientTransport {
  setProtocolVersion(version) {
    this.negotiatedVersion = version;
  }
}

async function connect(parameters) {
  const client = new Client(clientInfo);
  await client.connect(new RecordingTransport(parameters));
  return client;
}

describeClient('SDK 1.32.2', { era: '2025-11-25', clientInfo, connect });

describe('SDK 1.32.2, the handshake and what only it shows', () => {
  const session = sessionForSuite(false, connect);

  test('handshake gives the server identity, capabilities and instructions', () => {
    assert.deepEqual(session.client.getServerVersion(), { name: 'veltu', version: '1.15.2' });
    assert.deepEqual(session.client.getServerCapabilities(), { prompts: {}, resources: {}, tools: {} });
    assert.match(session.client.getInstructions(), /^veltu is a local meeting transcription app\./);
  });

  test('ping answers', async () => {
    assert.deepEqual(await session.client.ping(), {});
  });

  test('a forwarded tool call sends every member of its record', async () => {
    const result = await session.client.callTool({
      name: 'search-transcripts',
      arguments: { query: 'budget', limit: 5 },
    });
    assert.deepEqual(result.structuredContent, {
      tool: 'search-transcripts',
      args: { limit: 5, meeting_id: null, query: 'budget', source: null, speaker_label: null },
    });
  });

  test('a relative import path is refused as a tool error', async () => {
    const result = await session.client.callTool({ name: 'import-file', arguments: { file_path: 'call.m4a' } });
    assert.equal(result.isError, true);
    assert.deepEqual(result.content, [{ type: 'text', text: 'file_path must be absolute: call.m4a' }]);
  });

  test('the session speaks 2025-11-25', () => {
    assert.equal(session.client.transport.negotiatedVersion, '2025-11-25');
  });

  test('arguments that do not decode come back as a tool error the model can read', async () => {
    const result = await session.client.callTool({ name: 'get-meeting', arguments: { meeting_id: 7 } });
    assert.equal(result.isError, true);
    assert.deepEqual(result.content, [
      { type: 'text', text: 'failed to deserialize parameters: invalid type: integer `7`, expected a string' },
    ]);
    await rejectsWithCode(session.client.callTool({ name: 'no-such-tool', arguments: {} }), -32602);
  });

  test('a task member is ignored and the call runs', async () => {
    const before = session.app.requests.length;
    const result = await session.client.request(
      {
        method: 'tools/call',
        params: { name: 'get-transcript', arguments: { meeting_id: '9' }, task: { ttl: 60000 } },
      },
      CallToolResultSchema,
    );
    assert.deepEqual(result.content, [{ type: 'text', text: 'transcript of 9' }]);
    assert.equal(session.app.requests.length, before + 1);
  });

  test('methods the server does not offer', async () => {
    await rejectsWithCode(session.client.getPrompt({ name: 'no-such-prompt' }), -32602);
    await rejectsWithCode(session.client.subscribeResource({ uri: 'meeting://42' }), -32601);
  });
});

describeAnswerCheck();
