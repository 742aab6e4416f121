'use strict';
// One published track: RTP comes in from the publisher's connection and goes out, as it came,
// to every subscriber's sender. Keyframe requests from subscribers go back to the publisher.
const { RtpPacket, RtpHeader } = require('werift');

const PAYLOAD_SPECIFIC_FEEDBACK = 206;
const PLI = 1;
const FIR = 4;
const AUDIO_LEVEL_URI = 'urn:ietf:params:rtp-hdrext:ssrc-audio-level';
// Louder than -45 dBov counts as speech; a speaker stays active this long after the last loud packet.
const SPEECH_DBOV = 45;
const SPEECH_HOLD_MS = 500;

// How long the server held the newest forwarded packets (ms, from the moment werift handed
// one over to the moment the last copy left), for the latency benchmark's figures.
const HELD_KEPT = 2000;
const heldMs = [];
function noteHeld(ms) {
  heldMs.push(ms);
  if (heldMs.length > HELD_KEPT) heldMs.shift();
}
function forwardingFigures() {
  const sorted = [...heldMs].sort((a, b) => a - b);
  const at = (p) => (sorted.length ? sorted[Math.floor(p * (sorted.length - 1))] : 0);
  return { packets: sorted.length, p50: at(0.5), p99: at(0.99), max: at(1) };
}

class PublishedTrack {
  constructor(info, owner, faults) {
    this.info = info; // livekit.TrackInfo, shared with the owner's ParticipantInfo
    this.owner = owner;
    this.faults = faults;
    this.outputs = new Map(); // subscriber's sender -> its keyframe request subscription
    this.receiver = null;
    this.ssrc = null;
    this.loudAt = 0;
    this.peakAmplitude = 0;
  }

  get sid() {
    return this.info.sid;
  }

  // The publisher's section for this track; its RTP may start later.
  attach(transceiver) {
    this.receiver = transceiver.receiver;
    const listen = (track) => {
      this.ssrc = track.ssrc ?? this.ssrc;
      track.onReceiveRtp.subscribe((packet, extensions) => this.forward(packet, extensions));
      this.requestKeyframe();
    };
    const existing = transceiver.receiver.tracks[0];
    if (existing) listen(existing);
    else transceiver.onTrack.subscribe(listen);
  }

  forward(packet, extensions) {
    const arrived = performance.now();
    this.ssrc = packet.header.ssrc;
    this.noteAudioLevel(extensions?.[AUDIO_LEVEL_URI]);
    if (this.faults.has('stop-forwarding')) return;
    const sent = [];
    for (const sender of this.outputs.keys()) {
      // werift's sendRtp rewrites the packet it is given: each listener gets its own copy,
      // without the publisher's header extensions (their ids belong to the other connection).
      const header = new RtpHeader({
        marker: packet.header.marker,
        payloadType: packet.header.payloadType,
        sequenceNumber: packet.header.sequenceNumber,
        timestamp: packet.header.timestamp,
        ssrc: packet.header.ssrc,
      });
      sent.push(sender.sendRtp(new RtpPacket(header, packet.payload)).catch(() => {}));
    }
    if (sent.length) Promise.all(sent).then(() => noteHeld(performance.now() - arrived));
  }

  noteAudioLevel(level) {
    if (!level || typeof level.level !== 'number') return;
    if (level.level < SPEECH_DBOV) {
      this.loudAt = Date.now();
      this.peakAmplitude = Math.max(this.peakAmplitude, 10 ** (-level.level / 20));
    }
  }

  // 0..1 while this track carries speech, else 0; the peak is measured afresh each call.
  takeSpeechLevel(now = Date.now()) {
    const speaking = !this.info.muted && now - this.loudAt < SPEECH_HOLD_MS;
    const level = speaking ? Math.max(this.peakAmplitude, 0.001) : 0;
    this.peakAmplitude = 0;
    return level;
  }

  addOutput(sender) {
    const feedback = sender.onRtcp.subscribe((packet) => {
      if (packet.type === PAYLOAD_SPECIFIC_FEEDBACK && [PLI, FIR].includes(packet.feedback?.count))
        this.requestKeyframe();
    });
    this.outputs.set(sender, feedback);
    // A listener who arrives late would otherwise wait for the next keyframe.
    this.requestKeyframe();
  }

  removeOutput(sender) {
    this.outputs.get(sender)?.unSubscribe();
    this.outputs.delete(sender);
  }

  requestKeyframe() {
    if (this.info.type !== 1 /* VIDEO */ || !this.receiver || this.ssrc === null) return;
    this.receiver.sendRtcpPLI(this.ssrc).catch(() => {});
  }
}

module.exports = { PublishedTrack, forwardingFigures };
