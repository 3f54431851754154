// Canteen and its billing, library, infirmary, mobile money and project contracts.
#include "support/fake_api.h"

#include "support/fake_api_util.h"

#include <QtCore/QDate>

#include <algorithm>

using namespace fake_api;

namespace {

// How many status reads a pending payment takes before the operator settles it.
constexpr int kPollsBeforeSettling = 2;

// Returns the body's "action" string, or an empty string when the body is not a JSON object or has
// no such key, so every dispatcher below falls through to its "unknown action" rejection instead
// of failing on a non-object body.
std::string actionOf(const Json &body)
{
    return body.is_object() ? body.value("action", std::string()) : std::string();
}

} // namespace

// Registers the handlers for canteen, canteen billing, library, infirmary, mobile money and
// project contracts. Handlers read from and write into the shared m_data store, so a POST is
// visible to later GETs, and most of them limit what they return or accept to the students that
// visibleStudentIds reports for the calling Call.
void FakeApi::routeServices()
{
    // Integer ids are resolved through studentRef's "name"; any other JSON value (null, string,
    // missing) yields the placeholder "Élève" instead of a lookup.
    const auto name = [this](const Json &studentId) {
        return studentId.is_number_integer() ? studentRef(studentId.get<qint64>())["name"] : Json("Élève");
    };
    // Reads the mandatory student_id and rejects ids outside the caller's visible students,
    // returning the id so handlers can store it.
    const auto requireStudent = [this](const Call &call, const Json &body) {
        const qint64 id = requiredId(body, "student_id", QStringLiteral("L’élève est obligatoire."));
        if (!visibleStudentIds(call).contains(id))
            invalid(QStringLiteral("Élève introuvable dans cet établissement."));
        return id;
    };
    // Builds the {id, name} choice list of the caller's visible students, which the overviews send
    // alongside their records.
    const auto studentsOf = [this](const Call &call) {
        Json students = Json::array();
        for (const qint64 id : visibleStudentIds(call))
            students.push_back(Json{{"id", id}, {"name", studentRef(id)["name"]}});
        return students;
    };

    // ---- Canteen ----
    const auto canteenOverview = [=, this](const Call &call) {
        // Works on a copy of the canteen data, so filtering and the added student names never
        // change what is stored; menus are passed through unfiltered.
        Json overview = m_data["canteen"];
        const QList<qint64> visible = visibleStudentIds(call);
        // Only these two lists carry student_id and are filtered: a subscription for a student the
        // caller cannot see is dropped, and each kept entry gets a student_name.
        for (const char *list : {"subscriptions", "attendances"}) {
            Json kept = Json::array();
            for (Json item : overview[list]) {
                if (!visible.contains(item["student_id"].get<qint64>()))
                    continue;
                item["student_name"] = name(item["student_id"]);
                kept.push_back(item);
            }
            overview[list] = kept;
        }
        overview["students"] = studentsOf(call);
        // Mirrors the role check of the canteen POST handler, so the client can hide controls the
        // server would refuse.
        overview["can_manage"] = call.hasRole("ROLE_ADMIN") || call.hasRole("ROLE_CANTINIER");
        return overview;
    };
    on("GET", QStringLiteral("/api/canteen"), [=](Call &call) { return envelope(canteenOverview(call)); });
    // Reuses the overview's filtering and keeps only its two student lists, leaving out menus,
    // students and can_manage.
    on("GET", QStringLiteral("/api/canteen/records"), [=](Call &call) {
        const Json overview = canteenOverview(call);
        return envelope(Json{{"subscriptions", overview["subscriptions"]}, {"attendances", overview["attendances"]}});
    });
    on(
        "POST", QStringLiteral("/api/canteen"),
        [=, this](Call &call) {
        if (!call.hasRole("ROLE_ADMIN") && !call.hasRole("ROLE_CANTINIER"))
            forbidden();
        Json &canteen = m_data["canteen"];
        const std::string action = actionOf(call.body);
        // The stored item is the whole request body minus "action", plus a fresh id; nextId runs
        // before the action is checked, so a rejected request still consumes an id.
        Json item = call.body;
        item.erase("action");
        item["id"] = nextId();
        // Validation happens before the push, so a request missing label or date leaves the menus
        // list unchanged.
        if (action == "menu") {
            required(call.body, "label", QStringLiteral("Le libellé du menu est obligatoire."));
            required(call.body, "date", QStringLiteral("La date du menu est obligatoire."));
            canteen["menus"].push_back(item);
        } else if (action == "subscription") {
            requireStudent(call, call.body);
            canteen["subscriptions"].push_back(item);
        } else if (action == "attendance") {
            requireStudent(call, call.body);
            const qint64 menu = requiredId(call.body, "menu_id", QStringLiteral("Le menu est obligatoire."));
            // The dereference below relies on invalid ending the handler when the menu id is
            // unknown.
            const Json *found = byId(canteen["menus"], menu);
            if (!found)
                invalid(QStringLiteral("Menu introuvable."));
            item["menu_label"] = (*found)["label"];
            // Attendances are inserted at the front so the newest comes first, and menu_label
            // copies the menu's label at the time of recording.
            canteen["attendances"].insert(canteen["attendances"].begin(), item);
        } else {
            invalid(QStringLiteral("Action de cantine inconnue."));
        }
        return envelope(item);
        },
        201);

    // ---- Canteen billing ----
    on("GET", QStringLiteral("/api/canteen/billing"), [=, this](Call &call) {
        // Copies the billing data, keeps only invoices of visible students with a student_name
        // added, and returns the requests list unfiltered.
        Json billing = m_data["canteen_billing"];
        const QList<qint64> visible = visibleStudentIds(call);
        Json invoices = Json::array();
        for (Json invoice : billing["invoices"]) {
            if (visible.contains(invoice["student_id"].get<qint64>())) {
                invoice["student_name"] = name(invoice["student_id"]);
                invoices.push_back(invoice);
            }
        }
        billing["invoices"] = invoices;
        return envelope(billing);
    });
    on("POST", QStringLiteral("/api/canteen/billing"), [=, this](Call &call) {
        Json &billing = m_data["canteen_billing"];
        const std::string action = actionOf(call.body);
        // Asking for validation needs no role, only visibility of the invoice's student; an
        // invoice of an unseen student gets the same not-found answer as a missing id.
        if (action == "request_validation") {
            Json *invoice =
                byId(billing["invoices"], requiredId(call.body, "invoice_id", QStringLiteral("Facture manquante.")));
            if (!invoice || !visibleStudentIds(call).contains((*invoice)["student_id"].get<qint64>()))
                notFound(QStringLiteral("Facture introuvable."));
            // reference and note default to empty strings; the request starts as "submitted" and
            // points at its invoice by id.
            Json request{{"id", nextId()},
                         {"invoice_id", (*invoice)["id"]},
                         {"status", "submitted"},
                         {"student_name", name((*invoice)["student_id"])},
                         {"reference", call.body.value("reference", "")},
                         {"note", call.body.value("note", "")}};
            billing["requests"].push_back(request);
            return envelope(request);
        }
        // Every action past this point needs the admin or cantinier role, including unknown
        // actions, which are refused before being reported as unknown.
        if (!call.hasRole("ROLE_ADMIN") && !call.hasRole("ROLE_CANTINIER"))
            forbidden();
        // Marks the request validated and, if its invoice still exists, sets that invoice to paid
        // with outstanding as the string "0"; a vanished invoice is skipped, and validating twice
        // leaves the same state.
        if (action == "validate_request") {
            Json *request =
                byId(billing["requests"], requiredId(call.body, "request_id", QStringLiteral("Demande manquante.")));
            if (!request)
                notFound(QStringLiteral("Demande introuvable."));
            (*request)["status"] = "validated";
            if (Json *invoice = byId(billing["invoices"], (*request)["invoice_id"].get<qint64>())) {
                (*invoice)["status"] = "paid";
                (*invoice)["outstanding"] = "0";
            }
            return envelope(*request);
        }
        // Creates one unpaid invoice per canteen subscription for the given month unless that
        // student already has one for that month, so running it twice for the same month creates
        // nothing the second time.
        if (action == "generate") {
            const std::string month =
                json::toStd(required(call.body, "month", QStringLiteral("Le mois est obligatoire.")));
            int created = 0;
            // The existence scan reads billing["invoices"] afresh each round, so two subscriptions
            // of the same student yield a single invoice: the second sees the one just pushed.
            for (const Json &subscription : m_data["canteen"]["subscriptions"]) {
                bool exists = false;
                for (const Json &invoice : billing["invoices"])
                    exists =
                        exists || (invoice["student_id"] == subscription["student_id"] && invoice["month"] == month);
                if (exists)
                    continue;
                // due_at takes the first eight characters of month and appends "10", so a month
                // written as YYYY-MM-DD becomes YYYY-MM-10; outstanding copies the subscription's
                // monthly_amount.
                billing["invoices"].push_back(Json{{"id", nextId()},
                                                   {"status", "unpaid"},
                                                   {"student_id", subscription["student_id"]},
                                                   {"fee_id", 2501},
                                                   {"month", month},
                                                   {"due_at", month.substr(0, 8) + "10"},
                                                   {"outstanding", subscription["monthly_amount"]}});
                ++created;
            }
            // Answers only with the count of new invoices, 0 when every subscription was already
            // billed.
            return envelope(Json{{"generated", created}});
        }
        invalid(QStringLiteral("Action de facturation inconnue."));
    });

    // ---- Library ----
    on("GET", QStringLiteral("/api/library"), [=, this](Call &call) {
        const Json &library = m_data["library"];
        // Resolves a copy id to its book_id and then to that book's title, falling back to
        // "Ouvrage" when either the copy or the book is not found.
        const auto titleOfCopy = [&library](const Json &copyId) -> Json {
            for (const Json &copy : library["copies"]) {
                if (copy["id"] == copyId) {
                    for (const Json &book : library["books"]) {
                        if (book["id"] == copy["book_id"])
                            return book["title"];
                    }
                }
            }
            return "Ouvrage";
        };
        Json copies = Json::array();
        // All copies are returned regardless of the caller, each with its book title; only loans
        // below are filtered by student.
        for (Json copy : library["copies"]) {
            copy["book"] = titleOfCopy(copy["id"]);
            copies.push_back(copy);
        }
        Json loans = Json::array();
        const QList<qint64> visible = visibleStudentIds(call);
        // Keeps loans of visible students only, adding the book title and the student's name.
        for (Json loan : library["loans"]) {
            if (!visible.contains(loan["student_id"].get<qint64>()))
                continue;
            loan["book"] = titleOfCopy(loan["copy_id"]);
            loan["student"] = name(loan["student_id"]);
            loans.push_back(loan);
        }
        return envelope(Json{{"books", library["books"]},
                             {"copies", copies},
                             {"loans", loans},
                             {"students", studentsOf(call)},
                             {"can_manage", call.hasRole("ROLE_ADMIN") || call.hasRole("ROLE_BIBLIOTHECAIRE")}});
    });
    on("POST", QStringLiteral("/api/library/manage"), [=, this](Call &call) {
        // Every library write, whatever its action, needs the admin or librarian role.
        if (!call.hasRole("ROLE_ADMIN") && !call.hasRole("ROLE_BIBLIOTHECAIRE"))
            forbidden();
        Json &library = m_data["library"];
        const std::string action = actionOf(call.body);
        if (action == "book") {
            // Only title is mandatory; author and category default to empty strings.
            Json book{{"id", nextId()},
                      {"title", json::toStd(required(call.body, "title", QStringLiteral("Le titre est obligatoire.")))},
                      {"author", call.body.value("author", "")},
                      {"category", call.body.value("category", "")}};
            library["books"].push_back(book);
            return envelope(book);
        }
        if (action == "copy") {
            // The book must exist before a copy can point at it; the request's inventory_code is
            // stored under "code" and each new copy starts available.
            const qint64 book = requiredId(call.body, "book_id", QStringLiteral("Choisissez un ouvrage."));
            if (!byId(library["books"], book))
                invalid(QStringLiteral("Ouvrage introuvable."));
            Json copy{{"id", nextId()},
                      {"book_id", book},
                      {"code", json::toStd(required(call.body, "inventory_code",
                                                    QStringLiteral("Le code d’inventaire est obligatoire.")))},
                      {"status", "available"}};
            library["copies"].push_back(copy);
            return envelope(copy);
        }
        if (action == "loan") {
            Json *copy =
                byId(library["copies"], requiredId(call.body, "copy_id", QStringLiteral("Choisissez un exemplaire.")));
            if (!copy)
                invalid(QStringLiteral("Exemplaire introuvable."));
            // A copy that is not "available" is refused with a conflict carrying the copy itself,
            // so the client can show its current state.
            if ((*copy)["status"] != "available")
                conflict(QStringLiteral("copy_unavailable"), QStringLiteral("Cet exemplaire est déjà prêté."), *copy);
            // The student check runs before the status change, so a rejected student leaves the
            // copy available.
            const qint64 student = requireStudent(call, call.body);
            (*copy)["status"] = "loaned";
            Json loan{{"id", nextId()},
                      {"copy_id", (*copy)["id"]},
                      {"student_id", student},
                      {"due_at", call.body.value("due_at", "")},
                      {"returned_at", nullptr}};
            library["loans"].push_back(loan);
            return envelope(loan);
        }
        if (action == "return") {
            Json *loan =
                byId(library["loans"], requiredId(call.body, "loan_id", QStringLiteral("Choisissez un prêt.")));
            if (!loan)
                invalid(QStringLiteral("Prêt introuvable."));
            // A second return of the same loan is refused as a conflict rather than overwriting
            // the first return date.
            if (!(*loan)["returned_at"].is_null())
                conflict(QStringLiteral("loan_closed"), QStringLiteral("Ce prêt est déjà rendu."), *loan);
            (*loan)["returned_at"] = json::toStd(todayText());
            (*loan)["return_condition"] = call.body.value("condition", Json());
            (*loan)["appreciation"] = call.body.value("appreciation", Json());
            (*loan)["penalty_amount"] = call.body.value("penalty_amount", Json());
            // Frees the copy for new loans; if the copy no longer exists the loan is still closed.
            if (Json *copy = byId(library["copies"], (*loan)["copy_id"].get<qint64>()))
                (*copy)["status"] = "available";
            return envelope(*loan);
        }
        invalid(QStringLiteral("Action de bibliothèque inconnue."));
    });

    // ---- Infirmary ----
    on("GET", QStringLiteral("/api/infirmary-visits/students"), [this](Call &call) {
        // Returns full student records, not the short {id, name} form; the dereference relies on
        // every visible id being present in m_data["students"].
        Json students = Json::array();
        for (const qint64 id : visibleStudentIds(call))
            students.push_back(studentJson(*byId(m_data["students"], id)));
        return envelope(students);
    });
    on(
        "POST", QStringLiteral("/api/infirmary-visits"),
        [=, this](Call &call) {
        // Needs the admin or nurse role, a visible student and a reason; visited_at is set from
        // the server clock, replacing any value in the body.
        if (!call.hasRole("ROLE_ADMIN") && !call.hasRole("ROLE_INFIRMIER"))
            forbidden();
        requireStudent(call, call.body);
        required(call.body, "reason", QStringLiteral("Le motif de passage est obligatoire."));
        Json visit = call.body;
        visit["visited_at"] = json::toStd(nowText());
        return envelope(createRecord(call, QStringLiteral("/api/infirmary-visits"), visit));
        },
        201);

    // ---- Mobile money ----
    on(
        "POST", QStringLiteral("/api/mobile-money/transactions"),
        [=, this](Call &call) {
        // Checks run in order: student, fee existence among the /api/fees records, amount, then
        // phone, and the first failing one is reported.
        const qint64 student = requireStudent(call, call.body);
        const qint64 feeId = requiredId(call.body, "fee_id", QStringLiteral("Le frais à régler est obligatoire."));
        const Json *fee = byId(records(QStringLiteral("/api/fees")), feeId);
        if (!fee)
            invalid(QStringLiteral("Frais scolaire introuvable."));
        bool numeric = false;
        // The amount must parse as a number above zero, so "0", "-5" and "abc" are refused; the
        // stored amount is the body's original value, not the parsed double.
        const double amount = textOf(call.body, "amount").toDouble(&numeric);
        if (!numeric || amount <= 0)
            invalid(QStringLiteral("Le montant doit être un nombre positif."));
        // Spaces are stripped and one leading '+' is allowed; what remains must be 8 to 15 digits,
        // so "+12 3456 7890" becomes "+1234567890" with 10 digits and passes.
        QString phone = textOf(call.body, "phone");
        phone.remove(u' ');
        const QString digits = phone.startsWith(u'+') ? phone.mid(1) : phone;
        if (digits.size() < 8 || digits.size() > 15 ||
            !std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c.isDigit(); }))
            invalid(QStringLiteral("Numéro de téléphone Mobile Money invalide."));
        // The reference is the date plus the transaction count plus one, padded to four digits:
        // with three stored transactions the new one ends in -0004.
        const auto sequence = static_cast<int>(m_data["mobile_money"].size()) + 1;
        Json transaction{{"reference_id",
                          json::toStd(QStringLiteral("MM-%1-%2")
                                          .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")))
                                          .arg(sequence, 4, 10, QLatin1Char('0')))},
                         {"provider", call.body.value("provider", "mtn")},
                         {"status", "pending"},
                         {"amount", call.body["amount"]},
                         {"currency", "FCFA"},
                         {"failure_reason", nullptr},
                         {"phone", json::toStd(phone)},
                         {"student", studentRef(student)},
                         {"fee", {{"id", feeId}, {"type", (*fee)["type"]}, {"amount", (*fee)["amount"]}}},
                         {"payment", nullptr},
                         {"created_at", json::toStd(nowText())},
                         {"establishment_id", call.establishmentId},
                         {"polls", 0}};
        // New transactions go to the front so listings show the newest first; polls starts at 0
        // and drives settlement below.
        m_data["mobile_money"].insert(m_data["mobile_money"].begin(), transaction);
        return envelope(transaction);
        },
        201);
    on("GET", QStringLiteral("/api/mobile-money/transactions"),
       [this](Call &call) { return listAnswer(call, m_data["mobile_money"], 25); });
    // Finds a transaction by the reference in the first path parameter, but only if visibleTo
    // allows the caller, so others' transactions look absent; it returns a reference into m_data,
    // so callers' changes are stored.
    const auto transactionOf = [this](const Call &call) -> Json & {
        for (Json &transaction : m_data["mobile_money"]) {
            if (transaction["reference_id"] == json::toStd(call.params[0]) && visibleTo(call, transaction))
                return transaction;
        }
        notFound(QStringLiteral("Transaction introuvable."));
    };
    // A number ending in 0000 stands for an account without funds: the payment fails.
    on("GET", QStringLiteral("/api/mobile-money/transactions/{}"), [=, this](Call &call) {
        // A pending transaction settles on a read with refresh=1 once this read is at least the
        // second: the first refresh read sees 0+1 < 2 and stays pending, the second sees 1+1 = 2
        // and settles.
        Json &transaction = transactionOf(call);
        if (transaction["status"] == "pending" && call.queryValue(QStringLiteral("refresh")) == QLatin1String("1") &&
            transaction["polls"].get<int>() + 1 >= kPollsBeforeSettling) {
            // The stored phone has no spaces, so the suffix test applies to the digits as entered
            // without spacing; a failure records a reason and creates no payment.
            if (QString::fromStdString(transaction["phone"].get<std::string>()).endsWith(QLatin1String("0000"))) {
                transaction["status"] = "failed";
                transaction["failure_reason"] = "Solde insuffisant sur le compte Mobile Money.";
            } else {
                transaction["status"] = "successful";
                // On success a payment record is created in /api/payments with a receipt number of
                // "REC-" plus the reference; since the status leaves pending, this happens once
                // per transaction.
                const Json payment = createRecord(
                    call, QStringLiteral("/api/payments"),
                    Json{{"student_id", transaction["student"]["id"]},
                         {"amount", transaction["amount"]},
                         {"date", json::toStd(todayText())},
                         {"mode", "Mobile Money"},
                         {"receipt_number",
                          json::toStd(QStringLiteral("REC-") +
                                      QString::fromStdString(transaction["reference_id"].get<std::string>()))}});
                transaction["payment"] = Json{{"id", payment["id"]},
                                              {"receipt_number", payment["receipt_number"]},
                                              {"paid_at", json::toStd(nowText())}};
            }
        }
        // Every read counts, with or without refresh and even after settlement, so a plain read
        // followed by a refresh read also settles.
        transaction["polls"] = transaction["polls"].get<int>() + 1;
        return envelope(transaction);
    });
    on("GET", QStringLiteral("/api/mobile-money/transactions/{}/receipt-link"), [=](Call &call) {
        const Json &transaction = transactionOf(call);
        // Only successful transactions have a receipt; pending or failed ones get a
        // receipt_not_ready conflict.
        if (transaction["status"] != "successful")
            conflict(QStringLiteral("receipt_not_ready"),
                     QStringLiteral("Le reçu sera disponible une fois le paiement confirmé."));
        return envelope(Json{{"url", "https://paiements.quillmar.example/recus/" +
                                         transaction["reference_id"].get<std::string>() + ".pdf"}});
    });

    // ---- Project contracts ----
    on("POST", QStringLiteral("/api/project-contracts"), [this](Call &call) {
        // Only admins may act on contracts, and request_signature is the only action accepted.
        if (!call.hasRole("ROLE_ADMIN"))
            forbidden();
        if (actionOf(call.body) != "request_signature")
            invalid(QStringLiteral("Action inconnue."));
        Json *contract = byId(records(QStringLiteral("/api/project-contracts")),
                              requiredId(call.body, "contract_id", QStringLiteral("Contrat manquant.")));
        if (!contract || !visibleTo(call, *contract))
            notFound(QStringLiteral("Contrat introuvable."));
        // A signed contract is refused; any other status, including one already awaiting
        // signature, is set to signature_en_attente again, and activate_on_signature defaults to
        // false.
        if ((*contract)["status"] == "signe")
            conflict(QStringLiteral("already_signed"), QStringLiteral("Ce contrat est déjà signé."), *contract);
        (*contract)["status"] = "signature_en_attente";
        (*contract)["activate_on_signature"] = call.body.value("activate_on_signature", false);
        // The signature URL is added to a copy and never stored, so each request returns a new
        // random URL.
        Json answer = *contract;
        answer["signature_url"] = json::toStd(QStringLiteral("https://signature.quillmar.example/s/") + randomHex(10));
        return envelope(answer);
    });
}
