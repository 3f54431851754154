#pragma once

#include "theme/hct/tonal_palette.h"

namespace hct {

// The key tonal palettes of a seed colour, from which the scheme's roles take their tones.
struct CorePalette {
    TonalPalette primary;
    TonalPalette secondary;
    TonalPalette tertiary;
    TonalPalette neutral;
    TonalPalette neutralVariant;
    TonalPalette error;

    static CorePalette of(Argb seed);
};

} // namespace hct
