#pragma once
// Writes the C++ sources of the generated store: the tables, and the blobs as
// one binary file that the assembler includes as it is (a byte array written
// out as C++ text would cost far more to compile).

#include <filesystem>
#include <string>

#include "tools/site-packer/packed_site.hpp"

namespace veltanor {

struct GeneratedSources {
    std::string tables_source;  // site_store.cpp
    std::string blobs_source;   // site_blobs.cpp (includes site_blobs.bin)
    std::string blobs;          // site_blobs.bin
};

GeneratedSources generate_sources(const PackedSite& site, const std::filesystem::path& blobs_file);

// Replaces `path` only when its contents differ, so that an unchanged site
// recompiles nothing; makes the folder it lies in when it is missing.
void write_if_changed(const std::filesystem::path& path, const std::string& contents);

}  // namespace veltanor
