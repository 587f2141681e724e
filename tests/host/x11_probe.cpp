// Looks at the program's window from outside, as the X server and a window
// manager see it.
//
// usage: veltanor-x11-probe wait TITLE [SECONDS]   prints the window id
//        veltanor-x11-probe geometry ID            "x y width height" of the content
//        veltanor-x11-probe icon ID                "match" when _NET_WM_ICON holds the
//                                                  default window icon, else what differs
//        veltanor-x11-probe colours ID             distinct colours of the window's content
//        veltanor-x11-probe close ID               sends WM_DELETE_WINDOW, as a window manager does
//        veltanor-x11-probe press ID X Y HOLD-MS   a real press of the first button at X Y of the
//                                                  window, released HOLD-MS later by the X
//                                                  server's own clock
//        veltanor-x11-probe count TITLE            how many shown windows have the title
//        veltanor-x11-probe class ID               WM_CLASS: "instance class"
//        veltanor-x11-probe focus ID [SECONDS]     "focused" once the input focus is in the window

#include "context/window_icon.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// A window property's items (bytes for format 8, longs for format 32), or
// nothing when the window has no such property.
struct Property {
    unsigned char* data = nullptr;
    unsigned long count = 0;
    Property() = default;
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;
    ~Property() {
        if (data) XFree(data);
    }
};

void read_property(Display* display, Window window, const char* name, Atom type, Property& property) {
    Atom actual_type = None;
    int format = 0;
    unsigned long remaining = 0;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1 << 20, False, type, &actual_type,
                           &format, &property.count, &remaining, &property.data) != Success) {
        property.data = nullptr;
        property.count = 0;
    }
}

std::string window_title(Display* display, Window window) {
    Property title;
    read_property(display, window, "_NET_WM_NAME", XInternAtom(display, "UTF8_STRING", False), title);
    return title.data ? std::string(reinterpret_cast<char*>(title.data), title.count) : std::string();
}

Window find_window(Display* display, Window parent, const std::string& title) {
    Window root = 0;
    Window parent_of = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &parent_of, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
            window_title(display, children[i]) == title)
            found = children[i];
        else
            found = find_window(display, children[i], title);
    }
    if (children) XFree(children);
    return found;
}

std::size_t count_windows(Display* display, Window parent, const std::string& title) {
    Window root = 0;
    Window parent_of = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &parent_of, &children, &count)) return 0;
    std::size_t found = 0;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
            window_title(display, children[i]) == title)
            ++found;
        else
            found += count_windows(display, children[i], title);
    }
    if (children) XFree(children);
    return found;
}

int window_class(Display* display, Window window) {
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint)) {
        std::cout << "none" << std::endl;
        return 1;
    }
    std::cout << hint.res_name << ' ' << hint.res_class << std::endl;
    XFree(hint.res_name);
    XFree(hint.res_class);
    return 0;
}

bool holds_focus(Display* display, Window window) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // The focus may be on a child window of the toplevel.
    while (focus != None && focus != PointerRoot && focus != window) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, focus, &root, &parent, &children, &count)) return false;
        if (children) XFree(children);
        if (parent == root) return false;
        focus = parent;
    }
    return focus == window;
}

int wait_for_focus(Display* display, Window window, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!holds_focus(display, window)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            std::cout << "not focused" << std::endl;
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::cout << "focused" << std::endl;
    return 0;
}

int wait_for(Display* display, const std::string& title, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (Window window = find_window(display, DefaultRootWindow(display), title)) {
            std::cout << window << std::endl;
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::cerr << "no window titled \"" << title << "\"" << std::endl;
    return 1;
}

int geometry(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return 1;
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    std::cout << x << ' ' << y << ' ' << attributes.width << ' ' << attributes.height << std::endl;
    return 0;
}

int icon(Display* display, Window window) {
    Property property;
    read_property(display, window, "_NET_WM_ICON", XA_CARDINAL, property);
    const unsigned long count = property.count;
    if (!property.data || count < 2) {
        std::cout << "no icon" << std::endl;
        return 1;
    }
    // Format 32 properties come back as longs: width, height, then ARGB pixels.
    const auto* values = reinterpret_cast<const unsigned long*>(property.data);
    const auto expected = veltanor::default_window_icon();
    bool matches = values[0] == expected.width && values[1] == expected.height &&
                   count >= 2 + std::size_t{expected.width} * expected.height;
    for (std::size_t i = 0; matches && i < std::size_t{expected.width} * expected.height; ++i) {
        const auto* p = &expected.rgba[i * 4];
        const unsigned long argb = (static_cast<unsigned long>(p[3]) << 24) | (static_cast<unsigned long>(p[0]) << 16) |
                                   (static_cast<unsigned long>(p[1]) << 8) | p[2];
        // Fully transparent pixels carry no colour worth comparing.
        if (p[3] != 0 && (values[2 + i] & 0xffffffffUL) != argb) matches = false;
    }
    std::cout << (matches ? "match" : "differs: " + std::to_string(values[0]) + "x" + std::to_string(values[1]))
              << std::endl;
    return matches ? 0 : 1;
}

int colours(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return 1;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return 1;
    std::set<unsigned long> seen;
    for (int y = 0; y < attributes.height; y += 2)
        for (int x = 0; x < attributes.width; x += 2) seen.insert(XGetPixel(image, x, y));
    XDestroyImage(image);
    std::cout << seen.size() << std::endl;
    return 0;
}

int close_window(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    return 0;
}

// The server waits the hold itself before it makes the release, so the two
// events are that far apart in the times the program sees, however late
// this probe or the server runs.
int press(Display* display, Window window, int x, int y, unsigned long hold_ms) {
    int root_x = 0;
    int root_y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &root_x, &root_y, &child);
    XTestFakeMotionEvent(display, -1, root_x, root_y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, hold_ms);
    XSync(display, False);
    return 0;
}

// Windows come and go while the tree is walked (the web view makes and drops
// helper windows of its own): one that vanished is simply not the one sought,
// so an X error must not end the probe as Xlib's default handler would.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: veltanor-x11-probe wait|count|geometry|icon|colours|close|press|class|focus ARG"
                  << std::endl;
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::cerr << "cannot open the display" << std::endl;
        return 2;
    }
    XSetErrorHandler(ignore_x_error);
    const std::string command = argv[1];
    int status = 2;
    if (command == "wait") status = wait_for(display, argv[2], argc > 3 ? std::atof(argv[3]) : 20.0);
    else if (command == "count") {
        std::cout << count_windows(display, DefaultRootWindow(display), argv[2]) << std::endl;
        status = 0;
    } else {
        const auto window = static_cast<Window>(std::strtoul(argv[2], nullptr, 0));
        if (command == "geometry") status = geometry(display, window);
        else if (command == "icon") status = icon(display, window);
        else if (command == "colours") status = colours(display, window);
        else if (command == "close") status = close_window(display, window);
        else if (command == "press" && argc > 5)
            status = press(display, window, std::atoi(argv[3]), std::atoi(argv[4]), std::strtoul(argv[5], nullptr, 10));
        else if (command == "class")
            status = window_class(display, window);
        else if (command == "focus")
            status = wait_for_focus(display, window, argc > 3 ? std::atof(argv[3]) : 20.0);
    }
    XCloseDisplay(display);
    return status;
}
