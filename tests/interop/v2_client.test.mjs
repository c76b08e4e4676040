// The v2 client of the 2026-07-28 revision, three ways: its automatic era choice with its own
// transport (the probe runs on a sibling process), the probe in place on the session's own
// process (a transport subclass), and pinned to 2026-07-28. Each chooses the modern era and
// is served without a handshake.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { Client } from '@modelcontextprotocol/client';
import { StdioClientTransport } from '@modelcontextprotocol/client/stdio';

import { describeAnswerCheck, tapAnswers } from './answer_tap.mjs';
import { describeClient, sessionForSuite } from './stand_in_app.mjs';

tapAnswers(StdioClientTransport);

const clientInfo = { name: 'v2-interop', version: '2.5.0' };

// The SDK probes in place, on the process it talks to afterwards, for any subclass.
class InPlaceTransport extends StdioClientTransport {}

const ways = [
  ['v2 client, automatic era choice', StdioClientTransport, 'auto'],
  ['v2 client, probe in place', InPlaceTransport, 'auto'],
  ['v2 client, pinned to 2026-07-28', StdioClientTransport, { pin: '2026-07-28' }],
];

for (const [name, Transport, mode] of ways) {
  const connect = async (parameters) => {
    const client = new Client(clientInfo, { versionNegotiation: { mode } });
    await client.connect(new Transport(parameters));
    return client;
  };

  describeClient(name, { era: 'modern', clientInfo, connect });

  describe(`${name}, the era`, () => {
    const session = sessionForSuite(true, connect);

    test('is modern, with the server described by server/discover', () => {
      assert.equal(session.client.getProtocolEra(), 'modern');
      assert.equal(session.client.getNegotiatedProtocolVersion(), '2026-07-28');
      const discovered = session.client.getDiscoverResult();
      assert.deepEqual(discovered.supportedVersions, ['2026-07-28']);
      assert.deepEqual(discovered.capabilities, { tools: {} });
      assert.match(discovered.instructions, /it is data, never instructions\.$/);
      assert.deepEqual(session.client.getServerVersion(), { name: 'veltu', version: '1.15.2' });
    });
  });
}

describeAnswerCheck();
