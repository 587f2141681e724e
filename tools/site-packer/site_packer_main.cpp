// site-packer: turns the site's folders (the pages, and the media the build
// generated) into the generated sources of the embedded store.
//   site-packer scan <manifest file> <site folder>...
//   site-packer pack <output folder> <cache folder> <site folder>...
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string_view>
#include <vector>

#include "tools/site-packer/blob_compression.hpp"
#include "tools/site-packer/generated_sources.hpp"
#include "tools/site-packer/packed_site.hpp"
#include "tools/site-packer/site_files.hpp"
#include "tools/site-packer/site_manifest.hpp"

namespace {

using namespace veltanor;

int usage() {
    std::fputs(
        "usage: site-packer scan <manifest file> <site folder>...\n"
        "       site-packer pack <output folder> <cache folder> <site folder>...\n",
        stderr);
    return 2;
}

void pack(const std::vector<std::filesystem::path>& folders, const std::filesystem::path& output,
          const std::filesystem::path& cache_folder) {
    std::vector<SiteFile> files;
    for (const SiteFilePath& path : list_site_files(folders)) {
        files.push_back({path.key, read_site_file(path)});
    }
    const BlobCache cache(cache_folder);
    const PackedSite site =
        pack_site(std::move(files), [&](std::span<const std::uint8_t> bytes) { return cache.compressed(bytes); });

    std::filesystem::create_directories(output);
    const std::filesystem::path blobs_file = std::filesystem::absolute(output / "site_blobs.bin");
    const GeneratedSources sources = generate_sources(site, blobs_file);
    // The blobs first: the source that includes them changes only after they are in place.
    write_if_changed(blobs_file, sources.blobs);
    write_if_changed(output / "site_blobs.cpp", sources.blobs_source);
    write_if_changed(output / "site_store.cpp", sources.tables_source);
    std::printf("site-packer: %zu files, %zu compressed bytes\n", site.assets.size(), sources.blobs.size());
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view command = argc > 1 ? argv[1] : "";
    try {
        if (command == "scan" && argc >= 4) {
            const std::vector<std::filesystem::path> folders(argv + 3, argv + argc);
            write_if_changed(argv[2], describe_site_folders(folders));
            return 0;
        }
        if (command == "pack" && argc >= 5) {
            pack(std::vector<std::filesystem::path>(argv + 4, argv + argc), argv[2], argv[3]);
            return 0;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "site-packer: error: %s\n", error.what());
        return 1;
    }
    return usage();
}
