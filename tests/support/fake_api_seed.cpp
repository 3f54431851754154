// The seeded data set: two establishments, their classes and pupils, one account per role and a
// few records of every module, in French.
#include "support/fake_api.h"

#include "support/fake_api_util.h"

#include <QtCore/QDate>
#include <QtCore/QRandomGenerator>

using namespace fake_api;

namespace {

// The two establishment ids. Every seeded class, pupil and record points to one of them through
// establishment_id.
constexpr qint64 kPalmiers = 1;
constexpr qint64 kSaintMichel = 2;

// Picks length characters uniformly from alphabet using the system random generator. qstrlen
// excludes the terminating zero, so bounded(size) never picks it.
QString randomText(const char *alphabet, int length)
{
    const auto size = static_cast<int>(qstrlen(alphabet));
    QString text;
    for (int i = 0; i < length; ++i)
        text.append(QLatin1Char(alphabet[QRandomGenerator::system()->bounded(size)]));
    return text;
}

// Three groups of three, easy to read aloud: no 0/O or 1/I.
QString accessCode(char letter)
{
    // The alphabet has 32 characters. With the leading letter and the hyphens, a code looks like
    // "P-ABC-DEF-GHJ", whose plain form has ten characters and passes codeShape in the sign-in
    // routes.
    static constexpr char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    return QString(QLatin1Char(letter)) + u'-' + randomText(kAlphabet, 3) + u'-' + randomText(kAlphabet, 3) + u'-' +
           randomText(kAlphabet, 3);
}

QString password()
{
    // Builds three groups of four lower-case letters and digits joined by hyphens, fourteen
    // characters in all; the alphabet leaves out i, l, o, 0 and 1.
    static constexpr char kAlphabet[] = "abcdefghjkmnpqrstuvwxyz23456789";
    return randomText(kAlphabet, 4) + u'-' + randomText(kAlphabet, 4) + u'-' + randomText(kAlphabet, 4);
}

std::string dayText(int offset)
{
    // Returns today's date moved by offset days, in yyyy-MM-dd form. Negative offsets give past
    // days, so every seeded date stays relative to the day the tests run.
    return json::toStd(QDate::currentDate().addDays(offset).toString(QStringLiteral("yyyy-MM-dd")));
}

std::string dateTimeText(int dayOffset, const char *time)
{
    // Joins a day and a clock time with 'T'. For example, dateTimeText(-1, "08:00:00") is
    // yesterday's date followed by "T08:00:00".
    return dayText(dayOffset) + 'T' + time;
}

} // namespace

void FakeApi::seed()
{
    // Starts from an empty object, so all earlier data is dropped before the lists are rebuilt.
    m_data = Json::object();
    // Both establishments use currency "FCFA", the same fixed value the dashboard and the cash
    // summary answer with.
    m_data["establishments"] = Json::array({
        {{"id", kPalmiers}, {"name", "Complexe scolaire Les Palmiers"}, {"city", "Abidjan"}, {"currency", "FCFA"}},
        {{"id", kSaintMichel}, {"name", "Collège Saint-Michel"}, {"city", "Bouaké"}, {"currency", "FCFA"}},
    });
    // Subject ids run from 1 to 6. seedAcademic looks them up by id and copies the whole subject
    // object into records.
    m_data["subjects"] = Json::array({
        {{"id", 1}, {"name", "Mathématiques"}},
        {{"id", 2}, {"name", "Français"}},
        {{"id", 3}, {"name", "Anglais"}},
        {{"id", 4}, {"name", "Histoire-Géographie"}},
        {{"id", 5}, {"name", "SVT"}},
        {{"id", 6}, {"name", "Physique-Chimie"}},
    });
    // records must exist before the seeders fill their lists through records(). The order of the
    // three seeders matters, because seedServices walks m_data["users"], which seedPeople fills.
    m_data["records"] = Json::object();
    seedPeople();
    seedAcademic();
    seedServices();
}

void FakeApi::seedAccount(const char *role, const char *email, const char *first, const char *last,
                          QList<qint64> establishments, char codeLetter)
{
    // Ids follow the order of calls: the first account gets 1 and the fifth gets 5. Other parts of
    // the seed rely on these numbers: 1 for the admin, 4 for the teacher, 5 for the parent and 7
    // for the driver.
    const qint64 id = static_cast<qint64>(m_accounts.size()) + 1;
    Json ids = Json::array();
    // establishments must not be empty, because first() below takes the current establishment from
    // it.
    for (const qint64 establishment : establishments)
        ids.push_back(establishment);
    // The user entry and the account are made together, so each account's userId has a user. The
    // first establishment in the list becomes the current one, and student_ids starts empty.
    m_data["users"].push_back(Json{{"id", id},
                                   {"identifier", email},
                                   {"first_name", first},
                                   {"last_name", last},
                                   {"roles", {role}},
                                   {"establishment_ids", ids},
                                   {"current_establishment_id", establishments.first()},
                                   {"student_ids", Json::array()}});
    // The password is random on each seed, and an access code is made only when codeLetter is not
    // zero. The last field joins first and last names with a space.
    m_accounts.append(FakeAccount{id, QString::fromLatin1(role), QString::fromUtf8(email), password(),
                                  codeLetter ? accessCode(codeLetter) : QString(),
                                  QString::fromUtf8(first) + u' ' + QString::fromUtf8(last)});
}

void FakeApi::seedPeople()
{
    // users is reset here, before the seedAccount calls push into it.
    m_data["users"] = Json::array();
    // Creates ten accounts, one per role. Only the first belongs to both establishments, and only
    // the teacher, parent and pupil get access codes, with the letters T, P and E that the code
    // route expects.
    seedAccount("ROLE_ADMIN", "direction@lespalmiers.test", "Mireille", "Assi", {kPalmiers, kSaintMichel}, 0);
    seedAccount("ROLE_COMPTABLE", "comptabilite@lespalmiers.test", "Hervé", "Kacou", {kPalmiers}, 0);
    seedAccount("ROLE_SURVEILLANT", "vie-scolaire@lespalmiers.test", "Clarisse", "Ehui", {kPalmiers}, 0);
    seedAccount("ROLE_ENSEIGNANT", "s.amani@lespalmiers.test", "Serge", "Amani", {kPalmiers}, 'T');
    seedAccount("ROLE_PARENT", "mariam.kone@famille.test", "Mariam", "Koné", {kPalmiers}, 'P');
    seedAccount("ROLE_ELEVE", "aya.kouassi@eleves.lespalmiers.test", "Aya", "Kouassi", {kPalmiers}, 'E');
    seedAccount("ROLE_CHAUFFEUR", "transport@lespalmiers.test", "Issouf", "Sanogo", {kPalmiers}, 0);
    seedAccount("ROLE_INFIRMIER", "infirmerie@lespalmiers.test", "Béatrice", "Loba", {kPalmiers}, 0);
    seedAccount("ROLE_BIBLIOTHECAIRE", "bibliotheque@lespalmiers.test", "Rose", "Tiémoko", {kPalmiers}, 0);
    seedAccount("ROLE_CANTINIER", "cantine@lespalmiers.test", "Alphonse", "Gnagne", {kPalmiers}, 0);

    // Classes 11–16 belong to kPalmiers and 21–22 to kSaintMichel; kClassOf below refers to these
    // ids.
    m_data["classes"] = Json::array({
        {{"id", 11}, {"name", "6e A"}, {"level", "6e"}, {"establishment_id", kPalmiers}},
        {{"id", 12}, {"name", "5e B"}, {"level", "5e"}, {"establishment_id", kPalmiers}},
        {{"id", 13}, {"name", "4e A"}, {"level", "4e"}, {"establishment_id", kPalmiers}},
        {{"id", 14}, {"name", "3e B"}, {"level", "3e"}, {"establishment_id", kPalmiers}},
        {{"id", 15}, {"name", "2nde C"}, {"level", "2nde"}, {"establishment_id", kPalmiers}},
        {{"id", 16}, {"name", "Tle D"}, {"level", "Tle"}, {"establishment_id", kPalmiers}},
        {{"id", 21}, {"name", "6e 1"}, {"level", "6e"}, {"establishment_id", kSaintMichel}},
        {{"id", 22}, {"name", "3e 2"}, {"level", "3e"}, {"establishment_id", kSaintMichel}},
    });

    // The parent's two children come first, then the pupil who has an account.
    static const char *const kNames[][3] = {
        {"Koné", "Awa", "F"},         {"Koné", "Ibrahim", "M"},
        {"Kouassi", "Aya", "F"},      {"Traoré", "Moussa", "M"},
        {"Diallo", "Fatoumata", "F"}, {"N'Guessan", "Koffi", "M"},
        {"Bamba", "Adama", "M"},      {"Yao", "Ama", "F"},
        {"Coulibaly", "Seydou", "M"}, {"Ouattara", "Mariam", "F"},
        {"Touré", "Salif", "M"},      {"Kouamé", "Esther", "F"},
        {"Sylla", "Aminata", "F"},    {"Konan", "Jean-Baptiste", "M"},
        {"Doumbia", "Awa", "F"},      {"Fofana", "Lassina", "M"},
        {"Cissé", "Nafissatou", "F"}, {"Camara", "Oumar", "M"},
        {"Keita", "Djeneba", "F"},    {"Soro", "Yacouba", "M"},
        {"Aka", "Emmanuel", "M"},     {"Brou", "Grâce", "F"},
        {"Tanoh", "Christelle", "F"}, {"Diabaté", "Mamadou", "M"},
        {"Ehouman", "Prisca", "F"},   {"Gnamien", "Arsène", "M"},
        {"Loukou", "Estelle", "F"},   {"Zadi", "Rodrigue", "M"},
        {"Bakayoko", "Ramatou", "F"}, {"Ahoua", "Didier", "M"},
    };
    // Gives the class for each pupil index, in the same order as kNames. Indexes 0 to 2 go to
    // classes 11, 14 and 11, and indexes 24 to 29 go to classes 21 and 22, matching the
    // establishment chosen in the loop.
    static constexpr qint64 kClassOf[] = {11, 14, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16, 11,
                                          12, 13, 14, 15, 16, 11, 12, 13, 14, 21, 21, 21, 22, 22, 22};
    m_data["students"] = Json::array();
    // Pupils get ids 101 to 130. Indexes below 24 belong to kPalmiers and the rest to
    // kSaintMichel.
    for (int i = 0; i < 30; ++i) {
        const qint64 id = 101 + i;
        const qint64 establishment = i < 24 ? kPalmiers : kSaintMichel;
        // The matricule is this prefix plus a fixed middle part plus the index plus one, padded to
        // four digits. Index 0 ends in "0001" with PAL, and index 24 ends in "0025" with STM.
        const std::string prefix = establishment == kPalmiers ? "PAL" : "STM";
        // Birth dates lie 11 to 17 years back, less another 17 days per index. Index 0 gives an
        // offset of −4015 days; index 8 gives −365 × 12 − 136 = −4516.
        m_data["students"].push_back(
            Json{{"id", id},
                 {"matricule",
                  prefix + "-2025-" + QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0')).toStdString()},
                 {"last_name", kNames[i][0]},
                 {"first_name", kNames[i][1]},
                 {"gender", kNames[i][2]},
                 {"birth_date", dayText(-365 * (11 + i % 7) - 17 * i)},
                 {"class_id", kClassOf[i]},
                 {"establishment_id", establishment}});
    }
    // users[4] and users[5] are the fifth and sixth accounts, the parent (id 5) and the pupil (id
    // 6). The parent is linked to pupils 101 and 102, and the pupil to 103.
    m_data["users"][4]["student_ids"] = Json::array({101, 102});
    m_data["users"][5]["student_ids"] = Json::array({103});

    // Every pupil but the last two of each school is registered for this year.
    m_data["registrations"] = Json::array();
    for (const Json &student : m_data["students"]) {
        const qint64 id = student["id"].get<qint64>();
        if (id == 123 || id == 124 || id == 129 || id == 130)
            continue;
        Json schoolClass;
        // Class ids are unique, so the loop finds at most one match. A pupil whose class_id
        // matched none would get a null class.
        for (const Json &candidate : m_data["classes"]) {
            if (candidate["id"] == student["class_id"])
                schoolClass = Json{{"id", candidate["id"]}, {"name", candidate["name"]}};
        }
        // Registration ids are 500 plus the pupil id, so pupil 101 gets 601. The type is
        // "inscription" when the id is divisible by 3: pupil 102 is an inscription and pupil 101 a
        // reinscription.
        m_data["registrations"].push_back(Json{{"id", 500 + id},
                                               {"student", studentRef(id)},
                                               {"class", schoolClass},
                                               {"registration_date", dayText(-200)},
                                               {"type", id % 3 == 0 ? "inscription" : "reinscription"},
                                               {"status", "actif"},
                                               {"academic_year", json::toStd(academicYear())},
                                               {"establishment_id", student["establishment_id"]}});
    }
}

void FakeApi::seedAcademic()
{
    // Dereferences the byId result on the seeded subjects, so only ids 1 to 6 may be passed.
    const auto subject = [this](qint64 id) { return *byId(m_data["subjects"], id); };
    // Builds the group_class shape used by timetable, course and resource records, with the class
    // id both at the top level and inside "class".
    const auto groupClass = [](qint64 id, const char *name) {
        return Json{{"id", id}, {"name", name}, {"class", {{"id", id}}}};
    };
    // Id 4 is the teacher account, the fourth one created in seedPeople.
    const Json teacher{{"id", 4}, {"first_name", "Serge"}, {"last_name", "Amani"}, {"name", "Serge Amani"}};

    Json &notes = records(QStringLiteral("/api/notes"));
    const double scores[] = {14.5, 12, 16, 9.5, 11, 17, 13.5, 8};
    // Creates eight notes, ids 1001–1008. Pupils cycle through 101–104 and subjects through 1–3,
    // and each evaluation date is 3 days earlier than the last, starting two days ago, so note
    // 1008 (i = 7) is 23 days old. Odd indexes are "Interrogation" and even ones "Devoir
    // surveillé".
    for (int i = 0; i < 8; ++i) {
        const qint64 student = 101 + i % 4;
        notes.push_back(Json{{"id", 1001 + i},
                             {"student", studentRef(student)},
                             {"subject", subject(1 + i % 3)},
                             {"score", scores[i]},
                             {"evaluation_date", dayText(-3 * i - 2)},
                             {"evaluation_type", i % 2 ? "Interrogation" : "Devoir surveillé"},
                             {"period", "Trimestre 2"},
                             {"establishment_id", kPalmiers}});
    }
    Json &reports = records(QStringLiteral("/api/report-cards"));
    // Creates report cards 1101–1103 for pupils 101–103, with averages 12.75, 13.75 and 14.75 and
    // ranks 5, 4 and 3. Only the first gets the weaker appreciation.
    for (int i = 0; i < 3; ++i) {
        reports.push_back(Json{{"id", 1101 + i},
                               {"student", studentRef(101 + i)},
                               {"period", "Trimestre 1"},
                               {"academic_year", json::toStd(academicYear())},
                               {"average", 12.75 + i},
                               {"rank", 5 - i},
                               {"appreciation", i ? "Bon trimestre, continuez." : "Des efforts à poursuivre."},
                               {"establishment_id", kPalmiers}});
    }
    Json &attendance = records(QStringLiteral("/api/attendance"));
    static const char *const kStates[] = {"present", "absent", "retard", "present", "excuse", "present"};
    // Creates six attendance entries, one per day going back from today. Pupils cycle through
    // 101–103 and the state follows kStates, so the only absence (i = 1) is yesterday, for pupil
    // 102. The dashboard's absentToday therefore finds none in this seed, and only the i = 2 late
    // arrival has an observation.
    for (int i = 0; i < 6; ++i) {
        attendance.push_back(Json{{"id", 1201 + i},
                                  {"student", studentRef(101 + i % 3)},
                                  {"date", dayText(-i)},
                                  {"state", kStates[i]},
                                  {"subject", subject(1 + i % 2)},
                                  {"observation", i == 2 ? "Arrivée à 8 h 20" : ""},
                                  {"establishment_id", kPalmiers}});
    }
    Json &sanctions = records(QStringLiteral("/api/sanctions"));
    // Two sanctions, dated 6 and 12 days ago. They count toward sanctions_this_month only when
    // those days fall in the current month.
    sanctions.push_back(Json{{"id", 1301},
                             {"student", studentRef(104)},
                             {"type", "Retenue"},
                             {"date", dayText(-6)},
                             {"reason", "Bavardages répétés en classe"},
                             {"hours", 2},
                             {"establishment_id", kPalmiers}});
    // Unlike the first sanction, this one has no hours member.
    sanctions.push_back(Json{{"id", 1302},
                             {"student", studentRef(102)},
                             {"type", "Avertissement"},
                             {"date", dayText(-12)},
                             {"reason", "Retards non justifiés"},
                             {"establishment_id", kPalmiers}});

    Json &timetable = records(QStringLiteral("/api/timetable"));
    static const char *const kDays[] = {"Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi"};
    static const char *const kStarts[] = {"07:30", "09:30", "11:00", "14:30"};
    static const char *const kEnds[] = {"09:20", "10:50", "12:30", "16:00"};
    // Creates eight sessions, 1401–1408, alternating between class 11 (even indexes) and class 14
    // (odd indexes). Days cycle over five names and time slots over four, so i = 5 reuses kDays[0]
    // and i = 4 reuses the first slot.
    for (int i = 0; i < 8; ++i) {
        const bool sixth = i % 2 == 0;
        timetable.push_back(Json{{"id", 1401 + i},
                                 {"subject", subject(1 + i % 4)},
                                 {"group_class", sixth ? groupClass(11, "6e A") : groupClass(14, "3e B")},
                                 {"teacher", teacher},
                                 {"day", kDays[i % 5]},
                                 {"starts_at", kStarts[i % 4]},
                                 {"ends_at", kEnds[i % 4]},
                                 {"room", {{"name", sixth ? "Salle 12" : "Salle 4"}}},
                                 {"establishment_id", kPalmiers}});
    }
    Json &courses = records(QStringLiteral("/api/course-content"));
    // Course entries carry both group_class and a plain class_id; the third entry has no homework
    // member.
    courses.push_back(Json{{"id", 1501},
                           {"title", "Les fractions"},
                           {"subject", subject(1)},
                           {"group_class", groupClass(11, "6e A")},
                           {"class_id", 11},
                           {"course_date", dayText(-1)},
                           {"homework", "Exercices 4 à 7 page 58"},
                           {"establishment_id", kPalmiers}});
    courses.push_back(Json{{"id", 1502},
                           {"title", "Le théorème de Thalès"},
                           {"subject", subject(1)},
                           {"group_class", groupClass(14, "3e B")},
                           {"class_id", 14},
                           {"course_date", dayText(-2)},
                           {"homework", "Rédiger la démonstration vue en classe"},
                           {"establishment_id", kPalmiers}});
    courses.push_back(Json{{"id", 1503},
                           {"title", "La phrase complexe"},
                           {"subject", subject(2)},
                           {"group_class", groupClass(11, "6e A")},
                           {"class_id", 11},
                           {"course_date", dayText(-3)},
                           {"establishment_id", kPalmiers}});
    Json &resources = records(QStringLiteral("/api/resources"));
    // One resource has a description, and the other has a url instead.
    resources.push_back(Json{{"id", 1601},
                             {"title", "Fiche de révision : fractions"},
                             {"subject", subject(1)},
                             {"group_class", groupClass(11, "6e A")},
                             {"description", "PDF de deux pages"},
                             {"establishment_id", kPalmiers}});
    resources.push_back(Json{{"id", 1602},
                             {"title", "Vidéo : la photosynthèse"},
                             {"subject", subject(5)},
                             {"group_class", groupClass(14, "3e B")},
                             {"url", "https://ressources.quillmar.example/svt/photosynthese"},
                             {"establishment_id", kPalmiers}});

    Json &documents = records(QStringLiteral("/api/student-documents"));
    // The two documents have different visibility values, "family" and "staff", and each has a
    // nested version number and file name.
    documents.push_back(Json{{"id", 1701},
                             {"title", "Certificat de scolarité"},
                             {"student", studentRef(101)},
                             {"category", "Administratif"},
                             {"visibility", "family"},
                             {"version", {{"number", 1}, {"filename", "certificat-scolarite.pdf"}}},
                             {"establishment_id", kPalmiers}});
    documents.push_back(Json{{"id", 1702},
                             {"title", "Bilan médical"},
                             {"student", studentRef(102)},
                             {"category", "Santé"},
                             {"visibility", "staff"},
                             {"version", {{"number", 2}, {"filename", "bilan-medical-v2.pdf"}}},
                             {"establishment_id", kPalmiers}});

    Json &announcements = records(QStringLiteral("/api/announcements"));
    // Announcements published 1 and 4 days ago, each with its own target audience value.
    announcements.push_back(Json{{"id", 1801},
                                 {"title", "Réunion des parents d’élèves"},
                                 {"content", "Rendez-vous samedi à 9 h dans la grande salle."},
                                 {"target", "parents"},
                                 {"published_at", dateTimeText(-1, "08:00:00")},
                                 {"establishment_id", kPalmiers}});
    announcements.push_back(Json{{"id", 1802},
                                 {"title", "Journée sportive"},
                                 {"content", "Tenue de sport obligatoire vendredi."},
                                 {"target", "tous"},
                                 {"published_at", dateTimeText(-4, "10:30:00")},
                                 {"establishment_id", kPalmiers}});

    Json &activities = records(QStringLiteral("/api/extracurricular-activities"));
    // Both activities lie in the future, 3 and 10 days ahead.
    activities.push_back(Json{{"id", 1901},
                              {"kind", "club"},
                              {"title", "Club de lecture"},
                              {"starts_at", dateTimeText(3, "15:00:00")},
                              {"location", "Bibliothèque"},
                              {"description", "Chaque mercredi après-midi."},
                              {"establishment_id", kPalmiers}});
    activities.push_back(Json{{"id", 1902},
                              {"kind", "outing"},
                              {"title", "Visite du musée des civilisations"},
                              {"starts_at", dateTimeText(10, "08:30:00")},
                              {"location", "Plateau"},
                              {"description", "Sortie pédagogique des classes de 6e."},
                              {"establishment_id", kPalmiers}});
    Json &authorizations = records(QStringLiteral("/api/activity-authorizations"));
    // The authorization repeats the title and start time of activity 1902 rather than its id. Its
    // deadline, 7 days ahead, falls before the activity itself.
    authorizations.push_back(Json{{"id", 2001},
                                  {"status", "pending_authorization"},
                                  {"student", studentRef(101)},
                                  {"activity",
                                   {{"title", "Visite du musée des civilisations"},
                                    {"starts_at", dateTimeText(10, "08:30:00")},
                                    {"location", "Plateau"},
                                    {"reason", "Sortie pédagogique"},
                                    {"deadline", dateTimeText(7, "18:00:00")}}},
                                  {"establishment_id", kPalmiers}});
    Json &meetings = records(QStringLiteral("/api/parent-teacher-meetings"));
    // The meeting is 2 days ahead, for pupil 101, and uses the same teacher object as the
    // timetable.
    meetings.push_back(Json{{"id", 2101},
                            {"subject", "Suivi en mathématiques"},
                            {"scheduled_at", dateTimeText(2, "16:30:00")},
                            {"duration_minutes", 30},
                            {"student", studentRef(101)},
                            {"teacher", teacher},
                            {"status", "confirmé"},
                            {"establishment_id", kPalmiers}});
    Json &orientation = records(QStringLiteral("/api/orientation-records"));
    // The decision is left empty, while the project, choices and recommendation are filled.
    orientation.push_back(Json{{"id", 2201},
                               {"student", studentRef(102)},
                               {"academic_year", json::toStd(academicYear())},
                               {"student_project", "Devenir ingénieur en informatique"},
                               {"choices", "2nde C ; 2nde scientifique"},
                               {"recommendation", "Série scientifique conseillée"},
                               {"decision", ""},
                               {"establishment_id", kPalmiers}});
    // A single academic year, whose label is the same academicYear() text used by registrations
    // and report cards.
    m_data["academic_years"] = Json::array({{{"id", 1}, {"label", json::toStd(academicYear())}}});

    Json &admissions = records(QStringLiteral("/api/admissions"));
    // The two admissions have different statuses: "nouvelle" with no follow-ups, and "en_etude"
    // with one follow-up.
    admissions.push_back(Json{{"id", 2301},
                              {"status", "nouvelle"},
                              {"student_name", "Kevin Adjoumani"},
                              {"parent_name", "Paul Adjoumani"},
                              {"phone", "+225 07 08 09 10 11"},
                              {"class", "6e"},
                              {"source", "Site web"},
                              {"follow_ups", Json::array()},
                              {"establishment_id", kPalmiers}});
    admissions.push_back(Json{{"id", 2302},
                              {"status", "en_etude"},
                              {"student_name", "Inès Djédjé"},
                              {"parent_name", "Sandrine Djédjé"},
                              {"phone", "+225 05 44 33 22 11"},
                              {"class", "2nde"},
                              {"source", "Recommandation"},
                              {"follow_ups", Json::array({{{"type", "appointment"}, {"note", "Entretien prévu"}}})},
                              {"establishment_id", kPalmiers}});

    // Teacher presence lives directly under m_data rather than under records, with auto-closing
    // from the timetable turned on and no check-ins yet.
    Json &teacherPresence = m_data["teacher_presence"];
    teacherPresence["settings"] = Json{{"auto_close_from_timetable", true}};
    teacherPresence["check_ins"] = Json::array();
}

void FakeApi::seedServices()
{
    // Payments of 75000, 75000 and 50000, dated 20, 20 and 9 days ago. The dashboard's
    // monthly_payments adds only those in the current month. With yyyy-MM-dd dates, on the 25th
    // all three count (200000); on the 5th none do.
    Json &payments = records(QStringLiteral("/api/payments"));
    payments.push_back(Json{{"id", 2401},
                            {"student", studentRef(101)},
                            {"amount", 75000},
                            {"date", dayText(-20)},
                            {"mode", "Espèces"},
                            {"receipt_number", "REC-2025-0412"},
                            {"establishment_id", kPalmiers}});
    payments.push_back(Json{{"id", 2402},
                            {"student", studentRef(102)},
                            {"amount", 75000},
                            {"date", dayText(-20)},
                            {"mode", "Mobile Money"},
                            {"receipt_number", "REC-2025-0413"},
                            {"establishment_id", kPalmiers}});
    payments.push_back(Json{{"id", 2403},
                            {"student", studentRef(104)},
                            {"amount", 50000},
                            {"date", dayText(-9)},
                            {"mode", "Chèque"},
                            {"receipt_number", "REC-2025-0431"},
                            {"establishment_id", kPalmiers}});
    // Fees due 15 and 40 days ahead. Fee 2501 is the one the canteen invoice below refers to.
    Json &fees = records(QStringLiteral("/api/fees"));
    fees.push_back(Json{{"id", 2501},
                        {"type", "Frais de scolarité — 2e tranche"},
                        {"amount", 75000},
                        {"due_date", dayText(15)},
                        {"establishment_id", kPalmiers}});
    fees.push_back(Json{{"id", 2502},
                        {"type", "Frais d’examen"},
                        {"amount", 15000},
                        {"due_date", dayText(40)},
                        {"establishment_id", kPalmiers}});
    // One income ("recette") and one expense ("depense"), which the cash summary turns into a
    // balance of 82500.
    Json &cash = records(QStringLiteral("/api/cash/transactions"));
    cash.push_back(Json{{"id", 2601},
                        {"category", "Scolarité"},
                        {"type", "recette"},
                        {"amount", 125000},
                        {"date", dayText(-2)},
                        {"mode", "Espèces"},
                        {"description", "Versements du jour"},
                        {"establishment_id", kPalmiers}});
    cash.push_back(Json{{"id", 2602},
                        {"category", "Fournitures"},
                        {"type", "depense"},
                        {"amount", 42500},
                        {"date", dayText(-1)},
                        {"mode", "Espèces"},
                        {"description", "Craies et cahiers d’appel"},
                        {"establishment_id", kPalmiers}});

    Json &messages = records(QStringLiteral("/api/messages"));
    // Small sender and recipient objects carrying the ids of the admin (1), parent (5) and teacher
    // (4) accounts, matching each message's participant_ids.
    const Json admin{{"id", 1}, {"first_name", "Mireille"}, {"last_name", "Assi"}};
    const Json parent{{"id", 5}, {"first_name", "Mariam"}, {"last_name", "Koné"}};
    const Json teacher{{"id", 4}, {"first_name", "Serge"}, {"last_name", "Amani"}};
    // The first and third messages are unread and the second is read; each one lists both
    // participants' ids.
    messages.push_back(Json{{"id", 2701},
                            {"subject", "Absence d’Ibrahim"},
                            {"sender", parent},
                            {"recipient", teacher},
                            {"content", "Bonjour, Ibrahim sera absent jeudi pour un rendez-vous médical."},
                            {"sent_at", dateTimeText(-1, "18:12:00")},
                            {"is_read", false},
                            {"participant_ids", {5, 4}},
                            {"establishment_id", kPalmiers}});
    messages.push_back(Json{{"id", 2702},
                            {"subject", "Conseil de classe"},
                            {"sender", admin},
                            {"recipient", teacher},
                            {"content", "Le conseil de classe de 3e B aura lieu mardi à 15 h."},
                            {"sent_at", dateTimeText(-3, "09:40:00")},
                            {"is_read", true},
                            {"participant_ids", {1, 4}},
                            {"establishment_id", kPalmiers}});
    messages.push_back(Json{{"id", 2703},
                            {"subject", "Bienvenue"},
                            {"sender", admin},
                            {"recipient", parent},
                            {"content", "Bienvenue sur l’espace parents du complexe scolaire."},
                            {"sent_at", dateTimeText(-30, "08:00:00")},
                            {"is_read", false},
                            {"participant_ids", {1, 5}},
                            {"establishment_id", kPalmiers}});
    Json &notifications = records(QStringLiteral("/api/notifications"));
    // Adds one welcome notification per user, with id 2800 plus the user id, so 2801–2810 for the
    // ten accounts.
    for (const Json &user : m_data["users"]) {
        const qint64 id = user["id"].get<qint64>();
        notifications.push_back(Json{{"id", 2800 + id},
                                     {"title", "Bienvenue sur Quillmar"},
                                     {"message", "Votre compte est prêt."},
                                     {"created_at", dateTimeText(-7, "07:00:00")},
                                     {"is_read", false},
                                     {"user_id", id},
                                     {"establishment_id", kPalmiers}});
    }
    // Id 2851 lies clear of the welcome range, and it leaves user 5 with two unread notifications.
    notifications.push_back(Json{{"id", 2851},
                                 {"title", "Nouvelle note"},
                                 {"message", "Awa a obtenu 14,5 en Mathématiques."},
                                 {"created_at", dateTimeText(-2, "17:05:00")},
                                 {"is_read", false},
                                 {"user_id", 5},
                                 {"establishment_id", kPalmiers}});
    Json &deliveries = records(QStringLiteral("/api/notification-deliveries"));
    // Two deliveries to user 5: one "delivered" by sms and one "failed" by email with a
    // last_error. Only the failed one can be retried.
    deliveries.push_back(Json{{"id", 2901},
                              {"title", "Réunion des parents d’élèves"},
                              {"recipient", {{"id", 5}, {"name", "Mariam Koné"}}},
                              {"channel", "sms"},
                              {"destination", "+225 07 12 34 56 78"},
                              {"status", "delivered"},
                              {"updated_at", dateTimeText(-1, "08:01:00")},
                              {"establishment_id", kPalmiers}});
    deliveries.push_back(Json{{"id", 2902},
                              {"title", "Réunion des parents d’élèves"},
                              {"recipient", {{"id", 5}, {"name", "Mariam Koné"}}},
                              {"channel", "email"},
                              {"destination", "mariam.kone@famille.test"},
                              {"status", "failed"},
                              {"updated_at", dateTimeText(-1, "08:01:00")},
                              {"last_error", "Boîte de réception pleine"},
                              {"establishment_id", kPalmiers}});

    Json &visits = records(QStringLiteral("/api/infirmary-visits"));
    // Two infirmary visits; only the second has an incident, and only that one has parent_notified
    // set to true.
    visits.push_back(Json{{"id", 3001},
                          {"student", studentRef(104)},
                          {"reason", "Maux de tête"},
                          {"visited_at", dateTimeText(-1, "10:15:00")},
                          {"care_provided", "Repos et hydratation"},
                          {"parent_notified", false},
                          {"establishment_id", kPalmiers}});
    visits.push_back(Json{{"id", 3002},
                          {"student", studentRef(102)},
                          {"reason", "Chute en EPS"},
                          {"visited_at", dateTimeText(-5, "15:40:00")},
                          {"care_provided", "Désinfection, pansement"},
                          {"incident", "Écorchure au genou"},
                          {"parent_notified", true},
                          {"establishment_id", kPalmiers}});
    // No health protocols are seeded; the call only obtains the list for that path and appends
    // nothing to it.
    records(QStringLiteral("/api/health-protocols"));

    Json &contracts = records(QStringLiteral("/api/project-contracts"));
    // Two contracts: one signed, and one draft with no signer. activate_on_signature differs
    // between them.
    contracts.push_back(Json{{"id", 3101},
                             {"client_name", "Complexe scolaire Les Palmiers"},
                             {"establishment", "Complexe scolaire Les Palmiers"},
                             {"offer", "Quillmar Établissement"},
                             {"status", "signe"},
                             {"signed_by", "Mireille Assi"},
                             {"pdf_url", "https://documents.quillmar.example/contrats/CT-2025-014.pdf"},
                             {"activate_on_signature", true},
                             {"establishment_id", kPalmiers}});
    contracts.push_back(Json{{"id", 3102},
                             {"client_name", "Collège Saint-Michel"},
                             {"establishment", "Collège Saint-Michel"},
                             {"offer", "Quillmar Transport"},
                             {"status", "brouillon"},
                             {"pdf_url", "https://documents.quillmar.example/contrats/CT-2026-002.pdf"},
                             {"activate_on_signature", false},
                             {"establishment_id", kPalmiers}});

    // Transport data lives under m_data["transport"] rather than records: three stops, one
    // vehicle, one driver and route L1 through stops 1, 2 and 3 in that order. The driver's
    // user_id 7 is the seventh account, the one with the driver role.
    m_data["transport"] = Json{
        {"stops", Json::array({{{"id", 1}, {"name", "Carrefour Riviera 2"}, {"address", "Boulevard Mitterrand"}},
                               {{"id", 2}, {"name", "Cocody Angré"}, {"address", "Rue des Jardins"}},
                               {{"id", 3}, {"name", "Complexe Les Palmiers"}, {"address", "Entrée principale"}}})},
        {"vehicles",
         Json::array({{{"id", 1}, {"label", "Car jaune"}, {"registration_number", "AB-1234-CI"}, {"capacity", 35}}})},
        {"drivers", Json::array({{{"id", 1},
                                  {"name", "Issouf Sanogo"},
                                  {"phone", "+225 07 55 66 77 88"},
                                  {"license_number", "CI-D-778812"},
                                  {"user_id", 7}}})},
        {"routes", Json::array({{{"id", 1},
                                 {"code", "L1"},
                                 {"name", "Riviera – Les Palmiers"},
                                 {"stops", Json::array({{{"stop_id", 1}, {"position", 1}},
                                                        {{"stop_id", 2}, {"position", 2}},
                                                        {{"stop_id", 3}, {"position", 3}}})}}})},
        {"assignments", Json::array()},
        {"trips", Json::array()},
    };
    // Pupils 101, 102, 103 and 105 ride route 1. Odd ids board at stop 1 and even ids at stop 2,
    // and all get off at stop 3, so only pupil 102 boards at stop 2.
    for (const qint64 student : {101, 102, 103, 105}) {
        m_data["transport"]["assignments"].push_back(Json{{"id", nextId()},
                                                          {"student_id", student},
                                                          {"route_id", 1},
                                                          {"pickup_stop_id", student % 2 ? 1 : 2},
                                                          {"dropoff_stop_id", 3}});
    }
    // One trip, today at 06:45, still "planned". The dashboard counts it as a trip today but not
    // as an active one.
    m_data["transport"]["trips"].push_back(Json{{"id", 1},
                                                {"route_id", 1},
                                                {"vehicle_id", 1},
                                                {"driver_id", 1},
                                                {"direction", "pickup"},
                                                {"scheduled_at", dateTimeText(0, "06:45:00")},
                                                {"status", "planned"},
                                                {"passengers", Json::array()}});
    // Each assignment adds one waiting passenger to that trip, in assignment order. Waiting
    // passengers are not counted in passengers_today.
    for (const Json &assignment : m_data["transport"]["assignments"]) {
        m_data["transport"]["trips"][0]["passengers"].push_back(
            Json{{"id", nextId()}, {"student_id", assignment["student_id"]}, {"status", "waiting"}});
    }

    // Canteen menus for today and tomorrow, and one subscription for pupil 101 running from 60
    // days back to 120 days ahead. Prices and amounts are stored as strings.
    m_data["canteen"] = Json{
        {"menus", Json::array({{{"id", 1},
                                {"date", dayText(0)},
                                {"label", "Riz sauce arachide"},
                                {"description", "Riz, sauce arachide au poulet, banane"},
                                {"price", "1000"}},
                               {{"id", 2},
                                {"date", dayText(1)},
                                {"label", "Attiéké poisson"},
                                {"description", "Attiéké, poisson braisé, alloco"},
                                {"price", "1200"}}})},
        {"subscriptions", Json::array({{{"id", 1},
                                        {"student_id", 101},
                                        {"starts_at", dayText(-60)},
                                        {"ends_at", dayText(120)},
                                        {"monthly_amount", "15000"}}})},
        {"attendances", Json::array()},
    };
    // One unpaid invoice for pupil 101 for the current month, its month written as the first of
    // that month, linked to fee 2501, with an outstanding amount of "15000".
    m_data["canteen_billing"] = Json{
        {"invoices", Json::array({{{"id", 1},
                                   {"status", "unpaid"},
                                   {"student_id", 101},
                                   {"fee_id", 2501},
                                   {"month", json::toStd(QDate::currentDate().toString(QStringLiteral("yyyy-MM-01")))},
                                   {"due_at", dayText(10)},
                                   {"outstanding", "15000"}}})},
        {"requests", Json::array()},
        {"settings", {{"mtn_enabled", true}, {"manual_validation_enabled", true}}},
    };
    // Library data has three books and three copies. Copy 1 of book 1 is out on loan 1, whose
    // returned_at is null, and book 2 has no copy.
    m_data["library"] = Json{
        {"books",
         Json::array(
             {{{"id", 1}, {"title", "Le Baobab de la cour"}, {"author", "Adjoa Mensah"}, {"category", "Roman"}},
              {{"id", 2}, {"title", "La Lagune aux mille voix"}, {"author", "Kouadio Blé"}, {"category", "Roman"}},
              {{"id", 3}, {"title", "Mathématiques 6e"}, {"author", "Collectif"}, {"category", "Manuel"}}})},
        {"copies", Json::array({{{"id", 1}, {"book_id", 1}, {"code", "BIB-0001"}, {"status", "loaned"}},
                                {{"id", 2}, {"book_id", 1}, {"code", "BIB-0002"}, {"status", "available"}},
                                {{"id", 3}, {"book_id", 3}, {"code", "BIB-0101"}, {"status", "available"}}})},
        {"loans",
         Json::array(
             {{{"id", 1}, {"copy_id", 1}, {"student_id", 101}, {"due_at", dayText(5)}, {"returned_at", nullptr}}})},
    };
    // These lists start empty. The device routes push to and erase from m_data["devices"].
    m_data["mobile_money"] = Json::array();
    m_data["devices"] = Json::array();
}
