/*
 * Stateless helpers for the infirmary screen and its forms: the role check, card text built from
 * visit JSON, the readiness test for a visit, the protocol request body and the failure message.
 * Callers may use them in any order.
 */
#include "screens/infirmary_screen/infirmary_rules.h"

#include "common/local_date_time.h"
#include "models/record_fields.h"
#include "screens/common/member_text.h"

namespace infirmary {

bool canManage(const QStringList &roles)
{
    // Either role is enough; each is matched exactly, case included.
    return roles.contains(QStringLiteral("ROLE_ADMIN")) || roles.contains(QStringLiteral("ROLE_INFIRMIER"));
}

QString visitDate(const Json &value)
{
    // A value that is missing or cannot be read as a date yields no moment and is shown as the
    // dash.
    const std::optional<QDateTime> moment = screens::localDateTime(value);
    if (!moment)
        return QStringLiteral("—");
    return moment->toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString visitTitle(const Json &visit)
{
    QString name = QStringLiteral("Élève");
    // Falls back to "Élève" when student is not an object or has no name. A missing reason leaves
    // the title ending in " · ".
    if (const std::optional<Json> student = record_fields::object(visit, "student"))
        name = record_fields::textOr(*student, "name", name);
    return name + QStringLiteral(" · ") + screens::memberText(visit, "reason").value_or(QString());
}

QString visitSubtitle(const Json &visit)
{
    // A missing visited_at is passed on as JSON null, which visitDate shows as "—".
    const auto at = visit.find("visited_at");
    QString subtitle = visitDate(at == visit.end() ? Json() : *at);
    if (const std::optional<QString> care = screens::memberText(visit, "care_provided"))
        subtitle += QStringLiteral("\nSoins : ") + *care;
    if (const std::optional<QString> incident = screens::memberText(visit, "incident"))
        subtitle += QStringLiteral("\nIncident : ") + *incident;
    return subtitle;
}

bool visitReady(std::optional<qint64> studentId, const QString &reason)
{
    return studentId.has_value() && !reason.trimmed().isEmpty();
}

Json protocolBody(qint64 studentId, const QString &protocol, const QString &reviewDueAt)
{
    Json body = Json::object();
    body["student_id"] = studentId;
    body["protocol"] = json::toStd(protocol);
    body["review_due_at"] = json::toStd(reviewDueAt);
    return body;
}

QString failureText(const QString &what, const QString &message)
{
    // With "Passage non enregistré" and a blank message, only the first text is returned; with
    // "timeout", the result is "Passage non enregistré : timeout", and the message is not trimmed.
    return message.trimmed().isEmpty() ? what : what + QStringLiteral(" : ") + message;
}

} // namespace infirmary
