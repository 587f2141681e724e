#pragma once
// Where the window goes: its content area in device pixels for a monitor's
// scale factor, and the top-left corner that centres the whole window (content
// plus frame and title bar) in the monitor's work area.

#include <cstdint>

namespace veltanor {

struct PixelSize {
    int width = 0;
    int height = 0;
};

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// Logical size times the scale factor, rounded to whole device pixels.
PixelSize device_size(double logical_width, double logical_height, double scale_factor);

// The position of the window's outer top-left corner that puts the framed
// window in the middle of `work_area`; a window larger than the work area is
// aligned to its top-left corner, never pushed off screen.
PixelRect centred_frame(const PixelRect& work_area, const PixelSize& content, const FrameExtents& frame);

}  // namespace veltanor
