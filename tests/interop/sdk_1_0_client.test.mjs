// An SDK 1.0 client negotiates 2024-11-05, a revision without structured content: it reads
// every structured answer as its compact JSON text.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { Client } from 'sdk-1-0/client/index.js';
import { StdioClientTransport } from 'sdk-1-0/client/stdio.js';

import { describeAnswerCheck, tapAnswers } from './answer_tap.mjs';
import { describeClient, sessionForSuite } from './stand_in_app.mjs';

tapAnswers(StdioClientTransport);

const clientInfo = { name: 'sdk-1-0-interop', version: '1.0.4' };

async function connect(parameters) {
  const client = new Client(clientInfo, { capabilities: {} });
  await client.connect(new StdioClientTransport(parameters));
  return client;
}

describeClient('SDK 1.0.4', { era: '2024-11-05', clientInfo, connect });

describe('SDK 1.0.4, the handshake', () => {
  const session = sessionForSuite(false, connect);

  test('negotiates its own revision', () => {
    assert.deepEqual(session.client.getServerVersion(), { name: 'veltu', version: '1.15.2' });
    assert.deepEqual(session.client.getServerCapabilities(), { prompts: {}, resources: {}, tools: {} });
  });
});

describeAnswerCheck();
