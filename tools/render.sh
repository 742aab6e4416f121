#!/usr/bin/env bash
# Renders one view to PNG files in <build>/pictures/, under Xvfb so that blur, shadows, glows
# and gradients draw. Pictures drawn with Qt Quick's software scene graph, as the program
# draws on a machine without a GPU, go to <build>/pictures/software/.
#
# Usage: tools/render.sh <view> [build folder] [opengl|software]
#   signin          the sign-in screen (both modes, with and without the red error line, at
#                   the start-up window size and the smallest one) and the loading view
#                   (waiting, and each reason it retries)
#   workspace       the workspace screen (welcome view, text room, direct conversation, a very
#                   long author name, voice room hint, voice bar) at the start-up size and a
#                   small one, against a seeded local server
#   dialogs         the member list (every role, open popovers), the community dialogs and
#                   both tabs of the settings dialog, next to a private sound server so the
#                   device lists fill
#   talk-settings   the voice tab's input mode (both modes, the key recorder waiting, the
#                   note where keys work in our window only), the meter's gate mark and the
#                   shortcuts
#   stage           the voice stage (1 to 17 participants, 10 at 900 × 600, a share with its
#                   level panel, both menus, the share viewer)
#   share-picker    the share picker (screens, windows and the sound switch; a chosen window;
#                   keyboard focus; no windows)
#   received-share  the stage and the share viewer showing a screen shared by a real SDK
#                   client through the test media server (needs root, as the media tests do)
#   connection      the workspace screen with the gateway connection lost and after it is back
#   conversations   the direct conversations with their badges and a mention in a room
#   history         a room's timeline loading an older page, a failed page, the room's start,
#                   the unread line and the new-message pill
# The stage and received-share views draw with both scene graphs, the others with OpenGL,
# unless the third argument names one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
view=${1:-}
build=${2:-${ZARIMOK_BUILD_DIR:-$root/build}}

usage() {
    sed -n "/^# Usage:/,/^# unless/s/^# \{0,1\}//p" "$0" >&2
    exit 2
}

# What each view builds and runs; the program takes the pictures folder as its argument
# unless it is a test, which reads it from ZARIMOK_PICTURES_DIR.
screen=1920x1080x24
wrapper=()
targets=()
sceneGraphs=opengl
folderBy=argument
noSound=false
case $view in
    signin)
        program=tests/app/zarimok-render-signin ;;
    workspace)
        program=tests/workspace-views/zarimok-render-workspace
        targets=(zarimok-server)
        noSound=true ;;
    dialogs)
        program=tests/members-dialogs/zarimok-render-dialogs
        wrapper=(bash "$root/tests/support/with-pulseaudio.sh") ;;
    talk-settings)
        program=tests/voice-settings/zarimok-render-talk-settings
        wrapper=(bash "$root/tests/support/with-pulseaudio.sh") ;;
    stage)
        program=tests/voice-stage/zarimok-render-stage
        targets=(zarimok-server)
        sceneGraphs="opengl software"
        noSound=true ;;
    share-picker)
        program=tests/voice-share-capture/zarimok-render-share-picker
        screen=1280x800x24 ;;
    received-share)
        program=tests/voice-livekit/zarimok-render-received-share
        targets=(zarimok-server)
        # The X server runs inside the media server's network namespace, beside the program.
        wrapper=(bash "$root/tests/voice-livekit/with-media-and-sound.sh")
        sceneGraphs="opengl software" ;;
    conversations)
        program=tests/conversations/zarimok-render-conversations
        targets=(zarimok-server)
        noSound=true ;;
    history)
        program=tests/workspace-views/tst_history_view
        targets=(zarimok-server)
        folderBy=environment ;;
    connection)
        program=tests/workspace-views/tst_connection_bar
        targets=(zarimok-server)
        folderBy=environment ;;
    *)
        usage ;;
esac
case ${3:-} in
    "") ;;
    opengl|software) sceneGraphs=$3 ;;
    *) echo "render: unknown scene graph '$3' (opengl or software)" >&2; exit 2 ;;
esac

cmake --build "$build" --target "$(basename "$program")" "${targets[@]}"
for sceneGraph in $sceneGraphs; do
    folder=$build/pictures
    [ "$sceneGraph" = software ] && folder=$build/pictures/software
    mkdir -p "$folder"
    (
        export QT_QPA_PLATFORM=xcb ZARIMOK_SERVER_BIN="$build/server/zarimok-server"
        if [ "$sceneGraph" = software ]; then export QT_QUICK_BACKEND=software; fi
        if $noSound; then export PULSE_SERVER=unix:/nonexistent/zarimok-no-sound; fi
        args=("$folder")
        if [ $folderBy = environment ]; then
            export ZARIMOK_PICTURES_DIR=$folder
            args=()
        fi
        "${wrapper[@]}" xvfb-run --auto-servernum --server-args="-screen 0 $screen" \
            "$build/$program" "${args[@]}"
    )
done
