/*
 * Picks the notice language, then returns the heading, explanation and button text for one of two
 * notices, in Thai or English.
 */
#include "src/shell/rules/storage_notice_text.hpp"

#include "src/shell/rules/ascii_lower.hpp"

namespace veltanor {

std::string notice_language(const std::optional<std::string>& stored_choice, std::string_view preferred_language) {
    // Only an exact stored "en" or "th" counts. Any other stored value, or none, falls through to
    // the preferred language, so a stored "TH" or "th-TH" is ignored.
    if (stored_choice == "en" || stored_choice == "th") return *stored_choice;
    // The prefix test ignores case: "TH-th" and "thai" give "th", while "en-TH" gives "en".
    return ascii_lower(preferred_language).starts_with("th") ? "th" : "en";
}

StorageNoticeText storage_notice_text(std::string_view language, StorageNoticeKind kind) {
    if (kind == StorageNoticeKind::records_lost) {
        // Any language other than exactly "th" gets the English text, including an upper-case
        // "TH".
        if (language == "th")
            return {"กู้ความก้าวหน้าที่บันทึกไว้ของลูกคืนไม่ได้",
                    "ข้อมูลความก้าวหน้าที่บันทึกไว้ในเครื่องนี้เสียหาย และไม่มีสำเนาที่ใช้ได้เหลืออยู่ "
                    "บทเรียนยังเล่นได้ตามปกติ และสิ่งที่ลูกทำจากนี้จะถูกเก็บไว้",
                    "ตกลง"};
        return {"Your child's earlier progress could not be recovered",
                "The progress saved on this computer was damaged, and no sound copy of it was left. "
                "The lessons still work, and what your child does from now on is kept.",
                "OK"};
    }
    // The default kind, cannot_save, lands here.
    if (language == "th")
        return {"ตอนนี้บันทึกความก้าวหน้าของลูกไม่ได้",
                "ดิสก์เต็ม หรือโปรแกรมเขียนลงในโฟลเดอร์ของตัวเองไม่ได้ "
                "บทเรียนยังเล่นต่อได้ แต่สิ่งที่ลูกทำจากนี้จะไม่ถูกเก็บไว้ "
                "จนกว่าจะเพิ่มพื้นที่ว่างหรือแก้ไขสิทธิ์การเขียนของโฟลเดอร์",
                "ตกลง"};
    return {"Your child's progress cannot be saved right now",
            "The disk is full, or the program may not write to its folder. "
            "The lessons still work, but what your child does from now on will not be kept "
            "until there is free space again or the folder can be written.",
            "OK"};
}

}  // namespace veltanor
