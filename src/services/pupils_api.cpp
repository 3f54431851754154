/*
 * Builds the query strings and JSON bodies for the pupil, class, module, message and notification
 * endpoints, passes each request to the shared ApiPipeline and turns its JSON answer into the
 * caller's type. Reads go through get, records or dataObject, and changes go through send or
 * keyedSend. Most changes return the MutationOutcome read from the answer, so the caller can tell
 * a change applied at once from one that waits in the outbox. createStudent uses that outcome to
 * build a local record when the change was queued.
 */
#include "services/pupils_api.h"

#include "services/api_answer.h"
#include "services/api_pipeline.h"

using namespace api_answer;

// Page and page size are always sent. The free text is sent only when something is left after
// trimming, so a query of spaces lists everything, and class_id is sent only when set.
QCoro::Task<StudentPage> PupilsApi::students(StudentsQuery query)
{
    QueryItems items{{QStringLiteral("page"), QString::number(query.page)},
                     {QStringLiteral("itemsPerPage"), QString::number(query.itemsPerPage)}};
    const QString typed = query.query.trimmed();
    if (!typed.isEmpty())
        items.append({QStringLiteral("q"), typed});
    if (query.classId)
        items.append({QStringLiteral("class_id"), QString::number(*query.classId)});
    // The page that was asked for, not one read from the answer, is handed to fromAnswer along
    // with the document.
    const Json document = co_await m_pipeline.get(withQuery(QStringLiteral("/api/students"), items));
    co_return StudentPage::fromAnswer(document, query.page);
}

QCoro::Task<QList<SchoolClass>> PupilsApi::classes()
{
    co_return co_await m_pipeline.records<SchoolClass>(QStringLiteral("/api/classes"));
}

QCoro::Task<Json> PupilsApi::referenceData()
{
    co_return co_await m_pipeline.dataObject(QStringLiteral("/api/reference-data"));
}

QCoro::Task<QList<Json>> PupilsApi::moduleItems(QString path, ModuleItemsQuery query)
{
    // Page and size sit at indices 0 and 1, so filters of the same name overwrite them in place
    // below instead of being sent twice. Every other filter is appended in its given order. For
    // filters {page:3, status:open} the query is page=3, itemsPerPage=50, status=open.
    QueryItems items{{QStringLiteral("page"), QStringLiteral("1")},
                     {QStringLiteral("itemsPerPage"), QString::number(query.itemsPerPage)}};
    for (const auto &[name, value] : query.filters) {
        if (name == QLatin1String("page"))
            items[0].second = value;
        else if (name == QLatin1String("itemsPerPage"))
            items[1].second = value;
        else
            items.append({name, value});
    }
    Json document = co_await m_pipeline.get(withQuery(path, items));

    // A module that answers with one record gives a list of that one.
    const auto data = document.find("data");
    // When data is a single object, it is moved out and returned as a one-element list. Any other
    // answer goes through recordList.
    if (data != document.end() && data->is_object()) {
        QList<Json> one;
        one.append(std::move(*data));
        co_return one;
    }
    co_return recordList(std::move(document));
}

QCoro::Task<MutationOutcome> PupilsApi::createModuleRecord(QString path, Json body)
{
    ApiSendOptions options;
    options.body = std::move(body);
    const Json document = co_await m_pipeline.send(kPost, path, options);
    co_return MutationOutcome::of(document);
}

QCoro::Task<Json> PupilsApi::cashSummary()
{
    co_return co_await m_pipeline.dataObject(QStringLiteral("/api/cash/summary"));
}

QCoro::Task<MutationResult<StudentSummary>> PupilsApi::createStudent(NewStudent student)
{
    // Names and matricule are trimmed before sending. Gender and birth date are sent only when
    // set.
    Json body = Json::object();
    body["matricule"] = json::toStd(student.matricule.trimmed());
    body["last_name"] = json::toStd(student.lastName.trimmed());
    body["first_name"] = json::toStd(student.firstName.trimmed());
    body["class_id"] = student.classId;
    if (student.gender)
        body["gender"] = json::toStd(*student.gender);
    if (student.birthDate)
        body["birth_date"] = json::toStd(*student.birthDate);
    ApiSendOptions options;
    options.body = std::move(body);
    const Json document = co_await m_pipeline.send(kPost, QStringLiteral("/api/students"), options);

    MutationOutcome outcome = MutationOutcome::of(document);
    // An applied change takes the server's record from the answer's data object.
    if (!outcome.queued)
        co_return MutationResult<StudentSummary>{StudentSummary::fromJson(dataObject(document)), std::move(outcome)};
    // Shown in the list until the replay brings the server's own record.
    StudentSummary local;
    // Id 0 marks a record the server has not given an id yet, and the class carries only its id.
    local.id = 0;
    local.matricule = student.matricule;
    local.lastName = student.lastName;
    local.firstName = student.firstName;
    local.schoolClass = SchoolClass{student.classId, QString(), 0};
    co_return MutationResult<StudentSummary>{std::move(local), std::move(outcome)};
}

QCoro::Task<MutationOutcome> PupilsApi::sendMessage(QString content, qint64 recipientId, std::optional<QString> subject)
{
    Json body = Json::object();
    body["recipient_id"] = recipientId;
    body["content"] = json::toStd(content.trimmed());
    // A subject is sent only when it holds more than spaces, and then it is trimmed.
    if (subject && !subject->trimmed().isEmpty())
        body["subject"] = json::toStd(subject->trimmed());
    ApiSendOptions options;
    options.body = std::move(body);
    const Json document = co_await m_pipeline.send(kPost, QStringLiteral("/api/messages"), options);
    co_return MutationOutcome::of(document);
}

QCoro::Task<> PupilsApi::sendNotificationEvent(QStringList channels, QString message, QList<qint64> recipientIds,
                                               QString title)
{
    Json ids = Json::array();
    for (const qint64 id : recipientIds)
        ids.push_back(id);
    Json channelList = Json::array();
    for (const QString &channel : channels)
        channelList.push_back(json::toStd(channel));
    Json body = Json::object();
    body["recipient_ids"] = std::move(ids);
    body["title"] = json::toStd(title.trimmed());
    body["message"] = json::toStd(message.trimmed());
    body["channels"] = std::move(channelList);
    body["event_type"] = "school.manual";
    // The answer is discarded, but an exception thrown by the awaited send still reaches the
    // caller.
    co_await m_pipeline.keyedSend(kPost, QStringLiteral("/api/notification-events"), std::move(body), false);
}

QCoro::Task<MutationOutcome> PupilsApi::markMessageRead(qint64 messageId)
{
    const QString path = QStringLiteral("/api/messages/") + QString::number(messageId) + QStringLiteral("/read");
    // This is a PATCH with no body, so the message id in the path is all the server gets.
    const Json document = co_await m_pipeline.send(kPatch, path);
    co_return MutationOutcome::of(document);
}

QCoro::Task<MutationOutcome> PupilsApi::markNotificationRead(qint64 notificationId)
{
    const QString path =
        QStringLiteral("/api/notifications/") + QString::number(notificationId) + QStringLiteral("/read");
    const Json document = co_await m_pipeline.send(kPatch, path);
    co_return MutationOutcome::of(document);
}

QCoro::Task<Json> PupilsApi::retryNotificationDelivery(qint64 deliveryId)
{
    const QString path =
        QStringLiteral("/api/notification-deliveries/") + QString::number(deliveryId) + QStringLiteral("/retry");
    ApiSendOptions options;
    // The request is not queued on failure, and the raw answer document is returned as is rather
    // than a MutationOutcome.
    options.queueOnFailure = false;
    co_return co_await m_pipeline.send(kPost, path, options);
}
