#pragma once
// Where the window goes: the top-left corner that centres the whole window
// (content plus frame and title bar) in the monitor's work area. Sizes are
// GTK's logical pixels; GTK itself scales them by the monitor's factor.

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

// The position of the window's outer top-left corner that puts the framed
// window in the middle of `work_area`; a window larger than the work area is
// aligned to its top-left corner, never pushed off screen.
PixelRect centred_frame(const PixelRect& work_area, const PixelSize& content, const FrameExtents& frame);

}  // namespace veltanor
