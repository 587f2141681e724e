/*
 * Writes a fatal-error report to standard error: the thread's name, the source location and the
 * message. It then writes either a backtrace of at most 64 frames, when the backtrace variable is
 * exactly "1", or a hint naming that variable. Afterwards a thread whose identity says it unwinds
 * gets FatalErrorUnwind thrown. Any other thread ends the process with fatal_exit_status.
 */
#include "runtime/fatal_error.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <execinfo.h>
#include <unistd.h>

#include "runtime/thread_identity.hpp"

namespace veltanor {

namespace {

bool backtrace_requested() {
    const char* value = std::getenv(backtrace_variable.data());
    return value != nullptr && std::string_view(value) == "1";
}

void write_backtrace() {
    void* frames[64];
    int count = ::backtrace(frames, 64);
    std::fputs("stack backtrace:\n", stderr);
    // stdio's buffer is flushed first because backtrace_symbols_fd writes straight to the
    // descriptor and would otherwise overtake the buffered header line.
    std::fflush(stderr);
    ::backtrace_symbols_fd(frames, count, STDERR_FILENO);
}

}  // namespace

std::string_view current_thread_name() { return thread_identity().name; }

void fatal_error(std::string_view message, SourceLocation location) {
    std::string report;
    report += "thread '";
    report += current_thread_name();
    report += "' failed at ";
    report += location.file;  // from the repository root, as "src/host/run.cpp": the build maps the prefix
    report += ':';
    report += std::to_string(location.line);
    report += ':';
    report += std::to_string(location.column);
    report += ":\n";
    report += message;
    report += '\n';
    std::fwrite(report.data(), 1, report.size(), stderr);
    if (backtrace_requested()) {
        write_backtrace();
    } else {
        std::fprintf(stderr, "note: run with `%s=1` environment variable to display a backtrace\n",
                     backtrace_variable.data());
    }
    std::fflush(stderr);
    if (thread_identity().unwinds_on_fatal_error) throw FatalErrorUnwind{};
    // _Exit runs no exit handlers and flushes no streams, which is why stderr is flushed just
    // above.
    std::_Exit(fatal_exit_status);
}

}  // namespace veltanor
