/*
 * Builds request bodies for the academic endpoints and hands them to the shared pipeline,
 * returning JSON, record lists or mutation outcomes. Reads go through dataObject or recordList.
 * Writes use either send with explicit options or keyedSend, whose last flag is true only for
 * creating extracurricular activities. The scan code and the authorization comment are trimmed and
 * left out when blank, while the orientation texts are trimmed but always sent.
 */
#include "services/academic_api.h"

#include "services/api_answer.h"
#include "services/api_pipeline.h"

using namespace api_answer;

QCoro::Task<Json> AcademicApi::teacherPresenceOverview()
{
    co_return co_await m_pipeline.dataObject(QStringLiteral("/api/teacher-presence"));
}

QCoro::Task<MutationOutcome> AcademicApi::teacherCheckIn(QString method, std::optional<QString> scanCode,
                                                         qint64 timetableSessionId)
{
    Json body = Json::object();
    body["timetable_session_id"] = timetableSessionId;
    body["method"] = json::toStd(method);
    // A code made only of spaces counts as absent, so the scan_code key is not sent at all.
    if (scanCode && !scanCode->trimmed().isEmpty())
        body["scan_code"] = json::toStd(scanCode->trimmed());
    ApiSendOptions options;
    options.body = std::move(body);
    const Json document = co_await m_pipeline.send(kPost, QStringLiteral("/api/teacher-presence/check-in"), options);
    // The outcome is read from the whole answer document, not just its data object.
    co_return MutationOutcome::of(document);
}

QCoro::Task<MutationOutcome> AcademicApi::teacherCheckOut(qint64 checkInId)
{
    ApiSendOptions options;
    // Check-out always sends the manual method; only the id varies. For example, id 42 gives
    // /api/teacher-presence/42/check-out.
    options.body = Json{{"method", "manual"}};
    const QString path =
        QStringLiteral("/api/teacher-presence/") + QString::number(checkInId) + QStringLiteral("/check-out");
    const Json document = co_await m_pipeline.send(kPost, path, options);
    co_return MutationOutcome::of(document);
}

QCoro::Task<Json> AcademicApi::teacherPresenceSettings()
{
    co_return co_await m_pipeline.dataObject(QStringLiteral("/api/settings/teacher-presence"));
}

QCoro::Task<Json> AcademicApi::updateTeacherPresenceSettings(bool autoClose)
{
    ApiSendOptions options;
    options.body = Json{{"auto_close_from_timetable", autoClose}};
    // Unlike the other calls here, the whole answer document is returned, not its data object.
    co_return co_await m_pipeline.send(kPatch, QStringLiteral("/api/settings/teacher-presence"), options);
}

QCoro::Task<QList<Json>> AcademicApi::orientationRecords()
{
    co_return co_await m_pipeline.recordList(QStringLiteral("/api/orientation-records"));
}

QCoro::Task<Json> AcademicApi::saveOrientationRecord(QString academicYear, QString choices, QString decision,
                                                     QString recommendation, qint64 studentId, QString studentProject)
{
    Json body = Json::object();
    body["student_id"] = studentId;
    // Every text is trimmed but still sent when it trims to empty.
    body["academic_year"] = json::toStd(academicYear.trimmed());
    body["student_project"] = json::toStd(studentProject.trimmed());
    body["choices"] = json::toStd(choices.trimmed());
    body["recommendation"] = json::toStd(recommendation.trimmed());
    body["decision"] = json::toStd(decision.trimmed());
    const Json document =
        co_await m_pipeline.keyedSend(kPost, QStringLiteral("/api/orientation-records"), std::move(body), false);
    co_return dataObject(document);
}

QCoro::Task<QList<Json>> AcademicApi::admissions()
{
    co_return co_await m_pipeline.recordList(QStringLiteral("/api/admissions"));
}

QCoro::Task<> AcademicApi::updateAdmission(qint64 admissionId, QString action, AdmissionUpdate update)
{
    Json body = Json::object();
    body["id"] = admissionId;
    body["action"] = json::toStd(action);
    // Only the fields set in update are sent, and they go as given, without trimming.
    if (update.scheduledAt)
        body["scheduled_at"] = json::toStd(*update.scheduledAt);
    if (update.type)
        body["type"] = json::toStd(*update.type);
    if (update.note)
        body["note"] = json::toStd(*update.note);
    co_await m_pipeline.keyedSend(kPost, QStringLiteral("/api/admissions"), std::move(body), false);
}

QCoro::Task<QList<Json>> AcademicApi::parentTeacherMeetings()
{
    co_return co_await m_pipeline.recordList(QStringLiteral("/api/parent-teacher-meetings"));
}

QCoro::Task<QList<Json>> AcademicApi::activityAuthorizations()
{
    co_return co_await m_pipeline.recordList(QStringLiteral("/api/activity-authorizations"));
}

QCoro::Task<Json> AcademicApi::decideActivityAuthorization(bool authorized, QString comment, qint64 requestId)
{
    Json body = Json::object();
    // The decision goes as one of two fixed words.
    body["decision"] = authorized ? "authorized" : "refused";
    const QString trimmed = comment.trimmed();
    if (!trimmed.isEmpty())
        body["comment"] = json::toStd(trimmed);
    const QString path =
        QStringLiteral("/api/activity-authorizations/") + QString::number(requestId) + QStringLiteral("/decision");
    const Json document = co_await m_pipeline.keyedSend(kPost, path, std::move(body), false);
    co_return dataObject(document);
}

QCoro::Task<QList<Json>> AcademicApi::extracurricularActivities()
{
    co_return co_await m_pipeline.recordList(QStringLiteral("/api/extracurricular-activities"));
}

QCoro::Task<> AcademicApi::createExtracurricularActivity(Json body)
{
    // The body is passed through unchanged.
    co_await m_pipeline.keyedSend(kPost, QStringLiteral("/api/extracurricular-activities"), std::move(body), true);
}

QCoro::Task<> AcademicApi::manageAnnouncement(Json body)
{
    co_await m_pipeline.keyedSend(kPost, QStringLiteral("/api/announcements/manage"), std::move(body), false);
}
