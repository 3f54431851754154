#pragma once

// The push-messaging core, linked into the host. The desktop has no push service: the plug-in
// claims its channel ("quillmar.push_core") and answers every call with nothing, which callers
// read as "not implemented".

#include "quillmar_engine/embedder.h"

#define QM_PUSH_CORE_PLUGIN_KEY "quillmar.push_core"
#define QM_PUSH_CORE_CHANNEL "quillmar.push_core"

#ifdef __cplusplus
extern "C" {
#endif

void QmPushCorePluginRegister(QmPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
