#pragma once
// WebKit's network process writes the pages' local storage, and holds the
// newest records back for a moment to write several at once: they are on
// disk only once it has closed its storage, at the latest when it ends.

#include <chrono>
#include <cstddef>
#include <vector>

#include <sys/types.h>

namespace veltanor {

// This process's running children that are WebKit network processes.
std::vector<pid_t> webkit_network_processes();

// Stops every running child of this process that is one of WebKit's: none
// writes any more, yet none has ended. WebKit learns of a child's end on the
// main loop, and one that ends before it has told WebKit its process id (a
// child hung while starting) is a fatal error there; the loop may still turn
// while they are stopped.
void freeze_webkit_processes();

// Kills and reaps every child of this process that is one of WebKit's (a
// network or web process that did not end when asked, perhaps stopped); how
// many were still running.
std::size_t end_webkit_processes();

// Runs the main loop's pending work until every process in `processes` has
// ended, or `limit` has passed; whether they all ended.
bool wait_for_processes_to_end(const std::vector<pid_t>& processes, std::chrono::milliseconds limit);

}  // namespace veltanor
