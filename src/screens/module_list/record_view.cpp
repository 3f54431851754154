/*
 * Builds the title, detail lines and optional right-hand figure that a record list shows for one
 * record. It picks a builder by module key from a fixed table, and falls back to the module label
 * and the record's full text for any other key. Builders read members through member(), which
 * returns a shared null for a missing member or a non-map record. A missing member therefore
 * becomes empty text or one of the fixed French defaults. The text helpers for persons, labels,
 * channels, statuses and delivery summaries are exported alongside viewFor.
 */
#include "screens/module_list/record_view.h"

#include "models/amount_text.h"
#include "models/record_fields.h"

#include <QtCore/QStringList>

#include <array>
#include <utility>

namespace recordview {
namespace {

// member() returns this by reference for missing members, so it has to live as long as the program
// rather than be a local.
const Json kNull;

const QString kBullet = QStringLiteral(" • ");

const Json &member(const Json &record, const char *key)
{
    // A record that is not a map, such as an array, a string or null, reads as having no members
    // at all.
    if (!record.is_object())
        return kNull;
    const auto it = record.find(key);
    return it == record.end() ? kNull : *it;
}

// A member's text form; none when it is missing or null.
std::optional<QString> field(const Json &record, const char *key)
{
    // Both a missing member and a null member give none. Any other value, including an empty
    // string or 0, gives its text form.
    const Json &value = member(record, key);
    if (value.is_null())
        return std::nullopt;
    return record_fields::textForm(value);
}

QString fieldOr(const Json &record, const char *key, const QString &fallback = QString())
{
    // The fallback replaces only a missing or null member; a member holding an empty string still
    // shows as empty.
    return field(record, key).value_or(fallback);
}

QString lines(const QStringList &parts)
{
    return parts.join(QLatin1Char('\n'));
}

QString pupil(const Json &record)
{
    return person(member(record, "student"));
}

QString subject(const Json &record)
{
    return label(member(record, "subject"));
}

QString groupClass(const Json &record)
{
    return label(member(record, "group_class"));
}

QString orDefault(const QString &text, const QString &fallback)
{
    // Unlike fieldOr, this also replaces an empty text. That matters because subject() returns
    // empty text when the member is missing or has no name.
    return text.isEmpty() ? fallback : text;
}

RecordView note(const Json &r)
{
    return {orDefault(subject(r), QStringLiteral("Évaluation")),
            lines({pupil(r) + kBullet + fieldOr(r, "evaluation_date"),
                   fieldOr(r, "evaluation_type") + QLatin1Char(' ') + fieldOr(r, "period")}),
            fieldOr(r, "score", QStringLiteral("-"))};
}

RecordView studentDocument(const Json &r)
{
    const Json &version = member(r, "version");
    const Json noVersion = Json::object();
    // A version that is not a map is replaced by an empty object. The version line then still
    // reads "v1 • " with the defaults.
    const Json &v = version.is_object() ? version : noVersion;
    // Only the exact string "family" shows "Famille"; any other value, including a missing one,
    // shows "Personnel".
    return {fieldOr(r, "title", QStringLiteral("Document privé")),
            lines({pupil(r) + kBullet + fieldOr(r, "category"),
                   QLatin1Char('v') + fieldOr(v, "number", QStringLiteral("1")) + kBullet + fieldOr(v, "filename")}),
            member(r, "visibility") == "family" ? QStringLiteral("Famille") : QStringLiteral("Personnel")};
}

RecordView reportCard(const Json &r)
{
    return {pupil(r), lines({fieldOr(r, "period") + kBullet + fieldOr(r, "academic_year"), fieldOr(r, "appreciation")}),
            lines({QStringLiteral("Moy. ") + fieldOr(r, "average", QStringLiteral("-")),
                   QStringLiteral("Rang ") + fieldOr(r, "rank", QStringLiteral("-"))})};
}

RecordView attendance(const Json &r)
{
    // The observation line falls back to the subject's name only when "observation" is missing or
    // null.
    return {pupil(r),
            lines({fieldOr(r, "date") + kBullet + fieldOr(r, "state"), fieldOr(r, "observation", subject(r))}),
            std::nullopt};
}

RecordView sanction(const Json &r)
{
    // A present "hours" such as 2 shows as the figure "2 h"; without it the card has no figure.
    const std::optional<QString> hours = field(r, "hours");
    return {fieldOr(r, "type", QStringLiteral("Sanction")) + QStringLiteral(" — ") + pupil(r),
            fieldOr(r, "date") + kBullet + fieldOr(r, "reason"),
            hours ? std::optional<QString>(*hours + QStringLiteral(" h")) : std::nullopt};
}

RecordView timetable(const Json &r)
{
    return {orDefault(subject(r), QStringLiteral("Cours")),
            lines({fieldOr(r, "day") + kBullet + fieldOr(r, "starts_at") + QStringLiteral("–") + fieldOr(r, "ends_at"),
                   groupClass(r) + kBullet + person(member(r, "teacher"))}),
            label(member(r, "room"))};
}

RecordView courseContent(const Json &r)
{
    return {fieldOr(r, "title", QStringLiteral("Cours")),
            lines({subject(r) + kBullet + fieldOr(r, "course_date"),
                   QStringLiteral("Devoir : ") + fieldOr(r, "homework", QStringLiteral("Aucun"))}),
            std::nullopt};
}

RecordView resource(const Json &r)
{
    return {fieldOr(r, "title", QStringLiteral("Ressource")),
            lines({subject(r) + kBullet + groupClass(r), fieldOr(r, "description", fieldOr(r, "url"))}), std::nullopt};
}

RecordView payment(const Json &r)
{
    return {pupil(r),
            lines({fieldOr(r, "date") + kBullet + fieldOr(r, "mode"),
                   QStringLiteral("Reçu ") + fieldOr(r, "receipt_number", QStringLiteral("-"))}),
            amountText(member(r, "amount"))};
}

RecordView fee(const Json &r)
{
    return {fieldOr(r, "type", QStringLiteral("Frais scolaire")),
            QStringLiteral("Échéance : ") + fieldOr(r, "due_date", QStringLiteral("non définie")),
            amountText(member(r, "amount"))};
}

RecordView cash(const Json &r)
{
    // Only the type "recette" counts as income. Anything else, including a missing type, shows as
    // an expense with a minus sign (U+2212) before the amount.
    const bool income = member(r, "type") == "recette";
    QString first = fieldOr(r, "date") + kBullet + (income ? QStringLiteral("Recette") : QStringLiteral("Dépense"));
    const Json &mode = member(r, "mode");
    // The mode is appended only when it is a non-empty string; unlike fields read through fieldOr,
    // a number here is not shown.
    if (mode.is_string() && !mode.get_ref<const std::string &>().empty())
        first += kBullet + json::toQString(mode.get_ref<const std::string &>());
    return {fieldOr(r, "category", QStringLiteral("Mouvement de caisse")),
            lines({first, fieldOr(r, "description", fieldOr(r, "reference"))}),
            (income ? QStringLiteral("+") : QStringLiteral("\u2212")) + amountText(member(r, "amount"))};
}

RecordView message(const Json &r)
{
    const QString sender = person(member(r, "sender"));
    const Json &subjectValue = member(r, "subject");
    QString title = QStringLiteral("Message de ") + sender;
    // The subject replaces the default "Message de <sender>" only when it is a string that isBlank
    // does not reject.
    if (subjectValue.is_string()) {
        const QString text = json::toQString(subjectValue.get_ref<const std::string &>());
        if (!record_fields::isBlank(text))
            title = text;
    }
    return {title, lines({sender + kBullet + fieldOr(r, "sent_at"), fieldOr(r, "content")}), std::nullopt};
}

RecordView notification(const Json &r)
{
    return {fieldOr(r, "title", QStringLiteral("Notification")),
            lines({fieldOr(r, "created_at"), fieldOr(r, "message")}) + deliverySummary(member(r, "deliveries")),
            std::nullopt};
}

RecordView notificationDelivery(const Json &r)
{
    QStringList details{
        personName(member(r, "recipient")) + kBullet + channelLabel(member(r, "channel")),
        fieldOr(r, "destination", QStringLiteral("Destination indisponible")) + kBullet + fieldOr(r, "updated_at"),
    };
    // The error line is added only when "last_error" is present and not null.
    if (const std::optional<QString> error = field(r, "last_error"))
        details.append(*error);
    return {fieldOr(r, "title", QStringLiteral("Notification")), lines(details), statusLabel(member(r, "status"))};
}

using ViewBuilder = RecordView (*)(const Json &);

// viewFor searches this table linearly; a key that is not listed gets the generic view.
constexpr std::array<std::pair<const char *, ViewBuilder>, 14> kViews{{
    {"notes", note},
    {"student_documents", studentDocument},
    {"report_cards", reportCard},
    {"attendance", attendance},
    {"sanctions", sanction},
    {"timetable", timetable},
    {"course_content", courseContent},
    {"resources", resource},
    {"payments", payment},
    {"fees", fee},
    {"cash", cash},
    {"messages", message},
    {"notifications", notification},
    {"notification_deliveries", notificationDelivery},
}};

// The label of a known code, or the value's own text (empty when it is missing).
QString codeLabel(const Json &value, std::initializer_list<std::pair<const char *, const char *>> labels)
{
    // Null, which is also how a missing member arrives, gives empty text rather than the text form
    // of null.
    if (value.is_null())
        return QString();
    const QString text = record_fields::textForm(value);
    // Codes are matched against the value's text form. For example, status "sent" gives "Envoyée",
    // while an unlisted "bounced" stays "bounced".
    for (const auto &[code, shown] : labels) {
        if (text == QLatin1String(code))
            return QString::fromUtf8(shown);
    }
    return text;
}

} // namespace

RecordView viewFor(const QString &moduleKey, const Json &record)
{
    for (const auto &[key, build] : kViews) {
        if (moduleKey == QLatin1String(key))
            return build(record);
    }
    // For example, the key "class_groups" gives the title "class groups", the whole record's text
    // as details, and no figure.
    return {moduleLabel(moduleKey), record_fields::textForm(record), std::nullopt};
}

QString moduleLabel(const QString &key)
{
    QString label = key;
    return label.replace(QLatin1Char('_'), QLatin1Char(' '));
}

QString person(const Json &value)
{
    if (!value.is_object())
        return QString();
    QStringList names;
    // Blank or non-string names are skipped. A map with only a last name shows just that name, and
    // one with both shows them joined by a single space.
    for (const char *key : {"first_name", "last_name"}) {
        const std::optional<QString> name = json::stringMember(value, key);
        if (name && !record_fields::isBlank(*name))
            names.append(*name);
    }
    if (!names.isEmpty())
        return names.join(QLatin1Char(' '));
    // The identifier wins when it is present and not null, even if it is empty; the matricule is
    // read only when the identifier is missing or null.
    return field(value, "identifier").value_or(fieldOr(value, "matricule"));
}

QString label(const Json &value)
{
    if (!value.is_object())
        return QString();
    return fieldOr(value, "name");
}

QString personName(const Json &value)
{
    const QString fallback = QStringLiteral("Destinataire");
    if (!value.is_object())
        return fallback;
    // The name wins when it is present and not null, even if it is empty; otherwise the identifier
    // is used, then "Destinataire".
    return field(value, "name").value_or(fieldOr(value, "identifier", fallback));
}

QString channelLabel(const Json &value)
{
    return codeLabel(
        value,
        {{"internal", "Quillmar"}, {"push", "Push"}, {"email", "Email"}, {"sms", "SMS"}, {"whatsapp", "WhatsApp"}});
}

QString statusLabel(const Json &value)
{
    return codeLabel(value, {{"queued", "En attente"},
                             {"processing", "En cours"},
                             {"sent", "Envoyée"},
                             {"delivered", "Livrée"},
                             {"failed", "Échec"},
                             {"skipped", "Ignorée"}});
}

QString deliverySummary(const Json &value)
{
    if (!value.is_array() || value.empty())
        return QString();
    QStringList entries;
    for (const Json &delivery : value) {
        // Entries that are not maps are skipped.
        if (delivery.is_object())
            entries.append(channelLabel(member(delivery, "channel")) + QStringLiteral(": ") +
                           statusLabel(member(delivery, "status")));
    }
    // For example, deliveries email/sent and sms/failed give "\nEmail: Envoyée • SMS: Échec".
    return QLatin1Char('\n') + entries.join(kBullet);
}

} // namespace recordview
