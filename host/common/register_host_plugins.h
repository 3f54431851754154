#pragma once

#include "quillmar_engine/embedder.h"

// Registers the platform plug-ins with the engine, each with the registrar of its own key, in the
// order the application module relies on: push core, secure storage, URL launcher.
void RegisterHostPlugins(QmEngineRef engine);
