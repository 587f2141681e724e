// Commands called with arguments the host must refuse with a clear error,
// next to the same commands with sound arguments. The test places `pngs`
// before this script: { small, large }, each { path, bytes } of a PNG file.
const invoke = window.__VELTANOR_INTERNALS__.invoke;
const answer = (p) => p.then((value) => ({ value }), (error) => ({ error: String(error && error.message || error) }));
const decoded = (p) =>
  answer(p.then((rid) => invoke("plugin:image|size", { rid })).then((size) => `${size.width} x ${size.height}`));
const nested = (depth) => {
  let value = 0;
  for (let i = 0; i < depth; i++) value = [value];
  return value;
};
const inTime = (p) => Promise.race([p, new Promise((resolve) => setTimeout(() => resolve("no answer"), 5000))]);
return {
  smallFromBytes: await decoded(invoke("plugin:image|from_bytes", { bytes: pngs.small.bytes })),
  largeFromBytes: await answer(invoke("plugin:image|from_bytes", { bytes: pngs.large.bytes })),
  smallFromPath: await decoded(invoke("plugin:image|from_path", { path: pngs.small.path })),
  largeFromPath: await answer(invoke("plugin:image|from_path", { path: pngs.large.path })),
  nested100: await inTime(answer(invoke("plugin:app|name", { deep: nested(100) }))),
  nested100000: await inTime(answer(invoke("plugin:app|name", { deep: nested(100000) }))),
};
