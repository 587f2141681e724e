// Build-time generator: reads the permission manifests of the command groups
// and the application's capability, resolves the capability through the
// manifests, and writes the compiled-in tables as C++ source.
//
// usage: generate-permission-tables OUTPUT.cpp CAPABILITY MANIFEST...
//
// Manifest file: "key <manifest key>", then "command <name>" lines (any order),
// then "default <reference>" lines in stored order. Capability file:
// "window <pattern>" lines, "content local", "permission <reference>" lines.
// A reference is "<identifier>" (same manifest) or "<manifest key>:<identifier>";
// the identifier "default" names a manifest's default set.

#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Manifest {
    std::string key;
    std::vector<std::string> commands;
    std::vector<std::string> default_members;
};

struct Failure {
    std::string message;
};

std::vector<std::pair<std::string, std::string>> read_directives(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw Failure{"cannot read " + path};
    std::vector<std::pair<std::string, std::string>> lines;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string word, value, extra;
        words >> word >> value;
        if (value.empty() || (words >> extra))
            throw Failure{path + ":" + std::to_string(number) + ": expected \"<directive> <value>\""};
        lines.emplace_back(word, value);
    }
    return lines;
}

std::string with_dashes(std::string command) {
    std::replace(command.begin(), command.end(), '_', '-');
    return command;
}

Manifest read_manifest(const std::string& path) {
    Manifest m;
    for (const auto& [word, value] : read_directives(path)) {
        if (word == "key" && m.key.empty()) {
            m.key = value;
        } else if (word == "command") {
            if (value.find_first_not_of("abcdefghijklmnopqrstuvwxyz_") != std::string::npos)
                throw Failure{path + ": command names are lower-case letters and \"_\": " + value};
            m.commands.push_back(value);
        } else if (word == "default") {
            m.default_members.push_back(value);
        } else {
            throw Failure{path + ": unexpected \"" + word + "\""};
        }
    }
    if (m.key.empty()) throw Failure{path + ": no key"};
    std::sort(m.commands.begin(), m.commands.end());
    if (std::adjacent_find(m.commands.begin(), m.commands.end()) != m.commands.end())
        throw Failure{path + ": a command is listed twice"};
    return m;
}

std::string group_of(const std::string& manifest_key) {
    return manifest_key.rfind("core:", 0) == 0 ? manifest_key.substr(5) : manifest_key;
}

class Resolver {
public:
    explicit Resolver(const std::map<std::string, Manifest>& manifests) : manifests_(manifests) {}

    void expand(const std::string& reference, const std::string& within, std::set<std::string>& keys) {
        std::string key = within;
        std::string identifier = reference;
        if (auto colon = reference.rfind(':'); colon != std::string::npos) {
            key = reference.substr(0, colon);
            identifier = reference.substr(colon + 1);
        }
        auto found = manifests_.find(key);
        if (found == manifests_.end()) throw Failure{"reference to an unknown manifest: " + reference};
        const Manifest& m = found->second;
        if (identifier == "default") {
            if (!expanding_.insert(key).second) throw Failure{"default sets refer to each other: " + key};
            for (const auto& member : m.default_members) expand(member, key, keys);
            expanding_.erase(key);
            return;
        }
        for (const auto& command : m.commands) {
            if (identifier == "allow-" + with_dashes(command)) {
                if (!keys.insert("plugin:" + group_of(key) + "|" + command).second)
                    throw Failure{"a command is granted twice: " + command};
                return;
            }
            if (identifier == "deny-" + with_dashes(command))
                throw Failure{"deny permissions are not supported in the capability: " + reference};
        }
        throw Failure{"reference to an unknown permission: " + reference};
    }

private:
    const std::map<std::string, Manifest>& manifests_;
    std::set<std::string> expanding_;
};

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string name_list(const std::string& name, const std::vector<std::string>& items) {
    std::string out = "constexpr std::string_view " + name + "[] = {";
    if (items.empty()) out += "\"\"";  // zero-length arrays are not allowed; the span below skips it
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + quoted(items[i]);
    return out + "};\n";
}

std::string span_of(const std::string& name, std::size_t count) {
    return "std::span<const std::string_view>(" + name + ", " + std::to_string(count) + ")";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: generate-permission-tables OUTPUT.cpp CAPABILITY MANIFEST...\n";
        return 2;
    }
    try {
        std::map<std::string, Manifest> manifests;  // byte order of the keys
        for (int i = 3; i < argc; ++i) {
            Manifest m = read_manifest(argv[i]);
            std::string key = m.key;
            if (!manifests.emplace(key, std::move(m)).second) throw Failure{"two manifests with the key " + key};
        }

        std::vector<std::string> windows;
        std::vector<std::string> permissions;
        for (const auto& [word, value] : read_directives(argv[2])) {
            if (word == "window") windows.push_back(value);
            else if (word == "permission") permissions.push_back(value);
            else if (word == "content" && value == "local") continue;
            else throw Failure{std::string(argv[2]) + ": unexpected \"" + word + " " + value + "\""};
        }
        if (windows.empty()) throw Failure{"the capability names no window"};
        std::set<std::string> granted;
        Resolver resolver(manifests);
        for (const auto& p : permissions) resolver.expand(p, "", granted);

        std::ostringstream out;
        out << "// Generated by tools/permissions-tables from context/access; do not edit.\n"
            << "#include \"context/access/generated_tables.hpp\"\n\nnamespace veltanor::generated {\nnamespace {\n\n";
        std::size_t index = 0;
        for (const auto& [key, m] : manifests) {
            out << name_list("commands_" + std::to_string(index), m.commands)
                << name_list("defaults_" + std::to_string(index), m.default_members);
            ++index;
        }
        out << name_list("grant_windows", windows) << "\nconstexpr ManifestTable manifests[] = {\n";
        index = 0;
        for (const auto& [key, m] : manifests) {
            out << "    {" << quoted(key) << ", " << span_of("commands_" + std::to_string(index), m.commands.size())
                << ", " << span_of("defaults_" + std::to_string(index), m.default_members.size()) << "},\n";
            ++index;
        }
        out << "};\n\nconstexpr GrantTable grants[] = {\n";
        for (const auto& key : granted)
            out << "    {" << quoted(key) << ", " << span_of("grant_windows", windows.size()) << "},\n";
        out << "};\n\n}  // namespace\n\n"
            << "const std::span<const ManifestTable> manifest_tables(manifests);\n"
            << "const std::span<const GrantTable> grant_tables(grants);\n\n}  // namespace veltanor::generated\n";

        std::ofstream file(argv[1]);
        file << out.str();
        if (!file) throw Failure{std::string("cannot write ") + argv[1]};
    } catch (const Failure& failure) {
        std::cerr << "generate-permission-tables: " << failure.message << "\n";
        return 1;
    }
    return 0;
}
