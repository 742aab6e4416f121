'use strict';
// One client in a room: what the others learn about it (ParticipantInfo with a version that
// grows with every change), its signalling socket, its two peer connections and its tracks.
const crypto = require('node:crypto');
const proto = require('@livekit/protocol');
const { PublisherConnection } = require('./publisher');
const { SubscriberConnection } = require('./subscriber');
const { PublishedTrack } = require('./forwarding');
const { isLoopbackCandidate, isLocalCandidate } = require('./peers');

// The SDK checks these prefixes.
function newSid(prefix) {
  return prefix + crypto.randomBytes(6).toString('hex');
}

class Participant {
  // events: onMedia(participant, published), onUnpublish(participant, published), onData(participant, bytes, lossy)
  constructor({ grant, socket, faults, events, log }) {
    this.sid = newSid('PA_');
    this.identity = grant.identity;
    this.name = grant.name;
    this.metadata = grant.metadata;
    this.state = proto.ParticipantInfo_State.JOINED;
    this.version = 1;
    this.joinedAtMs = Date.now();
    this.socket = socket;
    this.log = (text) => log(`${this.identity}: ${text}`);
    this.tracks = new Map(); // track sid -> PublishedTrack
    this.announced = new Map(); // cid -> PublishedTrack no answered offer has carried yet
    this.publisher = new PublisherConnection({
      sendAnswer: (sdp) => this.send('answer', new proto.SessionDescription({ type: 'answer', sdp })),
      sendCandidate: (candidate) => this.sendCandidate(candidate, proto.SignalTarget.PUBLISHER),
      onMedia: (cid, transceiver) => this.trackOffered(cid, transceiver, events),
      onUnpublish: (cid) => {
        const published = [...this.tracks.values()].find((t) => t.cid === cid);
        if (published) events.onUnpublish(this, published);
      },
      onData: (bytes, lossy) => events.onData(this, bytes, lossy),
      onConnected: () => {
        this.state = proto.ParticipantInfo_State.ACTIVE;
      },
      faults,
      log: this.log,
    });
    this.subscriber = new SubscriberConnection({
      sendOffer: (sdp) => this.send('offer', new proto.SessionDescription({ type: 'offer', sdp })),
      sendCandidate: (candidate) => this.sendCandidate(candidate, proto.SignalTarget.SUBSCRIBER),
      log: this.log,
    });
    this.faults = faults;
  }

  info() {
    return new proto.ParticipantInfo({
      sid: this.sid,
      identity: this.identity,
      name: this.name,
      metadata: this.metadata,
      state: this.state,
      version: this.version,
      joinedAt: BigInt(Math.floor(this.joinedAtMs / 1000)),
      joinedAtMs: BigInt(this.joinedAtMs),
      tracks: [...this.tracks.values()].map((t) => t.info),
      isPublisher: this.tracks.size > 0,
      permission: new proto.ParticipantPermission({ canSubscribe: true, canPublish: true, canPublishData: true }),
    });
  }

  changed() {
    this.version += 1;
  }

  send(kind, value) {
    if (this.socket.readyState !== this.socket.OPEN) return;
    const response = new proto.SignalResponse({ message: { case: kind, value } });
    this.socket.send(response.toBinary());
  }

  sendCandidate(candidate, target) {
    const init = candidate.toJSON();
    if (!isLoopbackCandidate(init.candidate)) return;
    this.send('trickle', new proto.TrickleRequest({ candidateInit: JSON.stringify(init), target }));
  }

  addCandidate(request) {
    let init;
    try {
      init = JSON.parse(request.candidateInit);
    } catch {
      return;
    }
    if (!init || !isLocalCandidate(init.candidate)) return;
    const connection = request.target === proto.SignalTarget.SUBSCRIBER ? this.subscriber : this.publisher;
    connection.addCandidate(init);
  }

  // add_track: the track exists for the others once the client's offer carries it.
  announceTrack(request) {
    const info = new proto.TrackInfo({
      sid: newSid('TR_'),
      type: request.type,
      name: request.name,
      source: request.source,
      muted: request.muted,
      width: request.width,
      height: request.height,
      disableDtx: request.disableDtx,
      disableRed: request.disableRed,
      stereo: request.stereo,
      stream: request.stream,
      mimeType: request.type === proto.TrackType.VIDEO ? 'video/VP8' : 'audio/opus',
    });
    const published = new PublishedTrack(info, this, this.faults);
    published.cid = request.cid;
    this.announced.set(request.cid, published);
    this.send('trackPublished', new proto.TrackPublishedResponse({ cid: request.cid, track: info }));
  }

  trackOffered(cid, transceiver, events) {
    const published = this.announced.get(cid);
    if (!published) return;
    this.announced.delete(cid);
    published.info.mid = transceiver.mid ?? '';
    published.attach(transceiver);
    this.tracks.set(published.sid, published);
    events.onMedia(this, published);
  }

  close() {
    this.state = proto.ParticipantInfo_State.DISCONNECTED;
    this.publisher.close();
    this.subscriber.close();
    if (this.socket.readyState === this.socket.OPEN) this.socket.close();
  }
}

module.exports = { Participant, newSid };
