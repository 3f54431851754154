#pragma once

#include "quillmar_export.h"

#include <QtCore/QString>

// Shapes whatever the user types or pastes into an access code: "p a b-c 2" becomes "P-ABC-2".
class QUILLMAR_EXPORT AccessCodeFormatter {
public:
    static constexpr int kMaxCharacters = 10;

    // Keeps ASCII letters and digits only, upper-cased, at most ten of them, grouped 1-3-3-3.
    static QString format(const QString &text);
    // The ASCII letters and digits of `text`, in order.
    static QString significantCharacters(const QString &text);
};
