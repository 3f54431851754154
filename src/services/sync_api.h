#pragma once

#include "quillmar_export.h"
#include "services/json.h"
#include "services/offline_store.h"
#include "services/registration_conflict.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ApiPipeline;

// The outbox replay, the registrations (which keep their own rows while they wait) and the
// conflicts the replay journals for them.
class QUILLMAR_EXPORT SyncApi {
public:
    // How many of a run's due entries have been tried, out of how many.
    using Progress = std::function<void(int done, int total)>;

    SyncApi(ApiPipeline &pipeline, Progress progress) : m_pipeline(pipeline), m_progress(std::move(progress)) {}

    // Replays the due outbox entries of the account signed in now, oldest first, each under that
    // account and the establishment it was queued in. Answers that can never turn into a success
    // (409, 422, 400, 403, 404, 405, an unfollowed redirect) are journalled as conflicts and never
    // sent again; a lost or changed sign-in ends the run. `ignoreBackoff` makes every entry due
    // (the user asked), conflicts excepted.
    QCoro::Task<OfflineSyncResult> syncPending(bool ignoreBackoff = false);
    QCoro::Task<QList<Json>> registrations();
    // Queued when the server cannot be reached; the submission says which.
    QCoro::Task<RegistrationSubmission> createRegistration(qint64 classId, std::optional<QString> classLabel,
                                                           qint64 studentId, QString studentLabel, QString type);
    // Unresolved conflicts of the account signed in now whose queued body names a pupil, newest
    // first.
    QCoro::Task<QList<OfflineConflict>> registrationConflicts();
    // A registration is settled with the server. Any other change (its body names a pupil too)
    // can only be dropped in favour of the server's version, which sends nothing.
    QCoro::Task<> resolveRegistrationConflict(OfflineConflict conflict, RegistrationConflictStrategy strategy);

private:
    ApiPipeline &m_pipeline;
    Progress m_progress;
};
