#include "src/shell/learner_records/webkit_processes.hpp"

#include <glib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace veltanor {

namespace {

// The kernel keeps the first 15 bytes of a program's name.
constexpr std::string_view network_process_name = "WebKitNetworkPr";
constexpr std::string_view webkit_name_start = "WebKit";

struct ProcessStatus {
    std::string name;
    char state = '?';
    pid_t parent = 0;
};

// From /proc/PID/stat: "PID (NAME) STATE PPID ...", where NAME may itself
// hold spaces and parentheses.
std::optional<ProcessStatus> status_of(pid_t process) {
    std::ifstream in("/proc/" + std::to_string(process) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return std::nullopt;
    const auto open = line.find('(');
    const auto close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
    ProcessStatus status;
    status.name = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 1));
    if (!(rest >> status.state >> status.parent)) return std::nullopt;
    return status;
}

bool has_ended(pid_t process) {
    const auto status = status_of(process);
    return !status || status->state == 'Z' || status->state == 'X';
}

// This process's children whose names pass `wanted`, those that have
// ended but are not yet reaped too when `with_ended`.
template <typename Wanted>
std::vector<pid_t> children(Wanted wanted, bool with_ended) {
    std::vector<pid_t> found;
    const pid_t self = getpid();
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const auto process = static_cast<pid_t>(std::stol(name));
        const auto status = status_of(process);
        if (status && status->parent == self && wanted(status->name) && (with_ended || !has_ended(process)))
            found.push_back(process);
    }
    return found;
}

}  // namespace

std::vector<pid_t> webkit_network_processes() {
    return children([](const std::string& name) { return name == network_process_name; }, false);
}

void freeze_webkit_processes() {
    for (const pid_t process :
         children([](const std::string& name) { return name.starts_with(webkit_name_start); }, false))
        kill(process, SIGSTOP);
}

std::size_t end_webkit_processes() {
    const auto processes = children([](const std::string& name) { return name.starts_with(webkit_name_start); }, true);
    std::size_t killed = 0;
    for (const pid_t process : processes)
        if (!has_ended(process) && kill(process, SIGKILL) == 0) ++killed;
    // Reaped here, so that none is left even as a zombie; WebKit's own watch
    // may reap one first, and then there is nothing to wait for.
    for (const pid_t process : processes) waitpid(process, nullptr, 0);
    return killed;
}

bool wait_for_processes_to_end(const std::vector<pid_t>& processes, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        if (std::all_of(processes.begin(), processes.end(), has_ended)) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace veltanor
