'use strict';
// A second participant for the share tests: joins the voice room with a grant from
// zarimok-server and reports, one JSON line a second, what arrives of one user's screen
// share: the picture's size, how many frames came in the last second and its colour at
// given points, and the share sound's level and pitch.
// Environment: ZARIMOK_SERVER_ORIGIN, WATCH_TOKEN (the watcher's session), WATCH_ROOM (the
// voice room's id), WATCH_IDENTITY (the sharer), WATCH_POINTS ("x,y;x,y;..." in 0..1) and
// WATCH_TONES (frequencies whose amplitude in the share sound is reported, "440,660"); with
// WATCH_SPEAK (a frequency) it also speaks: publishes that tone as its microphone; with
// WATCH_SHARE_TONE (a frequency) it shares sound of its own: that tone as share audio.
const { shutdownSdk, rms, pitch, amplitude, TrackSource } = require('../media-server/sdk-client');

const { requiredEnv: env, report, joinWithServiceGrant } = require('../media-server/service-room');

async function main() {
  const origin = env('ZARIMOK_SERVER_ORIGIN');
  const identity = env('WATCH_IDENTITY');
  const points = env('WATCH_POINTS').split(';').map((p) => p.split(',').map(Number));
  const tones = (process.env.WATCH_TONES || '').split(',').filter(Boolean).map(Number);
  const room = await joinWithServiceGrant(origin, env('WATCH_TOKEN'), env('WATCH_ROOM'));
  if (process.env.WATCH_SPEAK) await room.publishTone({ frequency: Number(process.env.WATCH_SPEAK), amplitude: 0.3 });
  if (process.env.WATCH_SHARE_TONE) {
    await room.publishTone({
      frequency: Number(process.env.WATCH_SHARE_TONE), amplitude: 0.3, name: 'screen-audio',
      source: TrackSource.SOURCE_SCREENSHARE_AUDIO,
    });
  }
  report({ joined: true });

  let frame = null;
  let framesThisSecond = 0;
  await room.watch(identity, (f) => { frame = f; framesThisSecond += 1; }, 60000, TrackSource.SOURCE_SCREENSHARE);
  report({ watching: true });
  // A share without sound has no such track: the picture is reported all the same.
  let sound = null;
  room.listenTo(identity, 60000, TrackSource.SOURCE_SCREENSHARE_AUDIO).then((meter) => { sound = meter; }, () => {});
  const timer = setInterval(() => {
    const line = {};
    if (frame) {
      line.frames = framesThisSecond;
      framesThisSecond = 0;
      line.width = frame.width;
      line.height = frame.height;
      line.colours = points.map(([x, y]) => {
        const px = Math.min(frame.width - 1, Math.floor(x * frame.width));
        const py = Math.min(frame.height - 1, Math.floor(y * frame.height));
        const at = (py * frame.width + px) * 4;
        return [frame.rgba[at], frame.rgba[at + 1], frame.rgba[at + 2]];
      });
    }
    if (sound) {
      const recent = sound.recent(500);
      line.soundLevel = rms(recent);
      line.soundPitch = recent.length ? pitch(recent, { low: 200, high: 1200 }) : 0;
      line.toneLevels = tones.map((f) => amplitude(recent, f));
    }
    report(line);
  }, 1000);
  process.stdin.on('end', async () => {
    clearInterval(timer);
    await room.disconnect();
    await shutdownSdk();
    process.exit(0);
  });
  process.stdin.resume();
}

main().catch((error) => {
  report({ error: String(error) });
  process.exit(1);
});
