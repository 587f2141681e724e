/*
 * Numbers images and menu nodes from one counter that starts at 1, so the two kinds never share a
 * number and no number is handed out twice. A node's number is also kept in a second map keyed by
 * its address, so listing the same node again gives the same number until close drops both
 * entries; after that it gets a new one.
 */
#include "src/shell/rules/resource_table.hpp"

namespace veltanor {

std::uint64_t ResourceTable::add(ImageResource image) {
    const auto id = next_id_++;
    resources_.emplace(id, std::move(image));
    return id;
}

const ImageResource* ResourceTable::image(std::uint64_t id) const {
    const auto found = resources_.find(id);
    return found == resources_.end() ? nullptr : std::get_if<ImageResource>(&found->second);
}

std::uint64_t ResourceTable::number_of(const std::shared_ptr<MenuNode>& node) {
    const auto known = node_numbers_.find(node.get());
    if (known != node_numbers_.end()) return known->second;
    const auto id = next_id_++;
    // The table's own shared pointer keeps the node alive while the number is open, and with it
    // the address used as the key below.
    resources_.emplace(id, node);
    node_numbers_.emplace(node.get(), id);
    return id;
}

std::shared_ptr<MenuNode> ResourceTable::menu_node(std::uint64_t id) const {
    const auto found = resources_.find(id);
    if (found == resources_.end()) return nullptr;
    const auto* node = std::get_if<std::shared_ptr<MenuNode>>(&found->second);
    return node ? *node : nullptr;
}

bool ResourceTable::close(std::uint64_t id) {
    const auto found = resources_.find(id);
    if (found == resources_.end()) return false;
    if (const auto* node = std::get_if<std::shared_ptr<MenuNode>>(&found->second)) node_numbers_.erase(node->get());
    resources_.erase(found);
    return true;
}

ResourceTable& shell_resources() {
    static ResourceTable table;
    return table;
}

}  // namespace veltanor
