#pragma once
// Fatal errors: every failure of the host's start-up (and of the shell later)
// ends the program. The report goes to standard error: the thread's name, the
// source location and the message, then a hint on getting a backtrace.
//
// On a thread started with spawn_named_thread the error unwinds that thread
// (destructors run, the thread's result becomes "ended by a fatal error");
// anywhere else the process ends at once with exit status 101.

#include <string>
#include <string_view>
#if __has_include(<source_location>)
#include <source_location>
#endif

namespace veltanor {

// Where a fatal error was raised. std::source_location where the standard
// library offers it (gcc); clang 14 with that library lacks it but has the
// builtins behind it.
struct SourceLocation {
    const char* file;
    unsigned line;
    unsigned column;

#if defined(__cpp_lib_source_location)
    static constexpr SourceLocation current(std::source_location here = std::source_location::current()) {
        return {here.file_name(), here.line(), here.column()};
    }
#else
    static constexpr SourceLocation current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE(),
                                            unsigned column = __builtin_COLUMN()) {
        return {file, line, column};
    }
#endif
};

inline constexpr int fatal_exit_status = 101;

// Set to "1" to print a backtrace below the report.
inline constexpr std::string_view backtrace_variable = "VELTANOR_BACKTRACE";

[[noreturn]] void fatal_error(std::string_view message,
                              SourceLocation location = SourceLocation::current());

// Runs `make` and returns its result; an exception of type Error that it
// throws becomes the fatal error "a result expected to be a success was an
// error: <what>", reported at the caller's location.
template <typename Error, typename Make>
auto expect_success(Make&& make, SourceLocation location = SourceLocation::current()) {
    try {
        return make();
    } catch (const Error& error) {
        fatal_error(std::string("a result expected to be a success was an error: ") + error.what(), location);
    }
}

// The exception that carries a fatal error out of a named thread. Deliberately
// not a std::exception, so that no ordinary catch handler swallows it.
struct FatalErrorUnwind {};

// The name the report gives the calling thread ("main" for the process's
// first thread, "<unnamed>" for threads we did not start).
std::string_view current_thread_name();

}  // namespace veltanor
