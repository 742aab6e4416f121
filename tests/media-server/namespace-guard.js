'use strict';
// These tests may only talk to loopback addresses inside the namespace the harness made
// (tests/support/with-media-server.sh). Where it could not make one, say why and report the
// test as skipped (exit 77, ctest's SKIP_RETURN_CODE), never as passed.
function requireNamespace() {
  if (process.env.ZARIMOK_MEDIA_SKIP || !process.env.ZARIMOK_MEDIA_URL) {
    console.log(`SKIP: ${process.env.ZARIMOK_MEDIA_SKIP || 'not started by with-media-server.sh'}`);
    process.exit(77);
  }
}

module.exports = { requireNamespace };
