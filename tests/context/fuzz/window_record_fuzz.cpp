// Arbitrary JSON through the window-record reader: it must give a record or
// throw InvalidWindowRecord, never anything else (an escaping exception or a
// sanitizer's finding ends the run), and read the same value alike twice.
//
// Input: JSON text (what is no JSON is skipped).

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "context/window_record.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto value = nlohmann::json::parse(data, data + size, nullptr, false);
    if (value.is_discarded()) return 0;
    try {
        const veltanor::WindowRecord record = veltanor::window_record_from_json(value);
        const veltanor::WindowRecord again = veltanor::window_record_from_json(value);
        if (!(record == again)) std::abort();
    } catch (const veltanor::InvalidWindowRecord&) {
        // the one refusal
    }
    return 0;
}
