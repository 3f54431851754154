/*
 * Filters picker labels by a case-insensitive substring of the trimmed query, and builds a
 * recipient's display label and numeric id from a JSON object. The QVariant entry points convert
 * the value handed over by QML through qmlvalues::toJson, then delegate to the Json overloads, so
 * a view and C++ code get the same label for the same recipient.
 */
#include "widgets/lookup/lookup_matching.h"

#include "models/qml_values.h"
#include "models/record_fields.h"

namespace {

const QString kNameSeparator = QStringLiteral(" ");
const QString kProfileSeparator = QStringLiteral(" — ");

// A member given as JSON null is as good as absent: the server writes both for "no value".
std::optional<Json> member(const Json &object, const char *key)
{
    // Anything that is not an object reads as absent.
    if (!object.is_object())
        return std::nullopt;
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    return *found;
}

QString usableName(const Json &recipient, const char *key)
{
    // A name counts only when record_fields::text yields one and isBlank rejects it; otherwise the
    // empty result tells the caller to skip that key.
    const std::optional<QString> name = record_fields::text(recipient, key);
    return name && !record_fields::isBlank(*name) ? *name : QString();
}

} // namespace

bool LookupMatching::matches(const QString &label, const QString &query)
{
    // For example, label "Dupont Marie" and query "  MAR " give the needle "mar", which is found.
    const QString needle = query.trimmed().toLower();
    return needle.isEmpty() || label.toLower().contains(needle);
}

QList<int> LookupMatching::matchingIndices(const QStringList &labels, const QString &query)
{
    QList<int> indices;
    // The needle is computed once per call, not once per label, and the rule is the same as in
    // matches.
    const QString needle = query.trimmed().toLower();
    for (int i = 0; i < labels.size(); ++i) {
        if (needle.isEmpty() || labels.at(i).toLower().contains(needle))
            indices.append(i);
    }
    return indices;
}

QString LookupMatching::recipientLabel(const Json &recipient)
{
    QStringList names;
    for (const char *key : {"first_name", "last_name"}) {
        const QString name = usableName(recipient, key);
        if (!name.isEmpty())
            names.append(name);
    }
    // Both names give "Marie Dupont"; a blank last name gives "Marie" with no trailing space,
    // because blank names were never appended.
    QString label = names.join(kNameSeparator);
    if (label.isEmpty()) {
        const std::optional<Json> identifier = member(recipient, "identifier");
        // Reached only when neither name is usable; "Compte" is used when the identifier is absent
        // or JSON null.
        label = identifier ? record_fields::textForm(*identifier) : QStringLiteral("Compte");
    }
    // The profile follows whichever label was chosen: "Marie" with profile " Parent " gives "Marie
    // — Parent". A profile that trims to empty adds nothing.
    if (const std::optional<Json> profile = member(recipient, "profile")) {
        const QString profileText = record_fields::textForm(*profile).trimmed();
        if (!profileText.isEmpty())
            label += kProfileSeparator + profileText;
    }
    return label;
}

std::optional<qint64> LookupMatching::recipientId(const Json &recipient)
{
    // record_fields::wholeNumber is only ever given objects.
    if (!recipient.is_object())
        return std::nullopt;
    return record_fields::wholeNumber(recipient, "id");
}

QString LookupMatching::recipientLabelOf(const QVariant &recipient)
{
    return recipientLabel(qmlvalues::toJson(recipient));
}

QVariant LookupMatching::recipientIdOf(const QVariant &recipient)
{
    const std::optional<qint64> id = recipientId(qmlvalues::toJson(recipient));
    // A QVariant holding nullptr reaches QML as null rather than undefined.
    return id ? QVariant::fromValue(*id) : QVariant::fromValue(nullptr);
}

QStringList LookupMatching::recipientLabels(const QVariant &recipients)
{
    QStringList labels;
    const Json list = qmlvalues::toJson(recipients);
    // Anything but an array yields an empty list rather than an error.
    if (!list.is_array())
        return labels;
    for (const Json &recipient : list)
        labels.append(recipientLabel(recipient));
    return labels;
}
