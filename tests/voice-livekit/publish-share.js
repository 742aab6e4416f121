'use strict';
// A remote user for the video tests: joins with a grant and shares a "screen" of four flat
// quadrants (red, green, blue and white, clockwise from the top left) until its standard
// input closes. Each further token joins one more participant that only sits in the room.
// Usage: node publish-share.js <url> <token> <width> <height> <fps> [token...]
const { SdkRoom, shutdownSdk, TrackSource } = require('../media-server/sdk-client');

const QUADRANTS = [[255, 0, 0], [0, 255, 0], [255, 255, 255], [0, 0, 255]];

function drawQuadrants(rgba, width, height) {
  if (rgba[3] === 255) return; // painted already; the picture never changes
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const [r, g, b] = QUADRANTS[(y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1)];
      const i = (y * width + x) * 4;
      rgba[i] = r;
      rgba[i + 1] = g;
      rgba[i + 2] = b;
      rgba[i + 3] = 255;
    }
  }
}

async function main() {
  const [url, token, width, height, fps, ...others] = process.argv.slice(2);
  const room = await SdkRoom.connect(url, token);
  const present = [];
  for (const other of others) present.push(await SdkRoom.connect(url, other));
  const share = await room.publishPattern({
    width: Number(width),
    height: Number(height),
    fps: Number(fps),
    source: TrackSource.SOURCE_SCREENSHARE,
    draw: drawQuadrants,
  });
  console.log(`sharing ${share.sid}`);
  await new Promise((resolve) => {
    process.stdin.on('end', resolve);
    process.on('SIGTERM', resolve);
    process.stdin.resume();
  });
  await Promise.all([room, ...present].map((r) => r.disconnect()));
  await shutdownSdk();
  process.exit(0);
}

main().catch((error) => {
  console.error(error.stack || error);
  process.exit(1);
});
