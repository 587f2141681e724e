// Menus built from a page of the host: answers of the menu group, its
// refusals, and a menu set as the window's menu bar. Menu events are kept in
// window.__menuHeard for the later steps, which run in the same page.
const invoke = window.__VELTANOR_INTERNALS__.invoke;
const menu = (command, args) => invoke(`plugin:menu|${command}`, args);
const answer = (p) => p.then((value) => ({ value }), (error) => ({ error: String(error && error.message || error) }));
const item = (kind, options) => menu("new", { kind, options });

window.__menuHeard = [];
await window.__VELTANOR_INTERNALS__.listen("veltanor://menu", (event) => window.__menuHeard.push(event.payload.id));

const stale = await item("MenuItem", { id: "stale", text: "Stale" });
const hello = await item("MenuItem", { id: "hello", text: "Hello" });
const sound = await item("Check", { id: "sound", text: "Sound" });
const plain = await item("MenuItem", { text: "Plain" });
const separator = await item("Predefined", { id: "sep", item: "Separator" });
const copy = await item("Predefined", { id: "copy", item: "Copy" });
const options = await item("Submenu", { id: "options", text: "Options", items: [sound.rid, separator.rid] });
const bar = await item("Menu", { id: "bar", items: [stale.rid, hello.rid] });
const image = await invoke("plugin:image|new", { rgba: [255, 0, 0, 255], width: 1, height: 1 });
const picture = await item("Icon", { id: "picture", text: "Picture", icon: image });

const steps = {};
steps.append = await answer(menu("append", { rid: bar.rid, items: [options.rid] }));
steps.insert = await answer(menu("insert", { rid: options.rid, items: [picture.rid, copy.rid], position: 1 }));
steps.prepend = await answer(menu("prepend", { rid: options.rid, items: [plain.rid] }));
steps.optionsItems = (await menu("items", { rid: options.rid })).map((entry) => `${entry.id}:${entry.kind}`).join();
steps.removeAt = await answer(menu("remove_at", { rid: options.rid, position: 0 }).then((entry) => entry.id === plain.id));
steps.nested = await answer(menu("get", { rid: bar.rid, id: "picture" }).then((entry) => entry.rid === picture.rid));
steps.missing = await answer(menu("get", { rid: bar.rid, id: "nobody" }));
steps.generatedId = plain.id;
steps.setText = await answer(menu("set_text", { rid: hello.rid, text: "Hello there" }));
steps.text = await answer(menu("text", { rid: hello.rid }));
steps.copyText = await answer(menu("text", { rid: copy.rid }));
steps.setEnabled = await answer(menu("set_enabled", { rid: plain.rid, enabled: false }));
steps.enabled = await answer(menu("is_enabled", { rid: plain.rid }));
steps.checked = await answer(menu("is_checked", { rid: sound.rid }));
steps.setIcon = await answer(menu("set_icon", { rid: picture.rid, icon: image }));

// Accelerators: the forms pages write, and texts that are none.
const accelerators = {};
for (const text of ["CmdOrCtrl+Q", "Ctrl+Shift+C", "alt+F4", "F5", "Super+PageUp", "Ctrl+-", null,
  "", "Ctrl+", "Hyper+Q", "Ctrl+F25", "Ctrl+Shift", "Ctrl++"]) {
  const result = await answer(menu("set_accelerator", { rid: hello.rid, accelerator: text }));
  accelerators[String(text)] = result.error ?? "ok";
}

const unknownRid = 987654321;
const refusals = {
  badKind: await answer(item("Window", {})),
  noPredefined: await answer(item("Predefined", {})),
  badAccelerator: await answer(item("MenuItem", { text: "x", accelerator: "Ctrl+Nope" })),
  badOption: await answer(item("MenuItem", { enabled: "yes" })),
  intoItem: await answer(menu("append", { rid: hello.rid, items: [plain.rid] })),
  menuAsItem: await answer(menu("append", { rid: options.rid, items: [bar.rid] })),
  intoItself: await answer(menu("append", { rid: options.rid, items: [options.rid] })),
  cycle: await answer(item("Submenu", { text: "outer", items: [options.rid] })
    .then((outer) => menu("append", { rid: options.rid, items: [outer.rid] }))),
  pastEnd: await answer(menu("insert", { rid: bar.rid, items: [plain.rid], position: 9 })),
  removeAbsent: await answer(menu("remove", { rid: bar.rid, item: plain.rid })),
  menuText: await answer(menu("text", { rid: bar.rid })),
  separatorText: await answer(menu("text", { rid: separator.rid })),
  itemChecked: await answer(menu("is_checked", { rid: hello.rid })),
  itemIcon: await answer(menu("set_icon", { rid: hello.rid, icon: image })),
  submenuBar: await answer(menu("set_as_window_menu", { rid: options.rid })),
  itemBar: await answer(menu("set_as_app_menu", { rid: plain.rid })),
  unknownRid: await answer(menu("items", { rid: unknownRid })),
  imageRid: await answer(menu("text", { rid: image })),
  textRid: await answer(menu("text", { rid: "1" })),
  macOnly: await answer(menu("set_as_windows_menu_for_nsapp", { rid: options.rid })),
};

// The default menu: three submenus, the first named after the program.
const defaults = await menu("create_default");
const [program, edit, windows] = await menu("items", { rid: defaults.rid });
const programItems = await menu("items", { rid: program.rid });
const defaultMenu = {
  submenus: [await menu("text", { rid: program.rid }), await menu("text", { rid: edit.rid }),
    await menu("text", { rid: windows.rid })],
  about: await menu("text", { rid: programItems[0].rid }),
  quit: await menu("text", { rid: programItems[2].rid }),
  editSize: (await menu("items", { rid: edit.rid })).length,
};

// Closing an item's number leaves the item in its menu, listed anew.
const closed = await answer(invoke("plugin:resources|close", { rid: hello.rid }));
const closedAgain = await answer(invoke("plugin:resources|close", { rid: hello.rid }));
const numbers = { stale: stale.rid, hello: hello.rid, options: options.rid };
const listedAfterClose = (await menu("items", { rid: bar.rid }))
  .map((entry) => `${entry.id}:${entry.rid === numbers[entry.id] ? "same" : "renumbered"}`).join();

// The bar above the page; then it follows changes: Stale goes, and the
// Check gets its shortcut only now.
const before = await invoke("plugin:webview|webview_position");
const shown = await answer(menu("set_as_window_menu", { rid: bar.rid }));
await menu("remove", { rid: bar.rid, item: stale.rid });
await menu("set_accelerator", { rid: sound.rid, accelerator: "CmdOrCtrl+Shift+H" });
await new Promise((resolve) => setTimeout(resolve, 500));
const after = await invoke("plugin:webview|webview_position");
window.__menuSound = sound.rid;
window.__menuPicture = picture.rid;

return { steps, accelerators, refusals, defaultMenu, closed, closedAgain, listedAfterClose, shown,
  topBefore: before.y, topAfter: after.y };
