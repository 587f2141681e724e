/*
 * Centres the framed window in the work area.
 */
#include "src/shell/rules/window_placement.hpp"

#include <algorithm>

namespace veltanor {

PixelRect centred_frame(const PixelRect& work_area, const PixelSize& content, const FrameExtents& frame) {
    const int outer_width = content.width + frame.left + frame.right;
    const int outer_height = content.height + frame.top + frame.bottom;
    // With x=0, a width of 1920 and an outer width of 1000, x is 460; an outer width of 2000
    // clamps to the area's left edge.
    const int x = work_area.x + std::max(0, (work_area.width - outer_width) / 2);
    const int y = work_area.y + std::max(0, (work_area.height - outer_height) / 2);
    return {x, y, outer_width, outer_height};
}

}  // namespace veltanor
