// The key-value form of a window record: a JSON object read key by key, every
// missing key taking the record's default.

#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "context/window_record.hpp"

namespace veltanor {

// These are the keys that window_record_from_json reads, in the same order as its calls.
const std::array<const char*, window_record_key_count> window_record_keys = {
    "label", "create", "url", "userAgent", "dragDropEnabled", "center", "x", "y", "width", "height",
    "minWidth", "minHeight", "maxWidth", "maxHeight", "preventOverflow", "resizable", "maximizable",
    "minimizable", "closable", "title", "fullscreen", "focus", "focusable", "transparent", "maximized",
    "visible", "decorations", "alwaysOnBottom", "alwaysOnTop", "visibleOnAllWorkspaces", "contentProtected",
    "skipTaskbar", "windowClassname", "theme", "titleBarStyle", "trafficLightPosition", "hiddenTitle",
    "acceptFirstMouse", "tabbingIdentifier", "additionalBrowserArgs", "shadow", "windowEffects", "incognito",
    "parent", "proxyUrl", "zoomHotkeysEnabled", "browserExtensionsEnabled", "useHttpsScheme", "devtools",
    "backgroundColor", "backgroundThrottling", "javascriptDisabled", "allowLinkPreview",
    "disableInputAccessoryView", "dataDirectory", "dataStoreIdentifier", "scrollBarStyle", "activityName",
    "createdByActivityName", "requestedBySceneIdentifier", "generalAutofillEnabled",
};

namespace {

using nlohmann::json;

// Throws InvalidWindowRecord naming the key, what it needed and the JSON type found. For example,
// a string under "width" gives: window record key "width": expected a number, found string. Every
// check in this file ends here, so reading stops at the first bad key.
[[noreturn]] void wrong(std::string_view key, std::string_view expected, const json& value) {
    throw InvalidWindowRecord("window record key \"" + std::string(key) + "\": expected " + std::string(expected) +
                              ", found " + value.type_name());
}

// Absolute URL: a scheme (a letter, then letters, digits, "+", "-", ".") and ":".
std::optional<std::string> url_scheme(std::string_view text) {
    std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!letter(text[0])) return std::nullopt;
    std::string scheme;
    for (char c : text.substr(0, colon)) {
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return std::nullopt;
        scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return scheme;
}

// Holds a reference to the object, which must outlive the reader. A key it is never asked for is
// ignored, and an absent key leaves the record's default untouched.
class Reader {
public:
    explicit Reader(const json& object) : object_(object) {}

    // Calls `read(value)` when the key is present; for optional fields null counts as absent.
    template <typename Read>
    void field(const char* key, bool optional, Read read) const {
        auto found = object_.find(key);
        if (found == object_.end()) return;
        // For a required key, null is passed on and rejected by the converter: "width": null
        // throws "expected a number, found null".
        if (optional && found->is_null()) return;
        read(*found, key);
    }

private:
    const json& object_;
};

bool as_bool(const json& v, std::string_view key) {
    if (!v.is_boolean()) wrong(key, "a boolean", v);
    return v.get<bool>();
}
double as_number(const json& v, std::string_view key) {
    if (!v.is_number()) wrong(key, "a number", v);
    return v.get<double>();
}
std::string as_text(const json& v, std::string_view key) {
    if (!v.is_string()) wrong(key, "a string", v);
    return v.get<std::string>();
}
template <typename Unsigned>
Unsigned as_unsigned(const json& v, std::string_view key) {
    // Only JSON's non-negative integer form passes: -1 and 2.0 fail the type test. The bound check
    // makes 300 fail for uint8_t with "an integer from 0 to 255".
    if (!v.is_number_unsigned() || v.get<std::uint64_t>() > std::numeric_limits<Unsigned>::max())
        wrong(key, "an integer from 0 to " + std::to_string(std::numeric_limits<Unsigned>::max()), v);
    return static_cast<Unsigned>(v.get<std::uint64_t>());
}

template <typename Enum, std::size_t N>
Enum as_enum(const json& v, std::string_view key, const std::array<const char*, N>& names) {
    // The match is exact, case included, and the name's position is cast to Enum, so each names
    // array must list names in the order of the enum's values. A non-string or unknown name fails
    // with the whole list: theme "Dark" gives: expected one of "light", "dark".
    if (v.is_string()) {
        const auto& text = v.get_ref<const std::string&>();
        for (std::size_t i = 0; i < N; ++i)
            if (text == names[i]) return static_cast<Enum>(i);
    }
    std::string expected = "one of";
    for (std::size_t i = 0; i < N; ++i) expected += std::string(i == 0 ? " \"" : ", \"") + names[i] + "\"";
    wrong(key, expected, v);
}

// Each name's position is the value that as_enum casts to EffectKind; the arrays below serve their
// enums the same way.
constexpr std::array<const char*, 27> effect_names = {
    "appearanceBased", "light", "dark", "mediumLight", "ultraDark", "titlebar", "selection", "menu", "popover",
    "sidebar", "headerView", "sheet", "windowBackground", "hudWindow", "fullScreenUI", "tooltip",
    "contentBackground", "underWindowBackground", "underPageBackground", "mica", "micaDark", "micaLight",
    "tabbed", "tabbedDark", "tabbedLight", "blur", "acrylic"};
constexpr std::array<const char*, 3> effect_state_names = {"followsWindowActiveState", "active", "inactive"};
constexpr std::array<const char*, 2> theme_names = {"light", "dark"};
constexpr std::array<const char*, 3> title_bar_names = {"visible", "transparent", "overlay"};
constexpr std::array<const char*, 2> scroll_bar_names = {"default", "fluentOverlay"};
constexpr std::array<const char*, 3> throttling_names = {"disabled", "suspend", "throttle"};

// A missing member is reported under the dotted key with null as the value found. For example,
// {"red":1,"green":2,"blue":3} under backgroundColor gives key "backgroundColor.alpha", expected a
// value, found null.
const json& member(const json& object, const char* name, std::string_view key) {
    auto found = object.find(name);
    if (found == object.end()) wrong(std::string(key) + "." + name, "a value", json());
    return *found;
}

// An object {red, green, blue, alpha} or an array [red, green, blue, alpha].
RgbaColor as_color(const json& v, std::string_view key) {
    // Each channel must be 0 to 255. A bad channel is reported under the outer key only, in both
    // forms.
    auto channel = [&](const json& c) { return as_unsigned<std::uint8_t>(c, key); };
    // The array form needs exactly four entries; a three-entry array falls through to the error.
    // In the object form, extra members are ignored.
    if (v.is_array() && v.size() == 4) return {channel(v[0]), channel(v[1]), channel(v[2]), channel(v[3])};
    if (v.is_object())
        return {channel(member(v, "red", key)), channel(member(v, "green", key)), channel(member(v, "blue", key)),
                channel(member(v, "alpha", key))};
    wrong(key, "a colour {red, green, blue, alpha} or [red, green, blue, alpha]", v);
}

WindowUrl as_window_url(const json& v, std::string_view key) {
    std::string text = as_text(v, key);
    auto scheme = url_scheme(text);
    if (!scheme) return AppPath{std::move(text)};
    if (*scheme == "http" || *scheme == "https") return ExternalUrl{std::move(text)};
    return CustomSchemeUrl{std::move(text)};
}

OverflowRule as_overflow(const json& v, std::string_view key) {
    // true or false is kept as the rule itself. An object needs width and height, each an integer
    // from 0 to 4294967295.
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_object())
        return OverflowMargin{as_unsigned<std::uint32_t>(member(v, "width", key), key),
                              as_unsigned<std::uint32_t>(member(v, "height", key), key)};
    wrong(key, "a boolean or {width, height}", v);
}

// Starts from a default WindowEffectsRecord and fills only the keys present. Every error, nested
// ones included, is reported under the outer key, such as "windowEffects".
WindowEffectsRecord as_effects(const json& v, std::string_view key) {
    if (!v.is_object()) wrong(key, "an object", v);
    WindowEffectsRecord effects;
    Reader r(v);
    // "effects" is read as a required key: null there fails as not a list, while a null state,
    // radius or color leaves its default. Any effect that is not a known name fails the whole
    // record.
    r.field("effects", false, [&](const json& list, std::string_view) {
        if (!list.is_array()) wrong(key, "a list of effects", list);
        for (const auto& e : list) effects.effects.push_back(as_enum<EffectKind>(e, key, effect_names));
    });
    r.field("state", true, [&](const json& s, std::string_view) {
        effects.state = as_enum<EffectState>(s, key, effect_state_names);
    });
    r.field("radius", true, [&](const json& n, std::string_view) { effects.radius = as_number(n, key); });
    r.field("color", true, [&](const json& c, std::string_view) { effects.color = as_color(c, key); });
    return effects;
}

}  // namespace

// Starts from a default-constructed WindowRecord, so a key that is absent, or null where optional,
// keeps its default. Keys are checked in the fixed order below: with two bad keys, the one earlier
// in that order is reported, whatever their order in the text.
WindowRecord window_record_from_json(const json& value) {
    if (!value.is_object()) throw InvalidWindowRecord(std::string("window record: expected an object, found ") +
                                                      value.type_name());
    WindowRecord w;
    Reader r(value);
    // Each helper returns a reader bound by reference to one field of w. They run inside r.field
    // before this function returns, so the references stay valid.
    auto text = [](std::string& out) { return [&out](const json& v, std::string_view k) { out = as_text(v, k); }; };
    auto optional_text = [](std::optional<std::string>& out) {
        return [&out](const json& v, std::string_view k) { out = as_text(v, k); };
    };
    auto flag = [](bool& out) { return [&out](const json& v, std::string_view k) { out = as_bool(v, k); }; };
    auto number = [](double& out) { return [&out](const json& v, std::string_view k) { out = as_number(v, k); }; };
    auto optional_number = [](std::optional<double>& out) {
        return [&out](const json& v, std::string_view k) { out = as_number(v, k); };
    };

    r.field("label", false, text(w.label));
    r.field("create", false, flag(w.create));
    // url is required: null fails as not a string, and any string is accepted, being classified by
    // its scheme.
    r.field("url", false, [&](const json& v, std::string_view k) { w.url = as_window_url(v, k); });
    r.field("userAgent", true, optional_text(w.userAgent));
    r.field("dragDropEnabled", false, flag(w.dragDropEnabled));
    r.field("center", false, flag(w.center));
    r.field("x", true, optional_number(w.x));
    r.field("y", true, optional_number(w.y));
    r.field("width", false, number(w.width));
    r.field("height", false, number(w.height));
    r.field("minWidth", true, optional_number(w.minWidth));
    r.field("minHeight", true, optional_number(w.minHeight));
    r.field("maxWidth", true, optional_number(w.maxWidth));
    r.field("maxHeight", true, optional_number(w.maxHeight));
    r.field("preventOverflow", true, [&](const json& v, std::string_view k) { w.preventOverflow = as_overflow(v, k); });
    r.field("resizable", false, flag(w.resizable));
    r.field("maximizable", false, flag(w.maximizable));
    r.field("minimizable", false, flag(w.minimizable));
    r.field("closable", false, flag(w.closable));
    r.field("title", false, text(w.title));
    r.field("fullscreen", false, flag(w.fullscreen));
    r.field("focus", false, flag(w.focus));
    r.field("focusable", false, flag(w.focusable));
    r.field("transparent", false, flag(w.transparent));
    r.field("maximized", false, flag(w.maximized));
    r.field("visible", false, flag(w.visible));
    r.field("decorations", false, flag(w.decorations));
    r.field("alwaysOnBottom", false, flag(w.alwaysOnBottom));
    r.field("alwaysOnTop", false, flag(w.alwaysOnTop));
    r.field("visibleOnAllWorkspaces", false, flag(w.visibleOnAllWorkspaces));
    r.field("contentProtected", false, flag(w.contentProtected));
    r.field("skipTaskbar", false, flag(w.skipTaskbar));
    r.field("windowClassname", true, optional_text(w.windowClassname));
    // theme is optional and null keeps the default. titleBarStyle below is required, so null there
    // fails.
    r.field("theme", true, [&](const json& v, std::string_view k) { w.theme = as_enum<WindowTheme>(v, k, theme_names); });
    r.field("titleBarStyle", false, [&](const json& v, std::string_view k) {
        w.titleBarStyle = as_enum<TitleBarKind>(v, k, title_bar_names);
    });
    r.field("trafficLightPosition", true, [&](const json& v, std::string_view k) {
        // A non-object fails as "an object {x, y}". A missing x is reported as
        // "trafficLightPosition.x", while a non-number x is reported only as
        // "trafficLightPosition".
        if (!v.is_object()) wrong(k, "an object {x, y}", v);
        w.trafficLightPosition = LogicalPoint{as_number(member(v, "x", k), k), as_number(member(v, "y", k), k)};
    });
    r.field("hiddenTitle", false, flag(w.hiddenTitle));
    r.field("acceptFirstMouse", false, flag(w.acceptFirstMouse));
    r.field("tabbingIdentifier", true, optional_text(w.tabbingIdentifier));
    r.field("additionalBrowserArgs", true, optional_text(w.additionalBrowserArgs));
    r.field("shadow", false, flag(w.shadow));
    r.field("windowEffects", true, [&](const json& v, std::string_view k) { w.windowEffects = as_effects(v, k); });
    r.field("incognito", false, flag(w.incognito));
    r.field("parent", true, optional_text(w.parent));
    r.field("proxyUrl", true, [&](const json& v, std::string_view k) {
        std::string url = as_text(v, k);
        if (!url_scheme(url)) wrong(k, "an absolute URL", v);
        w.proxyUrl = std::move(url);
    });
    r.field("zoomHotkeysEnabled", false, flag(w.zoomHotkeysEnabled));
    r.field("browserExtensionsEnabled", false, flag(w.browserExtensionsEnabled));
    r.field("useHttpsScheme", false, flag(w.useHttpsScheme));
    r.field("devtools", true, [&](const json& v, std::string_view k) { w.devtools = as_bool(v, k); });
    r.field("backgroundColor", true, [&](const json& v, std::string_view k) { w.backgroundColor = as_color(v, k); });
    r.field("backgroundThrottling", true, [&](const json& v, std::string_view k) {
        w.backgroundThrottling = as_enum<ThrottlingPolicy>(v, k, throttling_names);
    });
    r.field("javascriptDisabled", false, flag(w.javascriptDisabled));
    r.field("allowLinkPreview", false, flag(w.allowLinkPreview));
    r.field("disableInputAccessoryView", false, flag(w.disableInputAccessoryView));
    r.field("dataDirectory", true, [&](const json& v, std::string_view k) { w.dataDirectory = as_text(v, k); });
    r.field("dataStoreIdentifier", true, [&](const json& v, std::string_view k) {
        // The list needs exactly 16 entries, each from 0 to 255. With 15 or 17 entries, or a
        // string, it fails before any byte is read.
        if (!v.is_array() || v.size() != 16) wrong(k, "a list of 16 bytes", v);
        std::array<std::uint8_t, 16> bytes{};
        for (std::size_t i = 0; i < 16; ++i) bytes[i] = as_unsigned<std::uint8_t>(v[i], k);
        w.dataStoreIdentifier = bytes;
    });
    r.field("scrollBarStyle", false, [&](const json& v, std::string_view k) {
        w.scrollBarStyle = as_enum<ScrollBarKind>(v, k, scroll_bar_names);
    });
    r.field("activityName", true, optional_text(w.activityName));
    r.field("createdByActivityName", true, optional_text(w.createdByActivityName));
    r.field("requestedBySceneIdentifier", true, optional_text(w.requestedBySceneIdentifier));
    r.field("generalAutofillEnabled", false, flag(w.generalAutofillEnabled));
    // The record is returned only when every key present has converted; otherwise the first
    // failure has already thrown.
    return w;
}

}  // namespace veltanor
