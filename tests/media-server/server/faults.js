'use strict';
// Switches that make the server misbehave on purpose, so that a client's failure paths can
// be tested. Set at start (--fault name[=value]) or while running (PUT /faults/<name>).
//
//   join-missing=<field>  the JoinResponse lacks room, participant, pingInterval or pingTimeout
//   no-answer             the client's publisher offer is never answered
//   close-socket[=ms]     the signalling socket closes this long after the join (0: at once)
//   stop-forwarding       media is received but forwarded to nobody
//   no-pong               pings are never answered
//   drop                  every live connection is cut at once (signalling and media); the
//                         switch then turns itself off
//   refuse                new signalling connections are cut before they get any answer, as
//                         on a port where nothing listens
//   kill                  drop and refuse together: the server as if its process died;
//                         clearing it is the restart (the fault switches keep working)
const JOIN_FIELDS = ['room', 'participant', 'pingInterval', 'pingTimeout'];
const NAMES = ['join-missing', 'no-answer', 'close-socket', 'stop-forwarding', 'no-pong', 'drop', 'refuse', 'kill'];

class FaultError extends Error {}

class Faults {
  constructor() {
    this.active = new Map();
    this.listeners = new Set();
  }

  static parse(text) {
    const [name, ...rest] = String(text).split('=');
    return { name, value: rest.length ? rest.join('=') : '' };
  }

  set(name, value = '') {
    if (!NAMES.includes(name)) throw new FaultError(`unknown fault "${name}"; known: ${NAMES.join(', ')}`);
    if (name === 'join-missing' && !JOIN_FIELDS.includes(value))
      throw new FaultError(`join-missing needs one of: ${JOIN_FIELDS.join(', ')}`);
    if (name === 'close-socket' && value !== '' && !/^\d+$/.test(value))
      throw new FaultError('close-socket takes a delay in milliseconds');
    this.active.set(name, value);
    for (const listener of this.listeners) listener(name, value);
  }

  clear(name) {
    this.active.delete(name);
  }

  has(name) {
    return this.active.has(name);
  }

  value(name) {
    return this.active.get(name);
  }

  onSet(listener) {
    this.listeners.add(listener);
  }
}

module.exports = { Faults, FaultError };
