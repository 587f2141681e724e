// The window record: its defaults, this program's five differences, and the
// key-value (JSON) form the shell's window-creation commands take.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "context/app_context_parts.hpp"
#include "context/window_record.hpp"

namespace veltanor {
namespace {

using nlohmann::json;

TEST(WindowRecordDefaults, MatchTheTable) {
    WindowRecord w;
    EXPECT_EQ(w.label, "main");
    // Without an explicit url, the window loads the app-relative path "index.html".
    EXPECT_EQ(w.url, WindowUrl(AppPath{"index.html"}));
    EXPECT_EQ(w.title, "Vel Tanor");
    // The size check catches stray trailing characters that a looser comparison might let through.
    EXPECT_EQ(w.title.size(), 9u);
    EXPECT_EQ(w.width, 800.0);
    EXPECT_EQ(w.height, 600.0);
    EXPECT_FALSE(w.center);
    EXPECT_FALSE(w.devtools.has_value());
    EXPECT_TRUE(w.create && w.resizable && w.decorations && w.allowLinkPreview && w.generalAutofillEnabled);
    EXPECT_EQ(w.scrollBarStyle, ScrollBarKind::default_style);
    EXPECT_EQ(w.titleBarStyle, TitleBarKind::visible);
}

TEST(WindowRecordOfThisProgram, DiffersInExactlyFiveFields) {
    const WindowRecord program = main_window_record();
    EXPECT_EQ(program.title, "Vel Tanor's Zuzadad Zevaziv");
    EXPECT_EQ(program.width, 396.0);
    EXPECT_EQ(program.height, 704.0);
    EXPECT_TRUE(program.center);
    EXPECT_EQ(program.devtools, std::optional<bool>(false));

    // Put the five back to their defaults: nothing else may differ.
    WindowRecord reset = program;
    // Only the five fields are restored before the whole record is compared, so any sixth
    // difference from the defaults makes the EXPECT_EQ fail.
    const WindowRecord defaults;
    reset.title = defaults.title;
    reset.width = defaults.width;
    reset.height = defaults.height;
    reset.center = defaults.center;
    reset.devtools = defaults.devtools;
    EXPECT_EQ(reset, defaults);

    // And each of the five on its own does differ.
    EXPECT_NE(program.title, defaults.title);
    EXPECT_NE(program.width, defaults.width);
    EXPECT_NE(program.height, defaults.height);
    EXPECT_NE(program.center, defaults.center);
    EXPECT_NE(program.devtools, defaults.devtools);
}

TEST(WindowRecordJson, KeyListHasSixtyOneDistinctKeys) {
    // The set holds only distinct names, so this checks 61 different keys without counting
    // repeats.
    std::set<std::string> keys(window_record_keys.begin(), window_record_keys.end());
    EXPECT_EQ(keys.size(), 61u);
    EXPECT_STREQ(window_record_keys.front(), "label");
    EXPECT_STREQ(window_record_keys.back(), "generalAutofillEnabled");
}

TEST(WindowRecordJson, EmptyObjectIsTheDefaultRecord) {
    // Every field absent gives exactly the default-constructed record.
    EXPECT_EQ(window_record_from_json(json::object()), WindowRecord{});
    // null for an optional key counts as absent; unknown keys are ignored
    EXPECT_EQ(window_record_from_json(json::parse(R"({"x": null, "theme": null, "somethingElse": 1})")),
              WindowRecord{});
}

TEST(WindowRecordJson, PresentKeysAreRead) {
    WindowRecord expected = main_window_record();
    // The integer 396 and the float 704.0 are both accepted as numbers.
    WindowRecord parsed = window_record_from_json(json::parse(R"({
        "title": "Vel Tanor's Zuzadad Zevaziv", "width": 396, "height": 704.0, "center": true, "devtools": false})"));
    EXPECT_EQ(parsed, expected);

    struct Case {
        const char* text;
        std::function<bool(const WindowRecord&)> holds;
    };
    // Each case parses one small object, and its predicate checks only the fields that object
    // sets.
    const std::vector<Case> cases = {
        {R"({"url": "module1.html"})", [](auto& w) { return w.url == WindowUrl(AppPath{"module1.html"}); }},
        {R"({"url": "https://example.org/a"})",
         [](auto& w) { return w.url == WindowUrl(ExternalUrl{"https://example.org/a"}); }},
        {R"({"url": "veltanor://veltanor.localhost/x"})",
         [](auto& w) { return w.url == WindowUrl(CustomSchemeUrl{"veltanor://veltanor.localhost/x"}); }},
        {R"({"x": 10, "y": -5.5})", [](auto& w) { return w.x == 10.0 && w.y == -5.5; }},
        {R"({"preventOverflow": true})", [](auto& w) { return w.preventOverflow == OverflowRule(true); }},
        {R"({"preventOverflow": {"width": 4, "height": 8}})",
         [](auto& w) { return w.preventOverflow == OverflowRule(OverflowMargin{4, 8}); }},
        {R"({"theme": "dark", "titleBarStyle": "overlay", "scrollBarStyle": "fluentOverlay"})",
         [](auto& w) {
             // Enum fields are read from their camel-case names, such as "fluentOverlay".
             return w.theme == WindowTheme::dark && w.titleBarStyle == TitleBarKind::overlay &&
                    w.scrollBarStyle == ScrollBarKind::fluentOverlay;
         }},
        {R"({"backgroundColor": [1, 2, 3, 255], "backgroundThrottling": "suspend"})",
         [](auto& w) {
             // backgroundColor accepts either a four-element array or an object with named
             // channels, and both give the same RgbaColor.
             return w.backgroundColor == RgbaColor{1, 2, 3, 255} &&
                    w.backgroundThrottling == ThrottlingPolicy::suspend;
         }},
        {R"({"backgroundColor": {"red": 9, "green": 8, "blue": 7, "alpha": 6}})",
         [](auto& w) { return w.backgroundColor == RgbaColor{9, 8, 7, 6}; }},
        {R"({"windowEffects": {"effects": ["mica", "acrylic"], "state": "active", "radius": 4}})",
         [](auto& w) {
             // windowEffects is optional and is set only when the key is present.
             return w.windowEffects &&
                    w.windowEffects->effects == std::vector<EffectKind>{EffectKind::mica, EffectKind::acrylic} &&
                    w.windowEffects->state == EffectState::active && w.windowEffects->radius == 4.0;
         }},
        {R"({"trafficLightPosition": {"x": 1, "y": 2}})",
         [](auto& w) { return w.trafficLightPosition == LogicalPoint{1, 2}; }},
        {R"({"dataStoreIdentifier": [0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,255]})",
         [](auto& w) { return w.dataStoreIdentifier && (*w.dataStoreIdentifier)[15] == 255; }},
        {R"({"create": false, "label": "second", "parent": "main"})",
         [](auto& w) { return !w.create && w.label == "second" && w.parent == "main"; }},
        {R"({"dataDirectory": "/tmp/profile", "proxyUrl": "socks5://127.0.0.1:9050"})",
         [](auto& w) { return w.dataDirectory == std::filesystem::path("/tmp/profile") && w.proxyUrl; }},
    };
    for (const auto& c : cases) EXPECT_TRUE(c.holds(window_record_from_json(json::parse(c.text)))) << c.text;
}

TEST(WindowRecordJson, WrongTypeOfAnyKeyIsAnErrorNamingIt) {
    // A list of lists fits none of the 61 types.
    for (const char* key : window_record_keys) {
        json object = {{key, json::parse("[[[]]]")}};
        try {
            window_record_from_json(object);
            ADD_FAILURE() << key << " accepted a list of lists";
        } catch (const InvalidWindowRecord& error) {
            EXPECT_NE(std::string(error.what()).find(std::string("\"") + key + "\""), std::string::npos)
                << error.what();
        }
    }
}

TEST(WindowRecordJson, ValuesOutOfRangeAndNonObjects) {
    // Covers wrong value types, a null for a required key (label), unknown enum names, channels
    // outside 0 to 255, a missing alpha, margins below zero or above 32 bits, a 3-byte identifier
    // where 16 are needed, an unknown effect, an unparsable proxy URL and top-level values that
    // are not objects.
    const char* invalid[] = {
        R"({"width": "wide"})",
        R"({"create": 1})",
        R"({"label": null})",
        R"({"theme": "purple"})",
        R"({"backgroundColor": [1, 2, 256, 0]})",
        R"({"backgroundColor": [1, 2, -1, 0]})",
        R"({"backgroundColor": {"red": 1, "green": 2, "blue": 3}})",
        R"({"preventOverflow": {"width": -1, "height": 0}})",
        R"({"preventOverflow": {"width": 4294967296, "height": 0}})",
        R"({"dataStoreIdentifier": [1, 2, 3]})",
        R"({"windowEffects": {"effects": ["sparkles"]}})",
        R"({"proxyUrl": "not a url"})",
        R"([])",
        R"("main")",
        R"(null)",
    };
    for (const char* text : invalid)
        EXPECT_THROW(window_record_from_json(json::parse(text)), InvalidWindowRecord) << text;
}

}  // namespace
}  // namespace veltanor
