#pragma once

// Switches on the platform's screen-reader bridge for this process, as a screen reader's start
// does, and waits until accessibility is active; false when it never came up within the shared
// bound. Once up it stays up. The process must have set QT_LINUX_ACCESSIBILITY_ALWAYS_ON before
// its application object was made, and run in a D-Bus session of its own: the bridge then talks
// to that session's accessibility bus only.
bool startReaderBridge();
