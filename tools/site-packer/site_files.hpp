#pragma once
// The files of the site folder, each with its store key.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace veltanor {

struct SiteFile {
    std::string key;  // "/" + path inside the folder, "/" between parts
    std::vector<std::uint8_t> bytes;
};

struct SiteFilePath {
    std::string key;
    std::filesystem::path path;
};

// Every file under `folder`, recursively, sorted by key. Throws SitePackError
// when the folder cannot be walked or two files would answer to the same key.
std::vector<SiteFilePath> list_site_files(const std::filesystem::path& folder);

// The files of several folders laid over each other into one site (the
// pages' folder and the folder the build generates media into): every file
// of each, sorted by key. A key found in two folders is refused like any
// other collision.
std::vector<SiteFilePath> list_site_files(std::span<const std::filesystem::path> folders);

// Throws SitePackError naming the file when it cannot be read whole.
std::vector<std::uint8_t> read_site_file(const SiteFilePath& file);

// Throws SitePackError when two keys would reach the same file at run time:
// requests are looked up under asset_key_for of their path, which splits at
// "/" and "\", so "/a\b" and "/a/b" collide.
void check_key_collisions(const std::vector<std::string>& keys);

}  // namespace veltanor
