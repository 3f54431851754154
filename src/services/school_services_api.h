#pragma once

#include "models/mobile_money_transaction.h"
#include "models/student_summary.h"
#include "quillmar_export.h"
#include "services/api_request.h"
#include "services/json.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

class ApiPipeline;

// Transport, canteen, library, infirmary, mobile money and project contracts.
class QUILLMAR_EXPORT SchoolServicesApi {
public:
    explicit SchoolServicesApi(ApiPipeline &pipeline) : m_pipeline(pipeline) {}

    QCoro::Task<Json> transportOverview();
    QCoro::Task<MutationOutcome> createTransportTrip(QString direction, qint64 driverId, qint64 routeId,
                                                     QDateTime scheduledAt, qint64 vehicleId);
    QCoro::Task<MutationOutcome> markTransportAttendance(QString action, qint64 studentId, qint64 tripId);
    QCoro::Task<MutationOutcome> updateTransportTripStatus(QString status, qint64 tripId);
    QCoro::Task<Json> createTransportRoute(QString code, QString name, QList<qint64> stopIds);
    QCoro::Task<Json> createTransportDriver(QString licenseNumber, QString name, QString phone,
                                            std::optional<qint64> userId);
    QCoro::Task<Json> createTransportVehicle(int capacity, QString label, QString registrationNumber);
    QCoro::Task<Json> createTransportStop(QString address, QString name);
    QCoro::Task<Json> assignStudentTransport(qint64 dropoffStopId, qint64 pickupStopId, qint64 routeId,
                                             qint64 studentId);
    QCoro::Task<Json> canteenOverview();
    QCoro::Task<Json> canteenRecords();
    QCoro::Task<MutationOutcome> manageCanteen(Json body);
    QCoro::Task<Json> canteenBilling();
    QCoro::Task<Json> manageCanteenBilling(Json body);
    QCoro::Task<Json> libraryOverview();
    QCoro::Task<> manageLibrary(Json body);
    QCoro::Task<QList<Json>> infirmaryVisits();
    QCoro::Task<QList<StudentSummary>> infirmaryStudents();
    QCoro::Task<> createInfirmaryVisit(QString careProvided, QString incident, bool parentNotified, QString reason,
                                       qint64 studentId);
    QCoro::Task<> saveHealthProtocol(Json body);
    // Never queued. A caller that resends a request whose first send ended without a known
    // outcome passes that send's key again, so the server answers with the request it already
    // has instead of debiting the payer twice; without a key the pipeline makes a fresh one.
    QCoro::Task<MobileMoneyTransaction> initiateMobileMoney(QString amount, qint64 feeId, QString phone,
                                                            qint64 studentId,
                                                            std::optional<QString> idempotencyKey = std::nullopt);
    QCoro::Task<MobileMoneyTransaction> mobileMoneyTransaction(QString reference);
    QCoro::Task<QList<MobileMoneyTransaction>> mobileMoneyTransactions();
    // Never from the cache, and only an http or https address: it is opened outside the application.
    QCoro::Task<QUrl> mobileMoneyReceiptUrl(QString reference);
    // The contracts with their links as the server wrote them; the screen checks a link before
    // it opens it, so that one bad link spoils only its own contract.
    QCoro::Task<QList<Json>> projectContracts();
    // The answer's "data" with its "signature_url" as the server wrote it.
    QCoro::Task<Json> requestProjectContractSignature(bool activateOnSignature, qint64 contractId);

private:
    // A change that never waits in the outbox: the server's whole answer.
    QCoro::Task<Json> sendNow(QString path, Json body);

    ApiPipeline &m_pipeline;
};
