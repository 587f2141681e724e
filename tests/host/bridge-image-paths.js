// Images read from paths a page names. Every path that gives no image is
// refused at once with one error, and the host answers other calls while it
// reads; a picture, and a link to one, still load. The test places `paths`
// before this script: { refused: { NAME: path, ... }, image, link }.
const invoke = window.__VELTANOR_INTERNALS__.invoke;
const answer = (p) => p.then((value) => ({ value }), (error) => ({ error: String(error && error.message || error) }));
const inTime = (p) => Promise.race([p, new Promise((resolve) => setTimeout(() => resolve("no answer"), 20000))]);
const size = (path) =>
  answer(invoke("plugin:image|from_path", { path })
    .then((rid) => invoke("plugin:image|size", { rid }))
    .then((found) => `${found.width} x ${found.height}`));
const refused = {};
for (const [name, path] of Object.entries(paths.refused)) {
  const read = inTime(answer(invoke("plugin:image|from_path", { path })));
  const meanwhile = await inTime(answer(invoke("plugin:app|name")));
  refused[name] = { read: await read, meanwhile };
}
return { refused, image: await inTime(size(paths.image)), link: await inTime(size(paths.link)) };
