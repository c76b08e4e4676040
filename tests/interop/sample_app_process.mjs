// The sample app as a child process serving its library on mcp-bridge.sock in a folder, for the
// demo and the bundle test. It is ready once it has written its first line.
import { spawn } from 'node:child_process';

export function startSampleApp(binary, folder) {
  const app = spawn(binary, [folder, '--quiet'], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    app.once('error', reject);
    app.once('exit', (code) => reject(new Error(`the sample app ended early (status ${code})`)));
    app.stdout.setEncoding('utf8');
    app.stdout.once('data', () => resolve(app));
  });
}

export function stopSampleApp(app) {
  return new Promise((resolve) => {
    app.removeAllListeners('exit');
    app.once('exit', resolve);
    app.kill('SIGTERM');
  });
}
