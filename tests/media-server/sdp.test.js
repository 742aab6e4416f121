'use strict';
// The SDP and candidate rules that keep media on this machine and tell which of a client's
// sections carry which announced track.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const os = require('node:os');
const { isLocalCandidate, isLoopbackCandidate, outgoingSdp, trackIdsByMid } = require('./server/peers');

const candidate = (address) => `candidate:1 1 udp 2122260223 ${address} 50000 typ host generation 0`;

test('which candidates are taken', () => {
  const own = Object.values(os.networkInterfaces()).flat().find((entry) => entry.family === 'IPv4');
  const rows = [
    ['loopback of the test namespace', candidate('127.0.0.2'), true],
    ['an address of this machine', candidate(own?.address ?? '127.0.0.1'), true],
    ['an address elsewhere', candidate('192.0.2.10'), false],
    ['an mDNS name', candidate('c0ffee.local'), false],
    ['not a candidate', 'garbage', false],
    ['nothing', undefined, false],
  ];
  for (const [row, given, expected] of rows) assert.equal(isLocalCandidate(given), expected, row);
  assert.equal(isLoopbackCandidate(`a=${candidate('127.0.0.1')}`), true, 'loopback in SDP form');
  assert.equal(isLoopbackCandidate(candidate('10.1.2.3')), false, 'the server never offers other addresses');
});

const offer = (...sections) => ['v=0', 'o=- 1 2 IN IP4 127.0.0.1', 's=-', 't=0 0', ...sections.flat(), ''].join('\r\n');
const audio = (mid, ...lines) => [`m=audio 9 UDP/TLS/RTP/SAVPF 111`, `a=mid:${mid}`, ...lines];

test('a section names its track only while it sends it', () => {
  const sdp = offer(
    audio('0', 'a=sendonly', 'a=msid:- cid-sending'),
    audio('1', 'a=msid:stream cid-sendrecv', 'a=sendrecv'),
    audio('2', 'a=inactive', 'a=msid:- cid-stopped'),
    audio('3', 'a=recvonly', 'a=msid:- cid-receiving'),
    ['m=audio 0 UDP/TLS/RTP/SAVPF 111', 'a=mid:4', 'a=msid:- cid-rejected'],
    audio('5', 'a=sendonly'),
    ['m=application 9 UDP/DTLS/SCTP webrtc-datachannel', 'a=mid:6'],
  );
  assert.deepEqual([...trackIdsByMid(sdp)], [['0', 'cid-sending'], ['1', 'cid-sendrecv']]);
});

test('what the server sends keeps only loopback candidates and no rejected-looking sections', () => {
  const sdp = offer(
    ['m=audio 0 UDP/TLS/RTP/SAVPF 111', 'a=mid:0', 'a=inactive'],
    ['m=video 9 UDP/TLS/RTP/SAVPF 96', 'a=mid:1', `a=${candidate('127.0.0.1')}`, `a=${candidate('203.0.113.5')}`],
  );
  const out = outgoingSdp(sdp);
  assert.match(out, /^m=audio 9 /m);
  assert.ok(out.includes(candidate('127.0.0.1')));
  assert.ok(!out.includes('203.0.113.5'));
});
