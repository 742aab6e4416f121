'use strict';
// One of the other talkers of the speech tests: joins the voice room with a grant from
// zarimok-server, publishes recorded speech as its microphone (silent until told to talk)
// and, when it has someone to listen to, measures how loud that participant arrives.
// Environment: ZARIMOK_SERVER_ORIGIN, TALK_TOKEN (its session), TALK_ROOM (the voice
// room's id), TALK_SPEECH (a file of mono 48 kHz s16le samples); LISTEN_TO (an identity)
// and LISTEN_MS (the length of one measurement) for the listener.
// Standard input, one command a line: "talk", "hush", "measure". Standard output, one JSON
// line per event: {joined}, {listening}, {measured: rms 0..1 over the last LISTEN_MS}.
const fs = require('node:fs');
const readline = require('node:readline');
const { shutdownSdk, rms, TrackSource } = require('../media-server/sdk-client');

const { requiredEnv: env, report, joinWithServiceGrant } = require('../media-server/service-room');

async function main() {
  const origin = env('ZARIMOK_SERVER_ORIGIN');
  const room = await joinWithServiceGrant(origin, env('TALK_TOKEN'), env('TALK_ROOM'));
  const bytes = fs.readFileSync(env('TALK_SPEECH'));
  const speech = new Int16Array(bytes.buffer, bytes.byteOffset, Math.floor(bytes.length / 2));
  const voice = await room.publishSamples(speech);
  report({ joined: true });

  let meter = null;
  if (process.env.LISTEN_TO) {
    meter = await room.listenTo(process.env.LISTEN_TO, 60000, TrackSource.SOURCE_MICROPHONE);
    report({ listening: true });
  }
  const windowMs = Number(process.env.LISTEN_MS || 1000);
  const lines = readline.createInterface({ input: process.stdin });
  lines.on('line', (command) => {
    if (command === 'talk') voice.talking = true;
    if (command === 'hush') voice.talking = false;
    // A measurement is a recording of a set length, taken on purpose.
    if (command === 'measure' && meter) setTimeout(() => report({ measured: rms(meter.recent(windowMs)) }), windowMs);
  });
  lines.on('close', async () => {
    await room.disconnect();
    await shutdownSdk();
    process.exit(0);
  });
}

main().catch((error) => {
  report({ error: String(error) });
  process.exit(1);
});
