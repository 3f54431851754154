#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QString>

// An amount as the lists show it, without currency: a whole amount without decimals, any other
// with exactly two, and a space between groups of three digits of the integer part
// ("1 234 567", "1 234.50", "-950"). A number is taken as it is; any other value is read from its
// text form as a decimal number, and counts as 0 when that fails (absent and null included).
QUILLMAR_EXPORT QString amountText(const Json &value);
