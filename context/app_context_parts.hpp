#pragma once
// The pieces build_context is made of, for tests that check them one by one
// or build a context from other constant texts.

#include <string_view>

#include "context/app_context.hpp"
#include "context/app_identity.hpp"

namespace veltanor {

// The compiled-in texts build_context parses or copies.
struct ContextTexts {
    std::string_view product_name = app_identity::product_name;
    std::string_view version_text = app_identity::version_text;
    std::string_view identifier = app_identity::identifier;
};

AppContext build_context_from(const EmbeddedAssetStore& store, const ContextTexts& texts);

WindowRecord main_window_record();
BundleSettings application_bundle_settings();

}  // namespace veltanor
