'use strict';
// Rooms by name. A room tells its participants about each other, subscribes everyone to
// everyone else's tracks, relays data messages and reports who speaks. Rooms share nothing.
const proto = require('@livekit/protocol');
const { newSid } = require('./participant');

const SPEAKER_TICK_MS = 250;

class Room {
  constructor(name, onEmpty) {
    this.sid = newSid('RM_');
    this.name = name;
    this.onEmpty = onEmpty;
    this.createdAt = Math.floor(Date.now() / 1000);
    this.participants = new Map(); // sid -> Participant
    this.speaking = new Set(); // sids reported active
    this.ticker = setInterval(() => this.reportSpeakers(), SPEAKER_TICK_MS);
  }

  info() {
    return new proto.Room({
      sid: this.sid,
      name: this.name,
      creationTime: BigInt(this.createdAt),
      emptyTimeout: 300,
      numParticipants: this.participants.size,
    });
  }

  others(participant) {
    return [...this.participants.values()].filter((p) => p !== participant);
  }

  // What the joining client gets first; everyone already here is in it with their tracks.
  join(participant, joinResponse) {
    const others = [...this.participants.values()];
    this.participants.set(participant.sid, participant);
    participant.send('join', joinResponse(this.info(), participant.info(), others.map((o) => o.info())));
    this.announce(participant, this.others(participant));
    for (const other of others)
      for (const published of other.tracks.values()) participant.subscriber.subscribe(published);
    // The first offer also opens the data channels that relayed messages arrive on.
    participant.subscriber.negotiate();
  }

  announce(participant, to = [...this.participants.values()]) {
    const update = new proto.ParticipantUpdate({ participants: [participant.info()] });
    for (const p of to) p.send('update', update);
  }

  // Everyone must know of the track before a subscriber offer carries it.
  publish(participant, published) {
    participant.changed();
    this.announce(participant);
    for (const other of this.others(participant)) other.subscriber.subscribe(published);
  }

  unpublish(participant, published) {
    participant.tracks.delete(published.sid);
    participant.changed();
    this.announce(participant);
    for (const other of this.others(participant)) other.subscriber.unsubscribe(published.sid);
  }

  mute(participant, trackSid, muted) {
    const published = participant.tracks.get(trackSid);
    if (!published || published.info.muted === muted) return;
    published.info.muted = muted;
    participant.changed();
    this.announce(participant);
  }

  setMetadata(participant, request) {
    participant.metadata = request.metadata;
    if (request.name) participant.name = request.name;
    participant.changed();
    this.announce(participant);
    if (request.requestId)
      participant.send('requestResponse', new proto.RequestResponse({
        requestId: request.requestId,
        reason: proto.RequestResponse_Reason.OK,
      }));
  }

  // The sender's identity is always the server's to fill in: a client cannot speak for another.
  relay(participant, bytes, lossy) {
    let packet;
    try {
      packet = proto.DataPacket.fromBinary(bytes);
    } catch {
      return;
    }
    packet.participantIdentity = participant.identity;
    packet.participantSid = participant.sid;
    let recipients = this.others(participant);
    if (packet.value.case === 'user') {
      const user = packet.value.value;
      user.participantIdentity = participant.identity;
      user.participantSid = participant.sid;
      if (user.destinationIdentities.length)
        recipients = recipients.filter((p) => user.destinationIdentities.includes(p.identity));
    }
    if (packet.destinationIdentities.length)
      recipients = recipients.filter((p) => packet.destinationIdentities.includes(p.identity));
    const out = packet.toBinary();
    for (const p of recipients) p.subscriber.sendData(out, lossy);
  }

  leave(participant) {
    if (!this.participants.delete(participant.sid)) return;
    participant.close();
    participant.changed();
    this.announce(participant, this.others(participant));
    for (const other of this.participants.values())
      for (const trackSid of participant.tracks.keys()) other.subscriber.unsubscribe(trackSid);
    this.speaking.delete(participant.sid);
    if (this.participants.size === 0) {
      clearInterval(this.ticker);
      this.onEmpty(this);
    }
  }

  reportSpeakers() {
    const levels = new Map();
    for (const p of this.participants.values()) {
      let level = 0;
      for (const published of p.tracks.values())
        if (published.info.type === proto.TrackType.AUDIO) level = Math.max(level, published.takeSpeechLevel());
      if (level > 0) levels.set(p.sid, level);
    }
    const stopped = [...this.speaking].filter((sid) => !levels.has(sid));
    const started = [...levels.keys()].filter((sid) => !this.speaking.has(sid));
    if (!stopped.length && !started.length) return;
    this.speaking = new Set(levels.keys());
    const speakers = [...levels]
      .sort((a, b) => b[1] - a[1])
      .map(([sid, level]) => new proto.SpeakerInfo({ sid, level, active: true }))
      .concat(stopped.map((sid) => new proto.SpeakerInfo({ sid, level: 0, active: false })));
    const message = new proto.SpeakersChanged({ speakers });
    for (const p of this.participants.values()) p.send('speakersChanged', message);
  }
}

class Rooms {
  constructor() {
    this.byName = new Map();
  }

  get(name) {
    let room = this.byName.get(name);
    if (!room) {
      room = new Room(name, (empty) => this.byName.get(empty.name) === empty && this.byName.delete(empty.name));
      this.byName.set(name, room);
    }
    return room;
  }

  close() {
    for (const room of this.byName.values()) {
      clearInterval(room.ticker);
      for (const p of [...room.participants.values()]) p.close();
    }
    this.byName.clear();
  }
}

module.exports = { Rooms };
