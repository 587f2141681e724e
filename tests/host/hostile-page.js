// What a hostile script in one of the host's pages tries: handing the invoke
// key to a sandboxed frame, menus nested 100,000 deep or shared over and over,
// and calls that cannot be read. Every call is answered (an error where it
// must be), and the host lives on.
const invoke = window.__VELTANOR_INTERNALS__.invoke;
const answer = (p) => p.then((value) => ({value}), (error) => ({error: String((error && error.message) || error)}));
const inTime = (p) => Promise.race([p, new Promise((resolve) => setTimeout(() => resolve('no answer'), 5000))]);
const menu = (command, args) => invoke(`plugin:menu|${command}`, args);

// The key, as a script of the page can take it from the way to the host.
let key;
addEventListener(
    'veltanor-ipc-call', (event) => { key = key || JSON.parse(JSON.parse(event.detail).call).key; }, {capture: true});
const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.veltanorIpc;
if (channel) {
    const prototype = Object.getPrototypeOf(channel);
    const post = prototype.postMessage;
    prototype.postMessage = function(message) {
        key = key || message.key;
        return post.call(this, message);
    };
}
await invoke('plugin:app|name');

// A sandboxed frame that gets the key calls through whatever way it has.
const frameScript = `addEventListener("message", (event) => {
  const call = { cmd: "plugin:app|name", key: event.data, args: {} };
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.veltanorIpc;
  const sent = channel ? channel.postMessage(call) : new Promise((resolve, reject) => {
    addEventListener("veltanor-ipc-reply", (reply) => {
      const outcome = JSON.parse(reply.detail);
      if ("error" in outcome) reject(new Error(outcome.error)); else resolve(outcome.value);
    });
    dispatchEvent(new CustomEvent("veltanor-ipc-call", { detail: JSON.stringify({ id: 1, call: JSON.stringify(call) }) }));
  });
  sent.then((value) => parent.postMessage({ value }, "*"),
    (error) => parent.postMessage({ error: String((error && error.message) || error) }, "*"));
});`;
const frame = await new Promise((resolve) => {
    const element = Object.assign(
        document.createElement('iframe'), {sandbox: 'allow-scripts', srcdoc: `<script>${frameScript}<\/script>`});
    element.onload = () => resolve(element);
    document.body.append(element);
});
const fromFrame = new Promise((resolve) => addEventListener('message', (event) => resolve(event.data), {once: true}));
frame.contentWindow.postMessage(key, '*');
const sandboxed = await inTime(fromFrame);

// A chain of submenus, each holding the one before, as deep as the host lets it go.
let deepest = await menu('new', {kind: 'MenuItem', options: {id: 'leaf'}});
let levels = 0;
let refused = null;
for (; levels < 100000; levels++) {
    const outcome = await answer(menu('new', {kind: 'Submenu', options: {items: [deepest.rid]}}));
    if (outcome.error) {
        refused = outcome.error;
        break;
    }
    deepest = outcome.value;
}
const chainGet = await inTime(answer(menu('get', {rid: deepest.rid, id: 'nobody'})));

// Thirty levels, each holding the one below twice: 2^30 paths, 31 nodes.
let shared = await menu('new', {kind: 'MenuItem', options: {id: 'shared-leaf'}});
for (let level = 0; level < 30; level++)
    shared = await menu('new', {kind: 'Submenu', options: {items: [shared.rid, shared.rid]}});
const sharedGet = await inTime(answer(menu('get', {rid: shared.rid, id: 'nobody'})));
const bar = await menu('new', {kind: 'Menu', options: {items: [shared.rid]}});
const sharedShown = await inTime(answer(menu('set_as_window_menu', {rid: bar.rid})));

// Calls that cannot be read: a lone surrogate, a function; and a call sent
// past the page's own checks with the surrogate in its JSON text.
const raw = new Promise((resolve) => {
    addEventListener('veltanor-ipc-reply', (event) => {
        const reply = JSON.parse(event.detail);
        if (reply.id === 'raw') resolve(reply);
    });
    const text = `{"cmd":"plugin:app|name","key":${JSON.stringify(key)},"args":{"text":"\\ud800"}}`;
    dispatchEvent(new CustomEvent('veltanor-ipc-call', {detail: JSON.stringify({id: 'raw', call: text})}));
});
return {
    keyTaken: typeof key === 'string' && key.length > 0,
    sandboxed,
    levels,
    refused,
    chainGet,
    sharedGet,
    sharedShown,
    surrogateArgument: await inTime(answer(invoke('plugin:app|name', {text: 'a\ud800b'}))),
    surrogateCommand: await inTime(answer(invoke('plugin:app|na\udc00me'))),
    functionArgument: await inTime(answer(invoke('plugin:app|name', {callback: () => 1}))),
    rawSurrogate: await inTime(raw.then((reply) => reply.error || 'answered without an error')),
    stillAnswers: await inTime(answer(invoke('plugin:app|name'))),
};
