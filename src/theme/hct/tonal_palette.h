#pragma once

#include "theme/hct/color_math.h"

namespace hct {

// One hue and chroma at every tone from 0 (black) to 100 (white).
class TonalPalette {
public:
    TonalPalette(double hue, double chroma) : m_hue(hue), m_chroma(chroma) {}

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }
    Argb tone(double tone) const;

private:
    double m_hue;
    double m_chroma;
};

} // namespace hct
