/*
 * Normalises access-code input. significantCharacters keeps the ASCII letters and digits in order.
 * format upper-cases them, cuts them to kMaxCharacters and joins groups of 1, 3, 3 and 3
 * characters with hyphens.
 */
#include "screens/login/access_code_formatter.h"

#include <array>

namespace {

bool isAsciiAlphanumeric(QChar c)
{
    const char16_t u = c.unicode();
    // Accented letters and non-Latin digits fall outside these ranges and are dropped like
    // separators.
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

} // namespace

QString AccessCodeFormatter::significantCharacters(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (isAsciiAlphanumeric(c))
            kept.append(c);
    }
    return kept;
}

QString AccessCodeFormatter::format(const QString &text)
{
    const QString code = significantCharacters(text).toUpper().left(kMaxCharacters);
    static constexpr std::array<int, 4> groups{1, 3, 3, 3};
    QString shown;
    qsizetype start = 0;
    // For "pab-c2": code is "PABC2"; the groups give "P", then "-ABC", then "-2", and the loop
    // stops once start reaches 7, past the 5 characters. An empty code gives an empty string with
    // no hyphen.
    for (const int length : groups) {
        if (start >= code.size())
            break;
        if (start > 0)
            shown.append(QLatin1Char('-'));
        shown.append(code.mid(start, length));
        start += length;
    }
    return shown;
}
