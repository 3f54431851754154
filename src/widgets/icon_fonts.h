#pragma once

#include "quillmar_export.h"

// The Material icon fonts compiled into the module, loaded once per process. Each takes tens of
// milliseconds to unpack and register, so a start that shows only filled icons (the welcome
// screen) loads that one first and the others once its first frame is drawn.
class QUILLMAR_EXPORT IconFonts {
public:
    // Family names of the three styles, as the fonts declare them.
    static constexpr const char *kFilled = "Material Icons";
    static constexpr const char *kOutlined = "Material Icons Outlined";
    static constexpr const char *kRound = "Material Icons Round";

    // True when the filled style is available. Needs a QGuiApplication.
    static bool ensureFilledLoaded();
    // True when all three fonts are available. Needs a QGuiApplication.
    static bool ensureLoaded();
};
