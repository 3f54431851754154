#include "widgets/icon_fonts.h"

#include <QtCore/QLoggingCategory>
#include <QtGui/QFontDatabase>

namespace {
Q_LOGGING_CATEGORY(lcFonts, "quillmar.fonts")
}

bool IconFonts::ensureLoaded()
{
    static const bool loaded = [] {
        bool all = true;
        for (const char *file :
             {":/quillmar/fonts/material-icons.woff", ":/quillmar/fonts/material-icons-outlined.woff",
              ":/quillmar/fonts/material-icons-round.woff"}) {
            if (QFontDatabase::addApplicationFont(QString::fromLatin1(file)) < 0) {
                qCWarning(lcFonts) << "cannot load the icon font" << file;
                all = false;
            }
        }
        return all;
    }();
    return loaded;
}
