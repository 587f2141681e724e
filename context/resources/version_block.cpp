/*
 * Assembles the VS_VERSIONINFO resource as nested nodes, each opened with a placeholder length
 * that close() fills in once its contents are written. build_version_block writes the fixed
 * numeric block under the root, then a string table of five texts and a translation entry.
 * application_version_resource supplies the values by parsing the identity's version text, so an
 * invalid text throws InvalidSemanticVersion.
 */
#include "context/resources/version_block.hpp"

#include "context/app_identity.hpp"
#include "context/resources/little_endian_writer.hpp"
#include "context/semantic_version.hpp"

namespace veltanor {

namespace {

// A node: length, value length, type, key, padding; the caller adds the value
// and children, then closes it, which writes the length.
class Node {
public:
    Node(LittleEndianWriter& out, std::string_view key, std::uint16_t value_length, std::uint16_t type)
        : out_(out), start_(out.size()) {
        out.u16(0);
        out.u16(value_length);
        out.u16(type);
        out.utf16z(key);
        out.align4();
    }
    // The length covers everything written since the node started, children included, so a node
    // must be closed after all its children and before any sibling is written.
    void close() { out_.put_u16_at(start_, static_cast<std::uint16_t>(out_.size() - start_)); }

private:
    LittleEndianWriter& out_;
    std::size_t start_;
};

constexpr std::uint16_t binary_node = 0;
constexpr std::uint16_t text_node = 1;

void string_entry(LittleEndianWriter& out, std::string_view key, std::string_view value) {
    out.align4();
    // Text value lengths count UTF-16 units including the terminator, so "1.0.0" gives 6.
    Node node(out, key, static_cast<std::uint16_t>(value.size() + 1), text_node);
    out.utf16z(value);
    node.close();
}

std::uint32_t high(const std::array<std::uint16_t, 4>& v) { return (std::uint32_t{v[0]} << 16) | v[1]; }
std::uint32_t low(const std::array<std::uint16_t, 4>& v) { return (std::uint32_t{v[2]} << 16) | v[3]; }

}  // namespace

std::string resource_text(std::string_view text) {
    std::string out;
    for (char c : text) {
        // Each apostrophe gets a backslash in front of it, so a'b becomes a\'b.
        if (c == '\'') out += '\\';
        out += c;
    }
    return out;
}

VersionResource application_version_resource() {
    SemanticVersion v = parse_semantic_version(app_identity::version_text);
    // The fourth number is always 0; pre-release and build metadata are left out of the numbers,
    // and each part keeps only its low 16 bits.
    std::array<std::uint16_t, 4> numbers{static_cast<std::uint16_t>(v.major), static_cast<std::uint16_t>(v.minor),
                                         static_cast<std::uint16_t>(v.patch), 0};
    return VersionResource{numbers,
                           numbers,
                           std::string(app_identity::company_name),
                           resource_text(app_identity::product_name),
                           std::string(app_identity::version_text),
                           resource_text(app_identity::product_name),
                           std::string(app_identity::version_text)};
}

std::vector<std::uint8_t> build_version_block(const VersionResource& r) {
    LittleEndianWriter out;
    // The value length 52 is the thirteen 32-bit numbers written next.
    Node root(out, "VS_VERSION_INFO", 52, binary_node);
    out.u32(0xFEEF04BD);  // signature
    out.u32(0x00010000);  // structure version 1.0
    out.u32(high(r.file_version));
    out.u32(low(r.file_version));
    out.u32(high(r.product_version));
    out.u32(low(r.product_version));
    out.u32(0x3F);     // flags mask
    out.u32(0);        // flags
    out.u32(0x40004);  // VOS_NT_WINDOWS32
    out.u32(1);        // application
    out.u32(0);        // subtype
    out.u32(0);        // date
    out.u32(0);

    out.align4();
    Node strings(out, "StringFileInfo", 0, text_node);
    // The table key pairs language 0000 with code page 04b0, matching the translation written
    // below.
    Node table(out, "000004b0", 0, text_node);
    string_entry(out, "CompanyName", r.company_name);
    string_entry(out, "FileDescription", r.file_description);
    string_entry(out, "FileVersion", r.file_version_text);
    string_entry(out, "ProductName", r.product_name);
    string_entry(out, "ProductVersion", r.product_version_text);
    table.close();
    strings.close();

    out.align4();
    Node variables(out, "VarFileInfo", 0, text_node);
    Node translation(out, "Translation", 4, binary_node);
    out.u16(0x0000);  // language neutral
    out.u16(0x04B0);  // code page 1200, UTF-16
    translation.close();
    variables.close();

    root.close();
    return std::move(out.bytes());
}

}  // namespace veltanor
