'use strict';
// werift peer connections that stay on loopback: the server side of every client's
// publisher and subscriber connection.
const os = require('node:os');
const {
  RTCPeerConnection,
  RTCRtpCodecParameters,
  useSdesMid,
  useAudioLevelIndication,
  usePLI,
  useFIR,
  useNACK,
} = require('werift');

const opus = () =>
  new RTCRtpCodecParameters({
    mimeType: 'audio/opus',
    clockRate: 48000,
    channels: 2,
    payloadType: 111,
    parameters: 'minptime=10;useinbandfec=1',
  });

const vp8 = () =>
  new RTCRtpCodecParameters({
    mimeType: 'video/VP8',
    clockRate: 90000,
    payloadType: 96,
    rtcpFeedback: [useNACK(), usePLI(), useFIR()],
  });

function createPeerConnection() {
  return new RTCPeerConnection({
    // The SDK's video sections must find VP8 here as well, or werift rejects the offer.
    codecs: { audio: [opus()], video: [vp8()] },
    // The audio level extension is what active speakers are computed from.
    headerExtensions: { audio: [useSdesMid(), useAudioLevelIndication()], video: [useSdesMid()] },
    // werift's default is a public STUN server and it skips loopback interfaces.
    iceServers: [],
    iceAdditionalHostAddresses: ['127.0.0.1'],
    iceInterfaceAddresses: { udp4: '127.0.0.1' },
    iceUseIpv6: false,
  });
}

function candidateAddress(candidate) {
  const fields = String(candidate ?? '').replace(/^a=/, '').split(' ');
  // candidate:<foundation> <component> <transport> <priority> <address> <port> ...
  return fields.length > 5 ? fields[4] : null;
}

// The server offers only loopback candidates.
function isLoopbackCandidate(candidate) {
  return /^127\./.test(candidateAddress(candidate) ?? '');
}

// A client's candidate is taken only when it is an address of this machine: inside a test
// namespace that is loopback alone; on a desktop it is the machine's own interfaces, which
// the SDK must use because it ignores loopback. Media never leaves the machine either way.
function isLocalCandidate(candidate) {
  const address = candidateAddress(candidate);
  if (address === null) return false;
  if (/^127\./.test(address)) return true;
  return Object.values(os.networkInterfaces()).some((list) => list.some((entry) => entry.address === address));
}

function keepLoopbackCandidates(sdp) {
  return sdp
    .split('\r\n')
    .filter((line) => !line.startsWith('a=candidate:') || isLoopbackCandidate(line))
    .join('\r\n');
}

// werift marks inactive sections with port 0, which the SDK reads as a rejected section.
function keepInactiveSectionsOpen(sdp) {
  return sdp.replace(/^m=(audio|video|application) 0 /gm, 'm=$1 9 ');
}

function outgoingSdp(sdp) {
  return keepInactiveSectionsOpen(keepLoopbackCandidates(sdp));
}

// mid -> track id for every section of an offer that sends a track named by its msid
// ("a=msid:<stream> <track>"); a section that stopped sending has unpublished its track.
function trackIdsByMid(sdp) {
  const result = new Map();
  for (const section of sdp.split(/\r?\nm=/).slice(1)) {
    const mid = /^a=mid:(\S+)/m.exec(section);
    const msid = /^a=msid:\S+ (\S+)/m.exec(section);
    const sending = !/^a=(inactive|recvonly)\s*$/m.test(section) && !/^\S+ 0 /.test(section);
    if (mid && msid && sending) result.set(mid[1], msid[1]);
  }
  return result;
}

module.exports = { createPeerConnection, isLoopbackCandidate, isLocalCandidate, outgoingSdp, trackIdsByMid };
