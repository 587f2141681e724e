/*
 * Turns each generated grant row into a single allow entry for local content, keyed by the row's
 * key text, with its window patterns compiled. Nothing is added to the deny or scope tables, and
 * the check of application commands is turned off.
 */
#include "context/access/generated_tables.hpp"
#include "context/access/resolved_access_list.hpp"
#include "runtime/fatal_error.hpp"

namespace veltanor {

ResolvedAccessList builtin_access_list() {
    ResolvedAccessList list;
    for (const auto& grant : generated::grant_tables) {
        ResolvedCommand command;
        command.context = LocalContent{};
        for (std::string_view pattern : grant.window_patterns)
            command.window_patterns.push_back(
                expect_success<InvalidWildcardPattern>([pattern] { return WildcardPattern(pattern); }));
        std::vector<ResolvedCommand> entries;
        entries.push_back(std::move(command));
        // insert_or_assign: a later row with the same key replaces the earlier entry rather than
        // adding to it.
        list.allowed.insert_or_assign(std::string(grant.key), std::move(entries));
    }
    list.checks_app_commands = false;
    return list;
}

}  // namespace veltanor
