#!/usr/bin/env bash
# Fuzzes the gateway client's inbound frame decoder and dispatch with libFuzzer and
# AddressSanitizer (Debian's clang) for a bounded time; exits non-zero on a crash, a leak,
# a hang or a memory blow-up. Not part of the default build or the test run.
#
#   bash tools/fuzz-gateway.sh [seconds]        (default 60)
#
# Output (the binary, the grown corpus, any crash input) goes to $ZARIMOK_FUZZ_DIR,
# default build/fuzz-gateway. The committed seeds stay untouched.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${ZARIMOK_FUZZ_DIR:-$root/build/fuzz-gateway}
seconds=${1:-60}
fuzz="$root/tests/gateway/fuzz"

command -v clang++ >/dev/null || bash "$root/tools/install-deps.sh"
mkdir -p "$out/corpus" "$out/artifacts"

# The decoder and the records it fills need nothing but Qt Core; they are compiled here
# with the sanitizer rather than taken from the normal build.
sources=("$fuzz/fuzz_gateway_frame.cpp"
         "$root/service/gateway/GatewayDecoder.cpp"
         "$root/service/gateway/GatewayHandlers.cpp"
         "$root"/service/records/*.cpp)
# shellcheck disable=SC2046
clang++ -std=c++20 -g -O1 -fPIC -fno-omit-frame-pointer -fsanitize=fuzzer,address \
    -DQT_NO_CAST_FROM_ASCII -DQT_NO_KEYWORDS -DQT_USE_QSTRINGBUILDER \
    -I"$root/service/gateway" -I"$root/service/records" \
    $(pkg-config --cflags Qt6Core) "${sources[@]}" $(pkg-config --libs Qt6Core) \
    -o "$out/fuzz-gateway-frame"

# New inputs land in the first folder; the committed seeds are only read.
"$out/fuzz-gateway-frame" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
    -dict="$fuzz/gateway.dict" -artifact_prefix="$out/artifacts/" -print_final_stats=1 \
    "$out/corpus" "$fuzz/corpus"
