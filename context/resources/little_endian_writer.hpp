/*
 * Builds binary resource data in a growing byte buffer, least significant byte first; callers read
 * or take the buffer through bytes().
 */
#pragma once
// Appends little-endian numbers and UTF-16 texts to a byte buffer.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace veltanor {

class LittleEndianWriter {
public:
    void u8(std::uint8_t value) { bytes_.push_back(value); }
    void u16(std::uint16_t value) {
        u8(static_cast<std::uint8_t>(value & 0xFF));
        u8(static_cast<std::uint8_t>(value >> 8));
    }
    // Low half first, so 0x12345678 is stored as 78 56 34 12.
    void u32(std::uint32_t value) {
        u16(static_cast<std::uint16_t>(value & 0xFFFF));
        u16(static_cast<std::uint16_t>(value >> 16));
    }
    // ASCII text as UTF-16 with its terminating zero.
    void utf16z(std::string_view ascii) {
        // Each byte is zero-extended to one code unit, so multi-byte UTF-8 input is not converted.
        for (char c : ascii) u16(static_cast<std::uint16_t>(static_cast<unsigned char>(c)));
        u16(0);
    }
    void align4() {
        while (bytes_.size() % 4 != 0) u8(0);
    }
    // Overwrites two bytes already written, which lets a length be filled in once the data after
    // it is known; offset + 1 must be below size().
    void put_u16_at(std::size_t offset, std::uint16_t value) {
        bytes_[offset] = static_cast<std::uint8_t>(value & 0xFF);
        bytes_[offset + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    std::size_t size() const { return bytes_.size(); }
    std::vector<std::uint8_t>& bytes() { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace veltanor
