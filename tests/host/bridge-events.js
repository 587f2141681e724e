// Events through the bridge: a listener hears what the page emits, to all
// windows or to its own; not what goes to another window or after unlisten.
const internals = window.__VELTANOR_INTERNALS__;
const answer = (p) => p.then((value) => ({ value }), (error) => ({ error: String(error && error.message || error) }));
const heard = [];
const unlisten = await internals.listen("lesson:ping", (event) => heard.push(event.payload));
const settle = () => new Promise((resolve) => setTimeout(resolve, 300));
await internals.invoke("plugin:event|emit", { event: "lesson:ping", payload: { word: "cat" } });
await internals.invoke("plugin:event|emit_to", { target: "main", event: "lesson:ping", payload: "to main" });
await internals.invoke("plugin:event|emit_to", { target: "elsewhere", event: "lesson:ping", payload: "lost" });
await internals.invoke("plugin:event|emit", { event: "lesson:other", payload: "unheard" });
await settle();
const beforeUnlisten = JSON.stringify(heard);
await unlisten();
await internals.invoke("plugin:event|emit", { event: "lesson:ping", payload: "after unlisten" });
await settle();
return {
  heard: beforeUnlisten,
  afterUnlisten: JSON.stringify(heard),
  badName: await answer(internals.invoke("plugin:event|emit", { event: "no spaces" })),
  noName: await answer(internals.invoke("plugin:event|listen", {})),
};
