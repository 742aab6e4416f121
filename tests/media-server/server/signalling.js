'use strict';
// The HTTP side: the signalling WebSocket at /rtc (one protobuf SignalRequest or
// SignalResponse per binary frame), /rtc/validate, the fault switches and /forwarding (how
// long media waits here, as JSON).
const crypto = require('node:crypto');
const http = require('node:http');
const { monitorEventLoopDelay } = require('node:perf_hooks');
const { WebSocketServer } = require('ws');
const proto = require('@livekit/protocol');
const { verifyGrant, bearerToken, GrantError } = require('./token');
const { Participant } = require('./participant');
const { Rooms } = require('./room');
const { FaultError } = require('./faults');
const { forwardingFigures } = require('./forwarding');

const PING_INTERVAL_S = 5;
const PING_TIMEOUT_S = 15;

function joinResponseFactory(faults) {
  return (room, participant, otherParticipants) => {
    const join = new proto.JoinResponse({
      room,
      participant,
      otherParticipants,
      // The client negotiates its publisher connection at once; the server offers on the
      // subscriber connection by itself.
      subscriberPrimary: false,
      pingInterval: PING_INTERVAL_S,
      pingTimeout: PING_TIMEOUT_S,
      serverVersion: '1.8.0',
    });
    const missing = faults.value('join-missing');
    if (missing === 'room' || missing === 'participant') join[missing] = undefined;
    else if (missing) join[missing] = 0;
    return join;
  };
}

function rejectUpgrade(socket, status, text) {
  socket.end(`HTTP/1.1 ${status} ${text}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
}

function createMediaServer({ key, secret, faults, log = () => {} }) {
  const rooms = new Rooms();
  const wss = new WebSocketServer({ noServer: true, maxPayload: 1 << 20 });
  const joinResponse = joinResponseFactory(faults);
  const sockets = new Set();

  const grantOf = (request) => {
    try {
      return verifyGrant(bearerToken(request), { key, secret });
    } catch (error) {
      if (!(error instanceof GrantError)) throw error;
      log(`refused a token: ${error.message}`);
      return null;
    }
  };

  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://localhost');
    if (url.pathname.startsWith('/rtc') && (faults.has('refuse') || faults.has('kill'))) {
      request.socket.destroy();
    } else if (url.pathname === '/rtc/validate') {
      response.writeHead(grantOf(request) ? 200 : 401).end();
    } else if (url.pathname === '/forwarding') {
      figures(request, response);
    } else if (url.pathname.startsWith('/faults/')) {
      controlFault(request, response, url.pathname.slice('/faults/'.length), url.searchParams.get('value') ?? '');
    } else {
      response.writeHead(404).end();
    }
  });

  const holdsSecret = (request) => {
    const given = Buffer.from(bearerToken(request) ?? '');
    const expected = Buffer.from(secret);
    return given.length === expected.length && crypto.timingSafeEqual(given, expected);
  };

  // How long media waits in this server: each packet's hold, and how late the event loop
  // that reads the sockets runs.
  const loopDelay = monitorEventLoopDelay({ resolution: 1 });
  loopDelay.enable();
  function figures(request, response) {
    if (!holdsSecret(request)) return response.writeHead(401).end();
    const loop = { p50: loopDelay.percentile(50) / 1e6, p99: loopDelay.percentile(99) / 1e6 };
    response.writeHead(200, { 'content-type': 'application/json' });
    response.end(JSON.stringify({ held: forwardingFigures(), loop }));
  }

  // The switches are guarded by the API secret like everything else on this server.
  function controlFault(request, response, name, value) {
    if (!holdsSecret(request)) return response.writeHead(401).end();
    try {
      if (request.method === 'PUT') faults.set(name, value);
      else if (request.method === 'DELETE') faults.clear(name);
      else return response.writeHead(405).end();
    } catch (error) {
      if (!(error instanceof FaultError)) throw error;
      return response.writeHead(400, { 'content-type': 'text/plain' }).end(error.message);
    }
    response.writeHead(204).end();
  }

  server.on('upgrade', (request, socket, head) => {
    const url = new URL(request.url, 'http://localhost');
    // 404 on the single-connection path makes the SDK fall back to /rtc.
    if (faults.has('refuse') || faults.has('kill')) return socket.destroy();
    if (url.pathname !== '/rtc') return rejectUpgrade(socket, 404, 'Not Found');
    // Resuming a session is not offered: the client then joins afresh.
    if (url.searchParams.get('reconnect') === '1') return rejectUpgrade(socket, 404, 'Not Found');
    const grant = grantOf(request);
    if (!grant) return rejectUpgrade(socket, 401, 'Unauthorized');
    wss.handleUpgrade(request, socket, head, (ws) => accept(ws, grant));
  });

  function accept(ws, grant) {
    sockets.add(ws);
    const room = rooms.get(grant.room);
    const participant = new Participant({
      grant,
      socket: ws,
      faults,
      log,
      events: {
        onMedia: (p, published) => room.publish(p, published),
        onUnpublish: (p, published) => room.unpublish(p, published),
        onData: (p, bytes, lossy) => room.relay(p, bytes, lossy),
      },
    });
    log(`${grant.identity} joins ${grant.room} as ${participant.sid}`);
    let silence = null;
    const expectTraffic = () => {
      clearTimeout(silence);
      silence = setTimeout(() => ws.terminate(), PING_TIMEOUT_S * 1000);
    };
    expectTraffic();
    ws.on('message', (data, isBinary) => {
      expectTraffic();
      if (!isBinary) return;
      let request;
      try {
        request = proto.SignalRequest.fromBinary(data);
      } catch {
        return log(`${grant.identity}: unreadable signal frame`);
      }
      handle(room, participant, request.message).catch((error) =>
        log(`${grant.identity}: ${request.message.case} failed: ${error.stack}`),
      );
    });
    ws.on('close', () => {
      sockets.delete(ws);
      clearTimeout(silence);
      clearTimeout(participant.closeTimer);
      room.leave(participant);
      log(`${grant.identity} left ${grant.room}`);
    });
    room.join(participant, joinResponse);
    scheduleClose(participant);
  }

  function scheduleClose(participant) {
    if (!faults.has('close-socket')) return;
    const delay = Number(faults.value('close-socket') || 0);
    const age = Date.now() - participant.joinedAtMs;
    participant.closeTimer = setTimeout(() => participant.socket.terminate(), Math.max(0, delay - age));
  }

  faults.onSet((name) => {
    if (name === 'drop' || name === 'kill') {
      // Cut, not closed: no leave, no close frame, the media transports gone with them.
      for (const ws of [...sockets]) ws.terminate();
      if (name === 'drop') faults.clear('drop');
      return;
    }
    if (name !== 'close-socket') return;
    for (const room of rooms.byName.values())
      for (const participant of room.participants.values()) scheduleClose(participant);
  });

  async function handle(room, participant, message) {
    const value = message.value;
    switch (message.case) {
      case 'offer':
        return participant.publisher.onOffer(value.sdp);
      case 'answer':
        return participant.subscriber.onAnswer(value.sdp);
      case 'trickle':
        return participant.addCandidate(value);
      case 'addTrack':
        return participant.announceTrack(value);
      case 'mute':
        return room.mute(participant, value.sid, value.muted);
      case 'updateMetadata':
        return room.setMetadata(participant, value);
      case 'leave':
        return participant.socket.close();
      case 'ping':
        if (!faults.has('no-pong')) participant.send('pong', value);
        return;
      case 'pingReq':
        if (!faults.has('no-pong'))
          participant.send('pongResp', new proto.Pong({ lastPingTimestamp: value.timestamp, timestamp: BigInt(Date.now()) }));
        return;
      default:
        // track_setting, sync_state, update_audio_track and the like change nothing here.
        return;
    }
  }

  return {
    server,
    rooms,
    close() {
      rooms.close();
      for (const ws of sockets) ws.terminate();
      server.close();
    },
  };
}

module.exports = { createMediaServer };
