#pragma once
// What to do when a web view's content process ends unexpectedly: reload the
// page, so that a child never faces a blank window, unless it keeps ending,
// in which case reloading would only loop and the program stops.

#include <chrono>
#include <deque>

namespace veltanor {

class CrashRecoveryPolicy {
public:
    using Clock = std::chrono::steady_clock;

    // At most `reloads` reloads within any `window` of time.
    CrashRecoveryPolicy(int reloads = 3, Clock::duration window = std::chrono::seconds(60));

    // Records an ended content process at `now`; true when the page should
    // be reloaded, false when it has ended too often.
    bool should_reload(Clock::time_point now);

private:
    int reloads_;
    Clock::duration window_;
    std::deque<Clock::time_point> recent_;
};

}  // namespace veltanor
