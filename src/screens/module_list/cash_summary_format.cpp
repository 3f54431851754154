#include "screens/module_list/cash_summary_format.h"

#include "models/qml_values.h"
#include "screens/module_list/compose_rules.h"

// A singleton that gives QML the cash summary card's texts: it converts the QML value to JSON and
// lets compose::cashSummaryTexts do the formatting.
CashSummaryFormat::CashSummaryFormat(QObject *parent) : QObject(parent) {}

QVariantMap CashSummaryFormat::texts(const QVariant &summary) const
{
    const compose::CashSummaryTexts texts = compose::cashSummaryTexts(qmlvalues::toJson(summary));
    // The optional period is split into a hasPeriod flag and a text that is empty when there is no
    // period.
    return QVariantMap{{QStringLiteral("currency"), texts.currency},
                       {QStringLiteral("hasPeriod"), texts.period.has_value()},
                       {QStringLiteral("period"), texts.period.value_or(QString())},
                       {QStringLiteral("income"), texts.income},
                       {QStringLiteral("expenses"), texts.expenses},
                       {QStringLiteral("balance"), texts.balance}};
}
