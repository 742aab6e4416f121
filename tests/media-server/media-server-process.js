'use strict';
// Starts the media server as its own process on a free loopback port, as the harness does,
// and stops it again. Each test gets a fresh one with its own key, secret and faults.
const { spawn } = require('node:child_process');
const crypto = require('node:crypto');
const path = require('node:path');

const MAIN = path.join(__dirname, 'server', 'main.js');

function startMediaServer({ faults = [], timeoutMs = 30000 } = {}) {
  const key = 'test-key';
  const secret = crypto.randomBytes(16).toString('hex');
  const args = [MAIN, '--port', '0'];
  for (const fault of faults) args.push('--fault', fault);
  const child = spawn(process.execPath, args, {
    stdio: ['ignore', 'pipe', 'inherit'],
    env: { ...process.env, LIVEKIT_API_KEY: key, LIVEKIT_API_SECRET: secret },
  });
  return new Promise((resolve, reject) => {
    let seen = '';
    const timer = setTimeout(() => {
      child.kill();
      reject(new Error(`the media server did not start; it printed: ${seen}`));
    }, timeoutMs);
    child.stdout.on('data', (chunk) => {
      seen += chunk;
      const match = /^media-server listening on (ws:\/\/127\.0\.0\.1:\d+)$/m.exec(seen);
      if (!match) return;
      clearTimeout(timer);
      const url = match[1];
      resolve({
        url,
        key,
        secret,
        pid: child.pid,
        control: `http${url.slice(2)}/faults/`,
        stop: () =>
          new Promise((done) => {
            if (child.exitCode !== null) return done();
            child.once('exit', done);
            child.kill();
          }),
      });
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`the media server exited with ${code}; it printed: ${seen}`));
    });
  });
}

// Sets (value given) or clears (value null) a fault on a running server.
async function setFault(server, name, value = '') {
  const url = `${server.control}${name}${value === null ? '' : `?value=${encodeURIComponent(value)}`}`;
  const response = await fetch(url, {
    method: value === null ? 'DELETE' : 'PUT',
    headers: { authorization: `Bearer ${server.secret}` },
  });
  if (response.status !== 204) throw new Error(`fault ${name}: HTTP ${response.status} ${await response.text()}`);
}

module.exports = { startMediaServer, setFault };
