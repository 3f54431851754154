/*
 * Wraps a packed colour with its CAM16 hue and chroma and its L* tone; a request by hue, chroma
 * and tone is solved to a colour first, so the stored values describe that colour rather than the
 * request.
 */
#include "theme/hct/hct.h"

#include "theme/hct/cam16.h"
#include "theme/hct/hct_solver.h"

namespace hct {

Hct::Hct(Argb argb) : m_argb(argb)
{
    const Cam16 cam = Cam16::fromArgb(argb);
    m_hue = cam.hue;
    m_chroma = cam.chroma;
    m_tone = lstarFromArgb(argb);
}

Hct Hct::fromArgb(Argb argb)
{
    return Hct(argb);
}

Hct Hct::from(double hue, double chroma, double tone)
{
    return Hct(HctSolver::solveToArgb(hue, chroma, tone));
}

} // namespace hct
