/*
 * Turns accelerator text into modifier flags and a GDK key name. The text is split on every "+";
 * each token before the last must name a modifier, and the last must name a key. Tokens are
 * compared in ASCII lower case, so "ctrl+shift+q" and "Ctrl+Shift+Q" parse alike. Any failure
 * returns a problem text quoting the whole accelerator.
 */
#include "src/shell/rules/menu_accelerator.hpp"

#include "src/shell/rules/ascii_lower.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>
#include <vector>

namespace veltanor {

namespace {

// Named keys, by their lowered names (and the punctuation written as itself).
constexpr std::array<std::pair<std::string_view, std::string_view>, 45> named_keys{{
    {"space", "space"},         {"tab", "Tab"},
    {"enter", "Return"},        {"return", "Return"},
    {"escape", "Escape"},       {"esc", "Escape"},
    {"backspace", "BackSpace"}, {"delete", "Delete"},
    {"del", "Delete"},          {"insert", "Insert"},
    {"home", "Home"},           {"end", "End"},
    {"pageup", "Page_Up"},      {"pagedown", "Page_Down"},
    {"up", "Up"},               {"arrowup", "Up"},
    {"down", "Down"},           {"arrowdown", "Down"},
    {"left", "Left"},           {"arrowleft", "Left"},
    {"right", "Right"},         {"arrowright", "Right"},
    {"plus", "plus"},           {"minus", "minus"},
    {"-", "minus"},             {"equal", "equal"},
    {"=", "equal"},             {"comma", "comma"},
    {",", "comma"},             {"period", "period"},
    {".", "period"},            {"slash", "slash"},
    {"/", "slash"},             {"backslash", "backslash"},
    {"\\", "backslash"},        {"semicolon", "semicolon"},
    {";", "semicolon"},         {"quote", "apostrophe"},
    {"'", "apostrophe"},        {"backquote", "grave"},
    {"`", "grave"},             {"bracketleft", "bracketleft"},
    {"[", "bracketleft"},       {"bracketright", "bracketright"},
    {"]", "bracketright"},
}};

// A single letter or digit stays as its lowered self ("Q" gives "q"). Other tokens try the
// function keys, then the named keys; an empty result means no key.
std::string key_name_for(std::string_view token) {
    const std::string name = ascii_lower(token);
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) return name;
    // F1 to F24.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f' &&
        std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; }) && name[1] != '0') {
        // Only one or two digits reach this line, so stoi always finds a number. "f5" gives "F5";
        // "f25" passes the digit test but falls out of range; "f05" was already refused by the
        // leading-zero test.
        const int number = std::stoi(name.substr(1));
        // Appending, not "F" + text: gcc 12 at -O3 wrongly sees an overlapping copy in that form.
        if (number >= 1 && number <= 24) return std::string("F").append(std::to_string(number));
    }
    // A linear scan of the table. A name found nowhere, "f25" among them, leaves the result empty.
    for (const auto& [known, gdk_name] : named_keys)
        if (known == name) return std::string(gdk_name);
    return {};
}

// Sets the modifier the token names; false when it names none.
bool apply_modifier(std::string_view token, MenuAccelerator& accelerator) {
    const std::string name = ascii_lower(token);
    // Cmd and all its CmdOrCtrl spellings set Control. Naming a modifier twice just sets it again,
    // so "Ctrl+Ctrl+Q" is accepted.
    if (name == "ctrl" || name == "control" || name == "cmdorctrl" || name == "commandorcontrol" ||
        name == "cmdorcontrol" || name == "commandorctrl" || name == "cmd" || name == "command")
        accelerator.control = true;
    else if (name == "shift")
        accelerator.shift = true;
    else if (name == "alt" || name == "option")
        accelerator.alt = true;
    else if (name == "super" || name == "meta")
        accelerator.super = true;
    else
        return false;
    return true;
}

std::vector<std::string_view> split_on_plus(std::string_view text) {
    std::vector<std::string_view> tokens;
    std::size_t start = 0;
    // The loop runs up to and including text.size(), so the last token is kept: "Ctrl++" yields
    // "Ctrl", "" and "", and empty text yields one empty token.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '+') {
            tokens.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return tokens;
}

}  // namespace

std::variant<MenuAccelerator, AcceleratorProblem> parse_menu_accelerator(std::string_view text) {
    const std::string quoted = "the accelerator \"" + std::string(text) + "\"";
    const auto tokens = split_on_plus(text);
    // An empty token means a leading, trailing or doubled "+", or empty text. So the plus key has
    // to be written as "plus", never as "+".
    if (std::any_of(tokens.begin(), tokens.end(), [](std::string_view token) { return token.empty(); }))
        return AcceleratorProblem{quoted + " is not modifiers and a key joined by \"+\" (for example CmdOrCtrl+Q)"};
    MenuAccelerator accelerator;
    // i + 1 < size leaves the last token for the key. A lone "F5" has no modifiers and skips the
    // loop.
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i)
        if (!apply_modifier(tokens[i], accelerator))
            return AcceleratorProblem{quoted + " has an unknown modifier \"" + std::string(tokens[i]) + "\""};
    // For "Ctrl+Shift+c" this ends with control and shift set and key_name "c".
    accelerator.key_name = key_name_for(tokens.back());
    if (accelerator.key_name.empty())
        return AcceleratorProblem{quoted + " has an unknown key \"" + std::string(tokens.back()) + "\""};
    return accelerator;
}

}  // namespace veltanor
