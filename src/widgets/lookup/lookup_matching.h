#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The type-ahead pickers' rules: which labels a typed query keeps, and how a recipient of the
// reference data is named and identified. The pickers filter a list already loaded, locally.
class QUILLMAR_EXPORT LookupMatching : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit LookupMatching(QObject *parent = nullptr) : QObject(parent) {}

    // The lower-cased label contains the trimmed, lower-cased query; a blank query matches all.
    Q_INVOKABLE static bool matches(const QString &label, const QString &query);
    // The positions of the matching labels, in list order, without any limit.
    Q_INVOKABLE static QList<int> matchingIndices(const QStringList &labels, const QString &query);

    // The first and last names that are non-blank texts, joined by one space as they stand; else
    // the identifier's text form, else "Compte"; then " — " and the trimmed profile when there is one.
    static QString recipientLabel(const Json &recipient);
    // The recipient's "id" when it is a JSON number (fractions cut towards zero).
    static std::optional<qint64> recipientId(const Json &recipient);

    // The same for recipients handed over by a view (maps of the reference data).
    Q_INVOKABLE static QString recipientLabelOf(const QVariant &recipient);
    // A number, or null when the recipient has no usable id.
    Q_INVOKABLE static QVariant recipientIdOf(const QVariant &recipient);
    // The label of every recipient of the list, in order.
    Q_INVOKABLE static QStringList recipientLabels(const QVariant &recipients);
};
