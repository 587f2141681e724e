// The benchmarks' hand and eye on the X display: a real pointer press with
// the wall-clock time it reached the X server, and a watch on a small region
// of the screen that tells when a picture appears there. Both timestamps are
// milliseconds since the epoch, the clock the recordings of the speaker and
// the benchmark scripts use.
//
// usage: veltanor-bench-screen press X Y
//          moves the pointer to (X, Y) and presses and releases button 1;
//          prints the time of the press
//        veltanor-bench-screen grab X Y WIDTH HEIGHT FILE
//          writes the region's pixels to FILE; prints how many distinct
//          colours it holds
//        veltanor-bench-screen watch X Y WIDTH HEIGHT FILE [SECONDS]
//          prints "watching" once connected, then polls the region every
//          millisecond and prints the time it first shows what FILE holds
//          (each colour channel within a small tolerance); status 1 when it
//          never does within SECONDS (default 30)
//        veltanor-bench-screen press-when X Y WIDTH HEIGHT FILE PX PY [SECONDS]
//          as watch, then at once presses at (PX, PY) as press does; prints
//          "watching", then the time the region showed FILE's picture and
//          the time of the press, on one line

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Region {
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
};

long long wall_clock_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The region's pixels as 0xRRGGBB values, row by row; empty when the region
// lies off the screen.
std::vector<std::uint32_t> pixels(Display* display, const Region& region) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), region.x, region.y, region.width, region.height,
                              AllPlanes, ZPixmap);
    std::vector<std::uint32_t> result;
    if (!image) return result;
    result.reserve(std::size_t{region.width} * region.height);
    for (unsigned y = 0; y < region.height; ++y)
        for (unsigned x = 0; x < region.width; ++x)
            result.push_back(static_cast<std::uint32_t>(XGetPixel(image, static_cast<int>(x), static_cast<int>(y)) &
                                                        0xffffffU));
    XDestroyImage(image);
    return result;
}

// Software rendering of the same picture may round a colour differently from
// one start to the next; a blank window or a plain background is far off.
bool close_to(const std::vector<std::uint32_t>& seen, const std::vector<std::uint32_t>& expected) {
    if (seen.size() != expected.size()) return false;
    constexpr int tolerance = 12;
    for (std::size_t i = 0; i < seen.size(); ++i)
        for (int shift = 0; shift < 24; shift += 8) {
            const int a = static_cast<int>((seen[i] >> shift) & 0xffU);
            const int b = static_cast<int>((expected[i] >> shift) & 0xffU);
            if (std::abs(a - b) > tolerance) return false;
        }
    return true;
}

// Presses and releases the first button where the pointer is; the wall-clock
// time the X server had the press.
long long click(Display* display) {
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);
    const long long pressed = wall_clock_ms();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    return pressed;
}

int press(Display* display, int x, int y) {
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSync(display, False);
    // The page sees the pointer arrive before the press, as after a real move.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::cout << click(display) << std::endl;
    return 0;
}

int grab(Display* display, const Region& region, const std::string& file) {
    const auto seen = pixels(display, region);
    if (seen.empty()) return 1;
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(seen.data()), static_cast<std::streamsize>(seen.size() * sizeof seen[0]));
    std::cout << std::set<std::uint32_t>(seen.begin(), seen.end()).size() << std::endl;
    return out ? 0 : 1;
}

// The picture a watch waits for, as `grab` wrote it; empty when FILE does
// not hold a region of that size.
std::vector<std::uint32_t> expected_picture(const Region& region, const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::uint32_t> expected(bytes.size() / sizeof(std::uint32_t));
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(expected.size() * sizeof(std::uint32_t)),
              reinterpret_cast<char*>(expected.data()));
    if (expected.size() != std::size_t{region.width} * region.height) {
        std::cerr << file << " does not hold a region of that size" << std::endl;
        expected.clear();
    }
    return expected;
}

// Polls the region every millisecond until it shows `expected`; the time it
// did, or nothing when it never did within `seconds`.
std::optional<long long> wait_for_picture(Display* display, const Region& region,
                                          const std::vector<std::uint32_t>& expected, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (close_to(pixels(display, region), expected)) return wall_clock_ms();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
}

// A press the moment a picture appears: the pointer is moved there first,
// as by a hand waiting over the spot.
int press_when(Display* display, const Region& region, const std::string& file, int x, int y, double seconds) {
    const auto expected = expected_picture(region, file);
    if (expected.empty()) return 2;
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSync(display, False);
    std::cout << "watching" << std::endl;
    const auto seen = wait_for_picture(display, region, expected, seconds);
    if (!seen) return 1;
    const long long pressed = click(display);
    std::cout << *seen << " " << pressed << std::endl;
    return 0;
}

int watch(Display* display, const Region& region, const std::string& file, double seconds) {
    const auto expected = expected_picture(region, file);
    if (expected.empty()) return 2;
    std::cout << "watching" << std::endl;
    const auto seen = wait_for_picture(display, region, expected, seconds);
    if (!seen) return 1;
    std::cout << *seen << std::endl;
    return 0;
}

Region region_from(char** argv) {
    return {std::atoi(argv[0]), std::atoi(argv[1]), static_cast<unsigned>(std::atoi(argv[2])),
            static_cast<unsigned>(std::atoi(argv[3]))};
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    const bool known = (command == "press" && argc == 4) || (command == "grab" && argc == 7) ||
                       (command == "watch" && (argc == 7 || argc == 8)) ||
                       (command == "press-when" && (argc == 9 || argc == 10));
    if (!known) {
        std::cerr << "usage: veltanor-bench-screen press X Y | grab X Y WIDTH HEIGHT FILE |"
                     " watch X Y WIDTH HEIGHT FILE [SECONDS] | press-when X Y WIDTH HEIGHT FILE PX PY [SECONDS]"
                  << std::endl;
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::cerr << "cannot open the display" << std::endl;
        return 2;
    }
    int status = 2;
    if (command == "press") status = press(display, std::atoi(argv[2]), std::atoi(argv[3]));
    else if (command == "grab") status = grab(display, region_from(argv + 2), argv[6]);
    else if (command == "watch")
        status = watch(display, region_from(argv + 2), argv[6], argc == 8 ? std::atof(argv[7]) : 30.0);
    else
        status = press_when(display, region_from(argv + 2), argv[6], std::atoi(argv[7]), std::atoi(argv[8]),
                            argc == 10 ? std::atof(argv[9]) : 30.0);
    XCloseDisplay(display);
    return status;
}
