#pragma once

// True when the desktop asks applications not to animate; false when it does not say so or
// the setting cannot be read. One implementation per platform.
bool platformAnimationsDisabled();
