#pragma once

// The secure-storage plug-in. On the desktop the application module keeps its protected storage
// itself, so the plug-in only claims its channel ("quillmar.secure_storage") and refuses every
// call with the error "unsupported": a caller learns at once that it asked the wrong side.

#include "common/plugin_export.h"
#include "quillmar_engine/embedder.h"

#define QM_SECURE_STORAGE_PLUGIN_KEY "quillmar.secure_storage"
#define QM_SECURE_STORAGE_CHANNEL "quillmar.secure_storage"

#ifdef __cplusplus
extern "C" {
#endif

QM_PLUGIN_EXPORT void QmSecureStoragePluginRegister(QmPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
