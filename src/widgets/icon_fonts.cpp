#include "widgets/icon_fonts.h"

#include <QtCore/QLoggingCategory>
#include <QtGui/QFontDatabase>

namespace {
Q_LOGGING_CATEGORY(lcFonts, "quillmar.fonts")

bool load(const char *file)
{
    if (QFontDatabase::addApplicationFont(QString::fromLatin1(file)) >= 0)
        return true;
    qCWarning(lcFonts) << "cannot load the icon font" << file;
    return false;
}

} // namespace

bool IconFonts::ensureFilledLoaded()
{
    static const bool loaded = load(":/quillmar/fonts/material-icons.woff");
    return loaded;
}

bool IconFonts::ensureLoaded()
{
    const bool filled = ensureFilledLoaded();
    static const bool others = [] {
        // Both are tried, whatever becomes of the first.
        const bool outlined = load(":/quillmar/fonts/material-icons-outlined.woff");
        const bool round = load(":/quillmar/fonts/material-icons-round.woff");
        return outlined && round;
    }();
    return filled && others;
}
