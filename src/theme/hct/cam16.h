#pragma once

#include "quillmar_export.h"
#include "theme/hct/color_math.h"

namespace hct {

struct ViewingConditions;

// A colour in the CAM16 appearance model: hue in degrees, chroma, lightness J, colourfulness M,
// saturation s and brightness Q, plus the CAM16-UCS coordinates.
struct QUILLMAR_EXPORT Cam16 {
    double hue = 0;
    double chroma = 0;
    double j = 0;
    double q = 0;
    double m = 0;
    double s = 0;
    double jstar = 0;
    double astar = 0;
    double bstar = 0;

    static Cam16 fromArgb(Argb argb);
    static Cam16 fromArgb(Argb argb, const ViewingConditions &conditions);
    static Cam16 fromJch(double j, double chroma, double hue);

    // The sRGB colour seen as this appearance under the standard viewing conditions.
    Argb toArgb() const;
};

} // namespace hct
