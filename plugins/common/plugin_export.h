/*
 * Exports plug-in symbols when building one and imports them otherwise; outside Windows, gives
 * them default visibility.
 */
#pragma once

#if defined(_WIN32)
#if defined(QM_PLUGIN_BUILDING)
#define QM_PLUGIN_EXPORT __declspec(dllexport)
#else
#define QM_PLUGIN_EXPORT __declspec(dllimport)
#endif
#else
#define QM_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif
