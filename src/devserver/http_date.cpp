/*
 * Formats a time point as an HTTP date string. The time is floored to whole seconds, split into a
 * UTC calendar day and a time of day with chrono, and printed into a 32-byte buffer with
 * fixed-width fields.
 */
#include "src/devserver/http_date.hpp"

#include <array>
#include <cstdio>

namespace veltanor {

std::string http_date(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    static constexpr std::array<const char*, 7> day_names = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr std::array<const char*, 12> month_names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Calendar arithmetic of its own: gmtime would take the C library's time zone lock on every response.
    const sys_seconds seconds = floor<std::chrono::seconds>(when);
    // Flooring rather than truncating keeps the time of day from going negative for instants
    // before 1970.
    const sys_days day = floor<days>(seconds);
    const year_month_day date{day};
    const hh_mm_ss time{seconds - day};
    char text[32];
    // c_encoding counts Sunday as 0, which matches day_names, and months run from 1 to 12, hence
    // the minus one.
    std::snprintf(text, sizeof text, "%s, %02u %s %04d %02d:%02d:%02d GMT", day_names[weekday{day}.c_encoding()],
                  static_cast<unsigned>(date.day()), month_names[static_cast<unsigned>(date.month()) - 1],
                  static_cast<int>(date.year()), static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
    return text;
}

}  // namespace veltanor
