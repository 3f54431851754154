#pragma once

#include "quillmar_export.h"

// Where the toolkit's own answers to a screen reader are wrong for this client, the module gives
// its own for those kinds of items. Installed when the application object starts (or at once when
// the module is loaded later); calling it again changes nothing.
QUILLMAR_EXPORT void installAccessibleOverrides();
