/*
 * Returns the marker script as fixed text; it defines the three host globals as read-only, hidden
 * properties, and returns early when __VELTANOR_HOST__ already exists.
 */
#include "src/shell/bridge_script.hpp"

namespace veltanor {

std::string marker_script() {
    return R"js((function () {
  "use strict";
  const define = (name, value) =>
    Object.defineProperty(window, name, { value, writable: false, enumerable: false, configurable: false });
  if (window.__VELTANOR_HOST__) return;
  define("__VELTANOR_INTERNALS__", Object.create(null));
  define("__VELTANOR_IPC__", Object.create(null));
  define("__VELTANOR_HOST__", Object.freeze({ kind: "desktop", origin: "veltanor://veltanor.localhost" }));
})();
)js";
}

}  // namespace veltanor
