// The command bridge from a page of another origin: every "plugin:" command is
// refused but the channel group's fetch, which is open to every page.
const invoke = window.__VELTANOR_INTERNALS__ && window.__VELTANOR_INTERNALS__.invoke;
if (!invoke) return { bridge: false };
const answer = (p) => p.then((value) => ({ value }), (error) => ({ error: String(error && error.message || error) }));
return { bridge: true, name: await answer(invoke("plugin:app|name")), title: await answer(invoke("plugin:window|title")),
  channel: await answer(invoke("plugin:channel|fetch", { id: 7 })) };
