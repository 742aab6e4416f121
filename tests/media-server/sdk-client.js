'use strict';
// A small LiveKit client on the SDK's own library (@livekit/rtc-ffi-bindings), for tests and
// benchmarks: join a room, publish a generated tone or a VP8 test pattern, receive audio and
// video, send data, set metadata, and follow the room's events.
const { EventEmitter } = require('node:events');
const ffi = require('@livekit/rtc-ffi-bindings');

const SAMPLE_RATE = 48000;
const FRAME_SAMPLES = SAMPLE_RATE / 100; // 10 ms

// The library is one per process: one callback, requests matched by the async id we set.
const bridge = {
  started: false,
  nextAsyncId: 1n,
  pending: new Map(), // async id -> resolve(event value)
  rooms: new Map(), // room handle -> SdkRoom
  streams: new Map(), // stream handle -> listener(event)
  start() {
    if (this.started) return;
    this.started = true;
    const logs = process.env.ZARIMOK_SDK_LOG === '1';
    ffi.livekitInitialize((bytes) => this.dispatch(ffi.FfiEvent.fromBinary(bytes)), logs, 'zarimok-test');
  },
  dispatch(event) {
    const { case: kind, value } = event.message;
    if (kind === 'roomEvent') return this.rooms.get(value.roomHandle)?.onRoomEvent(value.message);
    if (kind === 'audioStreamEvent' || kind === 'videoStreamEvent')
      return this.streams.get(value.streamHandle)?.(value.message);
    if (kind === 'logs') {
      for (const record of value.records) console.error(`sdk ${record.target}: ${record.message}`);
      return;
    }
    if (kind === 'panic') return console.error(`sdk panic: ${value.message}`);
    const waiter = value?.asyncId !== undefined && this.pending.get(value.asyncId);
    if (waiter) {
      this.pending.delete(value.asyncId);
      waiter(value);
    }
  },
  request(kind, value) {
    const request = new ffi.FfiRequest({ message: { case: kind, value } });
    const response = ffi.FfiResponse.fromBinary(ffi.livekitFfiRequest(request.toBinary()));
    return response.message.value;
  },
  // A request whose result arrives as a callback event.
  call(kind, value, timeoutMs = 20000) {
    const asyncId = this.nextAsyncId++;
    value.requestAsyncId = asyncId;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(asyncId);
        reject(new Error(`${kind}: no answer within ${timeoutMs} ms`));
      }, timeoutMs);
      this.pending.set(asyncId, (result) => {
        clearTimeout(timer);
        resolve(result);
      });
      this.request(kind, value);
    });
  },
};

function release(ownedHandle) {
  new ffi.FfiHandle(ownedHandle.id).dispose();
}

function check(result, what) {
  const error = result.error ?? (result.message?.case === 'error' ? result.message.value : undefined);
  if (error) throw new Error(`${what}: ${error}`);
  return result;
}

// Keeps the samples of one remote audio track as they arrive.
class AudioMeter {
  constructor() {
    this.chunks = []; // { at, samples: Int16Array }
  }

  push(samples) {
    this.chunks.push({ at: performance.now(), samples });
    if (this.chunks.length > 1000) this.chunks.shift();
  }

  // The last `ms` of sound as one array.
  recent(ms) {
    const frames = this.chunks.slice(-Math.ceil(ms / 10));
    const out = new Int16Array(frames.reduce((n, f) => n + f.samples.length, 0));
    let offset = 0;
    for (const f of frames) {
      out.set(f.samples, offset);
      offset += f.samples.length;
    }
    return out;
  }
}

// RMS level of int16 samples, 0..1.
function rms(samples) {
  if (!samples.length) return 0;
  let sum = 0;
  for (const s of samples) sum += s * s;
  return Math.sqrt(sum / samples.length) / 32768;
}

// The power of one frequency in the samples (Goertzel).
function power(samples, frequency, sampleRate = SAMPLE_RATE) {
  const coefficient = 2 * Math.cos((2 * Math.PI * frequency) / sampleRate);
  let s1 = 0;
  let s2 = 0;
  for (const x of samples) {
    const s0 = x + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

// The amplitude (0..1) of one frequency in int16 samples.
function amplitude(samples, frequency) {
  return samples.length ? (2 * Math.sqrt(Math.max(0, power(samples, frequency)))) / samples.length / 32768 : 0;
}

// The strongest frequency between `low` and `high` Hz (in 0.5 Hz steps). A peak over
// the whole window is not thrown off by the receiver's occasional concealment splices.
function pitch(samples, { low = 50, high = 2000, sampleRate = SAMPLE_RATE } = {}) {
  let best = 0;
  let bestPower = 0;
  for (let f = low; f <= high; f += 0.5) {
    const p = power(samples, f, sampleRate);
    if (p > bestPower) {
      bestPower = p;
      best = f;
    }
  }
  return best;
}

class SdkRoom extends EventEmitter {
  static async connect(url, token, { timeoutMs = 20000 } = {}) {
    bridge.start();
    const options = new ffi.RoomOptions({
      autoSubscribe: true,
      adaptiveStream: false,
      dynacast: false,
      singlePeerConnection: false,
      joinRetries: 0,
    });
    const result = await bridge.call('connect', new ffi.ConnectRequest({ url, token, options }), timeoutMs);
    if (result.message.case !== 'result') throw new Error(`connect: ${result.message.value}`);
    const room = new SdkRoom(result.message.value);
    // Until this request the library holds back every room event.
    bridge.request('readyForRoomEvent', new ffi.ReadyForRoomEventRequest({ roomHandle: room.handle }));
    return room;
  }

  constructor(connected) {
    super();
    this.handle = connected.room.handle.id;
    this.name = connected.room.info.name;
    this.localHandle = connected.localParticipant.handle.id;
    this.identity = connected.localParticipant.info.identity;
    this.remote = new Map(); // identity -> { name, metadata, tracks: Map sid -> { kind, muted, source } }
    this.speakers = [];
    this.subscribed = new Map(); // track sid -> { identity, kind, handle }
    this.owned = [];
    this.senders = []; // tone and pattern senders, stopped on disconnect
    for (const { participant, publications } of connected.participants) {
      this.addRemote(participant.info);
      for (const publication of publications) this.notePublication(participant.info.identity, publication.info);
    }
    bridge.rooms.set(this.handle, this);
  }

  addRemote(info) {
    this.remote.set(info.identity, { name: info.name, metadata: info.metadata, tracks: new Map() });
  }

  notePublication(identity, info) {
    this.remote.get(identity)?.tracks.set(info.sid, { kind: info.kind, muted: info.muted, source: info.source });
  }

  onRoomEvent({ case: kind, value }) {
    switch (kind) {
      case 'participantConnected':
        this.addRemote(value.info.info);
        break;
      case 'participantDisconnected':
        this.remote.delete(value.participantIdentity);
        break;
      case 'trackPublished':
        this.notePublication(value.participantIdentity, value.publication.info);
        break;
      case 'trackSubscribed':
        this.subscribed.set(value.track.info.sid, {
          identity: value.participantIdentity,
          kind: value.track.info.kind,
          source: this.remote.get(value.participantIdentity)?.tracks.get(value.track.info.sid)?.source,
          handle: value.track.handle.id,
        });
        break;
      case 'trackUnsubscribed':
        this.subscribed.delete(value.trackSid);
        break;
      case 'participantMetadataChanged': {
        const remote = this.remote.get(value.participantIdentity);
        if (remote) remote.metadata = value.metadata;
        break;
      }
      case 'activeSpeakersChanged':
        this.speakers = value.participantIdentities;
        break;
      case 'dataPacketReceived':
        if (value.value.case === 'user') {
          const buffer = value.value.value.data;
          const bytes = Buffer.from(ffi.livekitCopyBuffer(buffer.data.dataPtr, Number(buffer.data.dataLen)));
          release(buffer.handle);
          this.emit('data', { identity: value.participantIdentity, bytes, topic: value.value.value.topic });
        }
        break;
      default:
        break;
    }
    this.emit(kind, value);
  }

  // Resolves with the first room event of this kind that `accept` takes, or rejects on time out.
  waitFor(kind, accept = () => true, timeoutMs = 15000) {
    return new Promise((resolve, reject) => {
      const listener = (value) => {
        if (!accept(value)) return;
        clearTimeout(timer);
        this.off(kind, listener);
        resolve(value);
      };
      const timer = setTimeout(() => {
        this.off(kind, listener);
        reject(new Error(`${this.identity}: no ${kind} within ${timeoutMs} ms`));
      }, timeoutMs);
      this.on(kind, listener);
    });
  }

  async waitUntil(predicate, what, timeoutMs = 15000) {
    const deadline = Date.now() + timeoutMs;
    while (!predicate()) {
      if (Date.now() > deadline) throw new Error(`${this.identity}: ${what} did not happen within ${timeoutMs} ms`);
      await new Promise((r) => setTimeout(r, 20));
    }
  }

  async publishData(text, { reliable = true } = {}) {
    const bytes = Buffer.from(text);
    const result = await bridge.call('publishData', new ffi.PublishDataRequest({
      localParticipantHandle: this.localHandle,
      dataPtr: ffi.livekitRetrievePtr(bytes),
      dataLen: BigInt(bytes.length),
      reliable,
    }));
    check(result, 'publishData');
  }

  async setMetadata(metadata) {
    const result = await bridge.call('setLocalMetadata', new ffi.SetLocalMetadataRequest({
      localParticipantHandle: this.localHandle,
      metadata,
    }));
    check(result, 'setLocalMetadata');
  }

  async publish(trackHandle, options) {
    const result = await bridge.call('publishTrack', new ffi.PublishTrackRequest({
      localParticipantHandle: this.localHandle,
      trackHandle,
      options: new ffi.TrackPublishOptions(options),
    }));
    if (result.message.case !== 'publication') throw new Error(`publishTrack: ${result.message.value}`);
    this.owned.push(result.message.value.handle);
    return result.message.value.info.sid;
  }

  async unpublish(trackSid) {
    const result = await bridge.call('unpublishTrack', new ffi.UnpublishTrackRequest({
      localParticipantHandle: this.localHandle,
      trackSid,
      stopOnUnpublish: true,
    }));
    check(result, 'unpublishTrack');
  }

  // A mono 48 kHz audio source, unprocessed, and a local track on it, both owned by the room.
  newAudioTrack(name) {
    const source = bridge.request('newAudioSource', new ffi.NewAudioSourceRequest({
      type: ffi.AudioSourceType.AUDIO_SOURCE_NATIVE,
      options: new ffi.AudioSourceOptions({ echoCancellation: false, noiseSuppression: false, autoGainControl: false }),
      sampleRate: SAMPLE_RATE,
      numChannels: 1,
      queueSizeMs: 50,
    })).source;
    const track = bridge.request('createAudioTrack', new ffi.CreateAudioTrackRequest({
      name,
      sourceHandle: source.handle.id,
    })).track;
    this.owned.push(source.handle, track.handle);
    return { source, track };
  }

  // Publishes a sine as the microphone (or as `source`); the returned sender can be muted
  // and stopped.
  // With `processing`, each frame goes through the SDK's audio processing first (echo
  // canceller, gain control, high-pass filter, noise suppression), as a client's microphone does.
  async publishTone({
    frequency = 440,
    amplitude = 0.5,
    name = 'microphone',
    source: trackSource = ffi.TrackSource.SOURCE_MICROPHONE,
    dtx = false,
    red = false,
    processing = false,
  } = {}) {
    const { source, track } = this.newAudioTrack(name);
    const sender = new ToneSender(source.handle.id, track.handle.id, frequency, amplitude);
    if (processing) {
      const { apm } = bridge.request('newApm', new ffi.NewApmRequest({
        echoCancellerEnabled: true,
        gainControllerEnabled: true,
        highPassFilterEnabled: true,
        noiseSuppressionEnabled: true,
      }));
      this.owned.push(apm.handle);
      sender.apmHandle = apm.handle.id;
    }
    this.senders.push(sender);
    sender.start();
    sender.sid = await this.publish(track.handle.id, { source: trackSource, dtx, red });
    return sender;
  }

  // Publishes recorded sound (mono 48 kHz int16, repeated) as the microphone; the returned
  // sender is silent while its `talking` is false.
  async publishSamples(samples, { name = 'microphone' } = {}) {
    const { source, track } = this.newAudioTrack(name);
    const sender = new SampleSender(source.handle.id, samples);
    this.senders.push(sender);
    sender.start();
    sender.sid = await this.publish(track.handle.id, { source: ffi.TrackSource.SOURCE_MICROPHONE, dtx: false, red: false });
    return sender;
  }

  // Publishes a VP8 test pattern: by default the frame number as 16 black or white bars;
  // `draw(rgba, width, height, number)` paints another one.
  async publishPattern({ width = 320, height = 240, fps = 15, source = ffi.TrackSource.SOURCE_CAMERA, draw = drawPattern } = {}) {
    const videoSource = bridge.request('newVideoSource', new ffi.NewVideoSourceRequest({
      type: ffi.VideoSourceType.VIDEO_SOURCE_NATIVE,
      resolution: new ffi.VideoSourceResolution({ width, height }),
    })).source;
    const track = bridge.request('createVideoTrack', new ffi.CreateVideoTrackRequest({
      name: 'pattern',
      sourceHandle: videoSource.handle.id,
    })).track;
    this.owned.push(videoSource.handle, track.handle);
    const sender = new PatternSender(videoSource.handle.id, width, height, fps, draw);
    this.senders.push(sender);
    sender.start();
    sender.sid = await this.publish(track.handle.id, {
      source,
      videoCodec: ffi.VideoCodec.VP8,
      simulcast: false,
    });
    return sender;
  }

  // The subscribed track of `identity` of this kind (and source, when given), once it is there.
  async subscribedTrack(identity, kind, timeoutMs = 15000, source = undefined) {
    const find = () => [...this.subscribed.values()].find(
      (t) => t.identity === identity && t.kind === kind && (source === undefined || t.source === source));
    await this.waitUntil(() => find(), `a subscription to ${identity}`, timeoutMs);
    return find();
  }

  async listenTo(identity, timeoutMs, source = undefined) {
    const track = await this.subscribedTrack(identity, ffi.TrackKind.KIND_AUDIO, timeoutMs, source);
    const stream = bridge.request('newAudioStream', new ffi.NewAudioStreamRequest({
      trackHandle: track.handle,
      type: ffi.AudioStreamType.AUDIO_STREAM_NATIVE,
      sampleRate: SAMPLE_RATE,
      numChannels: 1,
    })).stream;
    this.owned.push(stream.handle);
    const meter = new AudioMeter();
    bridge.streams.set(stream.handle.id, (message) => {
      if (message.case !== 'frameReceived') return;
      const { handle, info } = message.value.frame;
      const samples = new Int16Array(
        ffi.livekitCopyBuffer(info.dataPtr, info.samplesPerChannel * info.numChannels * 2).buffer.slice(0),
      );
      release(handle);
      meter.push(samples);
    });
    return meter;
  }

  // Calls onFrame({ at, width, height, rgba }) for every received frame of `identity`'s video.
  async watch(identity, onFrame, timeoutMs, source = undefined) {
    const track = await this.subscribedTrack(identity, ffi.TrackKind.KIND_VIDEO, timeoutMs, source);
    const stream = bridge.request('newVideoStream', new ffi.NewVideoStreamRequest({
      trackHandle: track.handle,
      type: ffi.VideoStreamType.VIDEO_STREAM_NATIVE,
      format: ffi.VideoBufferType.RGBA,
      normalizeStride: true,
    })).stream;
    this.owned.push(stream.handle);
    bridge.streams.set(stream.handle.id, (message) => {
      if (message.case !== 'frameReceived') return;
      const { handle, info } = message.value.buffer;
      const rgba = Buffer.from(ffi.livekitCopyBuffer(info.dataPtr, info.width * info.height * 4));
      release(handle);
      onFrame({ at: performance.now(), width: info.width, height: info.height, rgba });
    });
  }

  async disconnect() {
    for (const sender of this.senders) sender.stop();
    if (!bridge.rooms.has(this.handle)) return;
    await bridge.call('disconnect', new ffi.DisconnectRequest({ roomHandle: this.handle })).catch(() => {});
    bridge.rooms.delete(this.handle);
    for (const handle of this.owned.reverse()) release(handle);
    this.owned = [];
  }
}

// Hands one 10 ms mono frame to an audio source; a refused frame is dropped.
async function sendAudioFrame(sourceHandle, samples) {
  await bridge.call('captureAudioFrame', new ffi.CaptureAudioFrameRequest({
    sourceHandle,
    buffer: new ffi.AudioFrameBufferInfo({
      dataPtr: ffi.livekitRetrievePtr(new Uint8Array(samples.buffer)),
      numChannels: 1,
      sampleRate: SAMPLE_RATE,
      samplesPerChannel: FRAME_SAMPLES,
    }),
  })).catch(() => {});
}

// Runs one 10 ms mono frame through an audio processing module, in place.
function processFrame(apmHandle, samples) {
  bridge.request('apmProcessStream', new ffi.ApmProcessStreamRequest({
    apmHandle,
    dataPtr: ffi.livekitRetrievePtr(new Uint8Array(samples.buffer)),
    size: samples.byteLength,
    sampleRate: SAMPLE_RATE,
    numChannels: 1,
  }));
}

// Calls frame(n) at the n-th tick of a steady clock, as a capture device would, until stopped.
class PacedSender {
  constructor(periodMs) {
    this.periodMs = periodMs;
    this.running = false;
  }

  start() {
    this.running = true;
    this.loop();
  }

  async loop() {
    const started = performance.now();
    for (let n = 0; this.running; n++) {
      const wait = started + n * this.periodMs - performance.now();
      if (wait > 0) await new Promise((r) => setTimeout(r, wait));
      if (!this.running) break;
      await this.frame(n);
    }
  }

  stop() {
    this.running = false;
  }
}

// Feeds 10 ms frames of a sine to an audio source; `onFrame(at, loud)` sees the moment each
// frame was captured.
class ToneSender extends PacedSender {
  constructor(sourceHandle, trackHandle, frequency, amplitude) {
    super(10);
    this.sourceHandle = sourceHandle;
    this.trackHandle = trackHandle;
    this.frequency = frequency;
    this.amplitude = amplitude;
    this.phase = 0;
    this.shape = () => true; // whether the frame starting at sample n carries the tone
    this.onFrame = () => {};
  }

  async frame(n) {
    const loud = this.shape(n * FRAME_SAMPLES);
    const samples = new Int16Array(FRAME_SAMPLES);
    const step = (2 * Math.PI * this.frequency) / SAMPLE_RATE;
    for (let i = 0; i < FRAME_SAMPLES; i++, this.phase += step)
      samples[i] = loud ? Math.round(Math.sin(this.phase) * this.amplitude * 32767) : 0;
    this.onFrame(performance.now(), loud);
    if (this.apmHandle !== undefined) processFrame(this.apmHandle, samples);
    await sendAudioFrame(this.sourceHandle, samples);
  }

  mute(muted) {
    bridge.request('localTrackMute', new ffi.LocalTrackMuteRequest({ trackHandle: this.trackHandle, mute: muted }));
  }
}

// Feeds 10 ms frames of recorded sound to an audio source, from its start again at its end.
class SampleSender extends PacedSender {
  constructor(sourceHandle, samples) {
    super(10);
    this.sourceHandle = sourceHandle;
    this.samples = samples;
    this.talking = false;
    this.at = 0;
  }

  async frame() {
    const frame = new Int16Array(FRAME_SAMPLES);
    if (this.talking) {
      for (let i = 0; i < FRAME_SAMPLES; i++, this.at = (this.at + 1) % this.samples.length)
        frame[i] = this.samples[this.at];
    }
    await sendAudioFrame(this.sourceHandle, frame);
  }
}

const PATTERN_BITS = 16;

// Draws the frame number as PATTERN_BITS vertical bars, white for 1, black for 0.
function drawPattern(rgba, width, height, number) {
  for (let x = 0; x < width; x++) {
    const bit = (number >> Math.floor((x * PATTERN_BITS) / width)) & 1;
    const value = bit ? 255 : 0;
    for (let y = 0; y < height; y++) {
      const i = (y * width + x) * 4;
      rgba[i] = rgba[i + 1] = rgba[i + 2] = value;
      rgba[i + 3] = 255;
    }
  }
}

// Reads the frame number back from the middle of each bar; null when a bar is neither
// clearly black nor clearly white.
function readPattern(rgba, width, height) {
  let number = 0;
  const y = Math.floor(height / 2);
  for (let bit = 0; bit < PATTERN_BITS; bit++) {
    const x = Math.floor(((bit + 0.5) * width) / PATTERN_BITS);
    const i = (y * width + x) * 4;
    const luma = (rgba[i] + rgba[i + 1] + rgba[i + 2]) / 3;
    if (luma > 96 && luma < 160) return null;
    if (luma >= 160) number |= 1 << bit;
  }
  return number;
}

class PatternSender extends PacedSender {
  constructor(sourceHandle, width, height, fps, draw) {
    super(1000 / fps);
    this.sourceHandle = sourceHandle;
    this.draw = draw;
    this.width = width;
    this.height = height;
    this.rgba = new Uint8Array(width * height * 4);
    this.sentAt = new Map(); // frame number -> capture time
  }

  frame(n) {
    const number = (n + 1) % (1 << PATTERN_BITS);
    this.draw(this.rgba, this.width, this.height, number);
    this.sentAt.set(number, performance.now());
    bridge.request('captureVideoFrame', new ffi.CaptureVideoFrameRequest({
      sourceHandle: this.sourceHandle,
      buffer: new ffi.VideoBufferInfo({
        type: ffi.VideoBufferType.RGBA,
        width: this.width,
        height: this.height,
        dataPtr: ffi.livekitRetrievePtr(this.rgba),
        stride: this.width * 4,
      }),
      timestampUs: BigInt(Math.round(performance.now() * 1000)),
      rotation: ffi.VideoRotation.VIDEO_ROTATION_0,
    }));
  }
}

// Ends the library's threads, which otherwise keep the process alive after the last test.
async function shutdownSdk() {
  if (bridge.started) await ffi.livekitDispose();
  bridge.started = false;
}

module.exports = { SdkRoom, shutdownSdk, rms, pitch, amplitude, readPattern, TrackKind: ffi.TrackKind, TrackSource: ffi.TrackSource };
