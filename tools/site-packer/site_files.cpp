/*
 * Gathers the files to pack from one or more folders. Each file is keyed by "/" plus its path
 * relative to its own folder, with forward slashes. The lists are merged and sorted, and the step
 * throws when two files get the same key, or when different keys map to the same asset key.
 * read_site_file then loads each listed file's bytes in binary mode.
 */
#include "tools/site-packer/site_files.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <system_error>
#include <utility>

#include "src/serving/asset_key.hpp"
#include "tools/site-packer/site_pack_error.hpp"

namespace veltanor {

namespace {

void append_folder_files(const std::filesystem::path& folder, std::vector<SiteFilePath>& files) {
    namespace fs = std::filesystem;
    // The error_code overloads let every failure become a SitePackError that names the folder.
    std::error_code error;
    fs::recursive_directory_iterator walk(folder, fs::directory_options::none, error);
    if (error) {
        throw SitePackError("cannot read the site folder " + folder.string() + ": " + error.message());
    }
    // Each increment reports into error, which the next pass checks; the final increment that ends
    // the loop is checked after it.
    for (auto end = fs::recursive_directory_iterator(); walk != end; walk.increment(error)) {
        if (error) {
            throw SitePackError("cannot walk the site folder " + folder.string() + ": " + error.message());
        }
        // Directories are skipped, not listed; with default options a symbolic link to a directory
        // is not descended into.
        if (walk->is_directory(error)) {
            continue;
        }
        // Appending, not "/" + text: gcc 12 at -O3 wrongly sees an overlapping copy in that form.
        std::string key = "/";
        // For folder "site" and file "site/img/a.png" the key is "/img/a.png".
        key += walk->path().lexically_relative(folder).generic_string();
        files.push_back({std::move(key), walk->path()});
    }
    if (error) {
        throw SitePackError("cannot walk the site folder " + folder.string() + ": " + error.message());
    }
}

}  // namespace

std::vector<SiteFilePath> list_site_files(const std::filesystem::path& folder) {
    // The one-folder form wraps the folder in a one-element span.
    return list_site_files(std::span<const std::filesystem::path>(&folder, 1));
}

std::vector<SiteFilePath> list_site_files(std::span<const std::filesystem::path> folders) {
    std::vector<SiteFilePath> files;
    for (const std::filesystem::path& folder : folders) {
        append_folder_files(folder, files);
    }
    // After sorting, equal keys from different folders sit next to each other, so one pass finds
    // them and the error names both paths.
    std::sort(files.begin(), files.end(),
              [](const SiteFilePath& a, const SiteFilePath& b) { return a.key < b.key; });
    for (std::size_t i = 1; i < files.size(); ++i) {
        if (files[i].key == files[i - 1].key) {
            throw SitePackError("the files " + files[i - 1].path.string() + " and " + files[i].path.string() +
                                " would both be served as \"" + files[i].key + "\"; remove one");
        }
    }
    std::vector<std::string> keys;
    keys.reserve(files.size());
    for (const SiteFilePath& file : files) {
        keys.push_back(file.key);
    }
    // Catches distinct keys that asset_key_for maps to the same asset key.
    check_key_collisions(keys);
    return files;
}

std::vector<std::uint8_t> read_site_file(const SiteFilePath& file) {
    std::ifstream in(file.path, std::ios::binary);
    if (!in) {
        throw SitePackError("cannot read " + file.path.string() + ": " + std::strerror(errno));
    }
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Reaching end of file sets failbit, which is expected; only badbit means the read itself
    // failed.
    if (in.bad()) {
        throw SitePackError("cannot read " + file.path.string() + ": " + std::strerror(errno));
    }
    return bytes;
}

void check_key_collisions(const std::vector<std::string>& keys) {
    // Maps each asset key to the first key that produced it; the pointers stay valid because keys
    // is not changed while the loop runs.
    std::map<std::string, const std::string*> seen;
    for (const std::string& key : keys) {
        const auto [it, inserted] = seen.emplace(asset_key_for(key), &key);
        if (!inserted) {
            throw SitePackError("the files \"" + *it->second + "\" and \"" + key +
                                "\" would both be served as \"" + it->first + "\"; rename one");
        }
    }
}

}  // namespace veltanor
