// Preloaded into the program (LD_PRELOAD) to give its start the order a busy
// machine can give it: a thread that finds the program's name unset and goes
// to read it from /proc/self/cmdline (as GLib's option parsing does for
// GStreamer's start-up) is held there until the main thread has named the
// program, and the main thread's naming waits until such a reader is on its
// way (or 3 s have passed without one). A program that names itself before it
// starts any thread never meets the held reader.

#include <glib.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <thread>

namespace {

std::atomic<bool> reader_waiting{false};

bool on_main_thread() { return syscall(SYS_gettid) == getpid(); }

template <typename Check>
void wait_until(Check check, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!check() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The program's own processes (WebKit's web and network processes) start
// unhindered.
[[gnu::constructor]] void keep_to_this_process() { unsetenv("LD_PRELOAD"); }

}  // namespace

extern "C" {

void g_set_prgname(const gchar* name) {
    using Real = void (*)(const gchar*);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "g_set_prgname"));
    if (on_main_thread()) wait_until([] { return reader_waiting.load(); }, std::chrono::seconds(3));
    real(name);
}

int open64(const char* path, int flags, ...) {
    using Real = int (*)(const char*, int, ...);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "open64"));
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
    }
    if (!on_main_thread() && std::strcmp(path, "/proc/self/cmdline") == 0 && g_get_prgname() == nullptr) {
        reader_waiting = true;
        wait_until([] { return g_get_prgname() != nullptr; }, std::chrono::seconds(10));
    }
    return real(path, flags, mode);
}

}  // extern "C"
