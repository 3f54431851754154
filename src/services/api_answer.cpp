/*
 * Reads the server's answer envelope and builds request addresses for the endpoint methods, with
 * no shared state. The envelope readers fall back to empty results rather than throwing when
 * "data" is missing or has the wrong shape.
 */
#include "services/api_answer.h"

#include <QtCore/QStringList>
#include <QtCore/QUrl>

namespace api_answer {

Json dataObject(const Json &document)
{
    return document.contains("data") ? json::asObject(document["data"]) : Json::object();
}

bool wasQueued(const Json &document)
{
    const Json data = dataObject(document);
    const auto queued = data.find("queued");
    // Only a JSON boolean true counts: a string "true" or a number 1 reads as not queued.
    return queued != data.end() && queued->is_boolean() && queued->get<bool>();
}

QList<Json> recordList(const Json &document)
{
    QList<Json> records;
    const auto data = document.find("data");
    if (data == document.end() || !data->is_array())
        return records;
    for (const Json &item : *data) {
        if (item.is_object())
            records.append(item);
    }
    return records;
}

QList<Json> recordList(Json &&document)
{
    QList<Json> records;
    const auto data = document.find("data");
    if (data == document.end() || !data->is_array())
        return records;
    // Reserves room for every item, counting the non-objects that are then skipped.
    records.reserve(qsizetype(data->size()));
    for (Json &item : *data) {
        if (item.is_object())
            records.append(std::move(item));
    }
    return records;
}

QString formEncoded(const QString &text)
{
    // The blank is left unencoded so it can become "+" next: "a b&c" gives "a+b%26c".
    QByteArray encoded = QUrl::toPercentEncoding(text, QByteArrayLiteral(" "));
    encoded.replace(' ', '+');
    return QString::fromLatin1(encoded);
}

QString withQuery(const QString &path, const QueryItems &items)
{
    QStringList pairs;
    for (const auto &[name, value] : items)
        pairs.append(formEncoded(name) + u'=' + formEncoded(value));
    // No items give the bare path, never a trailing "?": ("q", "a b") on "/x" gives "/x?q=a+b".
    return pairs.isEmpty() ? path : path + u'?' + pairs.join(u'&');
}

QString pathSegment(const QString &reference)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(reference, QByteArrayLiteral("!*'()")));
}

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // The scheme is lowercased first, so "HTTPS" passes; an address with an empty host is refused.
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

} // namespace api_answer
