#pragma once

#include "quillmar_export.h"

#include <QtCore/QList>
#include <QtCore/QLocale>

namespace quillmar {

// The locales the application declares: English (United States) only. The application's own
// texts are French whatever the locale; what the toolkit writes by itself (day and month names,
// numbers in its controls, standard texts) follows the declared locale, never the system's.
QUILLMAR_EXPORT QList<QLocale> supportedLocales();

// Makes the first supported locale the default of every locale-dependent text in the process
// and of the QML engine: before the first view is built.
QUILLMAR_EXPORT void applySupportedLocale();

} // namespace quillmar
