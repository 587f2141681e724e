#pragma once
// Objects that commands hand to pages by number (images), until a page
// closes them through the resources group. Main thread only.

#include <cstdint>
#include <map>
#include <vector>

namespace veltanor {

struct ImageResource {
    std::vector<std::uint8_t> rgba;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

class ResourceTable {
public:
    std::uint64_t add(ImageResource image);
    const ImageResource* image(std::uint64_t id) const;
    bool close(std::uint64_t id);

private:
    std::uint64_t next_id_ = 1;
    std::map<std::uint64_t, ImageResource> images_;
};

ResourceTable& shell_resources();

}  // namespace veltanor
