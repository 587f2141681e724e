/*
 * Cuts a locale name at its first '.' or '@' and turns underscores into hyphens; "C", "POSIX" and
 * an empty name give "en-US".
 */
#include "src/shell/rules/page_language.hpp"

namespace veltanor {

std::string language_of_locale(std::string_view locale) {
    std::string language(locale.substr(0, locale.find_first_of(".@")));
    if (language.empty() || language == "C" || language == "POSIX") return "en-US";
    for (char& c : language)
        if (c == '_') c = '-';
    return language;
}

}  // namespace veltanor
