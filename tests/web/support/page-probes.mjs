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

/**
 * Keeps in window.__events, with the page clock's time `t` (whole ms), every
 * playback start the audio engine logs ({ kind: 'play', what: source }), every
 * class change of the body or of an element whose id is in `watchedIds`
 * ({ kind: 'class', on: id or 'body', value: className }) and every element
 * added to or removed from the body ({ kind: 'added'|'removed', what:
 * className }): the reward layers come and go there.
 * Install with page.addInitScript(pageEventRecorder, watchedIds).
 */
export function pageEventRecorder(watchedIds = []) {
  const events = [];
  window.__events = events;
  const now = () => Math.round(performance.now());
  const log = console.log;
  console.log = function (...args) {
    const started = /Playback started[^:]*: (.*)\.$/.exec(args.join(' '));
    if (started) events.push({ t: now(), kind: 'play', what: started[1] });
    return log.apply(console, args);
  };
  new MutationObserver((records) => {
    for (const record of records) {
      const target = record.target;
      if (record.type === 'attributes' && (target === document.body || watchedIds.includes(target.id))) {
        events.push({ t: now(), kind: 'class', on: target.id || 'body', value: target.className });
      }
      if (target !== document.body) continue;
      for (const node of record.addedNodes) if (node.nodeType === 1) events.push({ t: now(), kind: 'added', what: node.className });
      for (const node of record.removedNodes) if (node.nodeType === 1) events.push({ t: now(), kind: 'removed', what: node.className });
    }
  }).observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ['class'] });
}
