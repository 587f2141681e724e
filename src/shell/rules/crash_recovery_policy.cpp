/*
 * Counts ended content processes in a sliding window: times older than the window are dropped, and
 * a reload is granted only while fewer than the limit remain.
 */
#include "src/shell/rules/crash_recovery_policy.hpp"

namespace veltanor {

CrashRecoveryPolicy::CrashRecoveryPolicy(int reloads, Clock::duration window) : reloads_(reloads), window_(window) {}

bool CrashRecoveryPolicy::should_reload(Clock::time_point now) {
    while (!recent_.empty() && now - recent_.front() >= window_) recent_.pop_front();
    if (static_cast<int>(recent_.size()) >= reloads_) return false;
    recent_.push_back(now);
    return true;
}

}  // namespace veltanor
