#pragma once

#include "messenger.h"
#include "quillmar_engine/module_abi.h"

// The C handle of an engine's messenger. Plug-ins talk through the C functions of the embedding
// interface (the platform side); the module through the function table of its context.
struct QmMessenger {
    explicit QmMessenger(quillmar::engine::Messenger::Post post);

    QmModuleMessenger moduleTable();

    quillmar::engine::Messenger core;
};
