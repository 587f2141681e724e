/*
 * Stores images by number. add hands out ids that rise from 1, image looks one up or gives null,
 * and close erases it, so a closed id is not handed out again. shell_resources holds the one table
 * the shell uses.
 */
#include "src/shell/groups/resource_table.hpp"

namespace veltanor {

std::uint64_t ResourceTable::add(ImageResource image) {
    const auto id = next_id_++;
    images_.emplace(id, std::move(image));
    return id;
}

const ImageResource* ResourceTable::image(std::uint64_t id) const {
    const auto found = images_.find(id);
    return found == images_.end() ? nullptr : &found->second;
}

bool ResourceTable::close(std::uint64_t id) { return images_.erase(id) > 0; }

ResourceTable& shell_resources() {
    static ResourceTable table;
    return table;
}

}  // namespace veltanor
