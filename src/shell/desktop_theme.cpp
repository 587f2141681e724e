/*
 * Reads the GNOME colour-scheme and high-contrast settings, when their schemas are installed, runs
 * them through title_bar_theme, and writes the result into GTK's dark-theme preference.
 * follow_desktop_theme builds one DesktopSettings for the life of the process and records whether
 * the GTK theme already asked for dark before anything is written. It then connects on_changed to
 * each settings object that exists and applies once. Every later change re-reads both settings
 * together through read_inputs and apply.
 */
#include "src/shell/desktop_theme.hpp"

#include "src/shell/rules/title_bar_theme.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstring>
#include <string>

namespace veltanor {

namespace {

// Linux desktops theme every window; the newest form of the rule applies.
constexpr std::uint32_t platform_build = 18986;

// Presence is checked first because creating settings for a schema that is not installed is fatal
// in GLib. The lookup's reference is dropped at once, since only presence matters. Gives null when
// there is no schema source or no such schema.
GSettings* settings_if_installed(const char* schema_id) {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, schema_id, TRUE) : nullptr;
    if (!schema) return nullptr;
    g_settings_schema_unref(schema);
    return g_settings_new(schema_id);
}

struct DesktopSettings {
    GSettings* interface = nullptr;  // colour scheme
    GSettings* a11y = nullptr;       // high contrast
    bool theme_prefers_dark = false; // what the GTK theme itself asked for at start
};

// An installed schema may still lack a key, and reading a key the schema does not have fails, so
// every read goes through this check.
bool has_key(GSettings* settings, const char* key) {
    GSettingsSchema* schema = nullptr;
    g_object_get(settings, "settings-schema", &schema, nullptr);
    const bool present = schema && g_settings_schema_has_key(schema, key);
    if (schema) g_settings_schema_unref(schema);
    return present;
}

ThemeInputs read_inputs(const DesktopSettings& desktop) {
    ThemeInputs inputs;
    inputs.build = platform_build;
    // Taken from the snapshot made before the first apply, because apply overwrites the GTK
    // property and reading it again would feed this code its own output back.
    inputs.system_prefers_dark = desktop.theme_prefers_dark;
    // "prefer-dark" gives 0 and "prefer-light" gives 1. Any other value, such as "default", or a
    // missing key leaves the ThemeInputs default in place.
    if (desktop.interface && has_key(desktop.interface, "color-scheme")) {
        gchar* scheme = g_settings_get_string(desktop.interface, "color-scheme");
        if (std::strcmp(scheme, "prefer-dark") == 0) inputs.apps_use_light_theme = 0;
        else if (std::strcmp(scheme, "prefer-light") == 0) inputs.apps_use_light_theme = 1;
        g_free(scheme);
    }
    if (desktop.a11y && has_key(desktop.a11y, "high-contrast"))
        inputs.high_contrast = g_settings_get_boolean(desktop.a11y, "high-contrast") != FALSE;
    return inputs;
}

void apply(const DesktopSettings& desktop) {
    const auto theme = title_bar_theme(read_inputs(desktop));
    // An unthemed result counts as light, whatever its dark flag says.
    const gboolean dark = theme.themed && theme.dark ? TRUE : FALSE;
    // Every change makes GTK parse its theme again; an unchanged value
    // would cost that at each start.
    gboolean current = FALSE;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &current, nullptr);
    if (current != dark) g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark, nullptr);
}

// Any key change in either object re-applies everything; the key's name is not looked at.
void on_changed(GSettings*, gchar*, gpointer data) { apply(*static_cast<DesktopSettings*>(data)); }

}  // namespace

void follow_desktop_theme() {
    // Lives as long as the process.
    auto* desktop = new DesktopSettings{settings_if_installed("org.gnome.desktop.interface"),
                                        settings_if_installed("org.gnome.desktop.a11y.interface"), false};
    gboolean prefers_dark = FALSE;
    gchar* theme_name = nullptr;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &prefers_dark, "gtk-theme-name",
                 &theme_name, nullptr);
    // For example, a theme named "Adwaita-dark" counts as dark by its suffix, while "Adwaita"
    // counts as dark only if the property was already true.
    desktop->theme_prefers_dark = prefers_dark || (theme_name && g_str_has_suffix(theme_name, "-dark"));
    g_free(theme_name);
    // With neither schema installed nothing is watched, and the single apply rests on
    // theme_prefers_dark alone.
    for (GSettings* settings : {desktop->interface, desktop->a11y})
        if (settings) g_signal_connect(settings, "changed", G_CALLBACK(on_changed), desktop);
    apply(*desktop);
}

}  // namespace veltanor
