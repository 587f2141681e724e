// The menu group.
#include "src/shell/groups/command_group.hpp"

namespace veltanor {

CommandTable menu_group() { return {}; }

}  // namespace veltanor
