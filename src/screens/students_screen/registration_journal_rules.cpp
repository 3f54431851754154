/*
 * Turns registration maps and offline conflicts into the texts the registration journal shows:
 * one-line summaries, status icons, labels and keys, row subtitles, conflict lines and the message
 * after a decision. Every function depends only on its arguments. The summary uses the "student"
 * and "class" objects when they are objects, then the display labels stored on the map, then the
 * fixed words "Élève" and "Classe".
 */
#include "screens/students_screen/registration_journal_rules.h"

#include "services/offline_store.h"
#include "services/registration_conflict.h"

namespace registrationjournal {

namespace {

// A member that is a non-empty text; a bare id or a number in its place is no label.
std::optional<QString> textMember(const Json &object, const char *key)
{
    const std::optional<QString> text = json::stringMember(object, key);
    // Text made only of spaces counts as missing too, so the caller falls back.
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    // The text is returned untrimmed; the trim above is only used for the test.
    return text;
}

// The member when it is an object: a "student" or "class" given as a bare id falls back to the
// display labels, like a missing one.
const Json *objectMember(const Json &object, const char *key)
{
    const auto found = object.find(key);
    // The pointer points into the map and is valid only as long as the map lives.
    return found != object.end() && found->is_object() ? &*found : nullptr;
}

QString pupilPart(const Json &registration)
{
    if (const Json *student = objectMember(registration, "student")) {
        const QString last = json::stringMember(*student, "last_name").value_or(QString());
        const QString first = json::stringMember(*student, "first_name").value_or(QString());
        // Missing names become empty: a last name alone gives that name without a trailing space,
        // and no names at all give an empty part, never "Élève".
        return (last + u' ' + first).trimmed();
    }
    return textMember(registration, "client_display_student").value_or(QStringLiteral("Élève"));
}

QString classPart(const Json &registration)
{
    // A class object with no usable name falls through to the display label.
    if (const Json *schoolClass = objectMember(registration, "class")) {
        if (const std::optional<QString> name = textMember(*schoolClass, "name"))
            return *name;
    }
    return textMember(registration, "client_display_class").value_or(QStringLiteral("Classe"));
}

} // namespace

QString registrationSummary(const std::optional<Json> &registration)
{
    // Both an empty optional and, for example, an array give the unavailable text.
    if (!registration || !registration->is_object())
        return QStringLiteral("Version serveur indisponible");
    return pupilPart(*registration) + QStringLiteral(" — ") + classPart(*registration);
}

SyncStatus syncStatus(const Json &row)
{
    const std::optional<QString> status = json::stringMember(row, "sync_status");
    // A missing or non-string status never matches, so it and any unknown value count as synced.
    if (status == QLatin1String("pending"))
        return SyncStatus::Pending;
    if (status == QLatin1String("review"))
        return SyncStatus::Review;
    return SyncStatus::Synced;
}

QString statusIcon(SyncStatus status)
{
    switch (status) {
    case SyncStatus::Pending:
        return QStringLiteral("cloud_upload");
    case SyncStatus::Review:
        return QStringLiteral("warning");
    case SyncStatus::Synced:
        // Synced breaks out so the text after the switch also covers any value outside the enum.
        break;
    }
    return QStringLiteral("cloud_done");
}

QString statusLabel(SyncStatus status)
{
    switch (status) {
    case SyncStatus::Pending:
        return QStringLiteral("En attente");
    case SyncStatus::Review:
        return QStringLiteral("À vérifier");
    case SyncStatus::Synced:
        break;
    }
    return QStringLiteral("Synchronisée");
}

QString statusKey(SyncStatus status)
{
    switch (status) {
    case SyncStatus::Pending:
        return QStringLiteral("pending");
    case SyncStatus::Review:
        return QStringLiteral("review");
    case SyncStatus::Synced:
        break;
    }
    return QStringLiteral("synced");
}

QString typeLabel(const Json &row)
{
    // Any other type, or none, reads as a first registration.
    return json::stringMember(row, "type") == QLatin1String("reinscription") ? QStringLiteral("Réinscription")
                                                                             : QStringLiteral("Inscription");
}

QString rowSubtitle(const Json &row)
{
    QString date;
    if (const auto found = row.find("registration_date"); found != row.end() && !found->is_null())
        date = found->is_string() ? json::toQString(found->get<std::string>()) : json::toQString(found->dump());
    return date + QStringLiteral(" · ") + typeLabel(row);
}

QString conflictHeading(qsizetype count)
{
    // For example, a count of 2 gives "À vérifier (2)".
    return QStringLiteral("À vérifier (") + QString::number(count) + u')';
}

QString serverLine(const OfflineConflict &conflict)
{
    return QStringLiteral("Serveur : ") + registrationSummary(conflict.existing);
}

QString localLine(const OfflineConflict &conflict)
{
    return QStringLiteral("Local : ") + registrationSummary(conflict.localPayload);
}

QString successMessage(RegistrationConflictStrategy strategy)
{
    // Every strategy other than keepServer gets the merge message.
    return strategy == RegistrationConflictStrategy::keepServer
               ? QStringLiteral("Version serveur conservée.")
               : QStringLiteral("Informations locales fusionnées avec la version serveur.");
}

} // namespace registrationjournal
