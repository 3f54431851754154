/*
 * Declares the academic endpoints as coroutines over a pipeline the class only refers to. The
 * pipeline must therefore outlive every instance and every task still running.
 */
#pragma once

#include "quillmar_export.h"
#include "services/api_request.h"
#include "services/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class ApiPipeline;

// Teacher presence, orientation, admissions, meetings, activity authorizations, extracurricular
// activities and announcements.
class QUILLMAR_EXPORT AcademicApi {
public:
    // Each field left empty is left out of the admission request.
    struct AdmissionUpdate {
        std::optional<QString> note;
        std::optional<QString> scheduledAt; // ISO 8601 date-time, as the screen wrote it
        std::optional<QString> type;
    };

    // Only a reference is kept. The reference member also makes instances non-assignable.
    explicit AcademicApi(ApiPipeline &pipeline) : m_pipeline(pipeline) {}

    QCoro::Task<Json> teacherPresenceOverview();
    // Queued only when the server itself says so: the client never keeps these in its outbox.
    QCoro::Task<MutationOutcome> teacherCheckIn(QString method, std::optional<QString> scanCode,
                                                qint64 timetableSessionId);
    QCoro::Task<MutationOutcome> teacherCheckOut(qint64 checkInId);
    QCoro::Task<Json> teacherPresenceSettings();
    QCoro::Task<Json> updateTeacherPresenceSettings(bool autoClose);
    QCoro::Task<QList<Json>> orientationRecords();
    QCoro::Task<Json> saveOrientationRecord(QString academicYear, QString choices, QString decision,
                                            QString recommendation, qint64 studentId, QString studentProject);
    QCoro::Task<QList<Json>> admissions();
    // By default no optional field is set, so an update carries only the id and the action.
    QCoro::Task<> updateAdmission(qint64 admissionId, QString action, AdmissionUpdate options = {});
    QCoro::Task<QList<Json>> parentTeacherMeetings();
    QCoro::Task<QList<Json>> activityAuthorizations();
    QCoro::Task<Json> decideActivityAuthorization(bool authorized, QString comment, qint64 requestId);
    QCoro::Task<QList<Json>> extracurricularActivities();
    QCoro::Task<> createExtracurricularActivity(Json body);
    QCoro::Task<> manageAnnouncement(Json body);

private:
    ApiPipeline &m_pipeline;
};
