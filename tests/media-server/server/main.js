#!/usr/bin/env node
'use strict';
// Taken before the slow module loading below, while the launching script surely still runs.
const launchedBy = process.ppid;
// A media server that speaks enough of LiveKit's signalling protocol for the LiveKit SDK to
// join, publish, subscribe, mute, leave, exchange data and see who speaks. For tests and for
// trying the program on one machine; it listens on loopback only.
//
//   node main.js --port <n> --key <api key> --secret <api secret> [--fault name[=value]]...
//                [--stop-with-parent] [--verbose]
//
// The key and secret may come from LIVEKIT_API_KEY and LIVEKIT_API_SECRET instead, which
// keeps the secret out of the process list. --stop-with-parent ends the server when the
// process that started it ends, so that it never outlives the script that started it.
// Prints "media-server listening on ws://127.0.0.1:<port>" once it accepts connections.
const { parseArgs } = require('node:util');
const { createMediaServer } = require('./signalling');
const { Faults, FaultError } = require('./faults');

function main() {
  let options;
  try {
    ({ values: options } = parseArgs({
      options: {
        port: { type: 'string', default: '7880' },
        key: { type: 'string' },
        secret: { type: 'string' },
        fault: { type: 'string', multiple: true, default: [] },
        'stop-with-parent': { type: 'boolean', default: false },
        verbose: { type: 'boolean', default: false },
      },
    }));
  } catch (error) {
    return fail(error.message);
  }
  const key = options.key ?? process.env.LIVEKIT_API_KEY;
  const secret = options.secret ?? process.env.LIVEKIT_API_SECRET;
  if (!key || !secret) return fail('--key and --secret (or LIVEKIT_API_KEY and LIVEKIT_API_SECRET) are required');
  const port = Number(options.port);
  if (!Number.isInteger(port) || port < 0 || port > 65535) return fail(`invalid port: ${options.port}`);
  const faults = new Faults();
  try {
    for (const text of options.fault) {
      const { name, value } = Faults.parse(text);
      faults.set(name, value);
    }
  } catch (error) {
    if (error instanceof FaultError) return fail(error.message);
    throw error;
  }
  const log = options.verbose ? (text) => console.error(`media-server: ${text}`) : () => {};
  const media = createMediaServer({ key, secret, faults, log });
  media.server.on('error', (error) => fail(error.message));
  media.server.listen(port, '127.0.0.1', () => {
    console.log(`media-server listening on ws://127.0.0.1:${media.server.address().port}`);
  });
  const stop = () => {
    media.close();
    process.exit(0);
  };
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
  if (options['stop-with-parent']) {
    const parentAlive = () => {
      try {
        process.kill(launchedBy, 0);
        return true;
      } catch {
        return false;
      }
    };
    setInterval(() => parentAlive() || stop(), 500).unref();
  }
}

function fail(text) {
  console.error(`media-server: ${text}`);
  process.exit(2);
}

main();
