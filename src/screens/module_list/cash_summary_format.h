#pragma once

#include "quillmar_export.h"

#include <QtCore/QObject>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The cash summary card's texts for QML.
class QUILLMAR_EXPORT CashSummaryFormat : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit CashSummaryFormat(QObject *parent = nullptr);

    // {currency, hasPeriod, period, income, expenses, balance} of a summary map (null gives the
    // texts of an empty summary).
    Q_INVOKABLE QVariantMap texts(const QVariant &summary) const;
};
