'use strict';
// What the test participants that stand beside our client share: their settings from the
// environment, one JSON line per event on standard output, and a voice room joined the way
// our client joins it, with a grant from zarimok-server.
const { SdkRoom } = require('./sdk-client');

const requiredEnv = (name) => {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set`);
  return value;
};

const report = (line) => process.stdout.write(`${JSON.stringify(line)}\n`);

async function joinWithServiceGrant(origin, sessionToken, roomId) {
  const response = await fetch(`${origin}/livekit/token`, {
    method: 'POST',
    headers: { 'content-type': 'application/json', authorization: `Bearer ${sessionToken}` },
    body: JSON.stringify({ channelId: roomId }),
  });
  if (!response.ok) throw new Error(`grant: HTTP ${response.status}`);
  const grant = await response.json();
  return SdkRoom.connect(grant.url, grant.token);
}

module.exports = { requiredEnv, report, joinWithServiceGrant };
