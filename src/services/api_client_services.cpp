/*
 * Exposes the server's transport, canteen, library, infirmary, health-protocol, mobile-money and
 * project-contract endpoints as coroutine calls on ApiClient. Each call builds a JSON body from
 * its arguments, sets SendOptions, awaits send, and unwraps the answer with the api_answer
 * helpers. It uses dataObject for one record, recordList for lists, and wasQueued or
 * MutationOutcome::of for changes that may have been kept for later. Calls that first await
 * newIdempotencyKey hold a QPointer to the client and reach send only through ensureOpen, since
 * that wait can outlast the client. Links the server returns are checked before any caller sees
 * them.
 */
#include "services/api_client.h"

#include "services/api_answer.h"
#include "services/api_client_open.h"
#include "services/api_exception.h"

#include <QtCore/QUrl>

using namespace api_answer;

namespace {

// Formats as year-month-day, a literal T, then hours, minutes, seconds and milliseconds, with no
// zone offset appended, so the server gets the clock time the QDateTime holds in its own time
// spec.
QString isoLocal(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// Shared by every link check in this file, so each bad link fails with the same code and message.
ApiException invalidLink()
{
    return ApiException(QStringLiteral("invalid_link"), QStringLiteral("Le lien fourni par le serveur est invalide."));
}

// A missing, null or empty member stands for "no address"; anything else must be a web address.
void checkLinkMember(const Json &object, const char *key)
{
    const auto member = object.find(key);
    if (member == object.end() || member->is_null())
        return;
    // Any non-null value that is not a string, such as a number or an object, is refused rather
    // than skipped.
    if (!member->is_string())
        throw invalidLink();
    const QString text = json::toQString(member->get<std::string>());
    // Strict parsing refuses text that a tolerant parse would correct, so a malformed address
    // fails here instead of being quietly repaired; the empty string passes as "no address".
    if (!text.isEmpty() && !isWebAddress(QUrl(text, QUrl::StrictMode)))
        throw invalidLink();
}

} // namespace

QCoro::Task<Json> ApiClient::transportOverview()
{
    const QString path = QStringLiteral("/api/transport");
    const SendOptions options;
    const Json document = co_await send(kGet, path, options);
    co_return dataObject(document);
}

QCoro::Task<bool> ApiClient::createTransportTrip(QString direction, qint64 driverId, qint64 routeId,
                                                 QDateTime scheduledAt, qint64 vehicleId)
{
    // Taken before the wait for a new idempotency key, which can outlast the client; after that
    // wait the client is reached only through ensureOpen, which throws ClientClosedError when it
    // is gone.
    const QPointer<ApiClient> self(this);
    Json body = Json::object();
    body["route_id"] = routeId;
    body["vehicle_id"] = vehicleId;
    body["driver_id"] = driverId;
    body["direction"] = json::toStd(direction);
    body["scheduled_at"] = json::toStd(isoLocal(scheduledAt));
    const QString key = co_await newIdempotencyKey();
    SendOptions options;
    options.body = std::move(body);
    options.idempotencyKey = key;
    const QString path = QStringLiteral("/api/transport/trips");
    const Json document = co_await ensureOpen(self).send(kPost, path, options);
    // True when the answer says the trip was kept for later sending rather than created now;
    // nothing else of the answer reaches the caller.
    co_return wasQueued(document);
}

// No idempotency key is made here, and no QPointer is needed: send is the first wait, so nothing
// of the client is touched after one.
QCoro::Task<bool> ApiClient::markTransportAttendance(QString action, qint64 studentId, qint64 tripId)
{
    Json body = Json::object();
    body["student_id"] = studentId;
    body["action"] = json::toStd(action);
    SendOptions options;
    options.body = std::move(body);
    // The trip id is written in decimal between two fixed segments, e.g. trip 42 gives
    // /api/transport/trips/42/attendance.
    const QString path =
        QStringLiteral("/api/transport/trips/") + QString::number(tripId) + QStringLiteral("/attendance");
    const Json document = co_await send(kPost, path, options);
    co_return wasQueued(document);
}

QCoro::Task<bool> ApiClient::updateTransportTripStatus(QString status, qint64 tripId)
{
    Json body = Json::object();
    body["status"] = json::toStd(status);
    SendOptions options;
    options.body = std::move(body);
    const QString path = QStringLiteral("/api/transport/trips/") + QString::number(tripId) + QStringLiteral("/status");
    const Json document = co_await send(kPatch, path, options);
    co_return wasQueued(document);
}

QCoro::Task<Json> ApiClient::createTransportRoute(QString code, QString name, QList<qint64> stopIds)
{
    // Positions follow the list order and start at 1: stopIds {7, 3} become [{stop_id 7, position
    // 1}, {stop_id 3, position 2}].
    Json stops = Json::array();
    for (qsizetype i = 0; i < stopIds.size(); ++i)
        stops.push_back(Json{{"stop_id", stopIds[i]}, {"position", i + 1}});
    Json body = Json::object();
    body["name"] = json::toStd(name.trimmed());
    body["code"] = json::toStd(code.trimmed());
    body["stops"] = std::move(stops);
    SendOptions options;
    options.body = std::move(body);
    // Route, driver, vehicle, stop and assignment creations all turn queueOnFailure off and return
    // the server's whole answer document rather than only its data object.
    options.queueOnFailure = false;
    const QString path = QStringLiteral("/api/transport/routes");
    co_return co_await send(kPost, path, options);
}

QCoro::Task<Json> ApiClient::createTransportDriver(QString licenseNumber, QString name, QString phone,
                                                   std::optional<qint64> userId)
{
    Json body = Json::object();
    body["name"] = json::toStd(name.trimmed());
    body["phone"] = json::toStd(phone.trimmed());
    body["license_number"] = json::toStd(licenseNumber.trimmed());
    // user_id is left out of the body, not sent as null, when userId is empty.
    if (userId)
        body["user_id"] = *userId;
    SendOptions options;
    options.body = std::move(body);
    options.queueOnFailure = false;
    const QString path = QStringLiteral("/api/transport/drivers");
    co_return co_await send(kPost, path, options);
}

QCoro::Task<Json> ApiClient::createTransportVehicle(int capacity, QString label, QString registrationNumber)
{
    Json body = Json::object();
    body["label"] = json::toStd(label.trimmed());
    body["registration_number"] = json::toStd(registrationNumber.trimmed());
    body["capacity"] = capacity;
    SendOptions options;
    options.body = std::move(body);
    options.queueOnFailure = false;
    const QString path = QStringLiteral("/api/transport/vehicles");
    co_return co_await send(kPost, path, options);
}

QCoro::Task<Json> ApiClient::createTransportStop(QString address, QString name)
{
    Json body = Json::object();
    body["name"] = json::toStd(name.trimmed());
    body["address"] = json::toStd(address.trimmed());
    SendOptions options;
    options.body = std::move(body);
    options.queueOnFailure = false;
    const QString path = QStringLiteral("/api/transport/stops");
    co_return co_await send(kPost, path, options);
}

QCoro::Task<Json> ApiClient::assignStudentTransport(qint64 dropoffStopId, qint64 pickupStopId, qint64 routeId,
                                                    qint64 studentId)
{
    Json body = Json::object();
    body["student_id"] = studentId;
    body["route_id"] = routeId;
    body["pickup_stop_id"] = pickupStopId;
    body["dropoff_stop_id"] = dropoffStopId;
    SendOptions options;
    options.body = std::move(body);
    options.queueOnFailure = false;
    const QString path = QStringLiteral("/api/transport/assignments");
    co_return co_await send(kPost, path, options);
}

QCoro::Task<Json> ApiClient::canteenOverview()
{
    const QString path = QStringLiteral("/api/canteen");
    const SendOptions options;
    const Json document = co_await send(kGet, path, options);
    co_return dataObject(document);
}

QCoro::Task<Json> ApiClient::canteenRecords()
{
    const QString path = QStringLiteral("/api/canteen/records");
    const SendOptions options;
    const Json document = co_await send(kGet, path, options);
    co_return dataObject(document);
}

QCoro::Task<MutationOutcome> ApiClient::manageCanteen(Json body)
{
    const QPointer<ApiClient> self(this);
    const QString key = co_await newIdempotencyKey();
    SendOptions options;
    options.body = std::move(body);
    options.idempotencyKey = key;
    const QString path = QStringLiteral("/api/canteen");
    const Json document = co_await ensureOpen(self).send(kPost, path, options);
    // MutationOutcome::of keeps the whole answer and whether it was queued, and, when it was, the
    // outbox key read from data.offline_operation_id.
    co_return MutationOutcome::of(document);
}

QCoro::Task<Json> ApiClient::canteenBilling()
{
    const QString path = QStringLiteral("/api/canteen/billing");
    const SendOptions options;
    const Json document = co_await send(kGet, path, options);
    co_return dataObject(document);
}

QCoro::Task<Json> ApiClient::manageCanteenBilling(Json body)
{
    const QPointer<ApiClient> self(this);
    const QString key = co_await newIdempotencyKey();
    SendOptions options;
    options.body = std::move(body);
    options.idempotencyKey = key;
    // Unlike the plain canteen change above, billing changes turn queueOnFailure off and return
    // the data object rather than a MutationOutcome.
    options.queueOnFailure = false;
    const QString path = QStringLiteral("/api/canteen/billing");
    const Json document = co_await ensureOpen(self).send(kPost, path, options);
    co_return dataObject(document);
}

QCoro::Task<Json> ApiClient::libraryOverview()
{
    const QString path = QStringLiteral("/api/library");
    const SendOptions options;
    const Json document = co_await send(kGet, path, options);
    co_return dataObject(document);
}

QCoro::Task<> ApiClient::manageLibrary(Json body)
{
    const QPointer<ApiClient> self(this);
    const QString key = co_await newIdempotencyKey();
    SendOptions options;
    options.body = std::move(body);
    options.idempotencyKey = key;
    const QString path = QStringLiteral("/api/library/manage");
    // The answer is awaited and discarded: failures still reach the caller as exceptions, but
    // whether the change was queued is not reported.
    co_await ensureOpen(self).send(kPost, path, options);
}

QCoro::Task<QList<Json>> ApiClient::infirmaryVisits()
{
    const QString path = QStringLiteral("/api/infirmary-visits");
    const SendOptions options;
    const Json document = co_await send(kGet, path, options);
    co_return recordList(document);
}

QCoro::Task<QList<StudentSummary>> ApiClient::infirmaryStudents()
{
    const QString path = QStringLiteral("/api/infirmary-visits/students");
    const SendOptions options;
    const Json document = co_await send(kGet, path, options);
    QList<StudentSummary> students;
    for (const Json &item : recordList(document))
        students.append(StudentSummary::fromJson(item));
    co_return students;
}

QCoro::Task<> ApiClient::createInfirmaryVisit(QString careProvided, QString incident, bool parentNotified,
                                              QString reason, qint64 studentId)
{
    const QPointer<ApiClient> self(this);
    Json body = Json::object();
    body["student_id"] = studentId;
    body["reason"] = json::toStd(reason.trimmed());
    // care_provided and incident are sent only when not blank after trimming, while reason is
    // always sent, even when empty.
    if (!careProvided.trimmed().isEmpty())
        body["care_provided"] = json::toStd(careProvided.trimmed());
    if (!incident.trimmed().isEmpty())
        body["incident"] = json::toStd(incident.trimmed());
    body["parent_notified"] = parentNotified;
    const QString key = co_await newIdempotencyKey();
    SendOptions options;
    options.body = std::move(body);
    options.idempotencyKey = key;
    const QString path = QStringLiteral("/api/infirmary-visits");
    co_await ensureOpen(self).send(kPost, path, options);
}

QCoro::Task<> ApiClient::saveHealthProtocol(Json body)
{
    const QPointer<ApiClient> self(this);
    const QString key = co_await newIdempotencyKey();
    SendOptions options;
    options.body = std::move(body);
    options.idempotencyKey = key;
    const QString path = QStringLiteral("/api/health-protocols");
    co_await ensureOpen(self).send(kPost, path, options);
}

QCoro::Task<MobileMoneyTransaction> ApiClient::initiateMobileMoney(QString amount, qint64 feeId, QString phone,
                                                                   qint64 studentId,
                                                                   std::optional<QString> idempotencyKey)
{
    Json body = Json::object();
    // The provider is fixed, and the idempotency key comes from the caller, possibly none, instead
    // of newIdempotencyKey; that is why no QPointer is taken, as send is the first wait.
    body["provider"] = "mtn";
    body["student_id"] = studentId;
    body["fee_id"] = feeId;
    body["amount"] = json::toStd(amount);
    body["phone"] = json::toStd(phone.trimmed());
    SendOptions options;
    options.body = std::move(body);
    options.idempotencyKey = std::move(idempotencyKey);
    options.queueOnFailure = false;
    const QString path = QStringLiteral("/api/mobile-money/transactions");
    const Json document = co_await send(kPost, path, options);
    co_return MobileMoneyTransaction::fromJson(dataObject(document));
}

QCoro::Task<MobileMoneyTransaction> ApiClient::mobileMoneyTransaction(QString reference)
{
    // The reference passes through pathSegment rather than being joined raw, unlike the numeric
    // ids elsewhere in this file.
    const QString path =
        QStringLiteral("/api/mobile-money/transactions/") + pathSegment(reference) + QStringLiteral("?refresh=1");
    const SendOptions options;
    const Json document = co_await send(kGet, path, options);
    co_return MobileMoneyTransaction::fromJson(dataObject(document));
}

QCoro::Task<QList<MobileMoneyTransaction>> ApiClient::mobileMoneyTransactions()
{
    // Only the first 25 transactions are fetched; no later page is requested.
    const QString path = QStringLiteral("/api/mobile-money/transactions?page=1&itemsPerPage=25");
    const SendOptions options;
    const Json document = co_await send(kGet, path, options);
    QList<MobileMoneyTransaction> transactions;
    for (const Json &item : recordList(document))
        transactions.append(MobileMoneyTransaction::fromJson(item));
    co_return transactions;
}

QCoro::Task<QUrl> ApiClient::mobileMoneyReceiptUrl(QString reference)
{
    const QString path =
        QStringLiteral("/api/mobile-money/transactions/") + pathSegment(reference) + QStringLiteral("/receipt-link");
    const SendOptions options;
    const Json document = co_await send(kGet, path, options);
    // A missing meta counts as an empty object, so an answer without one is treated as fresh.
    const Json meta = document.contains("meta") ? json::asObject(document["meta"]) : Json::object();
    const auto offline = meta.find("offline");
    // A cached link may have expired or been revoked: a receipt is only opened from a fresh answer.
    if (offline != meta.end() && offline->is_boolean() && offline->get<bool>())
        throw ApiException(QStringLiteral("network_error"), QStringLiteral("Connexion requise pour ouvrir le reçu."));
    const std::optional<QString> text = json::stringMember(dataObject(document), "url");
    // An absent url member gives an empty QUrl, which fails isWebAddress below and ends in
    // receipt_link_unavailable; unlike checkLinkMember, the text is parsed in tolerant mode here.
    const QUrl url = text ? QUrl(*text, QUrl::TolerantMode) : QUrl();
    if (!isWebAddress(url))
        throw ApiException(QStringLiteral("receipt_link_unavailable"),
                           QStringLiteral("Le lien du reçu est indisponible."));
    co_return url;
}

QCoro::Task<QList<Json>> ApiClient::projectContracts()
{
    const QString path = QStringLiteral("/api/project-contracts");
    const SendOptions options;
    const Json document = co_await send(kGet, path, options);
    QList<Json> contracts = recordList(document);
    // One contract with a bad pdf_url throws invalid_link for the whole list; no contract is
    // dropped or returned on its own.
    for (const Json &contract : contracts)
        checkLinkMember(contract, "pdf_url");
    co_return contracts;
}

QCoro::Task<Json> ApiClient::requestProjectContractSignature(bool activateOnSignature, qint64 contractId)
{
    const QPointer<ApiClient> self(this);
    Json body = Json::object();
    body["action"] = "request_signature";
    body["contract_id"] = contractId;
    body["activate_on_signature"] = activateOnSignature;
    const QString key = co_await newIdempotencyKey();
    SendOptions options;
    options.body = std::move(body);
    options.idempotencyKey = key;
    options.queueOnFailure = false;
    const QString path = QStringLiteral("/api/project-contracts");
    const Json document = co_await ensureOpen(self).send(kPost, path, options);
    Json data = dataObject(document);
    // The signature link is checked the same way, after a successful answer, so an invalid_link
    // here comes after the server has already accepted the request.
    checkLinkMember(data, "signature_url");
    co_return data;
}
