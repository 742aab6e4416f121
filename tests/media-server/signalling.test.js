'use strict';
// What the media server tells each participant: grants, joins, leaves, metadata, rooms,
// keep-alive and the fault switches, seen through bare signalling sockets.
require('./namespace-guard').requireNamespace();
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const proto = require('@livekit/protocol');
const { startMediaServer, setFault } = require('./media-server-process');
const { SignalClient } = require('./signal-client');
const { grantFor, signToken } = require('./grant');

let server;
before(async () => {
  server = await startMediaServer();
});
after(() => server?.stop());

const token = (identity, room, extra = {}) => grantFor({ key: server.key, secret: server.secret, identity, room, ...extra });
const join = (identity, room, target = server) =>
  SignalClient.connect(target.url, grantFor({ key: target.key, secret: target.secret, identity, room }));

test('a refused grant gets 401 and nothing else', async (t) => {
  const now = Math.floor(Date.now() / 1000);
  const rows = {
    'wrong key': () => grantFor({ key: 'other-key', secret: server.secret, identity: 'u', room: 'r' }),
    'wrong secret': () => grantFor({ key: server.key, secret: 'not-the-secret', identity: 'u', room: 'r' }),
    expired: () => token('u', 'r', { overrides: { nbf: now - 120, exp: now - 60 } }),
    'not valid yet': () => token('u', 'r', { overrides: { nbf: now + 60 } }),
    'no expiry': () => token('u', 'r', { overrides: { exp: undefined } }),
    'no room in the grant': () => token('u', 'r', { video: { room: undefined } }),
    'no join grant': () => token('u', 'r', { video: { roomJoin: false } }),
    'no identity': () => token('u', 'r', { overrides: { sub: undefined } }),
    'unsigned (alg none)': () => {
      const part = (v) => Buffer.from(JSON.stringify(v)).toString('base64url');
      const claims = { iss: server.key, sub: 'u', exp: now + 60, video: { room: 'r', roomJoin: true } };
      return `${part({ alg: 'none' })}.${part(claims)}.`;
    },
    'not a JWT': () => 'garbage',
  };
  for (const [row, make] of Object.entries(rows)) {
    await t.test(row, async () => {
      await assert.rejects(SignalClient.connect(server.url, make()), { status: 401 });
      const validate = await fetch(`http${server.url.slice(2)}/rtc/validate`, {
        headers: { authorization: `Bearer ${make()}` },
      });
      assert.equal(validate.status, 401);
    });
  }
  await t.test('signed with another algorithm than HS256', async () => {
    const forged = signToken({ iss: server.key, sub: 'u', exp: now + 60, video: { room: 'r', roomJoin: true } }, server.secret)
      .replace(/^[^.]+/, Buffer.from(JSON.stringify({ alg: 'HS512' })).toString('base64url'));
    await assert.rejects(SignalClient.connect(server.url, forged), { status: 401 });
  });
  await t.test('no token at all', async () => {
    const response = await fetch(`http${server.url.slice(2)}/rtc/validate`);
    assert.equal(response.status, 401);
  });
});

test('a valid grant joins the room it names, with everything the SDK requires', async () => {
  const valid = await fetch(`http${server.url.slice(2)}/rtc/validate`, {
    headers: { authorization: `Bearer ${token('ayse', 'grant-room')}` },
  });
  assert.equal(valid.status, 200);
  const ayse = await join('ayse', 'grant-room');
  const response = await ayse.next('join');
  assert.equal(response.room.name, 'grant-room');
  assert.match(response.room.sid, /^RM_/);
  assert.match(response.participant.sid, /^PA_/);
  assert.equal(response.participant.identity, 'ayse');
  assert.equal(response.participant.name, 'ayse');
  assert.ok(response.pingInterval > 0 && response.pingTimeout > 0);
  assert.equal(response.subscriberPrimary, false);
  await ayse.close();
});

test('the single connection path answers 404 so that the SDK falls back to /rtc', async () => {
  const WebSocket = require('ws');
  const status = await new Promise((resolve) => {
    const ws = new WebSocket(`${server.url}/rtc/v1?join_request=x`, {
      headers: { authorization: `Bearer ${token('u', 'r')}` },
    });
    ws.once('unexpected-response', (_req, response) => resolve(response.statusCode));
    ws.once('open', () => resolve('open'));
  });
  assert.equal(status, 404);
});

test('two rooms never hear of each other', async () => {
  const ali = await join('ali', 'room-a');
  const can = await join('can', 'room-b');
  const bora = await join('bora', 'room-a');
  await ali.next('update', (u) => u.participants.some((p) => p.identity === 'bora'));
  const deniz = await join('deniz', 'room-b');
  await can.next('update', (u) => u.participants.some((p) => p.identity === 'deniz'));
  await can.sync();
  assert.deepEqual(can.received.filter((m) => m.case === 'update').flatMap((m) => m.value.participants.map((p) => p.identity)), ['deniz']);
  assert.deepEqual((await deniz.next('join')).otherParticipants.map((p) => p.identity), ['can']);
  assert.deepEqual((await bora.next('join')).otherParticipants.map((p) => p.identity), ['ali']);
  await Promise.all([ali, can, bora, deniz].map((c) => c.close()));
});

test('a participant who leaves disappears for the others', async (t) => {
  const ways = {
    'by a leave request': (client) => client.send('leave', new proto.LeaveRequest({})),
    'by closing the socket': (client) => client.ws.terminate(),
  };
  for (const [row, leave] of Object.entries(ways)) {
    await t.test(row, async () => {
      const room = `leave-${row.replace(/\W/g, '')}`;
      const stays = await join('stays', room);
      const goes = await join('goes', room);
      await stays.next('update', (u) => u.participants.some((p) => p.identity === 'goes'));
      leave(goes);
      const gone = await stays.next('update', (u) =>
        u.participants.some((p) => p.identity === 'goes' && p.state === proto.ParticipantInfo_State.DISCONNECTED));
      const versions = stays.updatesAbout('goes').map((p) => p.version);
      assert.ok(versions[versions.length - 1] > versions[0], 'the disconnected info has a newer version');
      assert.equal(gone.participants.length, 1);
      const later = await join('later', room);
      assert.deepEqual((await later.next('join')).otherParticipants.map((p) => p.identity), ['stays']);
      await Promise.all([stays.close(), later.close()]);
    });
  }
});

test('a metadata update reaches those present and a participant who joins later', async () => {
  const room = 'metadata-room';
  const sets = await join('sets', room);
  const present = await join('present', room);
  await sets.next('join');
  const status = JSON.stringify({ deafened: true, micOn: false });
  sets.send('updateMetadata', new proto.UpdateParticipantMetadata({ metadata: status, requestId: 7 }));
  await present.next('update', (u) => u.participants.some((p) => p.identity === 'sets' && p.metadata === status));
  const answer = await sets.next('requestResponse');
  assert.equal(answer.requestId, 7);
  assert.equal(answer.reason, proto.RequestResponse_Reason.OK);
  const late = await join('late', room);
  const seen = (await late.next('join')).otherParticipants.find((p) => p.identity === 'sets');
  assert.equal(seen.metadata, status);
  await Promise.all([sets, present, late].map((c) => c.close()));
});

test('keep-alive: both ping forms are answered with the client\'s timestamp', async () => {
  const client = await join('pinger', 'ping-room');
  client.send('ping', 123456789n);
  assert.equal(await client.next('pong'), 123456789n);
  client.send('pingReq', new proto.Ping({ timestamp: 42n }));
  const pong = await client.next('pongResp');
  assert.equal(pong.lastPingTimestamp, 42n);
  assert.ok(pong.timestamp > 0n);
  await client.close();
});

test('a client that falls silent for the ping timeout is dropped, and the others are told', async () => {
  const room = 'silent-room';
  const started = Date.now();
  const silent = await join('silent', room);
  const { pingTimeout } = await silent.next('join');
  const talking = await join('talking', room);
  const keepAlive = setInterval(() => talking.send('pingReq', new proto.Ping({ timestamp: 1n })), 1000);
  try {
    await talking.next('update', (u) =>
      u.participants.some((p) => p.identity === 'silent' && p.state === proto.ParticipantInfo_State.DISCONNECTED),
      (pingTimeout + 5) * 1000);
    await silent.closed;
    assert.ok(Date.now() - started >= pingTimeout * 1000, 'not dropped before the timeout');
  } finally {
    clearInterval(keepAlive);
    await talking.close();
  }
});

test('fault switches', async (t) => {
  await t.test('a JoinResponse without a required field', async (t) => {
    for (const field of ['room', 'participant', 'pingInterval', 'pingTimeout']) {
      await t.test(field, async () => {
        const faulty = await startMediaServer({ faults: [`join-missing=${field}`] });
        try {
          const client = await join('u', 'r', faulty);
          const response = await client.next('join');
          assert.ok(!response[field], `${field} is missing`);
          await client.close();
        } finally {
          await faulty.stop();
        }
      });
    }
  });

  await t.test('an offer never answered', async () => {
    const { createPeerConnection } = require('./server/peers');
    const faulty = await startMediaServer({ faults: ['no-answer'] });
    const pc = createPeerConnection();
    try {
      pc.createDataChannel('_reliable');
      await pc.setLocalDescription(await pc.createOffer());
      const client = await join('u', 'r', faulty);
      const offer = new proto.SessionDescription({ type: 'offer', sdp: pc.localDescription.sdp });
      client.send('offer', offer);
      await client.sync();
      await assert.rejects(client.next('answer', () => true, 1000));
      await setFault(faulty, 'no-answer', null);
      client.send('offer', offer);
      assert.match((await client.next('answer')).sdp, /^v=0/);
      await client.close();
    } finally {
      await pc.close();
      await faulty.stop();
    }
  });

  await t.test('no pong', async () => {
    const faulty = await startMediaServer({ faults: ['no-pong'] });
    try {
      const client = await join('u', 'r', faulty);
      client.send('pingReq', new proto.Ping({ timestamp: 1n }));
      await assert.rejects(client.next('pongResp', () => true, 1500));
      await setFault(faulty, 'no-pong', null);
      await client.sync();
      await client.close();
    } finally {
      await faulty.stop();
    }
  });

  await t.test('the socket closed mid-call', async () => {
    const client = await join('u', 'close-room');
    await client.next('join');
    await setFault(server, 'close-socket', '0');
    try {
      await client.closed;
    } finally {
      await setFault(server, 'close-socket', null);
    }
  });

  // What a call sees when the media server goes away: cut at once, kept out, or both.
  const cuts = [
    { fault: 'drop', cutsLive: true, refusesNew: false },
    { fault: 'refuse', cutsLive: false, refusesNew: true },
    { fault: 'kill', cutsLive: true, refusesNew: true },
  ];
  for (const { fault, cutsLive, refusesNew } of cuts) {
    await t.test(`${fault}: live connections ${cutsLive ? 'cut' : 'kept'}, new ones ${refusesNew ? 'refused' : 'taken'}`, async () => {
      const room = `${fault}-room`;
      const live = await join('u1', room);
      await live.next('join');
      await setFault(server, fault, '');
      try {
        if (cutsLive) await live.closed;
        else await live.sync(); // still answered after the switch
        if (refusesNew) await assert.rejects(join('u2', room));
        else await (await join('u2', room)).close();
      } finally {
        await setFault(server, fault, null);
      }
      // Cleared (for kill: restarted), the server takes joins again.
      const later = await join('u3', room);
      await later.next('join');
      await later.close();
      if (!cutsLive) await live.close();
    });
  }

  await t.test('the switches need the secret', async () => {
    const response = await fetch(`${server.control}no-pong`, { method: 'PUT', headers: { authorization: 'Bearer wrong' } });
    assert.equal(response.status, 401);
    const unknown = await fetch(`${server.control}everything`, { method: 'PUT', headers: { authorization: `Bearer ${server.secret}` } });
    assert.equal(unknown.status, 400);
  });
});
