#pragma once

// True when the desktop asks applications not to animate; false when it does not say so or
// the setting cannot be read. One implementation per platform.
bool platformAnimationsDisabled();

// Has `changed` called on the UI thread whenever the desktop tells of a change of that setting
// while the application runs. The first call installs the watch; later calls only replace the
// function. Where the setting cannot be read, nothing is ever called.
void watchPlatformAnimations(void (*changed)());
