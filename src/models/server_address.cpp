#include "models/server_address.h"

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

std::optional<QString> resolvedServerAddress(const QString &address, const QString &apiBaseUrl)
{
    QString text = address.trimmed().replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (text.isEmpty())
        return std::nullopt;

    const QUrl given(text);
    if (!given.scheme().isEmpty())
        return webText(given);

    // "//host/x" (also a share path "\\host\x") names another host: it is no path on the API's.
    if (text.startsWith(QLatin1String("//")))
        return std::nullopt;

    const QUrl base(apiBaseUrl.trimmed());
    if (!isWebAddress(base))
        return std::nullopt;
    if (!text.startsWith(QLatin1Char('/')))
        text.prepend(QLatin1Char('/'));
    const QUrl reference(text);
    if (!reference.isValid())
        return std::nullopt;
    return webText(base.resolved(reference));
}

std::optional<QString> resolvedServerAddress(const QString &address)
{
    return resolvedServerAddress(address, QStringLiteral(QUILLMAR_API_BASE_URL));
}
