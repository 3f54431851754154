#include "models/api_establishment.h"

#include "models/record_fields.h"

#include <QtCore/QUrl>

namespace {

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

std::optional<QString> webText(const QUrl &url)
{
    if (!isWebAddress(url))
        return std::nullopt;
    // Resolving an absolute address removes its dot segments; QUrl::NormalizePathSegments of
    // Qt 6.4 turns "a/./b/../" into "a//".
    return url.resolved(url).toString(QUrl::FullyEncoded);
}

} // namespace

ApiEstablishment ApiEstablishment::fromJson(const Json &object)
{
    ApiEstablishment establishment;
    establishment.id = record_fields::wholeNumberOr(object, "id", 0);
    establishment.name = record_fields::textOr(object, "name", {});
    establishment.logoUrl = record_fields::text(object, "logo_url");
    if (!establishment.logoUrl)
        establishment.logoUrl = record_fields::text(object, "logo");
    return establishment;
}

std::optional<QString> ApiEstablishment::resolvedLogoUrl(const QString &apiBaseUrl) const
{
    if (!logoUrl)
        return std::nullopt;
    QString address = logoUrl->trimmed().replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (address.isEmpty())
        return std::nullopt;

    const QUrl given(address);
    if (!given.scheme().isEmpty())
        return webText(given);

    // "//host/x" (also a share path "\\host\x") names another host: it is no path on the API's.
    if (address.startsWith(QLatin1String("//")))
        return std::nullopt;

    const QUrl base(apiBaseUrl.trimmed());
    if (!isWebAddress(base))
        return std::nullopt;
    if (!address.startsWith(QLatin1Char('/')))
        address.prepend(QLatin1Char('/'));
    const QUrl reference(address);
    if (!reference.isValid())
        return std::nullopt;
    return webText(base.resolved(reference));
}

std::optional<QString> ApiEstablishment::resolvedLogoUrl() const
{
    return resolvedLogoUrl(QStringLiteral(QUILLMAR_API_BASE_URL));
}
