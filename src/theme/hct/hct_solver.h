#pragma once

#include "theme/hct/color_math.h"

namespace hct {

// Finds the sRGB colour of a hue, chroma and tone. When the chroma is out of the sRGB gamut at
// that tone, the answer keeps hue and tone and takes the most chroma the gamut allows.
class HctSolver {
public:
    static Argb solveToArgb(double hueDegrees, double chroma, double lstar);
};

} // namespace hct
