#pragma once

#include "quillmar_export.h"

#include <QtCore/QString>

#include <optional>

// An amount as a user types it, or as another screen hands it over in the lists' grouped form.
// Blanks between digits (space, no-break space, narrow no-break space) separate thousands
// ("1 500", "12 500"); a comma or a point separates the decimals ("1,5", "2500.50"); blanks
// around the amount are ignored. Anything else is unreadable, on purpose: "1,000.50" has two
// decimal separators and "1 ,5" a blank that separates nothing, and guessing either could save or
// charge a sum the user never meant.
namespace typed_amount {

// The amount written plainly, digits with at most one "." ("1500", "1500.5"), or nothing when
// the text is empty or unreadable.
QUILLMAR_EXPORT std::optional<QString> plainText(const QString &typed);
// The amount's value, or nothing when the text is empty or unreadable.
QUILLMAR_EXPORT std::optional<double> value(const QString &typed);

} // namespace typed_amount
