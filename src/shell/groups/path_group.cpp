// The path group: path operations on POSIX paths, and the user's folders.
#include "src/shell/groups/command_group.hpp"

#include <glib.h>

#include <filesystem>

namespace veltanor {

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Wraps an operation on a single path as a command handler that fails when the path argument is
// missing or not text.
CommandHandler on_path(std::function<json(const fs::path&)> operation) {
    return [operation = std::move(operation)](const CommandInvocation& call) -> CommandResult {
        const auto path = text_argument(call.arguments, "path");
        if (!path) return CommandFailure{"the argument path must be a text"};
        return operation(fs::path(*path));
    };
}

// An empty array gives an empty list; a single non-string element rejects the whole list.
std::optional<std::vector<std::string>> paths_argument(const json& arguments) {
    const auto* list = argument(arguments, "paths");
    if (!list || !list->is_array()) return std::nullopt;
    std::vector<std::string> paths;
    for (const auto& item : *list) {
        if (!item.is_string()) return std::nullopt;
        paths.push_back(item.get<std::string>());
    }
    return paths;
}

// The folders a page may name by number, as in the platform's list.
std::optional<fs::path> user_folder(int which) {
    // The numbers have gaps: 9, 10, 12, 15, 16 and anything above 19 give nullopt, and 4 and 5
    // both give the user data folder.
    switch (which) {
        // An unset music folder gives an empty path, which resolve_directory reports as unknown.
        case 1: return fs::path(g_get_user_special_dir(G_USER_DIRECTORY_MUSIC) ? g_get_user_special_dir(G_USER_DIRECTORY_MUSIC) : "");
        case 2: return fs::path(g_get_user_cache_dir());
        case 3: return fs::path(g_get_user_config_dir());
        case 4: return fs::path(g_get_user_data_dir());
        case 5: return fs::path(g_get_user_data_dir());
        case 6: return fs::path(g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP));
        case 7: return fs::path(g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS));
        case 8: return fs::path(g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD));
        case 11: return fs::path(g_get_home_dir());
        case 13: return fs::path(g_get_user_special_dir(G_USER_DIRECTORY_PICTURES));
        case 14: return fs::path(g_get_user_special_dir(G_USER_DIRECTORY_PUBLIC_SHARE));
        case 17: return fs::path(g_get_tmp_dir());
        case 18: return fs::path(g_get_user_special_dir(G_USER_DIRECTORY_TEMPLATES));
        case 19: return fs::path(g_get_user_special_dir(G_USER_DIRECTORY_VIDEOS));
        default: return std::nullopt;
    }
}

}  // namespace

CommandTable path_group() {
    return {
        {"basename", on_path([](const fs::path& p) { return json(p.filename().string()); })},
        {"dirname", on_path([](const fs::path& p) { return json(p.parent_path().string()); })},
        {"extname", on_path([](const fs::path& p) {
             const auto extension = p.extension().string();
             // Drops the leading dot: "archive.tar.gz" gives "gz", and a name with no extension
             // gives an empty text.
             return json(extension.empty() ? extension : extension.substr(1));
         })},
        {"is_absolute", on_path([](const fs::path& p) { return json(p.is_absolute()); })},
        {"normalize", on_path([](const fs::path& p) { return json(p.lexically_normal().string()); })},
        {"join",
         [](const CommandInvocation& call) -> CommandResult {
             const auto paths = paths_argument(call.arguments);
             if (!paths) return CommandFailure{"the argument paths must be a list of texts"};
             fs::path joined;
             // Because of /=, an absolute part replaces everything before it: ["a", "/b", "c"]
             // gives "/b/c".
             for (const auto& part : *paths) joined /= part;
             // lexically_normal removes . and .. without touching the file system: "a/./b/../c"
             // gives "a/c".
             return joined.lexically_normal().string();
         }},
        {"resolve",
         [](const CommandInvocation& call) -> CommandResult {
             const auto paths = paths_argument(call.arguments);
             if (!paths) return CommandFailure{"the argument paths must be a list of texts"};
             // Starting from the process's current folder, relative parts resolve against it.
             fs::path resolved = fs::current_path();
             for (const auto& part : *paths) resolved /= part;  // an absolute part starts afresh
             return resolved.lexically_normal().string();
         }},
        {"resolve_directory",
         [](const CommandInvocation& call) -> CommandResult {
             const auto& a = call.arguments;
             const auto* directory = argument(a, "directory");
             // Only an integer is accepted; a number such as 1.5 fails here.
             if (!directory || !directory->is_number_integer())
                 return CommandFailure{"the argument directory must be a number"};
             const auto folder = user_folder(directory->get<int>());
             // An unknown number and an empty folder path give the same failure.
             if (!folder || folder->empty()) return CommandFailure{"unknown path"};
             fs::path result = *folder;
             // The path is optional, and an absolute one replaces the folder entirely.
             if (const auto path = text_argument(a, "path")) result /= *path;
             return result.lexically_normal().string();
         }},
    };
}

}  // namespace veltanor
