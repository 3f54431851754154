/*
 * Reads an establishment's fields from a QML value, unwrapping a JavaScript value first. Null, or
 * anything that cannot convert to a map, counts as no establishment, which yields empty fields and
 * the default texts.
 */
#include "widgets/establishment_logo/establishment_logo_texts.h"

#include <QtCore/QVariantMap>
#include <QtQml/QJSValue>

namespace {

// From QML the map may arrive still wrapped as a JavaScript value.
QVariant unwrapped(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        return value.value<QJSValue>().toVariant();
    return value;
}

bool present(const QVariant &establishment)
{
    const QVariant value = unwrapped(establishment);
    return value.isValid() && !value.isNull() && value.canConvert<QVariantMap>();
}

QVariantMap fields(const QVariant &establishment)
{
    return present(establishment) ? unwrapped(establishment).toMap() : QVariantMap();
}

} // namespace

QString EstablishmentLogoTexts::logoUrl(const QVariant &establishment)
{
    return fields(establishment).value(QStringLiteral("resolvedLogoUrl")).toString();
}

QString EstablishmentLogoTexts::identity(const QVariant &establishment)
{
    const QString id = present(establishment) ? fields(establishment).value(QStringLiteral("id")).toString()
                                              : QStringLiteral("quillmar");
    const QString url = logoUrl(establishment);
    // For example, id "42" with no logo gives "42-default"; a map without an id gives an empty id
    // before the hyphen.
    return id + QLatin1Char('-') + (url.isEmpty() ? QStringLiteral("default") : url);
}

QString EstablishmentLogoTexts::accessibleLabel(const QVariant &establishment)
{
    const QString name = fields(establishment).value(QStringLiteral("name")).toString();
    // Without a name, the generic French label is used.
    return name.isEmpty() ? QStringLiteral("Logo de l’établissement") : QStringLiteral("Logo ") + name;
}
