'use strict';
// Prints the one-way delay from a sender's capture to a listener's received frame through
// the test media server (audio and video, p50 and p99), and the server's CPU per forwarded
// stream, so that the client's own mouth-to-ear figure can be told apart from the server's
// share. References from the same run: the signalling round trip through the same server
// (the floor of any path through it) and the SDK clients' own CPU for the same work.
// Runs under tests/support/with-media-server.sh (a private network namespace).
const fs = require('node:fs');
const tests = `${__dirname}/../../tests/media-server`;
const { requireNamespace } = require(`${tests}/namespace-guard`);
requireNamespace();
const { startMediaServer } = require(`${tests}/media-server-process`);
const { SdkRoom, shutdownSdk, readPattern } = require(`${tests}/sdk-client`);
const { SignalClient } = require(`${tests}/signal-client`);
const { grantFor } = require(`${tests}/grant`);

const BURSTS = 40; // audio: 100 ms of tone every 500 ms
const VIDEO_SECONDS = 10;
const CPU_SECONDS = 8;
const LISTENERS = 2;

const settle = (ms) => new Promise((r) => setTimeout(r, ms));

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

const describe = (values) =>
  values.length ? `p50 ${percentile(values, 50).toFixed(1)} ms, p99 ${percentile(values, 99).toFixed(1)} ms (n=${values.length})` : 'no samples';

// CPU seconds a process has used (user + system).
function cpuSeconds(pid) {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return (Number(fields[11]) + Number(fields[12])) / 100; // utime, stime in clock ticks (USER_HZ 100)
}

async function cpuOver(seconds, pids) {
  const before = pids.map(cpuSeconds);
  const started = performance.now();
  await settle(seconds * 1000);
  const elapsed = (performance.now() - started) / 1000;
  return pids.map((pid, i) => (100 * (cpuSeconds(pid) - before[i])) / elapsed); // % of one core
}

async function signallingFloor(server) {
  const client = await SignalClient.connect(server.url, grantFor({ key: server.key, secret: server.secret, identity: 'probe', room: 'floor' }));
  const halves = [];
  for (let i = 0; i < 50; i++) {
    const started = performance.now();
    await client.sync();
    halves.push((performance.now() - started) / 2);
  }
  await client.close();
  return halves;
}

async function audioDelays(speaker, listener) {
  const tone = await speaker.publishTone({ frequency: 440, amplitude: 0.5 });
  const burstFrames = 10;
  const periodFrames = 50;
  tone.shape = (sample) => Math.floor(sample / 480) % periodFrames < burstFrames;
  const onsets = [];
  let wasLoud = false;
  tone.onFrame = (at, loud) => {
    if (loud && !wasLoud) onsets.push(at);
    wasLoud = loud;
  };
  const meter = await listener.listenTo(speaker.identity);
  const heard = [];
  let quietSince = performance.now();
  const original = meter.push.bind(meter);
  meter.push = (samples) => {
    original(samples);
    const at = performance.now();
    let peak = 0;
    for (const s of samples) peak = Math.max(peak, Math.abs(s));
    if (peak > 0.05 * 32768) {
      if (at - quietSince > 200) heard.push(at);
      quietSince = Infinity;
    } else if (quietSince === Infinity) quietSince = at;
  };
  await settle(1000); // the first bursts meet a jitter buffer that is still settling
  const from = performance.now();
  await settle(BURSTS * periodFrames * 10);
  tone.stop();
  const delays = [];
  for (const at of heard.filter((t) => t > from)) {
    const sent = onsets.filter((o) => o < at).pop();
    if (sent !== undefined && at - sent < 400) delays.push(at - sent);
  }
  return delays;
}

async function videoDelays(sharer, viewer) {
  const pattern = await sharer.publishPattern({ width: 320, height: 240, fps: 15 });
  const firstSeen = new Map();
  await viewer.watch(sharer.identity, (frame) => {
    const number = readPattern(frame.rgba, frame.width, frame.height);
    if (number !== null && !firstSeen.has(number)) firstSeen.set(number, frame.at);
  });
  await settle(1000);
  const from = performance.now();
  await settle(VIDEO_SECONDS * 1000);
  pattern.stop();
  return [...firstSeen]
    .filter(([number, at]) => at > from && pattern.sentAt.has(number))
    .map(([number, at]) => at - pattern.sentAt.get(number));
}

async function main() {
  const server = await startMediaServer();
  const connect = (identity, room) =>
    SdkRoom.connect(server.url, grantFor({ key: server.key, secret: server.secret, identity, room }));
  try {
    const floor = await signallingFloor(server);
    console.log(`reference, signalling round trip / 2 through the server: ${describe(floor)}`);

    const speaker = await connect('speaker', 'audio');
    const listener = await connect('listener', 'audio');
    const audio = await audioDelays(speaker, listener);
    console.log(`audio, capture to received frame: ${describe(audio)}; p50 ${(percentile(audio, 50) / percentile(floor, 50)).toFixed(0)}x the reference`);
    await Promise.all([speaker.disconnect(), listener.disconnect()]);

    const sharer = await connect('sharer', 'video');
    const viewer = await connect('viewer', 'video');
    const video = await videoDelays(sharer, viewer);
    console.log(`video (VP8 320x240, 15 fps), capture to received frame: ${describe(video)}`);
    await Promise.all([sharer.disconnect(), viewer.disconnect()]);

    const room = 'cpu';
    const talker = await connect('talker', room);
    const listeners = await Promise.all(Array.from({ length: LISTENERS }, (_, i) => connect(`listener${i}`, room)));
    await settle(1000);
    const [idleServer, idleClients] = await cpuOver(CPU_SECONDS, [server.pid, process.pid]);
    const tone = await talker.publishTone();
    await Promise.all(listeners.map((l) => l.listenTo('talker')));
    await settle(1000);
    const [busyServer, busyClients] = await cpuOver(CPU_SECONDS, [server.pid, process.pid]);
    tone.stop();
    const perStream = (busyServer - idleServer) / LISTENERS;
    console.log(`server CPU, ${LISTENERS + 1} clients joined, nothing published: ${idleServer.toFixed(1)} % of one core`);
    console.log(`server CPU, one Opus speaker forwarded to ${LISTENERS} listeners: ${busyServer.toFixed(1)} % of one core`);
    console.log(`server CPU per forwarded audio stream: ${perStream.toFixed(2)} % of one core`);
    console.log(`reference, the SDK clients' own CPU for the same work (one encoder, ${LISTENERS} decoders): ${(busyClients - idleClients).toFixed(1)} % of one core; server share ${((100 * (busyServer - idleServer)) / Math.max(busyClients - idleClients, 0.01)).toFixed(0)} % of it`);
    await Promise.all([talker, ...listeners].map((c) => c.disconnect()));
  } finally {
    await shutdownSdk();
    await server.stop();
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
