/*
 * Helpers for the fake API routes: decoding request queries, accent-free text matching, reading
 * and checking members of JSON records, wrapping answers in a data and meta envelope, and local
 * date texts. The checking helpers never return on failure. They throw FakeApiError with an HTTP
 * status, an error code and a message, so a route stops at the first bad member.
 */
#include "support/fake_api_util.h"

#include "support/fake_api.h"

#include <QtCore/QDateTime>
#include <QtCore/QRandomGenerator>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

namespace fake_api {

QString randomHex(int bytes)
{
    // Leaving the bytes uninitialized is harmless because the loop overwrites each one. Hex
    // doubles the length, so randomHex(4) gives 8 characters.
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char &byte : raw)
        byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(raw.toHex());
}

QList<QPair<QString, QString>> decodedQuery(const QString &target)
{
    const qsizetype mark = target.indexOf(u'?');
    // With no "?" there is no query, so the result is an empty list rather than the whole path
    // read as a query.
    if (mark < 0)
        return {};
    QString encoded = target.mid(mark + 1);
    // Form encoding sends a blank as "+", which QUrlQuery would keep as a plus sign. Rewriting it
    // as %20 first makes "q=Kon%C3%A9+A" decode to "Koné A", while a real plus sent as %2B still
    // decodes to "+".
    encoded.replace(u'+', QLatin1String("%20"));
    return QUrlQuery(encoded).queryItems(QUrl::FullyDecoded);
}

QString folded(const QString &text)
{
    QString plain;
    // Form D splits "é" into "e" plus a combining accent. Dropping the non-spacing marks and
    // lowering the rest turns "Koné" into "kone".
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.category() != QChar::Mark_NonSpacing)
            plain.append(c.toLower());
    }
    return plain;
}

bool jsonListHas(const Json &list, qint64 id)
{
    if (!list.is_array())
        return false;
    for (const Json &item : list) {
        // Only integer items count, so the string "3" or the float 3.0 never matches id 3.
        if (item.is_number_integer() && item.get<qint64>() == id)
            return true;
    }
    return false;
}

namespace {

QString scalarText(const Json &value)
{
    if (value.is_string())
        return json::toQString(value.get<std::string>());
    // Numbers and booleans read as their JSON text: 3 reads "3" and true reads "true", so the
    // query value "true" matches a boolean member.
    if (value.is_number() || value.is_boolean())
        return json::toQString(value.dump());
    // Null, objects and arrays read as an empty text.
    return QString();
}

} // namespace

bool memberMatches(const Json &record, const QString &name, const QString &value)
{
    const std::string key = json::toStd(name);
    // A member that exists decides the match on its own, even when it differs; the "_id" fallbacks
    // are tried only when it is absent.
    if (record.contains(key))
        return scalarText(record[key]) == value;
    if (name.endsWith(QLatin1String("_id"))) {
        const std::string base = json::toStd(name.chopped(3));
        if (record.contains(base) && record[base].is_object() && record[base].contains("id"))
            return scalarText(record[base]["id"]) == value;
        // A record without "class" may hold its class inside "group_class", so "class_id" then
        // reads group_class.class.id.
        if (base == "class" && record.contains("group_class") && record["group_class"].is_object())
            return scalarText(record["group_class"]["class"]["id"]) == value;
    }
    return false;
}

std::optional<qint64> studentIdOf(const Json &record)
{
    // A direct integer "student_id" wins. A non-integer "student_id" falls through to the nested
    // "student" object.
    if (record.contains("student_id") && record["student_id"].is_number_integer())
        return record["student_id"].get<qint64>();
    if (record.contains("student") && record["student"].is_object() && record["student"].contains("id") &&
        record["student"]["id"].is_number_integer())
        return record["student"]["id"].get<qint64>();
    return std::nullopt;
}

Json envelope(Json data, Json meta)
{
    // Any "api_version" the caller put in meta is overwritten.
    meta["api_version"] = "1.0";
    return Json{{"data", std::move(data)}, {"meta", std::move(meta)}};
}

QString nowText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QString todayText()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

QString academicYear()
{
    const QDate today = QDate::currentDate();
    // The academic year starts in September. In March, start is the previous year; from September
    // on, start is the current year.
    const int start = today.month() >= 9 ? today.year() : today.year() - 1;
    return QStringLiteral("%1-%2").arg(start).arg(start + 1);
}

// These four helpers differ only in status and code. conflict also carries the existing record as
// the error's fourth field.
void invalid(const QString &message)
{
    throw FakeApiError{422, QStringLiteral("validation_failed"), message, {}};
}

void notFound(const QString &message)
{
    throw FakeApiError{404, QStringLiteral("not_found"), message, {}};
}

void conflict(const QString &code, const QString &message, Json existing)
{
    throw FakeApiError{409, code, message, std::move(existing)};
}

void forbidden()
{
    throw FakeApiError{403, QStringLiteral("forbidden"), QStringLiteral("Action réservée à un autre profil."), {}};
}

QString textOf(const Json &object, const char *key)
{
    // A member that is missing or not a string, including a number, reads as empty, as does any
    // object that is not a JSON object.
    if (!object.is_object() || !object.contains(key) || !object[key].is_string())
        return QString();
    return json::toQString(object[key].get<std::string>()).trimmed();
}

QString required(const Json &object, const char *key, const QString &message)
{
    const QString text = textOf(object, key);
    // Because textOf trims, a member of blanks counts as missing.
    if (text.isEmpty())
        invalid(message);
    return text;
}

qint64 requiredId(const Json &object, const char *key, const QString &message)
{
    // Only JSON integers pass; a string such as "12" fails with 422.
    if (!object.is_object() || !object.contains(key) || !object[key].is_number_integer())
        invalid(message);
    return object[key].get<qint64>();
}

} // namespace fake_api
