// Collects a page's console lines and uncaught errors, and waits for lines.
import { LONG_MS } from './waits.mjs';

const DEFAULT_WAIT_MS = LONG_MS;

function matches(pattern, text) {
  return pattern instanceof RegExp ? pattern.test(text) : text.includes(pattern);
}

export class ConsoleLog {
  constructor(page) {
    /** Every line so far: { type: 'log'|'warning'|'error'|…|'pageerror', text } */
    this.lines = [];
    this.waiters = [];
    page.on('console', (message) => this.push({ type: message.type(), text: message.text() }));
    page.on('pageerror', (error) => this.push({ type: 'pageerror', text: String(error && error.stack || error) }));
  }

  push(line) {
    this.lines.push(line);
    for (const waiter of [...this.waiters]) waiter.check();
  }

  texts(type) {
    return this.lines.filter((line) => !type || line.type === type).map((line) => line.text);
  }

  /** Index to pass as `from` so that only later lines count. */
  mark() {
    return this.lines.length;
  }

  /** Lines from index `from` on whose text matches (a substring or a RegExp). */
  find(pattern, { from = 0, type } = {}) {
    return this.lines.slice(from).filter((line) => (!type || line.type === type) && matches(pattern, line.text));
  }

  /** Resolves with the first line from `from` on that matches; rejects after `timeout` ms. */
  waitFor(pattern, { from = 0, type, timeout = DEFAULT_WAIT_MS } = {}) {
    return new Promise((resolve, reject) => {
      const waiter = {
        check: () => {
          const found = this.find(pattern, { from, type })[0];
          if (!found) return;
          this.waiters.splice(this.waiters.indexOf(waiter), 1);
          clearTimeout(timer);
          resolve(found);
        },
      };
      const timer = setTimeout(() => {
        this.waiters.splice(this.waiters.indexOf(waiter), 1);
        reject(new Error(`no console line matching ${pattern} within ${timeout} ms; lines:\n${this.texts().join('\n')}`));
      }, timeout);
      this.waiters.push(waiter);
      waiter.check();
    });
  }

  /** Uncaught page errors so far (a healthy page has none). */
  pageErrors() {
    return this.texts('pageerror');
  }
}
