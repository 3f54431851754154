#pragma once

#include "quillmar_export.h"

// The Material icon fonts compiled into the module, loaded once per process.
class QUILLMAR_EXPORT IconFonts {
public:
    // Family names of the three styles, as the fonts declare them.
    static constexpr const char *kFilled = "Material Icons";
    static constexpr const char *kOutlined = "Material Icons Outlined";
    static constexpr const char *kRound = "Material Icons Round";

    // True when all three fonts are available. Needs a QGuiApplication.
    static bool ensureLoaded();
};
