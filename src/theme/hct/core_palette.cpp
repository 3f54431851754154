/*
 * Derives six tonal palettes from a seed's HCT hue and chroma. Primary keeps a chroma of at least
 * 48, tertiary turns the hue by 60 degrees (330 wraps to 30), and error uses a fixed hue and
 * chroma whatever the seed.
 */
#include "theme/hct/core_palette.h"

#include "theme/hct/hct.h"

#include <algorithm>

namespace hct {

CorePalette CorePalette::of(Argb seed)
{
    const Hct hct = Hct::fromArgb(seed);
    const double hue = hct.hue();
    return CorePalette{
        TonalPalette(hue, std::max(48.0, hct.chroma())),
        TonalPalette(hue, 16.0),
        TonalPalette(sanitizeDegrees(hue + 60.0), 24.0),
        TonalPalette(hue, 4.0),
        TonalPalette(hue, 8.0),
        TonalPalette(25.0, 84.0),
    };
}

} // namespace hct
