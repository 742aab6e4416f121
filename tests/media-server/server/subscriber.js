'use strict';
// The server's side of a client's subscriber connection: the server offers one sendonly
// section per track of the other participants, and opens the data channels that relayed
// data messages travel on.
const { createPeerConnection, outgoingSdp } = require('./peers');

class SubscriberConnection {
  // sendOffer(sdp) and sendCandidate(candidate) reach the client through its signalling socket.
  constructor({ sendOffer, sendCandidate, log }) {
    this.sendOffer = sendOffer;
    this.log = log;
    this.pc = createPeerConnection();
    this.reliable = this.pc.createDataChannel('_reliable', { ordered: true });
    this.lossy = this.pc.createDataChannel('_lossy', { ordered: false, maxRetransmits: 0 });
    this.pc.onIceCandidate.subscribe((candidate) => candidate && sendCandidate(candidate));
    this.subscriptions = new Map(); // track sid -> { published, transceiver }
    this.awaitingAnswer = false;
    this.renegotiate = false;
    this.closed = false;
  }

  subscribe(published) {
    if (this.closed || this.subscriptions.has(published.sid)) return;
    const kind = published.info.type === 1 ? 'video' : 'audio';
    const transceiver = this.pc.addTransceiver(kind, { direction: 'sendonly' });
    // The SDK finds the participant and the track from these two ids.
    transceiver.sender.streamId = `${published.owner.sid}|${published.sid}`;
    transceiver.sender.trackId = published.sid;
    this.subscriptions.set(published.sid, { published, transceiver });
    published.addOutput(transceiver.sender);
    this.negotiate();
  }

  unsubscribe(trackSid) {
    const subscription = this.subscriptions.get(trackSid);
    if (!subscription) return;
    this.subscriptions.delete(trackSid);
    subscription.published.removeOutput(subscription.transceiver.sender);
    if (this.closed) return;
    this.pc.removeTrack(subscription.transceiver.sender);
    subscription.transceiver.setDirection('inactive');
    this.negotiate();
  }

  // One offer at a time: changes made while an offer is out go into the next one.
  async negotiate() {
    if (this.closed) return;
    if (this.awaitingAnswer) {
      this.renegotiate = true;
      return;
    }
    this.awaitingAnswer = true;
    this.renegotiate = false;
    try {
      const offer = await this.pc.createOffer();
      await this.pc.setLocalDescription(offer);
      if (!this.closed) this.sendOffer(outgoingSdp(this.pc.localDescription.sdp));
    } catch (error) {
      this.awaitingAnswer = false;
      this.log(`subscriber offer failed: ${error.message}`);
    }
  }

  async onAnswer(sdp) {
    if (!this.awaitingAnswer || this.closed) return;
    try {
      await this.pc.setRemoteDescription({ type: 'answer', sdp });
    } catch (error) {
      this.log(`subscriber answer refused: ${error.message}`);
    }
    this.awaitingAnswer = false;
    if (this.renegotiate) this.negotiate();
  }

  addCandidate(candidate) {
    if (!this.closed) this.pc.addIceCandidate(candidate).catch(() => {});
  }

  sendData(bytes, lossy) {
    const channel = lossy ? this.lossy : this.reliable;
    if (channel.readyState === 'open') channel.send(bytes);
  }

  close() {
    if (this.closed) return;
    this.closed = true;
    for (const trackSid of [...this.subscriptions.keys()]) this.unsubscribe(trackSid);
    this.pc.close().catch(() => {});
  }
}

module.exports = { SubscriberConnection };
