#pragma once

#include "theme/hct/color_math.h"

namespace hct {

// The CAM16 viewing conditions, with the values derived from them that the model needs.
// `standard()` is the sRGB display: D65, an average surround, a mid-grey background.
struct ViewingConditions {
    double n = 0;
    double aw = 0;
    double nbb = 0;
    double ncb = 0;
    double c = 0;
    double nc = 0;
    Vec3 rgbD{};
    double fl = 0;
    double flRoot = 0;
    double z = 0;

    static ViewingConditions make(const Vec3 &whitePoint, double adaptingLuminance, double backgroundLstar,
                                  double surround, bool discountingIlluminant);
    static const ViewingConditions &standard();
};

} // namespace hct
