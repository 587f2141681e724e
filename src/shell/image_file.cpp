#include "src/shell/image_file.hpp"

#include "src/shell/rules/image_checks.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace veltanor {

namespace {

bool readable_as_image(const struct stat& status) {
    return status.st_size >= 0 &&
           may_read_as_image(S_ISREG(status.st_mode), static_cast<std::uint64_t>(status.st_size));
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::optional<std::vector<std::uint8_t>> read_image_file(const std::string& path) {
    // A text holding a NUL names some other, shorter path.
    if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0 || !readable_as_image(named)) return std::nullopt;
    // Not blocking: should a pipe have taken the file's place, opening it
    // does not wait for a writer; the descriptor's own kind decides below.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (file.get() < 0 || ::fstat(file.get(), &opened) != 0 || !readable_as_image(opened)) return std::nullopt;
    // At most the size it had when opened, should it grow meanwhile.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(opened.st_size));
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

}  // namespace veltanor
