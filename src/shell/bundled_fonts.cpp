#include "src/shell/bundled_fonts.hpp"

#include "src/store/embedded_asset_store.hpp"

#include <fontconfig/fontconfig.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veltanor {

namespace {

constexpr std::array<std::string_view, 2> bundled_font_keys = {"/fonts/NotoSansThaiLooped-Regular.ttf",
                                                                "/fonts/NotoSansThaiLooped-Bold.ttf"};

bool write_all(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written <= 0) return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

void add_bundled_fonts(const AssetSource& source) {
    for (const auto key : bundled_font_keys) {
        const auto bytes = source.read_asset(key);
        if (!bytes) continue;
        // Fontconfig and the text shaper open fonts by file name. An anonymous
        // memory file has one (/proc/self/fd/N) yet nothing lands on disk: no
        // stale copy, no folder to choose, nothing shared between two running
        // programs, and it is gone when the process ends. Not inherited by the
        // web processes, which take their fonts from the pages.
        const int fd = memfd_create(std::string(key.substr(key.rfind('/') + 1)).c_str(), MFD_CLOEXEC);
        if (fd < 0) continue;
        const std::string name = "/proc/self/fd/" + std::to_string(fd);
        if (!write_all(fd, *bytes) ||
            !FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(name.c_str()))) {
            close(fd);
            continue;
        }
        // The descriptor stays open for the life of the process: it is the file.
    }
}

}  // namespace veltanor
