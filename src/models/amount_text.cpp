/*
 * Formats JSON amounts for display: integers print exactly, any other value becomes a finite
 * double shown with zero or two decimals, and the integer part then gets spaces between groups of
 * three digits.
 */
#include "models/amount_text.h"

#include "models/record_fields.h"

#include <QtCore/QRegularExpression>

#include <cmath>
#include <optional>

namespace {

std::optional<double> decimalIn(const QString &text)
{
    static const QRegularExpression decimal(QStringLiteral(R"(^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$)"));
    const QString trimmed = text.trimmed();
    if (!decimal.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString grouped(const QString &digits)
{
    // Groups are counted from the end of the digit run, so a sign in front stays attached.
    QString result;
    const qsizetype first = (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+'))) ? 1 : 0;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const qsizetype remaining = digits.size() - i;
        // For "-1234567" (size 8, first 1), spaces go before index 2 (6 left) and index 5 (3
        // left), giving "-1 234 567"; i > first keeps a space from following the sign.
        if (i > first && remaining % 3 == 0)
            result.append(QLatin1Char(' '));
        result.append(digits.at(i));
    }
    return result;
}

QString withGroups(const QString &plain)
{
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    if (point < 0)
        return grouped(plain);
    return grouped(plain.left(point)) + plain.mid(point);
}

} // namespace

QString amountText(const Json &value)
{
    if (value.is_number_integer())
        return withGroups(QString::number(value.get<qint64>()));
    if (value.is_number_unsigned())
        return withGroups(QString::number(value.get<quint64>()));

    double amount = 0;
    if (value.is_number_float()) {
        amount = value.get<double>();
        if (!std::isfinite(amount))
            amount = 0;
    } else {
        amount = decimalIn(record_fields::textForm(value)).value_or(0);
    }
    if (amount == 0)
        amount = 0; // no "-0"
    // A whole value such as 1234.0 prints as "1 234"; any other, such as 12.5, prints as "12.50".
    if (amount == std::trunc(amount))
        return withGroups(QString::number(amount, 'f', 0));
    return withGroups(QString::number(amount, 'f', 2));
}
