/*
 * Loads and holds the portal page's state. fetch gets the pupils the user follows and picks the
 * pupil to load for. It then requests the module lists that portal::moduleRequests names and
 * returns a function that hands everything to apply, which replaces pupils, selection and lists at
 * once. Each viewChanged, whether from a load or from the session, makes updateRows rebuild every
 * model the view reads, so QML gets ready rows instead of JSON. A pupil chosen on the selector is
 * kept in m_chosenStudentId until a load is applied, so loads started in between ask for that
 * pupil too.
 */
#include "screens/role_portal/role_portal_state.h"

#include "controllers/session_controller.h"
#include "models/module_catalogue.h"
#include "models/qml_values.h"
#include "screens/common/screen_components.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/detached_task.h"
#include "services/pupils_api.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>

#include <exception>
#include <functional>
#include <vector>

namespace {

// Awaits every list, even after one failed, so that no request outlives the load that started it;
// then the first failure, if any, fails the whole.
QCoro::Task<std::vector<QList<Json>>> awaitAll(std::vector<QCoro::Task<QList<Json>>> tasks)
{
    std::vector<QList<Json>> answers;
    std::exception_ptr failure;
    for (QCoro::Task<QList<Json>> &task : tasks) {
        try {
            // Each answer keeps the position of its task, so the caller can read the answers by
            // index in the order the requests were made.
            QList<Json> answer = co_await std::move(task);
            answers.push_back(std::move(answer));
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
            // An empty list keeps later answers at their own index; it is never returned, because
            // the failure is rethrown below.
            answers.emplace_back();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return answers;
}

} // namespace

RolePortalScreenState::RolePortalScreenState(QObject *parent)
    : LoadableScreenState(parent, {.loadingAtStart = false, .errorClearsAtStart = false})
    , m_chips(new TypedRowModel<ChipRow>(this))
    , m_counters(new TypedRowModel<CounterRow>(this))
    , m_links(new TypedRowModel<LinkRow>(this))
    , m_sections(new TypedRowModel<SectionRow>(this))
{
    // body() reads the loading and error state, so changes to them are passed on as bodyChanged.
    notifyLoadStateThrough(&RolePortalScreenState::bodyChanged);
    // Connected first, so that the lists are up to date when the view reads what else changed.
    connect(this, &RolePortalScreenState::viewChanged, this, &RolePortalScreenState::updateRows);
    // Fills the models once with no session and empty lists, so the view has its quick links and
    // sections before any signal arrives.
    updateRows();
}

void RolePortalScreenState::sessionReplaced()
{
    // The kind and the teacher's counters follow the session's user and dashboard.
    disconnect(m_sessionConnection);
    // Only one session connection is kept; the old one was dropped above so a previous session's
    // changes stop reaching this state.
    m_sessionConnection =
        session() ? connect(session(), &SessionController::changed, this, &RolePortalScreenState::viewChanged)
                  : QMetaObject::Connection();
    emit viewChanged();
    // Before component completion nothing is started here; the load made at creation will already
    // use the new session.
    if (completed())
        retry();
}

portal::Kind RolePortalScreenState::currentKind() const
{
    // Without a session or a signed-in user the roles are empty, and kindFor decides which kind
    // that means.
    const bool signedIn = session() && session()->user();
    return portal::kindFor(signedIn ? session()->user()->roles : QStringList());
}

QVariantMap RolePortalScreenState::header() const
{
    const portal::Header h = portal::header(currentKind(), portal::shownStudent(m_students, m_studentId));
    return {{QStringLiteral("title"), h.title}, {QStringLiteral("text"), h.text}, {QStringLiteral("icon"), h.icon}};
}

bool RolePortalScreenState::showSelector() const
{
    return currentKind() == portal::Kind::Parent && !m_students.isEmpty();
}

QVariant RolePortalScreenState::selectedStudentId() const
{
    // A missing id reaches QML as null rather than as an invalid QVariant.
    return m_studentId ? QVariant(*m_studentId) : QVariant::fromValue(nullptr);
}

QString RolePortalScreenState::shownStudentKey() const
{
    const std::optional<StudentSummary> shown = portal::shownStudent(m_students, m_studentId);
    // The shown pupil's id as text, empty when there are no pupils; apply compares it before and
    // after a load to decide whether to emit shownStudentChanged.
    return shown ? QString::number(shown->id) : QString();
}

void RolePortalScreenState::updateRows()
{
    QList<ChipRow> chips;
    for (const StudentSummary &student : std::as_const(m_students))
        chips.append({student.id, student.fullName(), student.initials()});
    m_chips->setRows(std::move(chips));

    QList<CounterRow> counters;
    const std::optional<DashboardData> none;
    const std::optional<DashboardData> &dashboard = session() ? session()->dashboard() : none;
    for (const portal::Counter &counter : portal::counters(currentKind(), dashboard, m_lists))
        counters.append({counter.label, counter.value, counter.icon});
    m_counters->setRows(std::move(counters));

    QList<LinkRow> links;
    for (const portal::QuickLink &link : portal::quickLinks(currentKind()))
        links.append({link.label, link.key, link.icon});
    m_links->setRows(std::move(links));

    QList<SectionRow> sections;
    for (portal::Section &section : portal::sections(currentKind(), m_lists)) {
        // The model is found by module key and created on first use, owned by this object; a key
        // that later vanishes keeps its model in the hash.
        TypedRowModel<EntryRow> *&entries = m_entries[section.moduleKey];
        if (!entries)
            entries = new TypedRowModel<EntryRow>(this);
        QList<EntryRow> rows;
        for (const portal::Row &row : std::as_const(section.rows))
            rows.append({row.title, row.subtitle, row.trailing, row.dot});
        // Rows go into the existing model, so across loads a section row for the same module
        // refers to the same entries object.
        entries->setRows(std::move(rows));
        sections.append({std::move(section), entries});
    }
    m_sections->setRows(std::move(sections));
}

QList<RolePortalScreenState::EntryRow> RolePortalScreenState::entryRows(const QString &moduleKey) const
{
    const TypedRowModel<EntryRow> *entries = m_entries.value(moduleKey);
    return entries ? entries->rows() : QList<EntryRow>();
}

QVariantList RolePortalScreenState::notes() const
{
    QVariantList list;
    for (const Json &note : m_lists.notes)
        list.append(qmlvalues::fromJson(note));
    return list;
}

QQmlComponent *RolePortalScreenState::notesView() const
{
    return screens::componentFor(qmlEngine(this), QStringLiteral("NotesByStudent"));
}

QString RolePortalScreenState::body() const
{
    if (hasError())
        return QStringLiteral("error");
    // A reload keeps the content it already has until the new one arrives.
    if ((loading() || !m_loadedOnce) && m_lists.notes.isEmpty())
        return QStringLiteral("spinner");
    return QStringLiteral("content");
}

void RolePortalScreenState::retry()
{
    quillmar::startDetached(reload());
}

void RolePortalScreenState::selectStudent(qint64 id)
{
    // Stored before the reload starts, so that fetch reads it as the requested pupil.
    m_chosenStudentId = id;
    quillmar::startDetached(reload());
}

ScreenRoute RolePortalScreenState::routeFor(const QString &key) const
{
    // The shown pupil falls back to the first listed, while m_studentId is passed as it stands and
    // may be empty.
    return portal::routeFor(key, currentKind(), portal::shownStudent(m_students, m_studentId), m_studentId);
}

void RolePortalScreenState::openModule(const QString &key)
{
    const ScreenRoute route = routeFor(key);
    QVariantMap properties = route.properties;
    properties.insert(QStringLiteral("session"), QVariant::fromValue(session()));
    // Nothing is read back from the module's screen: the portal does not reload when it closes.
    quillmar::startDetached(
        [](QPointer<RolePortalScreenState> self, QString typeName, QVariantMap props) -> QCoro::Task<> {
            // The arguments are taken by value so the coroutine owns them, and the state is
            // checked through the guarded pointer before pushing.
            if (!self)
                co_return;
            QVariant ignored = co_await screens::push(self.data(), std::move(typeName), std::move(props));
            Q_UNUSED(ignored);
        }(QPointer<RolePortalScreenState>(this), route.typeName, properties));
}

QList<DashboardRoutes::Entry> RolePortalScreenState::entries()
{
    QList<DashboardRoutes::Entry> rows;
    for (const char *key : {"activity_authorizations", "orientation", "infirmary", "parent_teacher_meetings"}) {
        const QString moduleKey = QString::fromLatin1(key);
        // Each row routes its key as a parent with no pupil shown and no pupil id.
        rows.append({QStringLiteral("portal %1").arg(moduleKey),
                     portal::routeFor(moduleKey, portal::Kind::Parent, std::nullopt, std::nullopt)});
    }
    rows.append({QStringLiteral("portal (other)"),
                 portal::routeFor(QStringLiteral("messages"), portal::Kind::Parent, std::nullopt, std::nullopt)});
    return rows;
}

QCoro::Task<LoadableScreenState::Apply> RolePortalScreenState::fetch(QPointer<SessionController> session,
                                                                     const screens::LoadTracker::Load &load)
{
    const portal::Kind kind = currentKind();
    const std::optional<qint64> requested = m_chosenStudentId;
    PupilsApi::StudentsQuery pupils;
    pupils.itemsPerPage = portal::kStudentsPerPage;
    StudentPage page = co_await session->api().pupils().students(std::move(pupils));
    // A newer load or a vanished session makes this load apply nothing.
    if (!load.current() || !session)
        co_return Apply();

    Loaded loaded;
    loaded.students = page.items;
    // For example, a parent with no chip chosen since the last applied load keeps the pupil
    // already loaded, and a teacher gets none.
    loaded.studentId = portal::loadStudentId(kind, requested, m_studentId, loaded.students);
    const std::optional<StudentSummary> selected = portal::studentWithId(loaded.students, loaded.studentId);
    // The requests' order fixes where each answer lands in the vector read below.
    const QList<portal::ModuleRequest> requests = portal::moduleRequests(kind, loaded.studentId, selected);

    std::vector<QCoro::Task<QList<Json>>> started;
    for (const portal::ModuleRequest &request : requests) {
        PupilsApi::ModuleItemsQuery query;
        query.filters = request.filters;
        query.itemsPerPage = request.itemsPerPage;
        started.push_back(session->api().pupils().moduleItems(moduleByKey(request.key).path, std::move(query)));
    }
    std::vector<QList<Json>> answers = co_await awaitAll(std::move(started));

    const std::optional<qint64> classId =
        selected && selected->schoolClass ? std::optional<qint64>(selected->schoolClass->id) : std::nullopt;
    // Answers are read by position in the order moduleRequests returned them: grades, attendance,
    // timetable, course content, then payments only when a fifth list was requested.
    loaded.lists.notes = answers.at(0);
    loaded.lists.attendance = answers.at(1);
    loaded.lists.timetable = answers.at(2);
    // Course content is narrowed to the selected pupil's class, which is none when there is no
    // pupil or the pupil has no class.
    loaded.lists.courseContent = portal::forClass(answers.at(3), classId, kind);
    if (answers.size() > 4)
        loaded.lists.payments = answers.at(4);
    // No member is changed here; the returned function does it through apply.
    co_return [this, loaded = std::move(loaded)]() mutable { apply(std::move(loaded)); };
}

void RolePortalScreenState::apply(Loaded loaded)
{
    // Read before m_students and m_studentId change, so the comparison below sees the old pupil.
    const QString shownBefore = shownStudentKey();
    m_students = std::move(loaded.students);
    m_studentId = loaded.studentId;
    // Loads start in the order of the choices, so the newest one was for the last choice.
    m_chosenStudentId.reset();
    m_lists = std::move(loaded.lists);
    m_loadedOnce = true;
    // updateRows runs first because it was connected first, so the models are current before
    // bodyChanged and shownStudentChanged reach the view.
    emit viewChanged();
    emit bodyChanged();
    if (shownStudentKey() != shownBefore)
        emit shownStudentChanged();
}
