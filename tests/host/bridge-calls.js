// The command bridge from a page of the host: one call of each outcome.
const invoke = window.__VELTANOR_INTERNALS__.invoke;
const answer = (p) => p.then((value) => ({ value }), (error) => ({ error: String(error && error.message || error) }));
const silent = await Promise.race([
  window.__VELTANOR_IPC__.postMessage({ cmd: "plugin:app|name", key: "wrong", args: {} }).then(() => "answered", () => "answered"),
  new Promise((resolve) => setTimeout(() => resolve("no answer"), 1500)),
]);
return {
  name: await answer(invoke("plugin:app|name")),
  title: await answer(invoke("plugin:window|title")),
  size: await answer(invoke("plugin:window|inner_size")),
  setTitle: await answer(invoke("plugin:window|set_title", { title: "x" })),
  tray: await answer(invoke("plugin:tray|new")),
  appCommand: await answer(invoke("greet")),
  activity: await answer(invoke("plugin:window|activity_name")),
  join: await answer(invoke("plugin:path|join", { paths: ["a", "b/../c"] })),
  wrongKey: silent,
};
