#pragma once

#include "quillmar_engine/embedder.h"

#include <string>

// One plug-in's access to its engine: the messenger, and the view once there is one.
struct QmPluginRegistrar {
    std::string key;
    QmMessengerRef messenger = nullptr;
    QmViewRef view = nullptr;
};
