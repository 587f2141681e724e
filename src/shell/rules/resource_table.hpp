#pragma once
// Objects that commands hand to pages by number (images, menus and their
// items), until a page closes them through the resources group. A menu node
// is shared with the menus that hold it: closing its number lets the page's
// handle go, not the item, which gets a new number when it is listed again.
// Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <variant>
#include <vector>

namespace veltanor {

struct ImageResource {
    std::vector<std::uint8_t> rgba;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct MenuNode;

class ResourceTable {
public:
    std::uint64_t add(ImageResource image);
    const ImageResource* image(std::uint64_t id) const;
    // The node's number: the one it has, else a new one.
    std::uint64_t number_of(const std::shared_ptr<MenuNode>& node);
    std::shared_ptr<MenuNode> menu_node(std::uint64_t id) const;
    bool close(std::uint64_t id);

private:
    using Resource = std::variant<ImageResource, std::shared_ptr<MenuNode>>;
    std::uint64_t next_id_ = 1;
    std::map<std::uint64_t, Resource> resources_;
    std::map<const MenuNode*, std::uint64_t> node_numbers_;
};

ResourceTable& shell_resources();

}  // namespace veltanor
