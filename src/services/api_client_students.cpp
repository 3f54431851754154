/*
 * Client calls for students, classes, reference data, generic module records and the cash summary,
 * and for creating students and sending messages and notifications. Reads build their query string
 * from QueryItems through withQuery, await send, and keep only the parts of the answer that have
 * the expected shape. Changes that may be kept for later report it through wasQueued, while
 * createStudent returns a locally built record in that case. Only sendNotificationEvent waits
 * before send, so only it holds a QPointer and goes through ensureOpen.
 */
#include "services/api_client.h"

#include "services/api_answer.h"
#include "services/api_client_open.h"
#include "services/api_exception.h"

#include <QtCore/QUrl>

using namespace api_answer;

QCoro::Task<StudentPage> ApiClient::students(StudentsQuery query)
{
    // page and itemsPerPage are always sent; q is sent only when the trimmed text is non-empty,
    // and class_id only when set. E.g. page 2, 50 per page and text " ab " give page=2,
    // itemsPerPage=50, q=ab.
    QueryItems items{{QStringLiteral("page"), QString::number(query.page)},
                     {QStringLiteral("itemsPerPage"), QString::number(query.itemsPerPage)}};
    const QString typed = query.query.trimmed();
    if (!typed.isEmpty())
        items.append({QStringLiteral("q"), typed});
    if (query.classId)
        items.append({QStringLiteral("class_id"), QString::number(*query.classId)});
    const QString path = withQuery(QStringLiteral("/api/students"), items);
    const SendOptions options;
    const Json document = co_await send(kGet, path, options);
    co_return StudentPage::fromAnswer(document, query.page);
}

QCoro::Task<QList<SchoolClass>> ApiClient::classes()
{
    const QString path = QStringLiteral("/api/classes");
    const SendOptions options;
    const Json document = co_await send(kGet, path, options);
    QList<SchoolClass> result;
    const auto data = document.find("data");
    // A missing or non-array data yields an empty list, and non-object entries are skipped, so a
    // partly malformed answer still gives its well-formed classes.
    if (data != document.end() && data->is_array()) {
        for (const Json &item : *data) {
            if (item.is_object())
                result.append(SchoolClass::fromJson(item));
        }
    }
    co_return result;
}

QCoro::Task<Json> ApiClient::referenceData()
{
    const QString path = QStringLiteral("/api/reference-data");
    const SendOptions options;
    const Json document = co_await send(kGet, path, options);
    co_return dataObject(document);
}

QCoro::Task<QList<Json>> ApiClient::moduleItems(QString path, ModuleItemsQuery query)
{
    QueryItems items{{QStringLiteral("page"), QStringLiteral("1")},
                     {QStringLiteral("itemsPerPage"), QString::number(query.itemsPerPage)}};
    // Filters named page or itemsPerPage overwrite the defaults in place instead of adding a
    // second entry; others follow in order. E.g. {itemsPerPage 10, status open} gives page=1,
    // itemsPerPage=10, status=open.
    for (const auto &[name, value] : query.filters) {
        if (name == QLatin1String("page"))
            items[0].second = value;
        else if (name == QLatin1String("itemsPerPage"))
            items[1].second = value;
        else
            items.append({name, value});
    }
    const QString target = withQuery(path, items);
    const SendOptions options;
    const Json document = co_await send(kGet, target, options);

    QList<Json> records;
    const auto data = document.find("data");
    if (data == document.end())
        co_return records;
    // A single data object becomes a one-record list; an array keeps only its objects; any other
    // data, like a missing one, gives an empty list.
    if (data->is_object()) {
        records.append(*data);
    } else if (data->is_array()) {
        for (const Json &item : *data) {
            if (item.is_object())
                records.append(item);
        }
    }
    co_return records;
}

// path is the caller's, used as given, and no idempotency key is set here.
QCoro::Task<bool> ApiClient::createModuleRecord(QString path, Json body)
{
    SendOptions options;
    options.body = std::move(body);
    const Json document = co_await send(kPost, path, options);
    co_return wasQueued(document);
}

QCoro::Task<Json> ApiClient::cashSummary()
{
    const QString path = QStringLiteral("/api/cash/summary");
    const SendOptions options;
    const Json document = co_await send(kGet, path, options);
    co_return dataObject(document);
}

QCoro::Task<StudentSummary> ApiClient::createStudent(NewStudent student)
{
    Json body = Json::object();
    body["matricule"] = json::toStd(student.matricule.trimmed());
    body["last_name"] = json::toStd(student.lastName.trimmed());
    body["first_name"] = json::toStd(student.firstName.trimmed());
    body["class_id"] = student.classId;
    if (student.gender)
        body["gender"] = json::toStd(*student.gender);
    if (student.birthDate)
        body["birth_date"] = json::toStd(*student.birthDate);
    SendOptions options;
    options.body = std::move(body);
    const QString path = QStringLiteral("/api/students");
    const Json document = co_await send(kPost, path, options);

    if (!wasQueued(document))
        co_return StudentSummary::fromJson(dataObject(document));
    // Shown in the list until the replay brings the server's own record.
    StudentSummary local;
    // The id is 0 because the server has assigned none yet; the names are the caller's untrimmed
    // text, and gender and birth date are not carried over.
    local.id = 0;
    local.matricule = student.matricule;
    local.lastName = student.lastName;
    local.firstName = student.firstName;
    local.schoolClass = SchoolClass{student.classId, QString(), 0};
    co_return local;
}

QCoro::Task<bool> ApiClient::sendMessage(QString content, qint64 recipientId, std::optional<QString> subject)
{
    Json body = Json::object();
    body["recipient_id"] = recipientId;
    body["content"] = json::toStd(content.trimmed());
    // subject is left out when absent or blank after trimming.
    if (subject && !subject->trimmed().isEmpty())
        body["subject"] = json::toStd(subject->trimmed());
    SendOptions options;
    options.body = std::move(body);
    const QString path = QStringLiteral("/api/messages");
    const Json document = co_await send(kPost, path, options);
    co_return wasQueued(document);
}

QCoro::Task<> ApiClient::sendNotificationEvent(QStringList channels, QString message, QList<qint64> recipientIds,
                                               QString title)
{
    // Held because the key wait before send can outlast the client; the event type is fixed, and
    // queueOnFailure is turned off below.
    const QPointer<ApiClient> self(this);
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
    const QString key = co_await newIdempotencyKey();
    SendOptions options;
    options.body = std::move(body);
    options.idempotencyKey = key;
    options.queueOnFailure = false;
    const QString path = QStringLiteral("/api/notification-events");
    co_await ensureOpen(self).send(kPost, path, options);
}

QCoro::Task<Json> ApiClient::markMessageRead(qint64 messageId)
{
    const QString path = QStringLiteral("/api/messages/") + QString::number(messageId) + QStringLiteral("/read");
    const SendOptions options;
    // No body is built and the whole answer document is returned, as in the two calls below.
    co_return co_await send(kPatch, path, options);
}

QCoro::Task<Json> ApiClient::markNotificationRead(qint64 notificationId)
{
    const QString path =
        QStringLiteral("/api/notifications/") + QString::number(notificationId) + QStringLiteral("/read");
    const SendOptions options;
    co_return co_await send(kPatch, path, options);
}

QCoro::Task<Json> ApiClient::retryNotificationDelivery(qint64 deliveryId)
{
    const QString path =
        QStringLiteral("/api/notification-deliveries/") + QString::number(deliveryId) + QStringLiteral("/retry");
    SendOptions options;
    // queueOnFailure is turned off, and the request carries no body.
    options.queueOnFailure = false;
    co_return co_await send(kPost, path, options);
}
