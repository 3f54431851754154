// The module records: one list per catalogue path, with creation, update and removal, and the
// messages, notifications and batch entries that have their own rules.
#include "support/fake_api.h"

#include "models/module_catalogue.h"
#include "support/fake_api_util.h"

#include <QtCore/QDate>

using namespace fake_api;

namespace {

// Paths whose answer is one overview object, or whose changes have dedicated routes.
bool dedicated(const QString &path)
{
    // Names the paths that get no generic POST. The first six of them also get none of the generic
    // routes, because routeRecords skips them before registering anything.
    static const QStringList kDedicated{
        QStringLiteral("/signature-contrat"),
        QStringLiteral("/api/canteen"),
        QStringLiteral("/api/canteen/billing"),
        QStringLiteral("/api/library"),
        QStringLiteral("/api/transport"),
        QStringLiteral("/api/teacher-presence"),
        QStringLiteral("/api/messages"),
        QStringLiteral("/api/admissions"),
        QStringLiteral("/api/orientation-records"),
        QStringLiteral("/api/infirmary-visits"),
    };
    return kDedicated.contains(path);
}

// Reduces a user record to the four members shown for a message's sender and recipient.
Json person(const Json &user)
{
    return Json{{"id", user["id"]},
                {"first_name", user["first_name"]},
                {"last_name", user["last_name"]},
                {"identifier", user["identifier"]}};
}

} // namespace

void FakeApi::routeRecords()
{
    QStringList paths;
    // Paths come from the module catalogue plus seven extra lists. removeDuplicates stops a path
    // that appears in both from being registered twice.
    for (const MvpModule &module : mvpModules())
        paths.append(module.path);
    paths << QStringLiteral("/api/messages") << QStringLiteral("/api/admissions")
          << QStringLiteral("/api/orientation-records") << QStringLiteral("/api/infirmary-visits")
          << QStringLiteral("/api/project-contracts") << QStringLiteral("/api/activity-authorizations")
          << QStringLiteral("/api/health-protocols");
    paths.removeDuplicates();

    for (const QString &path : std::as_const(paths)) {
        // These six paths are answered by other routes, so they get none of the generic list,
        // item, update or delete routes.
        if (path == QLatin1String("/signature-contrat") || path == QLatin1String("/api/canteen") ||
            path == QLatin1String("/api/canteen/billing") || path == QLatin1String("/api/library") ||
            path == QLatin1String("/api/transport") || path == QLatin1String("/api/teacher-presence"))
            continue;
        on("GET", path, [this, path](Call &call) { return listAnswer(call, records(path), 50); });
        // A record the caller cannot see answers not-found exactly like a missing id, so its
        // existence is not revealed.
        on("GET", path + QStringLiteral("/{}"), [this, path](Call &call) {
            Json *record = byId(records(path), call.param(0));
            if (!record || !visibleTo(call, *record))
                notFound(QStringLiteral("Enregistrement introuvable."));
            return envelope(*record);
        });
        on("PATCH", path + QStringLiteral("/{}"), [this, path](Call &call) {
            Json *record = byId(records(path), call.param(0));
            if (!record || !visibleTo(call, *record))
                notFound(QStringLiteral("Enregistrement introuvable."));
            if (!call.body.is_object())
                invalid(QStringLiteral("Données invalides."));
            // Performs a shallow merge: each top-level body member replaces the record's member,
            // except id and establishment_id, which keep the record in place and in its
            // establishment. updated_at is written after the merge, so a body value for it is
            // overwritten.
            for (auto &[key, value] : call.body.items()) {
                if (key != "id" && key != "establishment_id")
                    (*record)[key] = value;
            }
            (*record)["updated_at"] = json::toStd(nowText());
            return envelope(*record);
        });
        on("DELETE", path + QStringLiteral("/{}"), [this, path](Call &call) {
            Json &list = records(path);
            // Deletes the first visible record with that id and returns at once, since erase
            // invalidates the iterator. A record the caller cannot see answers not-found.
            for (auto it = list.begin(); it != list.end(); ++it) {
                if ((*it)["id"] == call.param(0) && visibleTo(call, *it)) {
                    list.erase(it);
                    return Json();
                }
            }
            notFound(QStringLiteral("Enregistrement introuvable."));
        });
        // Paths listed in dedicated keep their read, update and delete routes but get no generic
        // POST; messages gets its own POST below.
        if (!dedicated(path)) {
            on(
                "POST", path, [this, path](Call &call) { return envelope(createRecord(call, path, call.body)); }, 201);
        }
    }

    on(
        "POST", QStringLiteral("/api/messages"),
        [this](Call &call) {
        // The recipient must exist and list the caller's current establishment among its
        // establishment_ids; otherwise the request is rejected as invalid rather than not-found.
        const qint64 recipientId =
            requiredId(call.body, "recipient_id", QStringLiteral("Le destinataire est obligatoire."));
        const QString content = required(call.body, "content", QStringLiteral("Le message est vide."));
        const Json *recipient = byId(m_data["users"], recipientId);
        if (!recipient || !jsonListHas((*recipient)["establishment_ids"], call.establishmentId))
            invalid(QStringLiteral("Destinataire introuvable."));
        // participant_ids holds both the sender's and the recipient's ids. When subject is absent
        // from the body it is stored as null.
        Json message{{"subject", call.body.value("subject", Json())},
                     {"sender", person(*call.user)},
                     {"recipient", person(*recipient)},
                     {"content", json::toStd(content)},
                     {"sent_at", json::toStd(nowText())},
                     {"is_read", false},
                     {"participant_ids", {(*call.user)["id"], recipientId}}};
        return envelope(createRecord(call, QStringLiteral("/api/messages"), message));
        },
        201);

    for (const char *path : {"/api/messages/{}/read", "/api/notifications/{}/read"}) {
        // section(u'/', 0, 2) keeps sections 0 to 2, so "/api/messages/{}/read" gives
        // "/api/messages". Each read route therefore marks records in its own list.
        const QString list = QString::fromLatin1(path).section(u'/', 0, 2);
        on("PATCH", QString::fromLatin1(path), [this, list](Call &call) {
            Json *record = byId(records(list), call.param(0));
            if (!record || !visibleTo(call, *record))
                notFound(QStringLiteral("Enregistrement introuvable."));
            (*record)["is_read"] = true;
            (*record)["read_at"] = json::toStd(nowText());
            return envelope(*record);
        });
    }

    // One notification per recipient and one delivery per channel.
    on(
        "POST", QStringLiteral("/api/notification-events"),
        [this](Call &call) {
        const QString title = required(call.body, "title", QStringLiteral("Le titre est obligatoire."));
        const QString message = required(call.body, "message", QStringLiteral("Le message est obligatoire."));
        // recipient_ids must be a non-empty array. Each id is looked up inside the loop, so
        // records for earlier recipients are already created by the time a later id is found
        // unknown.
        if (!call.body.contains("recipient_ids") || !call.body["recipient_ids"].is_array() ||
            call.body["recipient_ids"].empty())
            invalid(QStringLiteral("Choisissez au moins un destinataire."));
        Json created = Json::array();
        for (const Json &id : call.body["recipient_ids"]) {
            const Json *recipient = byId(m_data["users"], id.get<qint64>());
            if (!recipient)
                invalid(QStringLiteral("Destinataire introuvable."));
            Json deliveries = Json::array();
            // Without a channels member, the single channel "internal" is used. Every channel
            // creates one delivery record with status "sent", and the notification keeps a short
            // channel-and-status summary. Two recipients with channels ["sms","email"] give four
            // deliveries and two notifications.
            for (const Json &channel : call.body.value("channels", Json::array({"internal"}))) {
                const Json delivery = createRecord(call, QStringLiteral("/api/notification-deliveries"),
                                                   Json{{"title", json::toStd(title)},
                                                        {"recipient",
                                                         {{"id", id},
                                                          {"name", (*recipient)["first_name"].get<std::string>() + ' ' +
                                                                       (*recipient)["last_name"].get<std::string>()}}},
                                                        {"channel", channel},
                                                        {"destination", (*recipient)["identifier"]},
                                                        {"status", "sent"},
                                                        {"updated_at", json::toStd(nowText())}});
                deliveries.push_back(Json{{"channel", channel}, {"status", delivery["status"]}});
            }
            created.push_back(createRecord(call, QStringLiteral("/api/notifications"),
                                           Json{{"title", json::toStd(title)},
                                                {"message", json::toStd(message)},
                                                {"created_at", json::toStd(nowText())},
                                                {"is_read", false},
                                                {"user_id", id},
                                                {"deliveries", deliveries}}));
        }
        return envelope(Json{{"event_type", call.body.value("event_type", "")}, {"notifications", created}});
        },
        201);

    on("POST", QStringLiteral("/api/notification-deliveries/{}/retry"), [this](Call &call) {
        Json *delivery = byId(records(QStringLiteral("/api/notification-deliveries")), call.param(0));
        if (!delivery || !visibleTo(call, *delivery))
            notFound(QStringLiteral("Envoi introuvable."));
        // Only a delivery with status "failed" can be retried; any other status answers a
        // conflict. A retry sets "queued", drops last_error and refreshes updated_at. In the seed,
        // only delivery 2902 qualifies.
        if ((*delivery)["status"] != "failed")
            conflict(QStringLiteral("delivery_not_failed"),
                     QStringLiteral("Seul un envoi en échec peut être relancé."));
        (*delivery)["status"] = "queued";
        delivery->erase("last_error");
        (*delivery)["updated_at"] = json::toStd(nowText());
        return envelope(*delivery);
    });

    // Batch entry: every row becomes one record of the module, with the shared members.
    const auto bulk = [this](const QString &path, const char *rowsKey) {
        // Returns one handler for each pairing of path and rows key. rowsKey must name a non-empty
        // array inside an object body.
        return [this, path, rowsKey](Call &call) {
            if (!call.body.is_object() || !call.body.contains(rowsKey) || !call.body[rowsKey].is_array() ||
                call.body[rowsKey].empty())
                invalid(QStringLiteral("Aucune ligne à enregistrer."));
            // Every body member except the rows is copied into each record, and row members win
            // through update. Example: {"date": d, "subject": s, "grades": [{"score": 12},
            // {"score": 15}]} creates two notes, each with date d, subject s and its own score.
            Json shared = call.body;
            shared.erase(rowsKey);
            Json created = Json::array();
            for (const Json &row : call.body[rowsKey]) {
                Json record = shared;
                record.update(row);
                // For notes only, a shared or row date fills evaluation_date when evaluation_date
                // is not already set.
                if (record.contains("date") && !record.contains("evaluation_date") &&
                    path == QLatin1String("/api/notes"))
                    record["evaluation_date"] = record["date"];
                created.push_back(createRecord(call, path, record));
            }
            // created is the number of rows, and items holds the records as createRecord returned
            // them.
            return envelope(Json{{"created", created.size()}, {"items", created}});
        };
    };
    // Notes read their rows from "grades", attendance reads them from "records"; both create
    // records under the module's own path, like the generic POST.
    on("POST", QStringLiteral("/api/notes/bulk"), bulk(QStringLiteral("/api/notes"), "grades"), 201);
    on("POST", QStringLiteral("/api/attendance/bulk"), bulk(QStringLiteral("/api/attendance"), "records"), 201);

    on("GET", QStringLiteral("/api/cash/summary"), [this](Call &call) {
        double income = 0;
        double expenses = 0;
        for (const Json &movement : records(QStringLiteral("/api/cash/transactions"))) {
            // Invisible movements and non-numeric amounts are skipped. Type "recette" adds to
            // income and any other type adds to expenses. With the seed this gives 125000 income,
            // 42500 expenses and a balance of 82500.
            if (!visibleTo(call, movement) || !movement["amount"].is_number())
                continue;
            (movement["type"] == "recette" ? income : expenses) += movement["amount"].get<double>();
        }
        // The period runs from the first of the current month to today in dd/MM/yyyy form; the
        // totals above are not limited to that period.
        const QDate today = QDate::currentDate();
        return envelope(
            Json{{"currency", "FCFA"},
                 {"period",
                  {{"start", json::toStd(QDate(today.year(), today.month(), 1).toString(QStringLiteral("dd/MM/yyyy")))},
                   {"end", json::toStd(today.toString(QStringLiteral("dd/MM/yyyy")))}}},
                 {"income", income},
                 {"expenses", expenses},
                 {"balance", income - expenses}});
    });
}
