// Scripts a test installs in a page before its own scripts run, to watch real
// playback and the fate of promises from the outside.

/**
 * Records every started buffer source in window.__playback: { duration,
 * startedAt, stoppedAt, endedAt, gain } (performance.now() times; gain is the
 * value of a gain node the source feeds directly, when there is one).
 * Install with page.addInitScript(playbackProbe).
 */
export function playbackProbe() {
  const records = [];
  window.__playback = records;
  const proto = AudioBufferSourceNode.prototype;
  const originalStart = proto.start;
  const originalStop = proto.stop;
  const originalConnect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (target, ...rest) {
    if (this instanceof AudioBufferSourceNode && target instanceof GainNode) this.__probeGain = target;
    return originalConnect.call(this, target, ...rest);
  };
  proto.start = function (...args) {
    const record = {
      duration: this.buffer ? this.buffer.duration : null,
      startedAt: performance.now(),
      stoppedAt: null,
      endedAt: null,
      gain: this.__probeGain ? this.__probeGain.gain.value : null,
    };
    this.__probeRecord = record;
    records.push(record);
    this.addEventListener('ended', () => { record.endedAt = performance.now(); });
    return originalStart.apply(this, args);
  };
  proto.stop = function (...args) {
    if (this.__probeRecord && this.__probeRecord.stoppedAt === null) this.__probeRecord.stoppedAt = performance.now();
    return originalStop.apply(this, args);
  };
}

/**
 * window.track(promise) returns a record { state: 'pending'|'resolved'|'rejected',
 * value, error, at } that follows the promise. Install with page.addInitScript(promiseProbe).
 */
export function promiseProbe() {
  window.track = (promise) => {
    const record = { state: 'pending', value: undefined, error: null, at: null };
    Promise.resolve(promise).then((value) => {
      Object.assign(record, { state: 'resolved', value, at: performance.now() });
    }, (error) => {
      Object.assign(record, { state: 'rejected', error: String(error && error.message || error), at: performance.now() });
    });
    return record;
  };
}
