#include "src/shell/process_arguments.hpp"

namespace veltanor {

namespace {

std::vector<std::string>& stored_arguments() {
    static std::vector<std::string> arguments;
    return arguments;
}

// glibc calls the functions of .init_array with argc, argv and envp.
void collect_arguments(int argc, char** argv, char**) {
    auto& arguments = stored_arguments();
    for (int i = 0; i < argc && argv && argv[i]; ++i) arguments.emplace_back(argv[i]);
}

[[gnu::section(".init_array"), gnu::used]] void (*const collect_arguments_at_start)(int, char**, char**) =
    collect_arguments;

}  // namespace

const std::vector<std::string>& process_arguments() { return stored_arguments(); }

}  // namespace veltanor
