/*
 * Endpoint methods for teacher presence, orientation, admissions, meetings, activity
 * authorizations, extracurricular activities and announcements. Each one builds a JSON body, calls
 * send with SendOptions and unwraps the answer with the api_answer helpers. Reads and plain posts
 * call send directly. Changes that carry an Idempotency-Key capture a QPointer to the client
 * before their first suspension, wait for a fresh key, and then send through ensureOpen(self).
 * Most of those keyed changes also turn queueOnFailure off.
 */
#include "services/api_client.h"

#include "services/api_answer.h"
#include "services/api_client_open.h"
#include "services/api_exception.h"

using namespace api_answer;

QCoro::Task<Json> ApiClient::teacherPresenceOverview()
{
    const QString path = QStringLiteral("/api/teacher-presence");
    const SendOptions options;
    // Reads use default SendOptions: no body and no Idempotency-Key of their own.
    const Json document = co_await send(kGet, path, options);
    co_return dataObject(document);
}

QCoro::Task<bool> ApiClient::teacherCheckIn(QString method, std::optional<QString> scanCode, qint64 timetableSessionId)
{
    Json body = Json::object();
    body["timetable_session_id"] = timetableSessionId;
    body["method"] = json::toStd(method);
    // The scan code is trimmed; when it is absent or blank, the key is left out rather than sent
    // empty.
    if (scanCode && !scanCode->trimmed().isEmpty())
        body["scan_code"] = json::toStd(scanCode->trimmed());
    SendOptions options;
    options.body = std::move(body);
    const QString path = QStringLiteral("/api/teacher-presence/check-in");
    const Json document = co_await send(kPost, path, options);
    // True means the answer was the synthetic one of a change kept in the outbox, not the server's
    // own.
    co_return wasQueued(document);
}

QCoro::Task<bool> ApiClient::teacherCheckOut(qint64 checkInId)
{
    SendOptions options;
    // Check-out always sends the method "manual".
    options.body = Json{{"method", "manual"}};
    const QString path =
        QStringLiteral("/api/teacher-presence/") + QString::number(checkInId) + QStringLiteral("/check-out");
    const Json document = co_await send(kPost, path, options);
    co_return wasQueued(document);
}

QCoro::Task<Json> ApiClient::teacherPresenceSettings()
{
    const QString path = QStringLiteral("/api/settings/teacher-presence");
    const SendOptions options;
    const Json document = co_await send(kGet, path, options);
    co_return dataObject(document);
}

QCoro::Task<Json> ApiClient::updateTeacherPresenceSettings(bool autoClose)
{
    SendOptions options;
    options.body = Json{{"auto_close_from_timetable", autoClose}};
    const QString path = QStringLiteral("/api/settings/teacher-presence");
    // Returns the whole answer document, not its "data" object as teacherPresenceSettings does.
    co_return co_await send(kPatch, path, options);
}

QCoro::Task<QList<Json>> ApiClient::orientationRecords()
{
    const QString path = QStringLiteral("/api/orientation-records");
    const SendOptions options;
    const Json document = co_await send(kGet, path, options);
    co_return recordList(document);
}

QCoro::Task<Json> ApiClient::saveOrientationRecord(QString academicYear, QString choices, QString decision,
                                                   QString recommendation, qint64 studentId, QString studentProject)
{
    // Taken before any co_await: the wait for the key may outlive the client, and the later send
    // goes through self, not this.
    const QPointer<ApiClient> self(this);
    Json body = Json::object();
    body["student_id"] = studentId;
    // Every text field is trimmed, while studentId is sent as a JSON number.
    body["academic_year"] = json::toStd(academicYear.trimmed());
    body["student_project"] = json::toStd(studentProject.trimmed());
    body["choices"] = json::toStd(choices.trimmed());
    body["recommendation"] = json::toStd(recommendation.trimmed());
    body["decision"] = json::toStd(decision.trimmed());
    // This wait for the key is the only suspension before the request is sent.
    const QString key = co_await newIdempotencyKey();
    SendOptions options;
    options.body = std::move(body);
    options.idempotencyKey = key;
    options.queueOnFailure = false;
    const QString path = QStringLiteral("/api/orientation-records");
    const Json document = co_await ensureOpen(self).send(kPost, path, options);
    co_return dataObject(document);
}

QCoro::Task<QList<Json>> ApiClient::admissions()
{
    const QString path = QStringLiteral("/api/admissions");
    const SendOptions options;
    const Json document = co_await send(kGet, path, options);
    co_return recordList(document);
}

QCoro::Task<> ApiClient::updateAdmission(qint64 admissionId, QString action, AdmissionUpdate update)
{
    const QPointer<ApiClient> self(this);
    Json body = Json::object();
    body["id"] = admissionId;
    body["action"] = json::toStd(action);
    // Each optional field is left out when unset and sent untrimmed when set.
    if (update.scheduledAt)
        body["scheduled_at"] = json::toStd(*update.scheduledAt);
    if (update.type)
        body["type"] = json::toStd(*update.type);
    if (update.note)
        body["note"] = json::toStd(*update.note);
    const QString key = co_await newIdempotencyKey();
    SendOptions options;
    options.body = std::move(body);
    options.idempotencyKey = key;
    options.queueOnFailure = false;
    const QString path = QStringLiteral("/api/admissions");
    co_await ensureOpen(self).send(kPost, path, options);
}

QCoro::Task<QList<Json>> ApiClient::parentTeacherMeetings()
{
    const QString path = QStringLiteral("/api/parent-teacher-meetings");
    const SendOptions options;
    const Json document = co_await send(kGet, path, options);
    co_return recordList(document);
}

QCoro::Task<QList<Json>> ApiClient::activityAuthorizations()
{
    const QString path = QStringLiteral("/api/activity-authorizations");
    const SendOptions options;
    const Json document = co_await send(kGet, path, options);
    co_return recordList(document);
}

QCoro::Task<Json> ApiClient::decideActivityAuthorization(bool authorized, QString comment, qint64 requestId)
{
    const QPointer<ApiClient> self(this);
    Json body = Json::object();
    // The flag is mapped to the text "authorized" or "refused"; the comment is trimmed and left
    // out when it is blank.
    body["decision"] = authorized ? "authorized" : "refused";
    const QString trimmed = comment.trimmed();
    if (!trimmed.isEmpty())
        body["comment"] = json::toStd(trimmed);
    const QString key = co_await newIdempotencyKey();
    SendOptions options;
    options.body = std::move(body);
    options.idempotencyKey = key;
    options.queueOnFailure = false;
    const QString path =
        QStringLiteral("/api/activity-authorizations/") + QString::number(requestId) + QStringLiteral("/decision");
    const Json document = co_await ensureOpen(self).send(kPost, path, options);
    co_return dataObject(document);
}

QCoro::Task<QList<Json>> ApiClient::extracurricularActivities()
{
    const QString path = QStringLiteral("/api/extracurricular-activities");
    const SendOptions options;
    const Json document = co_await send(kGet, path, options);
    co_return recordList(document);
}

QCoro::Task<> ApiClient::createExtracurricularActivity(Json body)
{
    const QPointer<ApiClient> self(this);
    const QString key = co_await newIdempotencyKey();
    SendOptions options;
    // The caller's body is sent as built. Unlike the other keyed changes here, queueOnFailure is
    // left at its default.
    options.body = std::move(body);
    options.idempotencyKey = key;
    const QString path = QStringLiteral("/api/extracurricular-activities");
    co_await ensureOpen(self).send(kPost, path, options);
}

QCoro::Task<> ApiClient::manageAnnouncement(Json body)
{
    const QPointer<ApiClient> self(this);
    const QString key = co_await newIdempotencyKey();
    SendOptions options;
    options.body = std::move(body);
    options.idempotencyKey = key;
    options.queueOnFailure = false;
    const QString path = QStringLiteral("/api/announcements/manage");
    co_await ensureOpen(self).send(kPost, path, options);
}
