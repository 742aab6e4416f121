#!/usr/bin/env bash
# Makes Zarimok's own media: the logo, the window and executable icons, the
# join clip and the three meme clips. The outputs are committed; run this again
# only to change them. Needs ffmpeg, sox, espeak-ng and ImageMagick
# (tools/install-deps.sh installs them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
assets=$root/assets
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

font_black=/usr/share/fonts/truetype/noto/NotoSans-Black.ttf
font_bold=/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf
rate=44100

ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }

# --- Logo and icons ---------------------------------------------------------

# One sound wave of the mark: a quarter ring around (569,512) with round ends,
# opaque white, then faded to the given opacity.
wave() {
    local out=$1 radius=$2 opacity=$3
    local draw
    draw=$(awk -v r="$radius" 'BEGIN {
        cx = 569; cy = 512; w = 46; c = 0.70710678
        ro = r + w / 2; ri = r - w / 2
        printf "path \"M %.1f,%.1f A %d,%d 0 0,1 %.1f,%.1f L %.1f,%.1f A %d,%d 0 0,0 %.1f,%.1f Z\" ",
            cx + ro * c, cy - ro * c, ro, ro, cx + ro * c, cy + ro * c,
            cx + ri * c, cy + ri * c, ri, ri, cx + ri * c, cy - ri * c
        printf "circle %.1f,%.1f %.1f,%.1f ", cx + r * c, cy - r * c, cx + r * c + w / 2, cy - r * c
        printf "circle %.1f,%.1f %.1f,%.1f", cx + r * c, cy + r * c, cx + r * c + w / 2, cy + r * c
    }')
    convert -size 1024x1024 xc:none -fill white -stroke none -draw "$draw" \
        -channel A -evaluate multiply "$opacity" +channel "$out"
}

# The mark on a transparent 1024 square: a white geometric "Z" sending two
# sound waves to the right.
mark() {
    wave "$work/wave1.png" 150 0.85
    wave "$work/wave2.png" 250 0.5
    convert -size 1024x1024 xc:none \
        -fill white -stroke none \
        -draw "polygon 183,286 609,286 609,392 331,632 609,632 609,738 183,738 183,632 461,392 183,392" \
        "$work/wave1.png" -composite "$work/wave2.png" -composite \
        "$1"
}

# Brand-blue face with a soft light from the top left.
face() {
    convert -size 1024x1024 radial-gradient:'#7983ff'-'#4650d8' \
        -distort SRT '0.0,0.0 1.6 0 -260,-260' "$1"
}

mark "$work/mark.png"
face "$work/face.png"

# The logo fills its square; views round or clip it as they need. Stored as
# JPEG under the ".png" name the views already use.
convert "$work/face.png" "$work/mark.png" -composite \
    -background '#5865f2' -flatten -quality 90 -sampling-factor 4:2:0 -strip \
    "jpg:$assets/logo-RZ0u6W-1.png"

# The icon is the rounded square with transparent corners.
convert -size 1024x1024 xc:none -fill white -draw "roundrectangle 0,0 1023,1023 230,230" "$work/round.png"
convert "$work/face.png" "$work/mark.png" -composite "$work/round.png" -compose DstIn -composite \
    "$work/icon-1024.png"
mkdir -p "$root/host/icons" "$root/host/windows"
convert "$work/icon-1024.png" -filter Lanczos -resize 32x32 -strip \
    -define png:color-type=6 -define png:bit-depth=8 "$root/host/icons/zarimok-32.png"

# A Windows icon file holding the 32 x 32 picture PNG-compressed: ICONDIR,
# one ICONDIRENTRY, then the PNG bytes.
le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16)); }
png=$root/host/icons/zarimok-32.png
png_size=$(stat -c %s "$png")
{
    le16 0; le16 1; le16 1
    printf '\x20\x20\x00\x00'
    le16 1; le16 32; le32 "$png_size"; le32 22
    cat "$png"
} >"$root/host/windows/zarimok.ico"

# --- Sound helpers ----------------------------------------------------------

# note <out.wav> <frequency Hz> <seconds> <voice: pluck|sine|triangle|square> [gain dB]
note() {
    sox -n -r $rate -c 2 -b 16 "$1" synth "$3" "$4" "$2" fade q 0.005 "$3" 0.04 gain "${5:--6}"
}

# melody <out.wav> <voice> <gain dB> <freq:seconds>... (freq 0 is a rest)
melody() {
    local out=$1 voice=$2 gain=$3
    shift 3
    local parts=() i=0
    for n in "$@"; do
        local f=${n%%:*} d=${n##*:}
        local part=$work/m$i.wav
        if [ "$f" = 0 ]; then
            sox -n -r $rate -c 2 -b 16 "$part" trim 0 "$d"
        else
            note "$part" "$f" "$d" "$voice" "$gain"
        fi
        parts+=("$part")
        i=$((i + 1))
    done
    sox "${parts[@]}" "$out"
    rm -f "$work"/m*.wav
}

# speak <out.wav> <espeak options> <text>: Turkish speech, 44.1 kHz stereo.
speak() {
    local out=$1 opts=$2 text=$3
    # shellcheck disable=SC2086
    espeak-ng -v tr $opts -w "$work/speech-raw.wav" "$text"
    sox "$work/speech-raw.wav" -r $rate -c 2 -b 16 "$out" gain -n -3
}

# mix <out.wav> <samples> <in.wav>...: sums the inputs and cuts or pads the
# result to exactly this many samples.
mix() {
    local out=$1 samples=$2
    shift 2
    # Silence of the whole length under the mix so that short inputs still fill it.
    sox -n -r $rate -c 2 -b 16 "$work/bed.wav" trim 0 "${samples}s"
    sox -m "$work/bed.wav" "$@" "$work/mix.wav" gain -n -1
    sox "$work/mix.wav" -r $rate -c 2 -b 16 "$out" trim 0 "${samples}s" fade q 0 "${samples}s" 0.08
}

# fragmented_samples <samples>: how many samples to encode so that a fragmented
# clip decodes as close as possible to this length. Without an edit list the
# decoder also plays the encoder's 1,024 priming samples and whole 1,024-sample
# frames, so the nearest whole frame count is aimed for, less the priming frame.
fragmented_samples() {
    echo $(((($1 + 512) / 1024 - 1) * 1024))
}

# card <out.png> <size> <background top> <background bottom> <title> <subtitle>
card() {
    local out=$1 size=$2 top=$3 bottom=$4 title=$5 subtitle=$6
    local w=${size%x*} h=${size#*x}
    convert -size "$size" gradient:"$top"-"$bottom" \
        -gravity center \
        -font "$font_black" -pointsize $((h / 5)) -fill white \
        -stroke 'rgba(0,0,0,0.35)' -strokewidth 6 -annotate +0-$((h / 12)) "$title" \
        -stroke none -annotate +0-$((h / 12)) "$title" \
        -font "$font_bold" -pointsize $((h / 16)) -fill 'rgba(255,255,255,0.9)' \
        -annotate +0+$((h / 6)) "$subtitle" \
        -gravity southeast -font "$font_bold" -pointsize $((h / 28)) -fill 'rgba(255,255,255,0.6)' \
        -annotate +$((w / 40))+$((h / 30)) "zarimok" \
        -strip "$out"
}

# clip <out.mp4> <picture.png> <sound.wav> <plain|fragmented>
clip() {
    local flags=()
    if [ "$4" = fragmented ]; then
        flags=(-movflags frag_keyframe+empty_moov+default_base_moof)
    else
        flags=(-movflags +faststart)
    fi
    ff -loop 1 -framerate 5 -i "$2" -i "$3" \
        -map 0:v -map 1:a -shortest \
        -c:v libx264 -preset veryslow -tune stillimage -crf 30 -pix_fmt yuv420p -g 250 \
        -c:a aac -b:a 96k -ar $rate -ac 2 \
        -map_metadata -1 -fflags +bitexact -flags:v +bitexact -flags:a +bitexact \
        "${flags[@]}" "$1"
}

# --- Join clip: a short rising chime, 33,792 samples -------------------------

chime="0.26*sin(2*PI*523.25*t)*exp(-7*t)*min(1,t*300)"
chime+="+0.26*gte(t,0.1)*sin(2*PI*659.25*(t-0.1))*exp(-7*(t-0.1))*min(1,(t-0.1)*300)"
chime+="+0.30*gte(t,0.2)*sin(2*PI*783.99*(t-0.2))*exp(-5*(t-0.2))*min(1,(t-0.2)*300)"
chime+="+0.10*gte(t,0.2)*sin(2*PI*1567.98*(t-0.2))*exp(-9*(t-0.2))*min(1,(t-0.2)*300)"
chime+="+0.05*sin(2*PI*1046.5*t)*exp(-12*t)"
ff -f lavfi -i "aevalsrc=exprs='$chime|$chime':s=$rate:d=0.8" \
    -af "atrim=end_sample=33792,afade=t=out:st=0.62:d=0.146" \
    -c:a pcm_s16le "$work/zarim.wav"
convert -size 640x360 radial-gradient:'#6d78f7'-'#2b2d31' \
    \( "$work/mark.png" -resize 220x220 \) -gravity center -composite -strip "$work/zarim.png"
clip "$assets/zarim-BejvWWH_.mp4" "$work/zarim.png" "$work/zarim.wav" plain

# --- Meme "karakopek": 3.50 s ------------------------------------------------

C3=130.81 D3=146.83 E3=164.81 F3=174.61 G3=196.00 A3=220.00 B3=246.94
C4=261.63 D4=293.66 E4=329.63 F4=349.23 G4=392.00 A4=440.00 B4=493.88
C5=523.25 D5=587.33 E5=659.25 G5=783.99 C6=1046.50

melody "$work/karakopek-music.wav" pluck -4 \
    $C3:0.25 $C3:0.25 $G3:0.25 $C3:0.25 $E3:0.25 $E3:0.25 $G3:0.5 \
    $C3:0.25 $C3:0.25 $G3:0.25 $B3:0.25 $C4:0.5
speak "$work/karakopek-voice.wav" "-p 25 -s 185" "Kara köpek geldi! Hav hav hav!"
sox "$work/karakopek-voice.wav" "$work/karakopek-voice-late.wav" pad 0.2
mix "$work/karakopek.wav" "$(fragmented_samples 154350)" "$work/karakopek-music.wav" "$work/karakopek-voice-late.wav"
card "$work/karakopek.png" 1280x676 '#2b2b2b' '#0b0b0b' "KARA KÖPEK" "hav hav hav!"
clip "$assets/karakopek-Brodx88U.mp4" "$work/karakopek.png" "$work/karakopek.wav" fragmented

# --- Meme "zirvedek": 6.28 s -------------------------------------------------

melody "$work/zirvedek-music.wav" square -16 \
    $C4:0.2 $E4:0.2 $G4:0.2 $C5:0.6 0:0.2 \
    $D4:0.2 $F4:0.2 $A4:0.2 $D5:0.6 0:0.2 \
    $E4:0.2 $G4:0.2 $B4:0.2 $E5:0.4 $G5:0.4 $C6:1.2
speak "$work/zirvedek-voice.wav" "-p 60 -s 165" \
    "Zirvedeyiz arkadaşlar! Bundan sonrası sadece yokuş aşağı."
sox "$work/zirvedek-voice.wav" "$work/zirvedek-voice-late.wav" pad 0.6
mix "$work/zirvedek.wav" "$(fragmented_samples 276948)" "$work/zirvedek-music.wav" "$work/zirvedek-voice-late.wav"
card "$work/zirvedek.png" 1280x676 '#3ba55c' '#1f6b3a' "ZİRVEDEK" "buradan aşağısı yokuş"
clip "$assets/zirvedek-BDP0hEZX.mp4" "$work/zirvedek.png" "$work/zirvedek.wav" fragmented

# --- Meme "saat2": 12.25 s ---------------------------------------------------

# A clock ticking under a sleepy lullaby.
sox -n -r $rate -c 2 -b 16 "$work/tick.wav" synth 0.03 sine 2400 fade q 0.001 0.03 0.025 gain -14
sox -n -r $rate -c 2 -b 16 "$work/tick-rest.wav" trim 0 0.47
sox -n -r $rate -c 2 -b 16 "$work/tock.wav" synth 0.03 sine 1600 fade q 0.001 0.03 0.025 gain -14
ticks=()
for _ in $(seq 13); do ticks+=("$work/tick.wav" "$work/tick-rest.wav" "$work/tock.wav" "$work/tick-rest.wav"); done
sox "${ticks[@]}" "$work/saat2-ticks.wav"
melody "$work/saat2-music.wav" triangle -12 \
    $G4:0.6 $E4:0.6 $G4:0.6 $E4:0.6 $F4:0.6 $D4:0.6 $C4:1.2 \
    $G4:0.6 $E4:0.6 $G4:0.6 $E4:0.6 $F4:0.6 $D4:0.6 $C4:1.8 0:0.5 $C4:0.25 $C4:0.25
speak "$work/saat2-voice.wav" "-p 35 -s 130" \
    "Saat gece iki oldu. Yarın sabah erkenden toplantı var. Ama bir bölüm daha izleriz, değil mi?"
sox "$work/saat2-voice.wav" "$work/saat2-voice-late.wav" pad 1.0
mix "$work/saat2.wav" "$(fragmented_samples 540225)" "$work/saat2-ticks.wav" "$work/saat2-music.wav" "$work/saat2-voice-late.wav"
card "$work/saat2.png" 1280x720 '#232a66' '#0b0e2a' "SAAT 2" "bir bölüm daha izleriz"
clip "$assets/saat2-DkV6boVx.mp4" "$work/saat2.png" "$work/saat2.wav" fragmented

ls -l "$assets"
