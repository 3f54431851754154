/*
 * Turns the presence overview's JSON into the texts and flags the check-in board shows. Lookups
 * that can meet a non-object or a missing member return an empty list, false, none or a
 * placeholder word, so a partial overview still yields a board. The titles and details join
 * several members with `shown` and one separator. `isOpen` feeds both the open count and each
 * row's status text. The QR helpers take the base64 out of the image data URL and wrap the decoded
 * bytes again as a PNG data URL.
 */
#include "screens/teacher_presence_screen/teacher_presence_rules.h"

#include "models/record_fields.h"

namespace {

// The member as the server wrote it (texts unchanged, numbers in their own form); `fallback`
// when it is missing or null.
QString shown(const Json &object, const char *key, const QString &fallback = QString())
{
    // A non-object, such as an absent part of the overview passed on as null, gives the fallback
    // instead of a lookup on the wrong type.
    if (!object.is_object())
        return fallback;
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return fallback;
    return record_fields::textForm(*found);
}

// Joins the parts of a title or details line; for example subject "Maths" with no class name gives
// "Maths · ", since the class has an empty fallback.
const QString kSeparator = QStringLiteral(" · ");

} // namespace

namespace teacher_presence {

bool isAdmin(const QStringList &roles)
{
    return roles.contains(QStringLiteral("ROLE_ADMIN"));
}

QList<Json> objectItems(const Json &overview, const char *key)
{
    QList<Json> items;
    // Entries that are not objects are dropped, so a row index means the same thing in the row
    // models built from this list and in the actions that look items up by that index.
    if (!overview.is_object())
        return items;
    const auto list = overview.find(key);
    if (list == overview.end() || !list->is_array())
        return items;
    for (const Json &item : *list) {
        if (item.is_object())
            items.append(item);
    }
    return items;
}

bool autoClose(const Json &overview)
{
    if (!overview.is_object())
        return false;
    const auto flag = overview.find("auto_close_from_timetable");
    // A string "true" or the number 1 leaves the closing off.
    return flag != overview.end() && flag->is_boolean() && flag->get<bool>();
}

std::optional<qint64> itemId(const Json &item)
{
    return item.is_object() ? record_fields::wholeNumber(item, "id") : std::nullopt;
}

bool isOpen(const Json &checkIn)
{
    // Every caller in the code shown passes items from objectItems, so `checkIn` is an object
    // here.
    const auto out = checkIn.find("checked_out_at");
    return out == checkIn.end() || out->is_null();
}

int openCount(const QList<Json> &history)
{
    int open = 0;
    for (const Json &checkIn : history) {
        if (isOpen(checkIn))
            ++open;
    }
    return open;
}

QString openCountText(int openCount)
{
    // For example 2 gives "2 séance(s) en cours à clôturer."; zero and negative counts give the
    // all-closed sentence.
    return openCount > 0 ? QString::number(openCount) + QStringLiteral(" séance(s) en cours à clôturer.")
                         : QStringLiteral("Toutes les séances sont clôturées.");
}

QString autoCloseText(bool autoClose)
{
    return autoClose ? QStringLiteral("Clôture automatique selon l’emploi du temps activée.")
                     : QStringLiteral("Clôture automatique désactivée.");
}

QString sessionTitle(const Json &session)
{
    // For example a session with no subject in class "6e A" reads "Cours · 6e A".
    return shown(session, "subject_name", QStringLiteral("Cours")) + kSeparator + shown(session, "class_name");
}

QString sessionDetails(const Json &session)
{
    return shown(session, "starts_at") + QStringLiteral(" – ") + shown(session, "ends_at") + kSeparator +
           shown(session, "teacher_name");
}

QString attendanceTitle(const Json &checkIn)
{
    return shown(checkIn, "teacher_name", QStringLiteral("Enseignant")) + kSeparator +
           shown(checkIn, "subject_name", QStringLiteral("Cours"));
}

QString entryText(const Json &checkIn)
{
    return QStringLiteral("Entrée : ") + shown(checkIn, "checked_in_at");
}

QString statusText(const Json &checkIn)
{
    if (isOpen(checkIn))
        return QStringLiteral("Séance en cours");
    QString text = QStringLiteral("Sortie : ") + shown(checkIn, "checked_out_at");
    // Only the exact text "automatic" adds the suffix; any other value or a missing member leaves
    // the plain exit time.
    if (record_fields::text(checkIn, "closure_method") == QLatin1String("automatic"))
        text += QStringLiteral(" · automatique");
    return text;
}

std::optional<QByteArray> qrImage(const Json &qr)
{
    const QString image = record_fields::text(qr, "image").value_or(QString());
    // The text before the comma is not examined, so the media type the server gave plays no part.
    const qsizetype comma = image.indexOf(QLatin1Char(','));
    if (comma < 0)
        return std::nullopt;
    // Standard base64 only: padded to whole groups of four, and any character outside the
    // alphabet (blanks and line breaks included) refuses the image.
    const QByteArray payload = image.mid(comma + 1).toUtf8();
    // Checked before decoding: a 10-character payload is refused here, while a 12-character one
    // goes on to the alphabet check.
    if (payload.size() % 4 != 0)
        return std::nullopt;
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(payload, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

QString imageSource(const QByteArray &image)
{
    // The bytes are encoded again because the decode already threw away the server's own text; the
    // result is always labelled PNG.
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(image.toBase64());
}

QString qrTeacherName(const Json &qr)
{
    return shown(qr, "teacher_name");
}

QString payrollText(const Json &summary)
{
    // With every member missing this gives "0 h validées · 0 FCFA".
    return shown(summary, "completed_hours", QStringLiteral("0")) + QStringLiteral(" h validées · ") +
           shown(summary, "amount", QStringLiteral("0")) + QLatin1Char(' ') +
           shown(summary, "currency", QStringLiteral("FCFA"));
}

QString checkInDoneText(bool queued)
{
    // `queued` is the flag from the mutation outcome: true when the change was stored for later
    // sending rather than applied now.
    return queued ? QStringLiteral("Pointage enregistré hors ligne.") : QStringLiteral("Présence enregistrée.");
}

} // namespace teacher_presence
