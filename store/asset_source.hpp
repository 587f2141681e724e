#pragma once
// The interface through which the layers above reach the embedded files, and
// the records it hands out. Its operations, in this order: attach,
// read_asset, list_assets, script_hashes.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace veltanor {

// The application that is being set up, as the asset source sees it: the
// shell's application is one. The store asks nothing of it, so it has no
// operations; it only keeps the store from knowing the shell.
class AttachingApplication {
protected:
    AttachingApplication() = default;
    ~AttachingApplication() = default;
};

enum class ScriptHashKind : std::uint8_t { script, style };

struct ScriptHash {
    ScriptHashKind kind;
    std::string_view text;  // "'sha256-" + Base64 digest + "'"
};

using AssetListing = std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>>;

class AssetSource {
public:
    virtual ~AssetSource() = default;
    // Called once when the application is set up, after its windows exist.
    virtual void attach(AttachingApplication& application) const = 0;
    virtual std::optional<std::vector<std::uint8_t>> read_asset(std::string_view key) const = 0;
    virtual AssetListing list_assets() const = 0;
    virtual std::vector<ScriptHash> script_hashes(std::string_view page_key) const = 0;
};

}  // namespace veltanor
