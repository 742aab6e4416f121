'use strict';
// The harness's zarimok-server and media server agree: a grant the service hands out for a
// voice room lets a real SDK client join that room, and two users of it hear each other.
require('./namespace-guard').requireNamespace();
if (!process.env.ZARIMOK_SERVER_ORIGIN) {
  console.log('SKIP: ZARIMOK_SERVER_BIN was not given to with-media-server.sh');
  process.exit(77);
}
const { test, after } = require('node:test');
const assert = require('node:assert/strict');
const { SdkRoom, shutdownSdk, rms } = require('./sdk-client');

const origin = process.env.ZARIMOK_SERVER_ORIGIN;
after(shutdownSdk);

async function rest(method, path, body, token) {
  const response = await fetch(origin + path, {
    method,
    headers: { 'content-type': 'application/json', ...(token ? { authorization: `Bearer ${token}` } : {}) },
    body: body ? JSON.stringify(body) : undefined,
  });
  const text = await response.text();
  if (!response.ok) throw new Error(`${method} ${path}: HTTP ${response.status} ${text}`);
  return text ? JSON.parse(text) : null;
}

const register = (username) =>
  rest('POST', '/auth/register', { username, email: `${username}@example.test`, password: 'uzun-bir-parola-9' });

test('a grant from zarimok-server joins its voice room on the media server', async () => {
  const owner = await register('sahip');
  const guest = await register('misafir');
  const community = await rest('POST', '/channels', { name: 'Ses Deneme' }, owner.token);
  const voice = await rest('POST', `/channels/${community.id}/sub-channels`, { name: 'Sohbet', kind: 'VOICE' }, owner.token);
  const invite = await rest('POST', `/channels/${community.id}/invites`, {}, owner.token);
  await rest('POST', `/invites/${invite.code}/join`, {}, guest.token);

  const ownerGrant = await rest('POST', '/livekit/token', { channelId: voice.id }, owner.token);
  const guestGrant = await rest('POST', '/livekit/token', { channelId: voice.id }, guest.token);
  assert.equal(ownerGrant.url, process.env.ZARIMOK_MEDIA_URL);

  const speaker = await SdkRoom.connect(ownerGrant.url, ownerGrant.token);
  const listener = await SdkRoom.connect(guestGrant.url, guestGrant.token);
  try {
    assert.equal(speaker.name, voice.id);
    assert.equal(speaker.identity, owner.user.id);
    assert.equal(listener.remote.get(owner.user.id)?.name, 'sahip');
    const tone = await speaker.publishTone();
    const meter = await listener.listenTo(owner.user.id);
    await listener.waitUntil(() => rms(meter.recent(200)) > 0.1, 'the owner is heard');
    tone.stop();
  } finally {
    await Promise.all([speaker.disconnect(), listener.disconnect()]);
  }
});
