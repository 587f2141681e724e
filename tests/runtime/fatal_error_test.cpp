// Fatal errors end the thread they happen on (a named thread) or the process
// (exit status 101); a failed allocation aborts at once.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <limits>

#include "runtime/fatal_error.hpp"
#include "runtime/named_thread.hpp"

namespace veltanor {
namespace {

constexpr std::size_t eight_mib = 8 * 1024 * 1024;

TEST(FatalErrorDeathTest, MainThreadReportThenStatus101) {
    EXPECT_EXIT(fatal_error("the window could not be created"), ::testing::ExitedWithCode(101),
                "^thread 'main' failed at tests/runtime/fatal_error_test\\.cpp:[0-9]+:[0-9]+:\n"
                "the window could not be created\n"
                "note: run with `VELTANOR_BACKTRACE=1` environment variable to display a backtrace\n$");
}

TEST(FatalErrorDeathTest, BacktraceOnRequest) {
    EXPECT_EXIT(
        {
            ::setenv("VELTANOR_BACKTRACE", "1", 1);
            fatal_error("with a backtrace");
        },
        ::testing::ExitedWithCode(101), "with a backtrace\nstack backtrace:\n");
}

TEST(NamedThread, ResultComesBackThroughJoin) {
    auto outcome = run_on_named_thread<std::string>("worker", eight_mib, [] {
        return std::string(current_thread_name());
    });
    ASSERT_TRUE(outcome.result.has_value());
    EXPECT_EQ(*outcome.result, "worker");
    EXPECT_EQ(current_thread_name(), "main");
}

TEST(NamedThread, FatalErrorUnwindsOnlyThatThread) {
    bool released = false;
    struct Guard {
        bool& flag;
        ~Guard() { flag = true; }
    };
    auto outcome = run_on_named_thread<int>("doomed", eight_mib, [&]() -> int {
        Guard guard{released};
        fatal_error("on purpose");
    });
    EXPECT_FALSE(outcome.result.has_value());
    EXPECT_EQ(outcome.start_error, 0);
    EXPECT_TRUE(released) << "what was built so far is released";
}

TEST(NamedThread, StackThatCannotBeReservedIsReported) {
    auto outcome = run_on_named_thread<int>("too big", std::numeric_limits<std::size_t>::max() / 2, [] { return 1; });
    EXPECT_FALSE(outcome.result.has_value());
    EXPECT_NE(outcome.start_error, 0);
}

TEST(NamedThread, EightMibStack) {
    auto outcome = run_on_named_thread<std::size_t>("stack", eight_mib, [] {
        pthread_attr_t attributes;
        pthread_getattr_np(pthread_self(), &attributes);
        std::size_t size = 0;
        pthread_attr_getstacksize(&attributes, &size);
        pthread_attr_destroy(&attributes);
        return size;
    });
    ASSERT_TRUE(outcome.result.has_value());
    EXPECT_GE(*outcome.result, eight_mib);
}

#ifndef VELTANOR_SANITIZER_ALLOCATOR
volatile std::size_t huge_request = std::size_t{1} << 60;
void* volatile kept = nullptr;

TEST(AllocationFailureDeathTest, ReportsTheSizeAndAborts) {
    EXPECT_EXIT(kept = ::operator new(huge_request), ::testing::KilledBySignal(SIGABRT),
                "^memory allocation of 1152921504606846976 bytes failed\n$");
    EXPECT_EXIT(kept = new char[huge_request], ::testing::KilledBySignal(SIGABRT),
                "memory allocation of 1152921504606846976 bytes failed");
    EXPECT_EXIT(kept = new (std::align_val_t{64}) char[huge_request], ::testing::KilledBySignal(SIGABRT),
                "memory allocation of 1152921504606846976 bytes failed");
}

TEST(AllocationFailure, NothrowFormsReturnNull) {
    EXPECT_EQ(::operator new(huge_request, std::nothrow), nullptr);
    EXPECT_EQ(::operator new(huge_request, std::align_val_t{64}, std::nothrow), nullptr);
}
#endif

}  // namespace
}  // namespace veltanor
