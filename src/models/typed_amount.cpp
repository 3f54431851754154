/*
 * Turns a typed amount into a plain decimal text and then into a double, refusing any ambiguous
 * form rather than guessing. plainText trims the outer blanks and keeps the digits. It accepts an
 * inner blank only as a thousands separator and turns one comma or point into ".". value parses
 * that text and refuses results that are not finite.
 */
#include "models/typed_amount.h"

#include <cmath>

namespace typed_amount {
namespace {

bool isBlank(QChar c)
{
    // Only these three blanks count; other white space, such as a tab, falls to the
    // unknown-character case and makes the text unreadable.
    return c == QChar(0x0020) || c == QChar(0x00A0) || c == QChar(0x202F);
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

std::optional<QString> plainText(const QString &typed)
{
    qsizetype first = 0;
    qsizetype last = typed.size();
    while (first < last && isBlank(typed.at(first)))
        ++first;
    while (last > first && isBlank(typed.at(last - 1)))
        --last;

    QString plain;
    bool separatorSeen = false;
    for (qsizetype i = first; i < last; ++i) {
        const QChar c = typed.at(i);
        if (isDigit(c)) {
            plain.append(c);
        } else if (isBlank(c)) {
            // Only a thousands separator: a digit on either side, and none in the decimals.
            const bool betweenDigits = i > first && isDigit(typed.at(i - 1)) && isDigit(typed.at(i + 1));
            if (!betweenDigits || separatorSeen)
                return std::nullopt;
        } else if (c == QLatin1Char(',') || c == QLatin1Char('.')) {
            if (separatorSeen)
                return std::nullopt;
            separatorSeen = true;
            plain.append(QLatin1Char('.'));
        } else {
            return std::nullopt;
        }
    }
    // At least one digit, and a separator with a digit after it ("1," and "," are unfinished).
    if (plain.isEmpty() || plain == QLatin1String(".") || plain.endsWith(QLatin1Char('.')))
        return std::nullopt;
    // ".5" becomes "0.5", so the plain text always starts with a digit.
    if (plain.startsWith(QLatin1Char('.')))
        plain.prepend(QLatin1Char('0'));
    return plain;
}

std::optional<double> value(const QString &typed)
{
    const std::optional<QString> plain = plainText(typed);
    if (!plain)
        return std::nullopt;
    bool ok = false;
    const double number = plain->toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

} // namespace typed_amount
