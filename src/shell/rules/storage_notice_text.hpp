#pragma once
// What the parent reads when the learner's records cannot be saved, or
// earlier ones are lost, in the interface's language, chosen the way the
// pages choose it: the stored manual choice first, then the first preferred
// language ("th…" is Thai).

#include <optional>
#include <string>
#include <string_view>

namespace veltanor {

// The local-storage key of the pages' manual language choice.
inline constexpr std::string_view language_choice_key = "vel-tanor-language-manual";

struct StorageNoticeText {
    std::string heading;
    std::string explanation;
    std::string button;
};

// "en" or "th".
std::string notice_language(const std::optional<std::string>& stored_choice, std::string_view preferred_language);

enum class StorageNoticeKind {
    cannot_save,   // new records are not kept (a full or read-only disk)
    records_lost,  // stored records were damaged beyond reading, copy and all
};

StorageNoticeText storage_notice_text(std::string_view language,
                                      StorageNoticeKind kind = StorageNoticeKind::cannot_save);

}  // namespace veltanor
