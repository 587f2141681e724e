#pragma once
// One window's settings, 61 fields named by their keys. The same keys form the
// JSON object that the shell's window-creation commands take.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace veltanor {

// An absolute http or https URL.
struct ExternalUrl {
    std::string url;
    bool operator==(const ExternalUrl&) const = default;
};
// A path among the application's own files, served from the host's origin.
struct AppPath {
    std::string path;
    bool operator==(const AppPath&) const = default;
};
// An absolute URL with any other scheme.
struct CustomSchemeUrl {
    std::string url;
    bool operator==(const CustomSchemeUrl&) const = default;
};
using WindowUrl = std::variant<ExternalUrl, AppPath, CustomSchemeUrl>;

struct OverflowMargin {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const OverflowMargin&) const = default;
};
using OverflowRule = std::variant<bool, OverflowMargin>;

struct LogicalPoint {
    double x = 0;
    double y = 0;
    bool operator==(const LogicalPoint&) const = default;
};

struct RgbaColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 0;
    bool operator==(const RgbaColor&) const = default;
};

enum class EffectKind : std::uint8_t {
    appearanceBased, light, dark, mediumLight, ultraDark, titlebar, selection, menu, popover, sidebar,
    headerView, sheet, windowBackground, hudWindow, fullScreenUI, tooltip, contentBackground,
    underWindowBackground, underPageBackground, mica, micaDark, micaLight, tabbed, tabbedDark,
    tabbedLight, blur, acrylic,
};
enum class EffectState : std::uint8_t { followsWindowActiveState, active, inactive };

struct WindowEffectsRecord {
    std::vector<EffectKind> effects;
    std::optional<EffectState> state;
    std::optional<double> radius;
    std::optional<RgbaColor> color;
    bool operator==(const WindowEffectsRecord&) const = default;
};

enum class WindowTheme : std::uint8_t { light, dark };
enum class TitleBarKind : std::uint8_t { visible, transparent, overlay };
enum class ScrollBarKind : std::uint8_t { default_style, fluentOverlay };  // "default", "fluentOverlay"
enum class ThrottlingPolicy : std::uint8_t { disabled, suspend, throttle };

// The shell's title for a window that names none (nine characters).
inline constexpr char placeholder_window_title[] = "Vel Tanor";

struct WindowRecord {
    std::string label = "main";
    bool create = true;
    WindowUrl url = AppPath{"index.html"};
    std::optional<std::string> userAgent;
    bool dragDropEnabled = true;
    bool center = false;
    std::optional<double> x;
    std::optional<double> y;
    double width = 800.0;
    double height = 600.0;
    std::optional<double> minWidth;
    std::optional<double> minHeight;
    std::optional<double> maxWidth;
    std::optional<double> maxHeight;
    std::optional<OverflowRule> preventOverflow;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    std::string title = placeholder_window_title;
    bool fullscreen = false;
    bool focus = true;
    bool focusable = true;
    bool transparent = false;
    bool maximized = false;
    bool visible = true;
    bool decorations = true;
    bool alwaysOnBottom = false;
    bool alwaysOnTop = false;
    bool visibleOnAllWorkspaces = false;
    bool contentProtected = false;
    bool skipTaskbar = false;
    std::optional<std::string> windowClassname;  // absent: the shell's own class name
    std::optional<WindowTheme> theme;
    TitleBarKind titleBarStyle = TitleBarKind::visible;
    std::optional<LogicalPoint> trafficLightPosition;
    bool hiddenTitle = false;
    bool acceptFirstMouse = false;
    std::optional<std::string> tabbingIdentifier;
    std::optional<std::string> additionalBrowserArgs;
    bool shadow = true;
    std::optional<WindowEffectsRecord> windowEffects;
    bool incognito = false;
    std::optional<std::string> parent;  // the label of another window
    std::optional<std::string> proxyUrl;  // an absolute URL
    bool zoomHotkeysEnabled = false;
    bool browserExtensionsEnabled = false;
    bool useHttpsScheme = false;
    std::optional<bool> devtools;
    std::optional<RgbaColor> backgroundColor;
    std::optional<ThrottlingPolicy> backgroundThrottling;
    bool javascriptDisabled = false;
    bool allowLinkPreview = true;
    bool disableInputAccessoryView = false;
    std::optional<std::filesystem::path> dataDirectory;
    std::optional<std::array<std::uint8_t, 16>> dataStoreIdentifier;
    ScrollBarKind scrollBarStyle = ScrollBarKind::default_style;
    std::optional<std::string> activityName;
    std::optional<std::string> createdByActivityName;
    std::optional<std::string> requestedBySceneIdentifier;
    bool generalAutofillEnabled = true;

    bool operator==(const WindowRecord&) const = default;
};

inline constexpr std::size_t window_record_key_count = 61;

// The 61 keys in declaration order.
extern const std::array<const char*, window_record_key_count> window_record_keys;

// A JSON value that does not describe a window record; what() names the key.
class InvalidWindowRecord : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Reads the key-value form: a JSON object whose keys are those above; a
// missing key (or null for an optional one) takes the default, unknown keys
// are ignored. Throws InvalidWindowRecord for a value of the wrong type.
WindowRecord window_record_from_json(const nlohmann::json& value);

}  // namespace veltanor
