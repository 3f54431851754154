/*
 * Reads the Windows client-area animation setting; a failed query counts as animations left on.
 */
#include "widgets/platform/reduced_motion.h"

#include <windows.h>

bool platformAnimationsDisabled()
{
    BOOL enabled = TRUE;
    if (!SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &enabled, 0))
        return false;
    return enabled == FALSE;
}
