#include "src/shell/worker_pool.hpp"

#include "src/shell/rules/worker_count.hpp"

#include <glib.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace veltanor {

namespace {

using Job = std::function<void()>;

void run_pool_job(gpointer data, gpointer) {
    std::unique_ptr<Job> job(static_cast<Job*>(data));
    (*job)();
}

GThreadPool* shared_pool() {
    static GThreadPool* const pool = [] {
        const char* configured = std::getenv(std::string(worker_count_variable).c_str());
        const auto count = worker_count(configured ? std::optional<std::string_view>(configured) : std::nullopt,
                                        static_cast<std::size_t>(g_get_num_processors()));
        // Not exclusive: the threads start as jobs arrive, up to the count.
        return g_thread_pool_new(run_pool_job, nullptr, static_cast<gint>(count), FALSE, nullptr);
    }();
    return pool;
}

gboolean run_main_job(gpointer data) {
    std::unique_ptr<Job> job(static_cast<Job*>(data));
    (*job)();
    return G_SOURCE_REMOVE;
}

}  // namespace

void run_on_worker(Job job) {
    g_thread_pool_push(shared_pool(), new Job(std::move(job)), nullptr);
}

void run_on_main_thread(Job job) {
    // An idle source is always dispatched by the loop that runs the default
    // context; g_main_context_invoke could run the job on the calling thread
    // when the main loop happens not to hold the context.
    g_idle_add_full(G_PRIORITY_DEFAULT, run_main_job, new Job(std::move(job)), nullptr);
}

}  // namespace veltanor
