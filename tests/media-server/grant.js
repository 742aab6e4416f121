'use strict';
// Signs access tokens the way zarimok-server does (HS256 with the API key as issuer).
const crypto = require('node:crypto');

function signToken(claims, secret) {
  const part = (value) => Buffer.from(JSON.stringify(value)).toString('base64url');
  const input = `${part({ alg: 'HS256', typ: 'JWT' })}.${part(claims)}`;
  return `${input}.${crypto.createHmac('sha256', secret).update(input).digest('base64url')}`;
}

// A valid grant to join `room` as `identity`; `overrides` replace or remove (undefined) claims.
function grantFor({ key, secret, identity, room, name = identity, video = {}, overrides = {} }) {
  const now = Math.floor(Date.now() / 1000);
  const claims = {
    iss: key,
    sub: identity,
    name,
    nbf: now - 5,
    exp: now + 600,
    video: { room, roomJoin: true, canPublish: true, canSubscribe: true, canPublishData: true, ...video },
    ...overrides,
  };
  for (const [field, value] of Object.entries(overrides)) if (value === undefined) delete claims[field];
  return signToken(claims, secret);
}

module.exports = { signToken, grantFor };
