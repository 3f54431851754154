/*
 * Builds the JSON bodies and paths for the transport, canteen, library, infirmary,
 * health-protocol, mobile-money and project-contract endpoints and passes them to the shared
 * ApiPipeline. A change goes one of three ways: send with options, sendNow for creations that are
 * not queued when sending fails, or keyedSend with a flag the pipeline interprets. Reads return
 * the answer's data object or its records. mobileMoneyReceiptUrl adds its own checks that the
 * answer is fresh and holds a web address.
 */
#include "services/school_services_api.h"

#include "services/api_answer.h"
#include "services/api_exception.h"
#include "services/api_pipeline.h"

#include <QtCore/QUrl>

using namespace api_answer;

namespace {

QString isoLocal(const QDateTime &time)
{
    // Formats the time in its own time spec, with milliseconds and no zone or offset suffix.
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace

QCoro::Task<Json> SchoolServicesApi::sendNow(QString path, Json body)
{
    ApiSendOptions options;
    options.body = std::move(body);
    // A failed send is not left waiting in the outbox. The route, driver, vehicle and stop
    // creators and assignStudentTransport all go through here.
    options.queueOnFailure = false;
    co_return co_await m_pipeline.send(kPost, std::move(path), std::move(options));
}

QCoro::Task<Json> SchoolServicesApi::transportOverview()
{
    co_return co_await m_pipeline.dataObject(QStringLiteral("/api/transport"));
}

QCoro::Task<MutationOutcome> SchoolServicesApi::createTransportTrip(QString direction, qint64 driverId, qint64 routeId,
                                                                    QDateTime scheduledAt, qint64 vehicleId)
{
    Json body = Json::object();
    body["route_id"] = routeId;
    body["vehicle_id"] = vehicleId;
    body["driver_id"] = driverId;
    body["direction"] = json::toStd(direction);
    // The time is sent in the local format above, and the route, vehicle and driver ids go as
    // numbers.
    body["scheduled_at"] = json::toStd(isoLocal(scheduledAt));
    const Json document =
        co_await m_pipeline.keyedSend(kPost, QStringLiteral("/api/transport/trips"), std::move(body), true);
    // The outcome tells a trip that was applied from one queued for replay.
    co_return MutationOutcome::of(document);
}

QCoro::Task<MutationOutcome> SchoolServicesApi::markTransportAttendance(QString action, qint64 studentId, qint64 tripId)
{
    Json body = Json::object();
    body["student_id"] = studentId;
    body["action"] = json::toStd(action);
    ApiSendOptions options;
    options.body = std::move(body);
    // The path chooses the trip, and the body names only the pupil and the action.
    const QString path =
        QStringLiteral("/api/transport/trips/") + QString::number(tripId) + QStringLiteral("/attendance");
    const Json document = co_await m_pipeline.send(kPost, path, options);
    co_return MutationOutcome::of(document);
}

QCoro::Task<MutationOutcome> SchoolServicesApi::updateTransportTripStatus(QString status, qint64 tripId)
{
    Json body = Json::object();
    body["status"] = json::toStd(status);
    ApiSendOptions options;
    options.body = std::move(body);
    const QString path = QStringLiteral("/api/transport/trips/") + QString::number(tripId) + QStringLiteral("/status");
    const Json document = co_await m_pipeline.send(kPatch, path, options);
    co_return MutationOutcome::of(document);
}

QCoro::Task<Json> SchoolServicesApi::createTransportRoute(QString code, QString name, QList<qint64> stopIds)
{
    Json stops = Json::array();
    // Positions follow list order starting at 1, so stop ids [12, 7] become {stop_id 12, position
    // 1} and {stop_id 7, position 2}. An empty list sends an empty stops array.
    for (qsizetype i = 0; i < stopIds.size(); ++i)
        stops.push_back(Json{{"stop_id", stopIds[i]}, {"position", i + 1}});
    Json body = Json::object();
    body["name"] = json::toStd(name.trimmed());
    body["code"] = json::toStd(code.trimmed());
    body["stops"] = std::move(stops);
    co_return co_await sendNow(QStringLiteral("/api/transport/routes"), std::move(body));
}

QCoro::Task<Json> SchoolServicesApi::createTransportDriver(QString licenseNumber, QString name, QString phone,
                                                           std::optional<qint64> userId)
{
    Json body = Json::object();
    body["name"] = json::toStd(name.trimmed());
    body["phone"] = json::toStd(phone.trimmed());
    body["license_number"] = json::toStd(licenseNumber.trimmed());
    // user_id is left out entirely when not given, rather than sent as null.
    if (userId)
        body["user_id"] = *userId;
    co_return co_await sendNow(QStringLiteral("/api/transport/drivers"), std::move(body));
}

QCoro::Task<Json> SchoolServicesApi::createTransportVehicle(int capacity, QString label, QString registrationNumber)
{
    Json body = Json::object();
    body["label"] = json::toStd(label.trimmed());
    body["registration_number"] = json::toStd(registrationNumber.trimmed());
    body["capacity"] = capacity;
    co_return co_await sendNow(QStringLiteral("/api/transport/vehicles"), std::move(body));
}

QCoro::Task<Json> SchoolServicesApi::createTransportStop(QString address, QString name)
{
    Json body = Json::object();
    body["name"] = json::toStd(name.trimmed());
    body["address"] = json::toStd(address.trimmed());
    co_return co_await sendNow(QStringLiteral("/api/transport/stops"), std::move(body));
}

QCoro::Task<Json> SchoolServicesApi::assignStudentTransport(qint64 dropoffStopId, qint64 pickupStopId, qint64 routeId,
                                                            qint64 studentId)
{
    Json body = Json::object();
    body["student_id"] = studentId;
    body["route_id"] = routeId;
    body["pickup_stop_id"] = pickupStopId;
    body["dropoff_stop_id"] = dropoffStopId;
    co_return co_await sendNow(QStringLiteral("/api/transport/assignments"), std::move(body));
}

QCoro::Task<Json> SchoolServicesApi::canteenOverview()
{
    co_return co_await m_pipeline.dataObject(QStringLiteral("/api/canteen"));
}

QCoro::Task<Json> SchoolServicesApi::canteenRecords()
{
    co_return co_await m_pipeline.dataObject(QStringLiteral("/api/canteen/records"));
}

QCoro::Task<MutationOutcome> SchoolServicesApi::manageCanteen(Json body)
{
    const Json document = co_await m_pipeline.keyedSend(kPost, QStringLiteral("/api/canteen"), std::move(body), true);
    co_return MutationOutcome::of(document);
}

QCoro::Task<Json> SchoolServicesApi::canteenBilling()
{
    co_return co_await m_pipeline.dataObject(QStringLiteral("/api/canteen/billing"));
}

QCoro::Task<Json> SchoolServicesApi::manageCanteenBilling(Json body)
{
    const Json document =
        co_await m_pipeline.keyedSend(kPost, QStringLiteral("/api/canteen/billing"), std::move(body), false);
    // Unlike manageCanteen, this returns the answer's data object instead of a MutationOutcome.
    co_return dataObject(document);
}

QCoro::Task<Json> SchoolServicesApi::libraryOverview()
{
    co_return co_await m_pipeline.dataObject(QStringLiteral("/api/library"));
}

QCoro::Task<> SchoolServicesApi::manageLibrary(Json body)
{
    // The answer is discarded, so only a thrown failure reaches the caller.
    co_await m_pipeline.keyedSend(kPost, QStringLiteral("/api/library/manage"), std::move(body), true);
}

QCoro::Task<QList<Json>> SchoolServicesApi::infirmaryVisits()
{
    // recordList returns raw JSON records, while records<StudentSummary> below parses each one.
    co_return co_await m_pipeline.recordList(QStringLiteral("/api/infirmary-visits"));
}

QCoro::Task<QList<StudentSummary>> SchoolServicesApi::infirmaryStudents()
{
    co_return co_await m_pipeline.records<StudentSummary>(QStringLiteral("/api/infirmary-visits/students"));
}

QCoro::Task<> SchoolServicesApi::createInfirmaryVisit(QString careProvided, QString incident, bool parentNotified,
                                                      QString reason, qint64 studentId)
{
    Json body = Json::object();
    body["student_id"] = studentId;
    // The reason is always sent, even when blank. Care and incident are sent only when non-blank
    // after trimming, and parent_notified is always sent.
    body["reason"] = json::toStd(reason.trimmed());
    if (!careProvided.trimmed().isEmpty())
        body["care_provided"] = json::toStd(careProvided.trimmed());
    if (!incident.trimmed().isEmpty())
        body["incident"] = json::toStd(incident.trimmed());
    body["parent_notified"] = parentNotified;
    // As in manageLibrary and saveHealthProtocol, the answer is dropped.
    co_await m_pipeline.keyedSend(kPost, QStringLiteral("/api/infirmary-visits"), std::move(body), true);
}

QCoro::Task<> SchoolServicesApi::saveHealthProtocol(Json body)
{
    co_await m_pipeline.keyedSend(kPost, QStringLiteral("/api/health-protocols"), std::move(body), true);
}

QCoro::Task<MobileMoneyTransaction> SchoolServicesApi::initiateMobileMoney(QString amount, qint64 feeId, QString phone,
                                                                           qint64 studentId,
                                                                           std::optional<QString> idempotencyKey)
{
    Json body = Json::object();
    // The provider is fixed. The amount is sent as given, untrimmed, while the phone number is
    // trimmed.
    body["provider"] = "mtn";
    body["student_id"] = studentId;
    body["fee_id"] = feeId;
    body["amount"] = json::toStd(amount);
    body["phone"] = json::toStd(phone.trimmed());
    ApiSendOptions options;
    options.body = std::move(body);
    // The caller's key, if any, is passed through unchanged. With none, the option stays empty for
    // the pipeline to handle.
    options.idempotencyKey = std::move(idempotencyKey);
    // A payment that fails to send is not queued for replay.
    options.queueOnFailure = false;
    const Json document = co_await m_pipeline.send(kPost, QStringLiteral("/api/mobile-money/transactions"), options);
    co_return MobileMoneyTransaction::fromJson(dataObject(document));
}

QCoro::Task<MobileMoneyTransaction> SchoolServicesApi::mobileMoneyTransaction(QString reference)
{
    const QString path =
        QStringLiteral("/api/mobile-money/transactions/") + pathSegment(reference) + QStringLiteral("?refresh=1");
    const Json data = co_await m_pipeline.dataObject(path);
    co_return MobileMoneyTransaction::fromJson(data);
}

QCoro::Task<QList<MobileMoneyTransaction>> SchoolServicesApi::mobileMoneyTransactions()
{
    // Only the first 25 transactions are asked for.
    co_return co_await m_pipeline.records<MobileMoneyTransaction>(
        QStringLiteral("/api/mobile-money/transactions?page=1&itemsPerPage=25"));
}

QCoro::Task<QUrl> SchoolServicesApi::mobileMoneyReceiptUrl(QString reference)
{
    const QString path =
        QStringLiteral("/api/mobile-money/transactions/") + pathSegment(reference) + QStringLiteral("/receipt-link");
    const Json document = co_await m_pipeline.get(path);
    // A missing meta member counts as an empty object, so the answer counts as offline only when
    // offline is the boolean true.
    const Json meta = document.contains("meta") ? json::asObject(document["meta"]) : Json::object();
    const auto offline = meta.find("offline");
    // A cached link may have expired or been revoked: a receipt is only opened from a fresh answer.
    if (offline != meta.end() && offline->is_boolean() && offline->get<bool>())
        throw ApiException(QStringLiteral("network_error"), QStringLiteral("Connexion requise pour ouvrir le reçu."));
    const std::optional<QString> text = json::stringMember(dataObject(document), "url");
    // When stringMember gives none, an empty QUrl goes to isWebAddress.
    const QUrl url = text ? QUrl(*text, QUrl::TolerantMode) : QUrl();
    if (!isWebAddress(url))
        throw ApiException(QStringLiteral("receipt_link_unavailable"),
                           QStringLiteral("Le lien du reçu est indisponible."));
    co_return url;
}

QCoro::Task<QList<Json>> SchoolServicesApi::projectContracts()
{
    // A contract's links are checked where they are opened: one bad link must not hide the list.
    co_return co_await m_pipeline.recordList(QStringLiteral("/api/project-contracts"));
}

QCoro::Task<Json> SchoolServicesApi::requestProjectContractSignature(bool activateOnSignature, qint64 contractId)
{
    Json body = Json::object();
    body["action"] = "request_signature";
    // The action is fixed to request_signature, and the answer's data object is returned.
    body["contract_id"] = contractId;
    body["activate_on_signature"] = activateOnSignature;
    const Json document =
        co_await m_pipeline.keyedSend(kPost, QStringLiteral("/api/project-contracts"), std::move(body), false);
    co_return dataObject(document);
}
