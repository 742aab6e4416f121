'use strict';
// How a room relays a data message: to whom, and with whose identity. Participants here are
// small stand-ins that record what their subscriber connection was given to send.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const proto = require('@livekit/protocol');
const { Rooms } = require('./server/room');

function stubParticipant(identity) {
  const sent = [];
  return {
    identity,
    sid: `PA_${identity}`,
    tracks: new Map(),
    sent,
    subscriber: { sendData: (bytes, lossy) => sent.push({ packet: proto.DataPacket.fromBinary(bytes), lossy }) },
    close() {},
  };
}

function roomWith(...identities) {
  const rooms = new Rooms();
  const room = rooms.get('relay');
  const people = Object.fromEntries(identities.map((id) => [id, stubParticipant(id)]));
  for (const p of Object.values(people)) room.participants.set(p.sid, p);
  return { rooms, room, people };
}

const userPacket = (fields = {}, packetFields = {}) =>
  new proto.DataPacket({
    value: { case: 'user', value: new proto.UserPacket({ payload: Buffer.from('{"t":"voice"}'), ...fields }) },
    ...packetFields,
  }).toBinary();

test('a data message goes to everyone else, never back to the sender', () => {
  const { rooms, room, people } = roomWith('ayse', 'baran', 'cem');
  try {
    room.relay(people.ayse, userPacket(), false);
    assert.equal(people.ayse.sent.length, 0);
    for (const other of [people.baran, people.cem]) {
      assert.equal(other.sent.length, 1);
      assert.equal(Buffer.from(other.sent[0].packet.value.value.payload).toString(), '{"t":"voice"}');
      assert.equal(other.sent[0].lossy, false);
    }
  } finally {
    rooms.close();
  }
});

test('the sender\'s identity is the server\'s to fill in', async (t) => {
  const rows = {
    'left empty': [{}, {}],
    'claimed in the user packet': [{ participantIdentity: 'cem', participantSid: 'PA_cem' }, {}],
    'claimed on the packet': [{}, { participantIdentity: 'cem' }],
  };
  for (const [row, [fields, packetFields]] of Object.entries(rows)) {
    await t.test(row, () => {
      const { rooms, room, people } = roomWith('ayse', 'baran', 'cem');
      try {
        room.relay(people.ayse, userPacket(fields, packetFields), false);
        const { packet } = people.baran.sent[0];
        assert.equal(packet.participantIdentity, 'ayse');
        assert.equal(packet.value.value.participantIdentity, 'ayse');
        assert.equal(packet.value.value.participantSid, 'PA_ayse');
      } finally {
        rooms.close();
      }
    });
  }
});

test('a message for named recipients reaches only them, on the channel it came on', () => {
  const { rooms, room, people } = roomWith('ayse', 'baran', 'cem');
  try {
    room.relay(people.ayse, userPacket({ destinationIdentities: ['cem'] }), true);
    assert.equal(people.baran.sent.length, 0);
    assert.equal(people.cem.sent.length, 1);
    assert.equal(people.cem.sent[0].lossy, true);
  } finally {
    rooms.close();
  }
});

test('bytes that are no data packet are dropped', () => {
  const { rooms, room, people } = roomWith('ayse', 'baran');
  try {
    room.relay(people.ayse, Buffer.from([0xff, 0xff, 0xff, 0xff]), false);
    assert.equal(people.baran.sent.length, 0);
  } finally {
    rooms.close();
  }
});
