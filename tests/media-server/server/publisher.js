'use strict';
// The server's side of a client's publisher connection: it answers the client's offers,
// ties each new media section to the track the client announced, and takes the client's
// data messages.
const { createPeerConnection, outgoingSdp, trackIdsByMid } = require('./peers');

class PublisherConnection {
  // onMedia(cid, transceiver): an answered offer carries an announced track.
  // onUnpublish(cid): the client's offer no longer sends that track.
  // onData(bytes, lossy): a data message from the client.
  constructor({ sendAnswer, sendCandidate, onMedia, onUnpublish, onData, onConnected, faults, log }) {
    this.sendAnswer = sendAnswer;
    this.onMedia = onMedia;
    this.onUnpublish = onUnpublish;
    this.faults = faults;
    this.log = log;
    this.pc = createPeerConnection();
    this.bound = new Map(); // transceiver -> the cid of the track it carries
    this.closed = false;
    this.pc.onIceCandidate.subscribe((candidate) => candidate && sendCandidate(candidate));
    this.pc.onDataChannel.subscribe((channel) => {
      const lossy = channel.label === '_lossy';
      channel.onMessage.subscribe((data) => onData(Buffer.from(data), lossy));
    });
    this.pc.connectionStateChange.subscribe((state) => state === 'connected' && onConnected());
  }

  async onOffer(sdp) {
    if (this.closed || this.faults.has('no-answer')) return;
    const cids = trackIdsByMid(sdp);
    try {
      await this.pc.setRemoteDescription({ type: 'offer', sdp });
      const answer = await this.pc.createAnswer();
      await this.pc.setLocalDescription(answer);
    } catch (error) {
      this.log(`publisher offer refused: ${error.message}`);
      return;
    }
    if (this.closed) return;
    // werift would otherwise hand a section that stopped sending to the next new one, and
    // then find no transceiver for the old section's mid in the client's later offers.
    for (const transceiver of this.pc.getTransceivers()) transceiver.usedForSender = true;
    this.sendAnswer(outgoingSdp(this.pc.localDescription.sdp));
    for (const transceiver of this.pc.getTransceivers()) this.bind(transceiver, cids.get(transceiver.mid));
    for (const [transceiver, cid] of this.bound) {
      if (cids.get(transceiver.mid) === cid) continue;
      this.bound.delete(transceiver);
      this.onUnpublish(cid);
    }
  }

  bind(transceiver, cid) {
    if (!cid || this.bound.has(transceiver)) return;
    this.bound.set(transceiver, cid);
    this.onMedia(cid, transceiver);
  }

  addCandidate(candidate) {
    if (!this.closed) this.pc.addIceCandidate(candidate).catch(() => {});
  }

  close() {
    if (this.closed) return;
    this.closed = true;
    this.pc.close().catch(() => {});
  }
}

module.exports = { PublisherConnection };
