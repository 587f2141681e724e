// Debian's Chromium in app mode driven through the developer tools' pipe
// (--remote-debugging-pipe), with nothing but what a measurement asks for.
//
// A client such as Playwright turns on the network, console and page event
// domains of every page it attaches to: each request, response and console
// line is then reported to it from the page's own thread, which the page's
// figures would count as its own. Here no domain is enabled unless a caller
// enables one: a command acts (CPU throttling, a navigation, an evaluation)
// and reports nothing afterwards.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import { chromiumArguments, freshFolder } from './chromium.mjs';
import { processTree, sleep } from './processes.mjs';

// Starts Chromium on `address` and attaches to its page once its address ends
// in `pageSuffix`; `extraArguments` go on its command line. Returns { child,
// send(method, params), evaluate(expression), navigate(url), loaded(),
// contentOrigin(), stop() }; `send` goes to the
// page's session; `browser` has `send` for the browser's own session and
// `on(event, listener)` for the events a command turned on there.
export async function startBareChromium(address, pageSuffix, extraArguments = []) {
  const profile = freshFolder();
  const child = spawn('/usr/bin/chromium', [...chromiumArguments(address, profile), ...extraArguments, '--remote-debugging-pipe'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'] });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  const input = child.stdio[3];
  const output = child.stdio[4];
  const waiting = new Map();
  const listeners = new Map();
  let nextId = 1;
  let pending = '';
  output.setEncoding('utf8');
  output.on('data', (text) => {
    pending += text;
    let end;
    while ((end = pending.indexOf('\0')) >= 0) {
      const message = JSON.parse(pending.slice(0, end));
      pending = pending.slice(end + 1);
      const reply = waiting.get(message.id);
      if (!reply) {
        listeners.get(message.method)?.(message.params);
        continue;
      }
      waiting.delete(message.id);
      if (message.error) reply.reject(new Error(`${reply.method}: ${message.error.message}`));
      else reply.resolve(message.result);
    }
  });
  const command = (method, params = {}, sessionId = undefined) => new Promise((resolve, reject) => {
    const id = nextId++;
    waiting.set(id, { resolve, reject, method });
    input.write(`${JSON.stringify({ id, method, params, ...(sessionId ? { sessionId } : {}) })}\0`);
  });

  let target;
  while (!target) {
    const { targetInfos } = await command('Target.getTargets');
    target = targetInfos.find((info) => info.type === 'page' && info.url.endsWith(pageSuffix));
    if (!target) await sleep(50);
  }
  const { sessionId } = await command('Target.attachToTarget', { targetId: target.targetId, flatten: true });
  const send = (method, params) => command(method, params, sessionId);

  async function evaluate(expression) {
    const { result, exceptionDetails } = await send('Runtime.evaluate',
      { expression, returnByValue: true, awaitPromise: true });
    if (exceptionDetails) throw new Error(`evaluation failed: ${exceptionDetails.text}`);
    return result.value;
  }

  return {
    child,
    browser: { send: command, on: (event, listener) => listeners.set(event, listener) },
    send,
    evaluate,
    // Resolves once the navigation is committed (the new document exists).
    async navigate(url) {
      const { errorText } = await send('Page.navigate', { url });
      if (errorText) throw new Error(`navigation to ${url} failed: ${errorText}`);
    },
    // Resolves once the page's load event has passed.
    async loaded() {
      while ((await evaluate('document.readyState')) !== 'complete') await sleep(50);
    },
    contentOrigin: () => evaluate('({ x: screenX + outerWidth - innerWidth, y: screenY + outerHeight - innerHeight })'),
    async stop() {
      for (const pid of processTree(child.pid)) try { process.kill(pid, 'SIGKILL'); } catch { /* already gone */ }
      await exited;
      fs.rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    },
  };
}
