#!/usr/bin/env bash
# Builds everything and runs every benchmark. Each prints its own figures;
# none of them passes or fails on a number.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZARIMOK_BUILD_DIR:-$root/build}

bash "$root/tools/build.sh"

echo "== footprint: first frame, memory and CPU at the sign-in screen beside a bare window"
bash "$root/bench/host/footprint.sh" "$build"
echo "== gateway: frame decode and dispatch against a bare JSON parse"
"$build/bench/gateway/bench_gateway_decode"
echo "== server: gateway fan-out"
"$build/bench/server/bench_server_fanout"
echo "== server: one instance against two on one PostgreSQL database, the same fan-out"
"$build/bench/server/bench_server_instances"
echo "== server: sign-ins per second and other requests under a sign-in flood"
"$build/bench/server/bench_server_login"
echo "== voice: microphone cue to first sound"
QT_QPA_PLATFORM=offscreen "$build/bench/voice/bench_voice_cue_latency"
echo "== voice: first meme clip and join cue, opened on demand and ahead"
QT_QPA_PLATFORM=offscreen "$build/bench/voice/bench_voice_clip_stall"
echo "== media server: one-way delay through it, its CPU per forwarded stream"
bash "$root/tests/support/with-media-server.sh" node "$root/bench/media/one-way-delay.js"
echo "== voice: capture and playback paths"
QT_QPA_PLATFORM=offscreen "$build/bench/voice/bench_voice_paths"
echo "== voice: mouth to ear through the test media server, CPU with five speakers"
QT_QPA_PLATFORM=offscreen "$build/bench/voice/bench_voice_mouth_to_ear"
echo "== workspace: scrolling and opening a 10,000-message room, idle CPU (under Xvfb)"
ZARIMOK_SERVER_BIN="$build/server/zarimok-server" QT_QPA_PLATFORM=xcb \
    xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24" \
    "$build/bench/workspace/bench_workspace"
echo "== workspace: reading a 10,000-message room from the newest to the first message through the paging (under Xvfb)"
ZARIMOK_SERVER_BIN="$build/server/zarimok-server" QT_QPA_PLATFORM=xcb \
    xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24" \
    "$build/bench/workspace/bench_workspace_history"
echo "== voice stage: 10 tiles with a 1080p share (also a real one through the test media server), and one volume slider step (under Xvfb)"
ZARIMOK_SERVER_BIN="$build/server/zarimok-server" QT_QPA_PLATFORM=xcb \
    bash "$root/tests/voice-livekit/with-media-and-sound.sh" \
    xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24" \
    "$build/bench/voice/bench_voice_stage"
echo "== voice: screen share, capture to publish of a 1080p 30 fps picture, and the share audio cleaner"
QT_QPA_PLATFORM=offscreen "$build/bench/voice/bench_voice_share"
echo "== voice stage again under the software scene graph (machines without a GPU)"
QT_QUICK_BACKEND=software ZARIMOK_SERVER_BIN="$build/server/zarimok-server" QT_QPA_PLATFORM=xcb \
    bash "$root/tests/voice-livekit/with-media-and-sound.sh" \
    xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24" \
    "$build/bench/voice/bench_voice_stage"
