#pragma once
// The language the pages are told is the user's (navigator.languages): the
// locale in force for character types, as WebKit's own processes find it,
// so that the program's own texts and the pages choose alike.

#include <string>
#include <string_view>

namespace veltanor {

// "th_TH.UTF-8@modifier" becomes "th-TH"; the C and POSIX locales, or none,
// are "en-US".
std::string language_of_locale(std::string_view locale);

}  // namespace veltanor
