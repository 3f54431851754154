#include "app/app_locale.h"

namespace quillmar {

QList<QLocale> supportedLocales()
{
    return {QLocale(QLocale::English, QLocale::UnitedStates)};
}

void applySupportedLocale()
{
    // Qt.locale(), the controls' locale and Date and Number formatting in QML all read the
    // default locale, which otherwise is the system's.
    QLocale::setDefault(supportedLocales().constFirst());
}

} // namespace quillmar
