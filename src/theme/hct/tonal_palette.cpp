/*
 * Returns this hue and chroma at a tone, solved anew on each call.
 */
#include "theme/hct/tonal_palette.h"

#include "theme/hct/hct.h"

namespace hct {

Argb TonalPalette::tone(double tone) const
{
    return Hct::from(m_hue, m_chroma, tone).toArgb();
}

} // namespace hct
