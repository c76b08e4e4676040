// What the built server offers, asked of the server itself: its version, and the tools and
// prompts it lists in each mode. The bundle's lists then have one owner, the catalogue.
import { spawnSync } from 'node:child_process';

// The server's environment without the settings that would change what it lists.
function plainEnvironment() {
  const env = { ...process.env, NO_COLOR: '1' };
  for (const name of ['VELTU_READ_ONLY', 'VELTU_DB_SETTING', 'VELTU_DB_PATH']) delete env[name];
  return env;
}

function run(binary, args, input) {
  const result = spawnSync(binary, args, { input, env: plainEnvironment(), encoding: 'utf8', timeout: 60_000 });
  if (result.error) throw result.error;
  if (result.status !== 0) {
    throw new Error(`${binary} ${args.join(' ')} exited with ${result.status}: ${result.stderr}`);
  }
  return result.stdout;
}

export function serverVersion(binary) {
  const match = /^veltu-mcp (\S+)$/m.exec(run(binary, ['--version'], ''));
  if (!match) throw new Error(`${binary} --version did not name a version`);
  return match[1];
}

// One session: initialize, initialized, tools/list and prompts/list, then end of input.
export function listings(binary, readOnly) {
  const lines = [
    { jsonrpc: '2.0', id: 1, method: 'initialize',
      params: { protocolVersion: '2025-06-18', capabilities: {}, clientInfo: { name: 'veltu-bundle-build', version: '1' } } },
    { jsonrpc: '2.0', method: 'notifications/initialized' },
    { jsonrpc: '2.0', id: 2, method: 'tools/list' },
    { jsonrpc: '2.0', id: 3, method: 'prompts/list' },
  ];
  const input = lines.map((line) => JSON.stringify(line)).join('\n') + '\n';
  const answers = new Map(
    run(binary, readOnly ? ['--read-only'] : [], input)
      .split('\n')
      .filter((line) => line.trim() !== '')
      .map((line) => JSON.parse(line))
      .map((answer) => [answer.id, answer]),
  );
  const tools = answers.get(2)?.result?.tools;
  if (!Array.isArray(tools)) throw new Error(`tools/list gave no list: ${JSON.stringify(answers.get(2))}`);
  // Without prompts (read-only) the method is not offered at all.
  const prompts = answers.get(3)?.result?.prompts ?? [];
  return { tools, prompts };
}
