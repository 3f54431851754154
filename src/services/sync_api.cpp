#include "services/sync_api.h"

#include "services/api_exception.h"
#include "services/api_pipeline.h"
#include "services/offline_store.h"
#include "services/secure_token_store.h"

#include "services/local_database.h"

#include <QtCore/QDate>
#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSet>

#include <stdexcept>

namespace {

Q_LOGGING_CATEGORY(lcSync, "quillmar.sync")

const QString kRegistrationsPath = QStringLiteral("/api/registrations");

bool isRegistration(const QString &path)
{
    return path == kRegistrationsPath;
}

Json emptyRegistrationList()
{
    return Json{{"data", Json::array()},
                {"meta", {{"pagination", {{"page", 1}, {"total_pages", 1}, {"total_items", 0}}}}}};
}

// The object rows of a cached list; anything other than a list under "data" is a broken cache.
QList<Json> objectRows(const Json &document)
{
    QList<Json> rows;
    if (!document.is_object() || !document.contains("data"))
        return rows;
    const Json &data = document["data"];
    if (!data.is_array())
        throw std::runtime_error("the cached registration list holds no list under \"data\"");
    for (const Json &row : data) {
        if (row.is_object())
            rows.append(row);
    }
    return rows;
}

bool hasOperationId(const Json &row, const QString &operationId)
{
    return json::stringMember(row, "offline_operation_id") == std::optional<QString>(operationId);
}

Json localRegistrationRow(const Json &body, const QString &operationId)
{
    const auto member = [&body](const char *key) { return body.contains(key) ? body[key] : Json(); };
    Json row = Json::object();
    row["id"] = json::toStd(QStringLiteral("local:") + operationId);
    row["student"] =
        Json{{"id", member("student_id")},
             {"last_name", body.contains("client_display_student") ? body["client_display_student"] : Json("Élève")}};
    row["class"] =
        Json{{"id", member("class_id")},
             {"name", body.contains("client_display_class") ? body["client_display_class"] : Json("Classe")}};
    row["registration_date"] = member("registration_date");
    row["type"] = member("type");
    row["status"] = body.contains("status") ? body["status"] : Json("actif");
    return row;
}

Json objectOrEmpty(const Json &value, const char *key)
{
    if (value.is_object() && value.contains(key) && value[key].is_object())
        return value[key];
    return Json::object();
}

// What a run leaves in the outbox: its synced entries go, its updated ones replace theirs, and
// whatever else is there now stays. An entry the run read but that is gone now (the local store
// was emptied meanwhile) stays gone.
OutboxEdit runMerge(QSet<QString> synced, QHash<QString, OfflineMutation> updated, QSet<QString> runPending,
                    std::shared_ptr<int> pendingLeft)
{
    return [synced = std::move(synced), updated = std::move(updated), runPending = std::move(runPending),
            pendingLeft = std::move(pendingLeft)](QList<OfflineMutation> current) {
        QList<OfflineMutation> next;
        *pendingLeft = 0;
        for (OfflineMutation &entry : current) {
            if (synced.contains(entry.id))
                continue;
            if (runPending.contains(entry.id))
                ++*pendingLeft;
            const auto it = updated.constFind(entry.id);
            next.append(it != updated.cend() ? *it : std::move(entry));
        }
        return next;
    };
}

QCoro::Task<> cacheRegistration(OfflineStore &store, Json body, QString operationId, bool pending,
                                std::optional<Json> serverRow)
{
    const std::optional<Json> cached = co_await store.readCache(kRegistrationsPath);
    const Json document = cached ? *cached : emptyRegistrationList();

    Json rows = Json::array();
    Json row = serverRow && serverRow->is_object() && !serverRow->empty() ? *serverRow
                                                                          : localRegistrationRow(body, operationId);
    row["offline_operation_id"] = json::toStd(operationId);
    row["sync_status"] = pending ? "pending" : "synced";
    rows.push_back(std::move(row));
    for (const Json &other : objectRows(document)) {
        if (!hasOperationId(other, operationId))
            rows.push_back(other);
    }

    Json meta = document.is_object() && document.contains("meta") ? document["meta"] : Json::object();
    Json pagination = meta.is_object() && meta.contains("pagination") ? meta["pagination"] : Json::object();
    if (!meta.is_object() || !pagination.is_object())
        throw std::runtime_error("the cached registration list holds no object under \"meta\" or \"pagination\"");
    pagination["total_items"] = rows.size();
    meta["pagination"] = std::move(pagination);

    Json stored = document.is_object() ? document : Json::object();
    stored["data"] = std::move(rows);
    stored["meta"] = std::move(meta);
    co_await store.writeCache(kRegistrationsPath, stored);
}

QCoro::Task<> markCachedRegistrationForReview(OfflineStore &store, QString operationId, QString message)
{
    const std::optional<Json> cached = co_await store.readCache(kRegistrationsPath);
    if (!cached)
        co_return;
    Json rows = Json::array();
    for (Json row : objectRows(*cached)) {
        if (hasOperationId(row, operationId)) {
            row["sync_status"] = "review";
            row["sync_error"] = json::toStd(message);
        }
        rows.push_back(std::move(row));
    }
    Json stored = cached->is_object() ? *cached : Json::object();
    stored["data"] = std::move(rows);
    co_await store.writeCache(kRegistrationsPath, stored);
}

// A row without an account is one the session has not attributed yet (it attributes the rows of an
// earlier version when an account signs in, before anything is replayed): it goes with the
// sign-in that finds it, as it did before rows had accounts.
bool belongsTo(const std::optional<QString> &owner, const std::optional<QString> &account)
{
    return !owner || owner == account;
}

// What the server said for good: the same request will never succeed. 409 and 422 are
// conflicts with the server's version; a malformed or refused request, a path that does not
// exist (or no longer), a method the path does not take and a redirect the client does not
// follow would be retried for ever otherwise.
bool isFinal(const ApiException &failure)
{
    const int status = failure.statusCode().value_or(0);
    return status == 409 || status == 422 || status == 400 || status == 403 || status == 404 || status == 405 ||
           (status >= 300 && status <= 399);
}

// The server has the change: a cached list that cannot take the row must not keep it queued.
QCoro::Task<> cacheRegistrationOrWarn(OfflineStore &store, Json body, QString operationId, std::optional<Json> row,
                                      bool pending = false)
{
    try {
        co_await cacheRegistration(store, std::move(body), std::move(operationId), pending, std::move(row));
    } catch (const ApiException &) {
        throw;
    } catch (const LocalDatabaseError &) {
        throw;
    } catch (const std::exception &error) {
        qCWarning(lcSync).noquote() << "The registration list kept on this device could not be updated:"
                                    << error.what();
    }
}

// As above: a broken list must not end the run before it writes down what the server took.
QCoro::Task<> markForReviewOrWarn(OfflineStore &store, QString operationId, QString message)
{
    try {
        co_await markCachedRegistrationForReview(store, std::move(operationId), std::move(message));
    } catch (const LocalDatabaseError &) {
        throw;
    } catch (const std::exception &error) {
        qCWarning(lcSync).noquote() << "The registration list kept on this device could not be updated:"
                                    << error.what();
    }
}

} // namespace

QString RegistrationConflictStrategy::wireValue() const
{
    return m_value == keepServer ? QStringLiteral("keep_server") : QStringLiteral("merge_local");
}

QCoro::Task<OfflineSyncResult> SyncApi::syncPending(bool ignoreBackoff)
{
    const QPointer<ApiPipeline> self(&m_pipeline);
    // Held by the run: what it has done is written down even when the client goes meanwhile.
    const std::shared_ptr<OfflineStore> store = m_pipeline.offlineStore();
    const std::shared_ptr<SecureTokenStore> tokens = m_pipeline.tokenStore();
    // Only the changes of the account signed in now are this run's; the others wait for theirs.
    const std::optional<QString> account = co_await tokens->readTokenAccount();
    const QList<OfflineMutation> stored = co_await store->readOutbox();
    ensureOpen(self);
    QList<OfflineMutation> outbox;
    for (const OfflineMutation &entry : stored) {
        if (belongsTo(entry.accountId, account))
            outbox.append(entry);
    }
    const QDateTime startedAt = QDateTime::currentDateTime();
    QList<OfflineMutation> due;
    for (const OfflineMutation &entry : outbox) {
        const bool conflict = entry.status == QLatin1String("conflict");
        if (ignoreBackoff ? !conflict : entry.isReady(startedAt))
            due.append(entry);
    }

    OfflineSyncResult result;
    if (due.isEmpty()) {
        for (const OfflineMutation &entry : outbox)
            ++(entry.status == QLatin1String("conflict") ? result.conflicts : result.pending);
        co_return result;
    }

    QSet<QString> synced;
    QHash<QString, OfflineMutation> updated;
    QSet<QString> runPending;
    bool closed = false;
    const int total = static_cast<int>(due.size());
    m_progress(0, total);
    for (qsizetype index = 0; index < due.size(); ++index) {
        const OfflineMutation &entry = due[index];
        std::optional<ApiException> failure;
        Json answer;
        try {
            ApiPipeline &pipeline = ensureOpen(self);
            // The run's end, not a last announcement, tells that the final entry is done.
            if (index > 0)
                m_progress(static_cast<int>(index), total);
            ApiSendOptions options;
            options.body = entry.body;
            options.idempotencyKey = entry.idempotencyKey;
            options.queueOnFailure = false;
            // A row not yet attributed goes out only under the sign-in this run started with.
            options.account = entry.accountId ? entry.accountId : account;
            options.establishmentId = entry.establishmentId;
            answer = co_await pipeline.send(entry.method, entry.path, options);
        } catch (const ApiException &error) {
            failure = error;
        } catch (const ClientClosedError &) {
            // The application closes: this entry and the rest wait, unchanged, for the next start,
            // where they go out again under their keys.
            closed = true;
        }
        if (closed) {
            for (qsizetype rest = index; rest < due.size(); ++rest)
                runPending.insert(due[rest].id);
            break;
        }

        if (!failure) {
            if (isRegistration(entry.path) && entry.method == QLatin1String("POST")) {
                const std::optional<Json> row = objectOrEmpty(answer, "data");
                co_await cacheRegistrationOrWarn(*store, entry.body, entry.id, row);
            }
            synced.insert(entry.id);
            ++result.synced;
            continue;
        }

        // Without a sign-in every later entry would fail the same way, each counting an attempt
        // and moving into backoff for nothing: the run ends, and this entry waits unchanged.
        const std::optional<QString> token = co_await tokens->readAccessToken();
        const bool signInChanged = co_await tokens->readTokenAccount() != account;
        if (failure->code() == QLatin1String("authentication_required") || !token || token->isEmpty() ||
            signInChanged) {
            for (qsizetype rest = index; rest < due.size(); ++rest)
                runPending.insert(due[rest].id);
            break;
        }

        const bool conflict = isFinal(*failure);
        updated.insert(entry.id, entry.failed(failure->message(), conflict));
        runPending.insert(entry.id);
        if (conflict) {
            if (isRegistration(entry.path))
                co_await markForReviewOrWarn(*store, entry.id, failure->message());
            OfflineConflict journalled;
            journalled.operationId = entry.id;
            journalled.message = failure->message();
            journalled.localPayload = entry.body;
            if (failure->details().contains("existing") && failure->details()["existing"].is_object())
                journalled.existing = failure->details()["existing"];
            journalled.detectedAt = QDateTime::currentDateTime();
            journalled.accountId = entry.accountId;
            co_await store->recordConflict(journalled);
            ++result.conflicts;
        }
        if (failure->code() == QLatin1String("network_error")) {
            for (qsizetype rest = index + 1; rest < due.size(); ++rest)
                runPending.insert(due[rest].id);
            break;
        }
    }

    auto pendingLeft = std::make_shared<int>(0);
    OutboxEdit merge = runMerge(synced, updated, runPending, pendingLeft);
    co_await store->updateOutbox(merge);
    if (closed)
        throw ClientClosedError();
    result.pending = *pendingLeft;
    co_return result;
}

QCoro::Task<QList<Json>> SyncApi::registrations()
{
    const std::shared_ptr<OfflineStore> store = m_pipeline.offlineStore();
    const QString path = kRegistrationsPath + QStringLiteral("?page=1&itemsPerPage=50");
    const Json answer = co_await m_pipeline.get(path);
    QList<Json> rows = objectRows(answer);
    const bool offline = answer.is_object() && answer.contains("meta") && answer["meta"].is_object() &&
                         answer["meta"].value("offline", false) == true;
    if (!offline)
        co_return rows;

    // The document cached for this request predates whatever was registered on this device since:
    // the rows still waiting to be sent or to be decided are kept in the registration list, and
    // come first, as they do there once they are made.
    const std::optional<Json> kept = co_await store->readCache(kRegistrationsPath);
    QList<Json> merged;
    QSet<QString> keptIds;
    for (const Json &row : kept ? objectRows(*kept) : QList<Json>()) {
        const std::optional<QString> status = json::stringMember(row, "sync_status");
        const std::optional<QString> operationId = json::stringMember(row, "offline_operation_id");
        if (!operationId || (status != QStringLiteral("pending") && status != QStringLiteral("review")))
            continue;
        keptIds.insert(*operationId);
        merged.append(row);
    }
    for (const Json &row : std::as_const(rows)) {
        const std::optional<QString> operationId = json::stringMember(row, "offline_operation_id");
        const std::optional<QString> clientId = json::stringMember(row, "client_operation_id");
        if ((operationId && keptIds.contains(*operationId)) || (clientId && keptIds.contains(*clientId)))
            continue;
        merged.append(row);
    }
    co_return merged;
}

QCoro::Task<RegistrationSubmission> SyncApi::createRegistration(qint64 classId, std::optional<QString> classLabel,
                                                                qint64 studentId, QString studentLabel, QString type)
{
    const QPointer<ApiPipeline> self(&m_pipeline);
    const std::shared_ptr<OfflineStore> store = m_pipeline.offlineStore();
    const QString date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString key = co_await m_pipeline.newIdempotencyKey();

    Json body = Json::object();
    body["student_id"] = studentId;
    body["class_id"] = classId;
    body["registration_date"] = json::toStd(date);
    body["type"] = json::toStd(type);
    body["status"] = "actif";
    body["client_operation_id"] = json::toStd(key);
    if (const QString student = studentLabel.trimmed(); !student.isEmpty())
        body["client_display_student"] = json::toStd(student);
    if (classLabel) {
        if (const QString label = classLabel->trimmed(); !label.isEmpty())
            body["client_display_class"] = json::toStd(label);
    }

    ApiSendOptions options;
    options.body = body;
    options.idempotencyKey = key;
    const QString method = QStringLiteral("POST");
    const Json answer = co_await ensureOpen(self).send(method, kRegistrationsPath, options);

    // Told from this answer alone: another request ending while the row is cached would have
    // changed lastResponseOffline by the time the caller looked.
    const MutationOutcome outcome = MutationOutcome::of(answer);
    std::optional<Json> serverRow;
    if (!outcome.queued)
        serverRow = objectOrEmpty(answer, "data");
    // The registration is sent or queued by now, whatever becomes of this device's copy of the list.
    co_await cacheRegistrationOrWarn(*store, body, key, serverRow, outcome.queued);
    co_return RegistrationSubmission{outcome.queued, outcome.outboxKey.value_or(key)};
}

QCoro::Task<QList<OfflineConflict>> SyncApi::registrationConflicts()
{
    const std::shared_ptr<OfflineStore> store = m_pipeline.offlineStore();
    const std::optional<QString> account = co_await m_pipeline.tokenStore()->readTokenAccount();
    const QList<OfflineConflict> journal = co_await store->readConflicts();
    QList<OfflineConflict> listed;
    for (const OfflineConflict &conflict : journal) {
        // Another account's conflicts are its own to decide, once it signs in again.
        if (!belongsTo(conflict.accountId, account))
            continue;
        const Json &payload = conflict.localPayload;
        if (payload.is_object() && payload.contains("student_id") && !payload["student_id"].is_null())
            listed.append(conflict);
    }
    co_return listed;
}

QCoro::Task<> SyncApi::resolveRegistrationConflict(OfflineConflict conflict, RegistrationConflictStrategy strategy)
{
    const QPointer<ApiPipeline> self(&m_pipeline);
    const std::shared_ptr<OfflineStore> store = m_pipeline.offlineStore();
    // The journal also lists discipline records, payments and boarding records that name a pupil;
    // the registration resolution path would file any of them as a registration.
    const QList<OfflineMutation> outbox = co_await store->readOutbox();
    bool registration = false;
    for (const OfflineMutation &entry : outbox) {
        if (entry.id == conflict.operationId)
            registration = isRegistration(entry.path);
    }
    const QString operationId = conflict.operationId;
    const OutboxEdit withoutEntry = [operationId](QList<OfflineMutation> current) {
        current.removeIf([&operationId](const OfflineMutation &entry) { return entry.id == operationId; });
        return current;
    };
    if (!registration) {
        // The registration resolution path would file a discipline record, a payment or a
        // boarding record as a registration. Keeping the server's version needs no request: the
        // server already has it, and the change it refused is dropped on this computer.
        if (strategy.value() != RegistrationConflictStrategy::keepServer)
            throw ApiException(QStringLiteral("registration_conflict_not_registration"),
                               QStringLiteral(
                                   "Ce changement ne peut pas être décidé depuis le journal des inscriptions."));
        co_await store->updateOutbox(withoutEntry);
        co_await store->markConflictResolved(operationId);
        co_return;
    }

    const bool numericId = conflict.existing && conflict.existing->is_object() && conflict.existing->contains("id") &&
                           (*conflict.existing)["id"].is_number();
    if (!numericId)
        throw ApiException(QStringLiteral("registration_conflict_context_missing"),
                           QStringLiteral(
                               "La version serveur est absente : actualisez les inscriptions avant de décider."));
    const Json &id = (*conflict.existing)["id"];
    const qint64 registrationId = id.is_number_float() ? static_cast<qint64>(id.get<double>()) : id.get<qint64>();

    Json body = conflict.localPayload.is_object() ? conflict.localPayload : Json::object();
    body.erase("client_display_student");
    body.erase("client_display_class");
    body.erase("client_operation_id");
    body["strategy"] = json::toStd(strategy.wireValue());

    ApiSendOptions options;
    options.body = body;
    options.idempotencyKey = co_await ensureOpen(self).newIdempotencyKey();
    options.queueOnFailure = false;
    const QString method = QStringLiteral("POST");
    const QString path =
        kRegistrationsPath + u'/' + QString::number(registrationId) + QStringLiteral("/resolve-conflict");
    const Json answer = co_await ensureOpen(self).send(method, path, options);

    co_await store->updateOutbox(withoutEntry);
    co_await store->markConflictResolved(operationId);
    const std::optional<Json> serverRow = objectOrEmpty(answer, "data");
    co_await cacheRegistrationOrWarn(*store, conflict.localPayload, operationId, serverRow);
}
