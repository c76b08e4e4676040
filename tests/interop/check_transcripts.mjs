// Holds every answer that the end-to-end tests recorded (tests/support/transcript.hpp) to the
// official MCP schema of its revision:
//   node check_transcripts.mjs --answers|--unreadable-line-answers DIR
// --answers checks the answers to requests, --unreadable-line-answers those to lines whose id
// cannot be read. Each problem is printed as file:line: text; any problem fails. Without any
// recording the check exits with 77, which ctest reports as skipped.
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';

import { Conversation } from './answer_schemas.mjs';

const parts = { '--answers': 'answer', '--unreadable-line-answers': 'unreadable' };
const [option, dir] = process.argv.slice(2);
if (!(option in parts) || !dir) {
  console.error('usage: check_transcripts.mjs --answers|--unreadable-line-answers DIR');
  process.exit(2);
}
const part = parts[option];

let files = [];
try {
  files = readdirSync(dir).filter((name) => name.endsWith('.transcript')).sort();
} catch (error) {
  if (error.code !== 'ENOENT') throw error;
}
if (files.length === 0) {
  console.log(`no recordings in ${dir}: no end-to-end test ran`);
  process.exit(77);
}

const checked = {}; // lines checked by revision
let problems = 0;
let requests = 0;
for (const file of files) {
  const conversation = new Conversation();
  const lines = readFileSync(path.join(dir, file), 'utf8').split('\n');
  lines.forEach((line, index) => {
    const at = `${path.join(dir, file)}:${index + 1}`;
    if (line.startsWith('> ')) {
      conversation.clientLine(line.slice(2));
    } else if (line.startsWith('< ')) {
      const answer = conversation.serverLine(line.slice(2));
      if (answer.kind !== part && !(part === 'answer' && answer.kind === 'message')) return;
      checked[answer.revision] = (checked[answer.revision] ?? 0) + 1;
      problems += answer.problems.length;
      for (const problem of answer.problems) console.log(`${at}: ${problem}`);
    } else if (line !== '' || index !== lines.length - 1) {
      problems += 1;
      console.log(`${at}: not a recorded line`);
    }
  });
  requests += conversation.requests;
}

const total = Object.values(checked).reduce((sum, count) => sum + count, 0);
const byRevision = Object.entries(checked).sort().map(([revision, count]) => `${count} by ${revision}`);
console.log(`${option}: ${total} lines of ${files.length} recordings checked (${byRevision.join(', ')});`);
console.log(`${problems} problems`);
// Some tests send no request at all; requests without a single answer mean a broken recording.
if (part === 'answer' && total === 0 && requests > 0) {
  console.log(`${requests} requests were recorded and not one line of the servers: they were not recorded`);
  process.exit(1);
}
process.exit(problems === 0 ? 0 : 1);
