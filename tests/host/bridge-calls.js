// The command bridge from a page of the host: one call of each outcome.
const invoke = window.__VELTANOR_INTERNALS__.invoke;
const answer = (p) => p.then((value) => ({ value }), (error) => ({ error: String(error && error.message || error) }));
const silent = await Promise.race([
  window.__VELTANOR_IPC__.postMessage({ cmd: "plugin:app|name", key: "wrong", args: {} }).then(() => "answered", () => "answered"),
  new Promise((resolve) => setTimeout(() => resolve("no answer"), 1500)),
]);
const image = await invoke("plugin:image|new", { rgba: [1, 2, 3, 4, 5, 6, 7, 8], width: 2, height: 1 });
const imageSize = await invoke("plugin:image|size", { rid: image }).then((size) => `${size.width} x ${size.height}`);
const closed = await answer(invoke("plugin:resources|close", { rid: image }));
return {
  imageSize,
  closed,
  closedAgain: await answer(invoke("plugin:resources|close", { rid: image })),
  name: await answer(invoke("plugin:app|name")),
  title: await answer(invoke("plugin:window|title")),
  size: await answer(invoke("plugin:window|inner_size").then((size) => `${size.width} x ${size.height}`)),
  setTitle: await answer(invoke("plugin:window|set_title", { title: "x" })),
  tray: await answer(invoke("plugin:tray|new")),
  appCommand: await answer(invoke("greet")),
  activity: await answer(invoke("plugin:window|activity_name")),
  channel: await answer(invoke("plugin:channel|fetch", { id: 7 })),
  channelWithoutId: await answer(invoke("plugin:channel|fetch")),
  join: await answer(invoke("plugin:path|join", { paths: ["a", "b/../c"] })),
  wrongKey: silent,
};
