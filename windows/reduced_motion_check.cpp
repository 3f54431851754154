// Turns the system's client-area animation setting off and on for this session (never written
// to the user's profile) and checks that the reduced-motion reading follows it. Exit code 0 when
// every check holds; each failed check prints one line.

#include "widgets/platform/reduced_motion.h"

#include <cstdio>
#include <windows.h>

namespace {

int failures = 0;

void check(bool condition, const char *what)
{
    if (!condition) {
        std::printf("FAIL: %s\n", what);
        ++failures;
    }
}

bool setClientAreaAnimation(BOOL enabled)
{
    return SystemParametersInfoW(SPI_SETCLIENTAREAANIMATION, 0,
                                 reinterpret_cast<PVOID>(static_cast<ULONG_PTR>(enabled)), 0) != FALSE;
}

} // namespace

int main()
{
    BOOL original = TRUE;
    check(SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &original, 0) != FALSE,
          "the client-area animation setting can be read");
    check(platformAnimationsDisabled() == (original == FALSE), "the reading matches the system's setting");

    check(setClientAreaAnimation(FALSE), "the setting can be turned off");
    check(platformAnimationsDisabled(), "animations off on the system disable them");
    check(setClientAreaAnimation(TRUE), "the setting can be turned on");
    check(!platformAnimationsDisabled(), "animations on on the system keep them");

    setClientAreaAnimation(original);
    if (failures == 0)
        std::printf("reduced motion: all checks passed\n");
    return failures == 0 ? 0 : 1;
}
