'use strict';
// Checks the access token a client presents: an HS256 JWT signed with the API secret,
// issued by the API key, valid now, granting a join to one named room.
const crypto = require('node:crypto');

class GrantError extends Error {}

function decodePart(part) {
  return JSON.parse(Buffer.from(part, 'base64url').toString('utf8'));
}

function verifyGrant(token, { key, secret, nowSeconds = Math.floor(Date.now() / 1000) }) {
  const parts = typeof token === 'string' ? token.split('.') : [];
  if (parts.length !== 3) throw new GrantError('not a JWT');
  let header, claims;
  try {
    header = decodePart(parts[0]);
    claims = decodePart(parts[1]);
  } catch {
    throw new GrantError('unreadable JWT');
  }
  if (header.alg !== 'HS256') throw new GrantError('unsupported algorithm');
  const expected = crypto.createHmac('sha256', secret).update(`${parts[0]}.${parts[1]}`).digest();
  const given = Buffer.from(parts[2], 'base64url');
  if (given.length !== expected.length || !crypto.timingSafeEqual(given, expected))
    throw new GrantError('bad signature');
  if (claims.iss !== key) throw new GrantError('issued by another key');
  if (typeof claims.exp !== 'number' || claims.exp <= nowSeconds) throw new GrantError('expired');
  if (typeof claims.nbf === 'number' && claims.nbf > nowSeconds) throw new GrantError('not valid yet');
  const video = claims.video ?? {};
  if (video.roomJoin !== true) throw new GrantError('no join grant');
  if (typeof video.room !== 'string' || video.room === '') throw new GrantError('no room');
  if (typeof claims.sub !== 'string' || claims.sub === '') throw new GrantError('no identity');
  return {
    identity: claims.sub,
    name: typeof claims.name === 'string' ? claims.name : '',
    metadata: typeof claims.metadata === 'string' ? claims.metadata : '',
    room: video.room,
  };
}

// The bearer token from "Authorization: Bearer <jwt>"; the SDK never puts it in the URL.
function bearerToken(request) {
  const match = /^Bearer\s+(\S+)$/i.exec(request.headers.authorization ?? '');
  return match ? match[1] : null;
}

module.exports = { verifyGrant, bearerToken, GrantError };
