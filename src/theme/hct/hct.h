#pragma once

#include "quillmar_export.h"
#include "theme/hct/color_math.h"

namespace hct {

// Hue and chroma of CAM16 with the tone (L*) of CIELAB: a colour space in which a tone
// difference is a contrast difference whatever the hue.
class QUILLMAR_EXPORT Hct {
public:
    static Hct fromArgb(Argb argb);
    // The sRGB colour closest to the request; chroma drops when the gamut cannot hold it.
    static Hct from(double hue, double chroma, double tone);

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }
    double tone() const { return m_tone; }
    Argb toArgb() const { return m_argb; }

private:
    explicit Hct(Argb argb);

    Argb m_argb = 0;
    double m_hue = 0;
    double m_chroma = 0;
    double m_tone = 0;
};

} // namespace hct
