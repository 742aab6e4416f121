'use strict';
// The reference for bench_voice_mouth_to_ear: the same clicks between two plain SDK clients
// (frames straight into the SDK's audio source, straight out of its audio stream, nothing of
// ours in between), through the media server named by ZARIMOK_MEDIA_URL.
// Prints the media server's own hold on the packets, then one line: "sdk mouth to ear: <n>
// clicks, p50 <ms> ms, p99 <ms> ms, ..." or why not.
// With --cpu <n>: joins the room "bench" instead, speaks a tone, hears the n others there
// and prints the CPU this process used meanwhile, as the reference for a client's cost.
const path = require('node:path');
const support = path.join(__dirname, '..', '..', 'tests', 'media-server');
const { SdkRoom, shutdownSdk } = require(path.join(support, 'sdk-client'));
const { grantFor } = require(path.join(support, 'grant'));

const FRAME_MS = 10;
const PERIOD_FRAMES = 70; // a click every 700 ms, as the benchmark's own clicks
const CLICK_FRAMES = 2; // 20 ms long: shorter ones can vanish in the encoder
const CLICKS = Number(process.env.ZARIMOK_BENCH_CLICKS ?? 12);
const LOUD = 3000;

function percentile(values, p) {
  if (!values.length) return 0;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(p * (sorted.length - 1))];
}

// The media server's own share: how long it held each packet, how late its loop ran.
async function serverFigures() {
  const control = process.env.ZARIMOK_MEDIA_CONTROL;
  if (!control) return 'media server: no figures (no control address)';
  try {
    const reply = await fetch(new URL('/forwarding', control), {
      headers: { authorization: `Bearer ${process.env.ZARIMOK_MEDIA_SECRET}` },
    });
    const { held, loop } = await reply.json();
    return (
      `media server: held each of ${held.packets} packets p50 ${held.p50.toFixed(2)} ms, ` +
      `p99 ${held.p99.toFixed(2)} ms; its event loop ran late p50 ${loop.p50.toFixed(2)} ms, p99 ${loop.p99.toFixed(2)} ms`
    );
  } catch (error) {
    return `media server: no figures (${error.message})`;
  }
}

async function cpu(url, key, secret, others) {
  const room = await SdkRoom.connect(url, grantFor({ key, secret, identity: 'sdk-cpu', room: 'bench' })).catch(
    (error) => {
      throw new Error(`sdk-cpu did not join (${error.message})`);
    },
  );
  // The same work as the client it is compared with: its codec settings (DTX, redundant
  // audio) and its microphone's audio processing.
  await room.publishTone({ frequency: 440, amplitude: 0.3, dtx: true, red: true, processing: true });
  const deadline = performance.now() + 20000;
  while (room.remote.size < others && performance.now() < deadline) await new Promise((r) => setTimeout(r, 100));
  const meters = [];
  for (const identity of room.remote.keys()) meters.push(await room.listenTo(identity, 15000).catch(() => null));
  const heard = meters.filter((m) => m).length;
  await new Promise((r) => setTimeout(r, 2000));
  const start = process.cpuUsage();
  const t0 = performance.now();
  await new Promise((r) => setTimeout(r, 8000));
  const used = process.cpuUsage(start);
  const percent = ((used.user + used.system) / 1000 / (performance.now() - t0)) * 100;
  await room.disconnect();
  console.log(`${percent.toFixed(1)} % of a core, hearing ${heard} of ${others}`);
}

async function main() {
  const cpuIndex = process.argv.indexOf('--cpu');
  const url = process.env.ZARIMOK_MEDIA_URL;
  const key = process.env.ZARIMOK_MEDIA_KEY;
  const secret = process.env.ZARIMOK_MEDIA_SECRET;
  if (!url) return console.log('sdk mouth to ear: not measured, no media server');
  if (cpuIndex >= 0) return cpu(url, key, secret, Number(process.argv[cpuIndex + 1]));
  const join = (identity) =>
    SdkRoom.connect(url, grantFor({ key, secret, identity, room: 'bench-sdk' })).catch((error) => {
      throw new Error(`${identity} did not join (${error.message})`);
    });
  const mouth = await join('sdk-mouth');
  const ear = await join('sdk-ear');
  const spoken = [];
  const heard = [];
  const sender = await mouth.publishTone({ frequency: 1000, amplitude: 0.5 });
  sender.shape = () => false;
  const meter = await ear.listenTo('sdk-mouth', 15000).catch(() => {
    throw new Error('sdk-ear never received sdk-mouth');
  });
  let hearing = false;
  const push = meter.push.bind(meter);
  meter.push = (samples) => {
    const at = performance.now();
    for (let i = 0; i < samples.length; i++) {
      if (Math.abs(samples[i]) > LOUD / 5 && !hearing) {
        hearing = true;
        heard.push(at + (i * 1000) / 48000);
      }
    }
    if (samples.every((s) => Math.abs(s) < 150)) hearing = false;
    push(samples);
  };
  // Let the receiving side settle on silence first, as the benchmark's own clients do.
  await new Promise((r) => setTimeout(r, 1500));
  let clicks = 0;
  let startFrame = -1;
  sender.onFrame = (at, loud) => {
    // A microphone's frame is whole only when its last sample is in: the click's onset, its
    // first sample, was spoken a frame earlier. Our clients are timed from that onset too.
    if (loud && !sender.wasLoud) spoken.push(at - FRAME_MS);
    sender.wasLoud = loud;
  };
  sender.shape = (sample) => {
    const frame = sample / (48000 / 100);
    if (startFrame < 0) startFrame = frame;
    const inPeriod = (frame - startFrame) % PERIOD_FRAMES;
    if (inPeriod === 0) clicks++;
    return clicks <= CLICKS && inPeriod >= 10 && inPeriod < 10 + CLICK_FRAMES;
  };
  await new Promise((r) => setTimeout(r, (CLICKS + 1) * PERIOD_FRAMES * FRAME_MS));
  const delays = [];
  for (const s of spoken) {
    const h = heard.find((t) => t >= s);
    if (h !== undefined && h - s < 500) delays.push(h - s);
  }
  const server = await serverFigures();
  await mouth.disconnect();
  await ear.disconnect();
  console.log(server);
  if (!delays.length) console.log(`sdk mouth to ear: not measured, no click came through (${spoken.length} spoken)`);
  else
    console.log(
      `sdk mouth to ear: ${delays.length} clicks, p50 ${percentile(delays, 0.5).toFixed(1)} ms, ` +
        `p99 ${percentile(delays, 0.99).toFixed(1)} ms, from the onset as a ${FRAME_MS} ms frame fills ` +
        `(from the whole frame: p50 ${(percentile(delays, 0.5) - FRAME_MS).toFixed(1)} ms)`,
    );
}

main()
  .catch((error) => console.log(`sdk mouth to ear: not measured, ${error.message}`))
  .finally(() => shutdownSdk().then(() => process.exit(0)));
