// Teacher presence, orientation, admissions, activity authorizations and announcements.
#include "support/fake_api.h"

#include "support/fake_api_util.h"

#include <QtCore/QBuffer>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDate>
#include <QtGui/QImage>

using namespace fake_api;

namespace {

// Indexed by QDate::dayOfWeek() - 1, as dayOfWeek counts Monday as 1 through Sunday as 7.
const char *const kWeekDays[] = {"Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi", "Dimanche"};

// The id is zero-padded to four digits: user 7 gives "QR-ENS-0007".
QString teacherQrCode(const Json &user)
{
    return QStringLiteral("QR-ENS-%1").arg(user["id"].get<qint64>(), 4, 10, QLatin1Char('0'));
}

// A square pattern drawn from the code's hash, as a PNG data URL: it stands for the server's QR
// image (the client only shows it), and the same code always gives the same picture.
std::string codeImageDataUrl(const QString &code)
{
    // 21 by 21 modules of 6 pixels give a 126-pixel square; the 441 module bits come from the
    // 64-byte SHA-512 digest, and the modulo only guards the byte index.
    constexpr int kModules = 21;
    constexpr int kScale = 6;
    const QByteArray bits = QCryptographicHash::hash(code.toUtf8(), QCryptographicHash::Sha512);
    QImage image(kModules * kScale, kModules * kScale, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    for (int row = 0; row < kModules; ++row) {
        for (int column = 0; column < kModules; ++column) {
            // Bit n reads bit n % 8 of byte n / 8: module 30 (row 1, column 9) reads bit 6 of byte
            // 3, and a set bit paints a black block.
            const int bit = row * kModules + column;
            if (!(static_cast<unsigned char>(bits[(bit / 8) % bits.size()]) & (1U << (bit % 8))))
                continue;
            for (int y = 0; y < kScale; ++y) {
                for (int x = 0; x < kScale; ++x)
                    image.setPixel(column * kScale + x, row * kScale + y, qRgb(0, 0, 0));
            }
        }
    }
    // The PNG is written into memory through a QBuffer, then base64-encoded behind the data URL
    // prefix.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return "data:image/png;base64," + png.toBase64().toStdString();
}

} // namespace

void FakeApi::routeAcademic()
{
    // Today's sessions are the timetable entries of today's week day.
    const auto todaysSessions = [this](const Call &call) {
        // Sessions are filtered by visibility and week day only, so a teacher sees every visible
        // session of the day and not only their own.
        Json sessions = Json::array();
        // On a Wednesday dayOfWeek() is 3, selecting "Mercredi", which must equal the entry's
        // "day" exactly.
        const std::string day = kWeekDays[QDate::currentDate().dayOfWeek() - 1];
        for (const Json &entry : records(QStringLiteral("/api/timetable"))) {
            if (!visibleTo(call, entry) || entry["day"] != day)
                continue;
            sessions.push_back(Json{{"id", entry["id"]},
                                    {"subject_name", entry["subject"]["name"]},
                                    {"class_name", entry["group_class"]["name"]},
                                    {"starts_at", entry["starts_at"]},
                                    {"ends_at", entry["ends_at"]},
                                    {"teacher_name", entry["teacher"]["name"]}});
        }
        return sessions;
    };

    on("GET", QStringLiteral("/api/teacher-presence"), [this, todaysSessions](Call &call) {
        Json history = Json::array();
        // Teachers get only their own check-ins of the establishment; every other role gets all of
        // them.
        for (const Json &checkIn : m_data["teacher_presence"]["check_ins"]) {
            if (checkIn["establishment_id"] == call.establishmentId &&
                (!call.hasRole("ROLE_ENSEIGNANT") || checkIn["user_id"] == (*call.user)["id"]))
                history.push_back(checkIn);
        }
        Json overview{{"sessions", todaysSessions(call)},
                      {"attendance", history},
                      {"auto_close_from_timetable",
                       m_data["teacher_presence"]["settings"]["auto_close_from_timetable"]}};
        if (call.hasRole("ROLE_ENSEIGNANT")) {
            // The image encodes the same code that a "scan" check-in must send back.
            overview["teacher_qr"] = Json{{"image", codeImageDataUrl(teacherQrCode(*call.user))},
                                          {"teacher_name", (*call.user)["first_name"].get<std::string>() + ' ' +
                                                               (*call.user)["last_name"].get<std::string>()}};
            // Each listed check-in counts as two hours at 7000 per hour: three check-ins give 6
            // completed hours and an amount of "42000", sent as a string.
            overview["payroll_summary"] =
                Json{{"month", json::toStd(QDate::currentDate().toString(QStringLiteral("MM/yyyy")))},
                     {"completed_hours", 2 * history.size()},
                     {"amount", std::to_string(7000 * 2 * history.size())},
                     {"currency", "FCFA"}};
        }
        return envelope(overview);
    });

    on(
        "POST", QStringLiteral("/api/teacher-presence/check-in"),
        [this, todaysSessions](Call &call) {
        // Only teachers and admins may check in.
        if (!call.hasRole("ROLE_ENSEIGNANT") && !call.hasRole("ROLE_ADMIN"))
            forbidden();
        const qint64 sessionId = requiredId(call.body, "timetable_session_id", QStringLiteral("Séance manquante."));
        Json session;
        // The session must be one of today's visible sessions, so an id from another day or
        // establishment is refused as not found.
        for (const Json &candidate : todaysSessions(call)) {
            if (candidate["id"] == sessionId)
                session = candidate;
        }
        if (session.is_null())
            notFound(QStringLiteral("Cette séance n’est pas prévue aujourd’hui."));
        const QString method = textOf(call.body, "method");
        // Only the "scan" method checks a code, which must equal the caller's own QR code; any
        // other method is accepted without one.
        if (method == QLatin1String("scan") && textOf(call.body, "scan_code") != teacherQrCode(*call.user))
            invalid(QStringLiteral("Code QR non reconnu."));
        Json &checkIns = m_data["teacher_presence"]["check_ins"];
        // Any open check-in for the same session today blocks a new one, whoever made it, and the
        // open check-in goes along with the conflict.
        for (const Json &checkIn : checkIns) {
            if (checkIn["timetable_session_id"] == sessionId && checkIn["checked_out_at"].is_null() &&
                checkIn.value("date", std::string()) == json::toStd(todayText()))
                conflict(QStringLiteral("already_checked_in"),
                         QStringLiteral("Un pointage est déjà ouvert pour cette séance."), checkIn);
        }
        // A null checked_out_at marks the check-in as open, which the check-out route and the
        // duplicate check above depend on.
        Json checkIn{{"id", nextId()},
                     {"timetable_session_id", sessionId},
                     {"user_id", (*call.user)["id"]},
                     {"teacher_name", (*call.user)["first_name"].get<std::string>() + ' ' +
                                          (*call.user)["last_name"].get<std::string>()},
                     {"subject_name", session["subject_name"]},
                     {"method", json::toStd(method)},
                     {"date", json::toStd(todayText())},
                     {"checked_in_at", json::toStd(nowText())},
                     {"checked_out_at", nullptr},
                     {"establishment_id", call.establishmentId}};
        checkIns.insert(checkIns.begin(), checkIn);
        return envelope(Json{{"queued", false}, {"check_in", checkIn}});
        },
        201);

    // The check-in is looked up by the path's id and must belong to the call's establishment; the
    // caller's role and ownership are not checked.
    on("POST", QStringLiteral("/api/teacher-presence/{}/check-out"), [this](Call &call) {
        Json *checkIn = byId(m_data["teacher_presence"]["check_ins"], call.param(0));
        if (!checkIn || (*checkIn)["establishment_id"] != call.establishmentId)
            notFound(QStringLiteral("Pointage introuvable."));
        // Closing twice is refused, so the first checked_out_at stays.
        if (!(*checkIn)["checked_out_at"].is_null())
            conflict(QStringLiteral("already_checked_out"), QStringLiteral("Ce pointage est déjà clôturé."), *checkIn);
        (*checkIn)["checked_out_at"] = json::toStd(nowText());
        (*checkIn)["closure_method"] = "manual";
        return envelope(Json{{"queued", false}, {"check_in", *checkIn}});
    });

    // Any signed-in user may read the settings; only admins and surveillants may change them.
    on("GET", QStringLiteral("/api/settings/teacher-presence"),
       [this](Call &) { return envelope(m_data["teacher_presence"]["settings"]); });
    on("PATCH", QStringLiteral("/api/settings/teacher-presence"), [this](Call &call) {
        if (!call.hasRole("ROLE_ADMIN") && !call.hasRole("ROLE_SURVEILLANT"))
            forbidden();
        // The member must be present and boolean; any other value is refused.
        if (!call.body.contains("auto_close_from_timetable") || !call.body["auto_close_from_timetable"].is_boolean())
            invalid(QStringLiteral("Réglage invalide."));
        m_data["teacher_presence"]["settings"]["auto_close_from_timetable"] = call.body["auto_close_from_timetable"];
        return envelope(m_data["teacher_presence"]["settings"]);
    });

    // One record per pupil and year: saving again replaces it.
    on("POST", QStringLiteral("/api/orientation-records"), [this](Call &call) {
        const qint64 studentId = requiredId(call.body, "student_id", QStringLiteral("L’élève est obligatoire."));
        const QString year = required(call.body, "academic_year", QStringLiteral("L’année scolaire est obligatoire."));
        Json &list = records(QStringLiteral("/api/orientation-records"));
        // An existing visible record of the same pupil and year is updated in place, and only
        // these four members are replaced; a member missing from the body becomes an empty string.
        // Otherwise a new record is created, which also checks that the pupil is visible.
        for (Json &record : list) {
            if (record["student"]["id"] == studentId && record["academic_year"] == json::toStd(year) &&
                visibleTo(call, record)) {
                for (const char *member : {"student_project", "choices", "recommendation", "decision"})
                    record[member] = call.body.value(member, "");
                return envelope(record);
            }
        }
        return envelope(createRecord(call, QStringLiteral("/api/orientation-records"), call.body));
    });

    on("POST", QStringLiteral("/api/admissions"), [this](Call &call) {
        const qint64 id = requiredId(call.body, "id", QStringLiteral("Demande manquante."));
        // The admission must exist and be visible to the caller.
        Json *admission = byId(records(QStringLiteral("/api/admissions")), id);
        if (!admission || !visibleTo(call, *admission))
            notFound(QStringLiteral("Demande d’admission introuvable."));
        const QString action = textOf(call.body, "action");
        // "review" sets "en_etude" and "reject" sets "rejetee", while "follow_up" appends an entry
        // and leaves the status as it was; a missing "follow_ups" member turns into an array on
        // the first push_back.
        if (action == QLatin1String("review")) {
            (*admission)["status"] = "en_etude";
        } else if (action == QLatin1String("reject")) {
            (*admission)["status"] = "rejetee";
        } else if (action == QLatin1String("follow_up")) {
            (*admission)["follow_ups"].push_back(Json{{"type", call.body.value("type", "reminder")},
                                                      {"scheduled_at", call.body.value("scheduled_at", Json())},
                                                      {"note", call.body.value("note", Json())},
                                                      {"created_at", json::toStd(nowText())}});
        } else {
            invalid(QStringLiteral("Action inconnue."));
        }
        return envelope(*admission);
    });

    on("POST", QStringLiteral("/api/activity-authorizations/{}/decision"), [this](Call &call) {
        // Only a request still in "pending_authorization" can be decided; "authorized" stores
        // "registered", "refused" stores "refused", and the comment is null when none is sent.
        Json *request = byId(records(QStringLiteral("/api/activity-authorizations")), call.param(0));
        if (!request || !visibleTo(call, *request))
            notFound(QStringLiteral("Demande d’autorisation introuvable."));
        if ((*request)["status"] != "pending_authorization")
            conflict(QStringLiteral("already_decided"), QStringLiteral("Cette demande a déjà reçu une réponse."),
                     *request);
        const QString decision = textOf(call.body, "decision");
        if (decision != QLatin1String("authorized") && decision != QLatin1String("refused"))
            invalid(QStringLiteral("Décision inconnue."));
        (*request)["status"] = decision == QLatin1String("authorized") ? "registered" : "refused";
        (*request)["comment"] = call.body.value("comment", Json());
        return envelope(*request);
    });

    on("POST", QStringLiteral("/api/announcements/manage"), [this](Call &call) {
        // Admins, surveillants and accountants may manage announcements.
        if (!call.hasRole("ROLE_ADMIN") && !call.hasRole("ROLE_SURVEILLANT") && !call.hasRole("ROLE_COMPTABLE"))
            forbidden();
        const QString action = textOf(call.body, "action");
        const QString path = QStringLiteral("/api/announcements");
        // A create needs a title; "action" is stripped and "published_at" set before the record is
        // stored like any other.
        if (action == QLatin1String("create")) {
            required(call.body, "title", QStringLiteral("Le titre est obligatoire."));
            Json announcement = call.body;
            announcement.erase("action");
            announcement["published_at"] = json::toStd(nowText());
            return envelope(createRecord(call, path, announcement));
        }
        // Every action other than create needs the id of an announcement visible to the caller.
        const qint64 id = requiredId(call.body, "id", QStringLiteral("Annonce manquante."));
        Json &list = records(path);
        for (auto it = list.begin(); it != list.end(); ++it) {
            if ((*it)["id"] != id || !visibleTo(call, *it))
                continue;
            if (action == QLatin1String("delete")) {
                // Returning right after the erase matters, since the loop's iterator is no longer
                // valid once the element is removed.
                list.erase(it);
                return envelope(Json{{"deleted", true}});
            }
            if (action != QLatin1String("update"))
                invalid(QStringLiteral("Action inconnue."));
            // "action" and "id" are skipped, so an update cannot change the announcement's id.
            for (auto &[key, value] : call.body.items()) {
                if (key != "action" && key != "id")
                    (*it)[key] = value;
            }
            return envelope(*it);
        }
        // Reached when no visible announcement has the id, whatever the action.
        notFound(QStringLiteral("Annonce introuvable."));
    });
}
