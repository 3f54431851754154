/*
 * Declares the client for the pupil, class, module, message and notification endpoints. Each call
 * is a coroutine task over a borrowed ApiPipeline, and small structs carry the parameters of list
 * queries and of a new pupil.
 */
#pragma once

#include "models/student_page.h"
#include "quillmar_export.h"
#include "services/api_request.h"
#include "services/json.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

class ApiPipeline;

// Pupils, classes and reference data, the records of the generic modules, messages and
// notifications, the cash summary.
class QUILLMAR_EXPORT PupilsApi {
public:
    // The defaults ask for the first page of 25. query is trimmed and left out when blank, and
    // classId filters only when set.
    struct StudentsQuery {
        std::optional<qint64> classId;
        int itemsPerPage = 25;
        int page = 1;
        QString query;
    };
    // A filter named page or itemsPerPage replaces that default instead of being added.
    struct ModuleItemsQuery {
        QList<QPair<QString, QString>> filters; // sent in this order
        int itemsPerPage = 50;
    };
    struct NewStudent {
        QString matricule;
        QString lastName;
        QString firstName;
        qint64 classId = 0;
        std::optional<QString> gender;
        std::optional<QString> birthDate;
    };

    explicit PupilsApi(ApiPipeline &pipeline) : m_pipeline(pipeline) {}

    QCoro::Task<StudentPage> students(StudentsQuery query);
    QCoro::Task<QList<SchoolClass>> classes();
    QCoro::Task<Json> referenceData();
    QCoro::Task<QList<Json>> moduleItems(QString path, ModuleItemsQuery query);
    QCoro::Task<MutationOutcome> createModuleRecord(QString path, Json body);
    QCoro::Task<Json> cashSummary();
    // A queued pupil comes back with id 0 and a class without a name.
    QCoro::Task<MutationResult<StudentSummary>> createStudent(NewStudent student);
    QCoro::Task<MutationOutcome> sendMessage(QString content, qint64 recipientId, std::optional<QString> subject);
    QCoro::Task<> sendNotificationEvent(QStringList channels, QString message, QList<qint64> recipientIds,
                                        QString title);
    QCoro::Task<MutationOutcome> markMessageRead(qint64 messageId);
    QCoro::Task<MutationOutcome> markNotificationRead(qint64 notificationId);
    QCoro::Task<Json> retryNotificationDelivery(qint64 deliveryId);

private:
    // The pipeline is borrowed, not owned, so it must outlive this object and every task it
    // returns.
    ApiPipeline &m_pipeline;
};
