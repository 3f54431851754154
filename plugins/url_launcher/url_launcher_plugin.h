#pragma once

// Opens web addresses in the user's default external application.
//
// Channel "quillmar.url_launcher", method "launch" with the map {"url": text}: answers true when
// the platform could open the address, false when it could not or when the address is no http
// or https address.

#include "common/plugin_export.h"
#include "quillmar_engine/embedder.h"

#define QM_URL_LAUNCHER_PLUGIN_KEY "quillmar.url_launcher"
#define QM_URL_LAUNCHER_CHANNEL "quillmar.url_launcher"

#ifdef __cplusplus
extern "C" {
#endif

QM_PLUGIN_EXPORT void QmUrlLauncherPluginRegister(QmPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
