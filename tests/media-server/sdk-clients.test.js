'use strict';
// Real LiveKit SDK clients through the media server: sound, silence, speakers, video, data,
// metadata and leaving, as the program's voice rooms rely on them.
require('./namespace-guard').requireNamespace();
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { startMediaServer, setFault } = require('./media-server-process');
const { SdkRoom, TrackKind, shutdownSdk, rms, pitch, readPattern } = require('./sdk-client');
const { grantFor } = require('./grant');

let server;
before(async () => {
  server = await startMediaServer();
});
after(async () => {
  await shutdownSdk();
  await server?.stop();
});

const connect = (identity, room, name = identity) =>
  SdkRoom.connect(server.url, grantFor({ key: server.key, secret: server.secret, identity, room, name }));

const SILENCE = 0.005;
const settle = (ms) => new Promise((r) => setTimeout(r, ms));

// Waits until the meter's last 200 ms satisfy `accept`; the level is returned.
async function soundBecomes(meter, accept, what, timeoutMs = 8000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const level = rms(meter.recent(200));
    if (accept(level)) return level;
    if (Date.now() > deadline) throw new Error(`${what}: level stayed at ${level.toFixed(4)}`);
    await settle(50);
  }
}

test('a tone from one client reaches two others at its pitch, and mute gives silence', async () => {
  const room = 'tone-room';
  const [speaker, first, second] = await Promise.all([connect('speaker', room), connect('first', room), connect('second', room)]);
  try {
    const tone = await speaker.publishTone({ frequency: 440, amplitude: 0.5 });
    const meters = await Promise.all([first.listenTo('speaker'), second.listenTo('speaker')]);
    for (const meter of meters) {
      await soundBecomes(meter, (level) => level > 0.1, 'the tone arrives');
      await settle(300);
      const heard = pitch(meter.recent(500), { low: 300, high: 600 });
      assert.ok(Math.abs(heard - 440) <= 2, `heard ${heard} Hz`);
    }
    tone.mute(true);
    await first.waitFor('trackMuted', (e) => e.participantIdentity === 'speaker');
    for (const meter of meters) await soundBecomes(meter, (level) => level < SILENCE, 'silence after mute');
    tone.mute(false);
    for (const meter of meters) await soundBecomes(meter, (level) => level > 0.1, 'the tone returns after unmute');
    tone.stop();
  } finally {
    await Promise.all([speaker, first, second].map((c) => c.disconnect()));
  }
});

test('active speakers follow who talks', async () => {
  const room = 'speakers-room';
  const [ayse, baran, cem] = await Promise.all([connect('ayse', room), connect('baran', room), connect('cem', room)]);
  try {
    const ayseTone = await ayse.publishTone({ frequency: 300 });
    const baranTone = await baran.publishTone({ frequency: 500 });
    baranTone.mute(true);
    await cem.waitUntil(() => cem.speakers.join() === 'ayse', 'ayse alone speaking');
    ayseTone.mute(true);
    baranTone.mute(false);
    await cem.waitUntil(() => cem.speakers.join() === 'baran', 'baran alone speaking');
    baranTone.mute(true);
    await cem.waitUntil(() => cem.speakers.length === 0, 'nobody speaking');
    ayseTone.stop();
    baranTone.stop();
  } finally {
    await Promise.all([ayse, baran, cem].map((c) => c.disconnect()));
  }
});

test('a VP8 test pattern reaches a listener, and a late listener gets a picture at once', async () => {
  const room = 'video-room';
  const sharer = await connect('sharer', room);
  const early = await connect('early', room);
  try {
    const pattern = await sharer.publishPattern({ width: 320, height: 240, fps: 15 });
    const frames = () => {
      const numbers = [];
      return { numbers, onFrame: (frame) => numbers.push(readPattern(frame.rgba, frame.width, frame.height)) };
    };
    const earlyFrames = frames();
    await early.watch('sharer', earlyFrames.onFrame);
    await early.waitUntil(() => earlyFrames.numbers.filter((n) => n !== null).length >= 10, 'ten readable frames');
    const readable = earlyFrames.numbers.filter((n) => n !== null);
    assert.ok(readable.every((n) => pattern.sentAt.has(n)), `frames carry numbers that were sent: ${readable.slice(0, 10)}`);
    assert.ok(readable[readable.length - 1] > readable[0], 'the pattern moves on');

    const late = await connect('late', room);
    try {
      const lateFrames = frames();
      await late.watch('sharer', lateFrames.onFrame);
      // The sender makes keyframes only when asked (its interval is minutes): a picture soon
      // after subscribing means the late listener's request reached it.
      await late.waitUntil(() => lateFrames.numbers.some((n) => n !== null), 'a first readable frame', 10000);
    } finally {
      await late.disconnect();
    }
    pattern.stop();
  } finally {
    await Promise.all([sharer, early].map((c) => c.disconnect()));
  }
});

test('a data message reaches the others with the sender\'s identity, and not the sender', async () => {
  const room = 'data-room';
  const [sender, one, two] = await Promise.all([connect('sender', room), connect('one', room), connect('two', room)]);
  try {
    const seen = { sender: [], one: [], two: [] };
    for (const [name, client] of Object.entries({ sender, one, two }))
      client.on('data', (packet) => seen[name].push(packet));
    const status = JSON.stringify({ t: 'voice', micOn: true, deafened: true });
    // The subscriber connections open their data channels on their own schedule.
    await sender.waitUntil(() => sender.remote.size === 2, 'both others known');
    const deadline = Date.now() + 10000;
    while ((seen.one.length === 0 || seen.two.length === 0) && Date.now() < deadline) {
      await sender.publishData(status);
      await settle(200);
    }
    for (const name of ['one', 'two']) {
      assert.ok(seen[name].length > 0, `${name} got the message`);
      assert.equal(seen[name][0].identity, 'sender');
      assert.equal(seen[name][0].bytes.toString(), status);
    }
    // One message from `one` proves the sender's channel is open and its own never came back.
    await one.publishData('from one');
    await sender.waitUntil(() => seen.sender.length > 0, 'the message from one');
    assert.deepEqual(seen.sender.map((p) => [p.identity, p.bytes.toString()]), [['one', 'from one']]);
  } finally {
    await Promise.all([sender, one, two].map((c) => c.disconnect()));
  }
});

test('participant metadata set in the room reaches those present and a later joiner', async () => {
  const room = 'metadata-sdk-room';
  const deafened = await connect('deafened', room);
  const present = await connect('present', room);
  try {
    const metadata = JSON.stringify({ deafened: true, micOn: true });
    // The event may come before the call's own answer.
    const changed = present.waitFor('participantMetadataChanged', (e) => e.participantIdentity === 'deafened' && e.metadata === metadata);
    await deafened.setMetadata(metadata);
    await changed;
    const late = await connect('late', room);
    assert.equal(late.remote.get('deafened')?.metadata, metadata);
    await late.disconnect();
  } finally {
    await Promise.all([deafened, present].map((c) => c.disconnect()));
  }
});

test('an unpublished track goes away for the others and a new one arrives', async () => {
  const room = 'unpublish-room';
  const publisher = await connect('publisher', room);
  const watcher = await connect('watcher', room);
  try {
    const first = await publisher.publishTone({ frequency: 300 });
    await watcher.subscribedTrack('publisher', TrackKind.KIND_AUDIO);
    const unpublished = watcher.waitFor('trackUnpublished', (e) => e.publicationSid === first.sid);
    const unsubscribed = watcher.waitFor('trackUnsubscribed');
    first.stop();
    await publisher.unpublish(first.sid);
    await Promise.all([unpublished, unsubscribed]);
    const second = await publisher.publishTone({ frequency: 600 });
    await watcher.waitUntil(() => watcher.subscribed.has(second.sid), 'a subscription to the new track');
    const meter = await watcher.listenTo('publisher');
    await watcher.waitUntil(() => rms(meter.recent(200)) > 0.1, 'the new track is heard');
    await settle(300);
    assert.ok(Math.abs(pitch(meter.recent(500), { low: 200, high: 800 }) - 600) <= 2);
  } finally {
    await Promise.all([publisher, watcher].map((c) => c.disconnect()));
  }
});

test('a participant who leaves disappears for the others, with the track', async () => {
  const room = 'leave-sdk-room';
  const leaver = await connect('leaver', room, 'Leaver Name');
  const stays = await connect('stays', room);
  try {
    assert.equal(stays.remote.get('leaver')?.name, 'Leaver Name');
    await leaver.publishTone();
    await stays.subscribedTrack('leaver', TrackKind.KIND_AUDIO);
    const unsubscribed = stays.waitFor('trackUnsubscribed');
    const gone = stays.waitFor('participantDisconnected', (e) => e.participantIdentity === 'leaver');
    await leaver.disconnect();
    await Promise.all([gone, unsubscribed]);
    assert.equal(stays.remote.has('leaver'), false);
  } finally {
    await Promise.all([leaver, stays].map((c) => c.disconnect()));
  }
});

test('each packet leaves as it arrives, and only the secret shows how long it waited', async () => {
  const room = 'held-room';
  const speaker = await connect('speaker', room);
  const listener = await connect('listener', room);
  try {
    const tone = await speaker.publishTone();
    const meter = await listener.listenTo('speaker');
    await soundBecomes(meter, (level) => level > 0.1, 'the tone arrives');
    const figures = new URL('/forwarding', server.control);
    const refused = await fetch(figures, { headers: { authorization: 'Bearer wrong' } });
    assert.equal(refused.status, 401);
    const reply = await fetch(figures, { headers: { authorization: `Bearer ${server.secret}` } });
    const { held } = await reply.json();
    assert.ok(held.packets > 50, `${held.packets} packets counted`);
    // A server that queued packets (to pace or batch them) would hold each for a frame or more.
    assert.ok(held.p50 < 5, `held p50 ${held.p50} ms`);
    tone.stop();
  } finally {
    await Promise.all([speaker, listener].map((c) => c.disconnect()));
  }
});

test('stopped forwarding silences the listeners until it resumes', async () => {
  const room = 'forwarding-room';
  const speaker = await connect('speaker', room);
  const listener = await connect('listener', room);
  try {
    const tone = await speaker.publishTone();
    const meter = await listener.listenTo('speaker');
    await soundBecomes(meter, (level) => level > 0.1, 'the tone arrives');
    await setFault(server, 'stop-forwarding');
    await soundBecomes(meter, (level) => level < SILENCE, 'silence while forwarding is stopped');
    await setFault(server, 'stop-forwarding', null);
    await soundBecomes(meter, (level) => level > 0.1, 'the tone after forwarding resumes');
    tone.stop();
  } finally {
    await Promise.all([speaker, listener].map((c) => c.disconnect()));
  }
});
