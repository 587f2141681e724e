#pragma once
// The executable's version resource (the VS_VERSIONINFO layout: UTF-16 keys
// and texts, every node aligned to 4 bytes).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veltanor {

struct VersionResource {
    std::array<std::uint16_t, 4> file_version{};     // 1.0.0.0
    std::array<std::uint16_t, 4> product_version{};
    std::string company_name;
    std::string file_description;
    std::string file_version_text;
    std::string product_name;
    std::string product_version_text;
};

// The texts as the resource compiler receives them: an apostrophe keeps the
// backslash that quoted it ("Vel Tanor\'s ...").
std::string resource_text(std::string_view text);

// This program's version resource, from the application's identity.
VersionResource application_version_resource();

std::vector<std::uint8_t> build_version_block(const VersionResource& resource);

}  // namespace veltanor
