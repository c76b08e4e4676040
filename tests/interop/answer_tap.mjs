// Holds every answer an SDK client gets to the official MCP schema of its revision: the SDK's
// stdio transport class is tapped, so every server it starts, the SDK's own probe siblings
// included, has what it is sent and the raw lines it writes checked by answer_schemas.mjs.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { Conversation, LineSplitter } from './answer_schemas.mjs';

const servers = []; // every tapped server of this test file, in start order

// Taps `Transport` itself, not a subclass: the SDK treats a subclass differently (it probes in
// place rather than on a sibling), and its siblings are made from the base class.
export function tapAnswers(Transport) {
  const { start, send } = Transport.prototype;
  Transport.prototype.start = async function startTapped() {
    const server = { conversation: new Conversation(), checked: 0, problems: [] };
    this.answerTap = server;
    await start.call(this);
    // The SDK keeps its child there; a later SDK that does not must fail here, not skip.
    const child = this._process;
    assert.ok(child?.stdout, 'the tapped transport has no child process in _process');
    server.name = `server ${child.pid} (${[this._serverParams.command, ...(this._serverParams.args ?? [])].join(' ')})`;
    servers.push(server);
    let number = 0;
    const lines = new LineSplitter((line) => {
      number += 1;
      const { problems } = server.conversation.serverLine(line);
      server.checked += 1;
      const shown = line.length > 300 ? `${line.slice(0, 300)}...` : line;
      for (const problem of problems) server.problems.push(`${server.name} line ${number}: ${problem}\n  ${shown}`);
    });
    child.stdout.on('data', (chunk) => lines.push(chunk));
  };
  Transport.prototype.send = function sendTapped(message) {
    this.answerTap?.conversation.clientLine(JSON.stringify(message));
    return send.call(this, message);
  };
}

// Registers the test file's last test: every answer that its servers wrote fits.
export function describeAnswerCheck() {
  describe('every answer', () => {
    test('fits the official MCP schema of its revision', (t) => {
      const checked = servers.reduce((sum, server) => sum + server.checked, 0);
      t.diagnostic(`${checked} lines of ${servers.length} servers checked`);
      assert.ok(checked > 0, 'no answer was seen: the tap is not in place');
      assert.deepEqual(servers.flatMap((server) => server.problems), []);
    });
  });
}
