'use strict';
// A bare signalling client: it speaks the protobuf frames over the WebSocket and nothing
// else (no peer connections), to see exactly what the server says to a participant.
const WebSocket = require('ws');
const proto = require('@livekit/protocol');

class SignalClient {
  // Resolves once the socket is open, or rejects with the HTTP status of a refused upgrade.
  static connect(url, token) {
    const ws = new WebSocket(`${url}/rtc?protocol=17&auto_subscribe=1`, {
      headers: { authorization: `Bearer ${token}` },
    });
    return new Promise((resolve, reject) => {
      ws.once('open', () => resolve(new SignalClient(ws)));
      ws.once('unexpected-response', (_request, response) => reject(Object.assign(new Error(`HTTP ${response.statusCode}`), { status: response.statusCode })));
      ws.once('error', reject);
    });
  }

  constructor(ws) {
    this.ws = ws;
    this.received = []; // every SignalResponse message, in order: { case, value }
    this.waiters = new Set();
    this.closed = new Promise((resolve) => ws.once('close', resolve));
    ws.on('message', (data) => {
      const message = proto.SignalResponse.fromBinary(data).message;
      this.received.push(message);
      for (const waiter of this.waiters) waiter();
    });
  }

  send(kind, value) {
    this.ws.send(new proto.SignalRequest({ message: { case: kind, value } }).toBinary());
  }

  // The first message of this kind (already received or still to come) that `accept` takes.
  next(kind, accept = () => true, timeoutMs = 5000) {
    const find = () => this.received.find((m) => m.case === kind && accept(m.value))?.value;
    return new Promise((resolve, reject) => {
      const check = () => {
        const found = find();
        if (found === undefined) return;
        this.waiters.delete(check);
        clearTimeout(timer);
        resolve(found);
      };
      const timer = setTimeout(() => {
        this.waiters.delete(check);
        reject(new Error(`no ${kind} within ${timeoutMs} ms`));
      }, timeoutMs);
      this.waiters.add(check);
      check();
    });
  }

  // Proves that everything the server sent before now has arrived: the pong to a fresh ping.
  async sync() {
    const timestamp = BigInt(Date.now()) * 1000n + BigInt(Math.floor(Math.random() * 1000));
    this.send('pingReq', new proto.Ping({ timestamp }));
    await this.next('pongResp', (pong) => pong.lastPingTimestamp === timestamp);
  }

  updatesAbout(identity) {
    return this.received
      .filter((m) => m.case === 'update')
      .flatMap((m) => m.value.participants)
      .filter((p) => p.identity === identity);
  }

  close() {
    this.ws.close();
    return this.closed;
  }
}

module.exports = { SignalClient };
