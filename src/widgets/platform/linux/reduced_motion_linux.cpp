#include "widgets/platform/reduced_motion.h"

#include <gio/gio.h>

namespace {

constexpr const char *kSchema = "org.gnome.desktop.interface";
constexpr const char *kKey = "enable-animations";

void (*watcher)() = nullptr;

// The settings object, or null when this desktop has no such schema or key: GSettings aborts
// the process on an unknown schema, so it is looked up first.
GSettings *interfaceSettings()
{
    static GSettings *const settings = []() -> GSettings * {
        GSettingsSchemaSource *source = g_settings_schema_source_get_default();
        if (!source)
            return nullptr;
        GSettingsSchema *schema = g_settings_schema_source_lookup(source, kSchema, TRUE);
        if (!schema)
            return nullptr;
        const bool hasKey = g_settings_schema_has_key(schema, kKey);
        GSettings *result = hasKey ? g_settings_new_full(schema, nullptr, nullptr) : nullptr;
        g_settings_schema_unref(schema);
        return result;
    }();
    return settings;
}

void onKeyChanged(GSettings *, gchar *, gpointer)
{
    if (watcher)
        watcher();
}

} // namespace

bool platformAnimationsDisabled()
{
    GSettings *settings = interfaceSettings();
    return settings && !g_settings_get_boolean(settings, kKey);
}

void watchPlatformAnimations(void (*changed)())
{
    watcher = changed;
    static bool connected = false;
    GSettings *settings = interfaceSettings();
    if (connected || !settings)
        return;
    connected = true;
    // GSettings tells of changes only once the key has been read through this object.
    g_settings_get_boolean(settings, kKey);
    // Delivered by the main context, which the UI thread's event loop runs.
    g_signal_connect(settings, "changed::enable-animations", G_CALLBACK(onKeyChanged), nullptr);
}
