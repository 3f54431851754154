#include "screens/role_portal/role_portal_state.h"
#include "screens/common/scope_end.h"

#include "controllers/session_controller.h"
#include "models/module_catalogue.h"
#include "models/qml_values.h"
#include "screens/common/screen_components.h"
#include "screens/common/session_link.h"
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
            QList<Json> answer = co_await std::move(task);
            answers.push_back(std::move(answer));
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
            answers.emplace_back();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return answers;
}

QVariantMap rowValue(const portal::Row &row)
{
    return {{QStringLiteral("title"), row.title},
            {QStringLiteral("subtitle"), row.subtitle},
            {QStringLiteral("trailing"), row.trailing.value_or(QString())},
            {QStringLiteral("hasTrailing"), row.trailing.has_value()},
            {QStringLiteral("dot"), row.dot.value_or(QColor(Qt::transparent))},
            {QStringLiteral("hasDot"), row.dot.has_value()}};
}

QVariantMap sectionValue(const portal::Section &section)
{
    QVariantList rows;
    for (const portal::Row &row : section.rows)
        rows.append(rowValue(row));
    return {{QStringLiteral("title"), section.title},
            {QStringLiteral("caption"), section.caption},
            {QStringLiteral("icon"), section.icon},
            {QStringLiteral("emptyText"), section.emptyText},
            {QStringLiteral("moduleKey"), section.moduleKey},
            {QStringLiteral("delay"), section.delayMs},
            {QStringLiteral("notesByStudent"), section.notesByStudent},
            {QStringLiteral("empty"), section.empty},
            {QStringLiteral("rows"), rows}};
}

} // namespace

RolePortalScreenState::RolePortalScreenState(QObject *parent) : QObject(parent) {}

void RolePortalScreenState::setSession(SessionController *session)
{
    // The kind and the teacher's counters follow the session's user and dashboard.
    if (!screens::relinkSession(m_session, m_sessionConnection, session, this, &RolePortalScreenState::viewChanged))
        return;
    emit sessionChanged();
    emit viewChanged();
    if (m_completed)
        retry();
}

void RolePortalScreenState::componentComplete()
{
    m_completed = true;
    retry();
}

portal::Kind RolePortalScreenState::currentKind() const
{
    const bool signedIn = m_session && m_session->user();
    return portal::kindFor(signedIn ? m_session->user()->roles : QStringList());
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

QVariantList RolePortalScreenState::students() const
{
    QVariantList list;
    for (const StudentSummary &student : m_students) {
        list.append(QVariantMap{{QStringLiteral("id"), student.id},
                                {QStringLiteral("fullName"), student.fullName()},
                                {QStringLiteral("initials"), student.initials()}});
    }
    return list;
}

QVariant RolePortalScreenState::selectedStudentId() const
{
    return m_studentId ? QVariant(*m_studentId) : QVariant::fromValue(nullptr);
}

QString RolePortalScreenState::shownStudentKey() const
{
    const std::optional<StudentSummary> shown = portal::shownStudent(m_students, m_studentId);
    return shown ? QString::number(shown->id) : QString();
}

QVariantList RolePortalScreenState::counters() const
{
    QVariantList list;
    const std::optional<DashboardData> none;
    const std::optional<DashboardData> &dashboard = m_session ? m_session->dashboard() : none;
    for (const portal::Counter &counter : portal::counters(currentKind(), dashboard, m_lists)) {
        list.append(QVariantMap{{QStringLiteral("label"), counter.label},
                                {QStringLiteral("value"), counter.value},
                                {QStringLiteral("icon"), counter.icon}});
    }
    return list;
}

QVariantList RolePortalScreenState::quickLinks() const
{
    QVariantList list;
    for (const portal::QuickLink &link : portal::quickLinks(currentKind())) {
        list.append(QVariantMap{{QStringLiteral("label"), link.label},
                                {QStringLiteral("key"), link.key},
                                {QStringLiteral("icon"), link.icon}});
    }
    return list;
}

QVariantList RolePortalScreenState::sections() const
{
    QVariantList list;
    for (const portal::Section &section : portal::sections(currentKind(), m_lists))
        list.append(sectionValue(section));
    return list;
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
    if (!m_error.isEmpty())
        return QStringLiteral("error");
    // A reload keeps the content it already has until the new one arrives.
    if ((loading() || !m_loadedOnce) && m_lists.notes.isEmpty())
        return QStringLiteral("spinner");
    return QStringLiteral("content");
}

QCoro::QmlTask RolePortalScreenState::load()
{
    return QCoro::QmlTask(doLoad(std::nullopt));
}

void RolePortalScreenState::retry()
{
    quillmar::startDetached(doLoad(std::nullopt));
}

void RolePortalScreenState::selectStudent(qint64 id)
{
    quillmar::startDetached(doLoad(id));
}

ScreenRoute RolePortalScreenState::routeFor(const QString &key) const
{
    return portal::routeFor(key, currentKind(), portal::shownStudent(m_students, m_studentId), m_studentId);
}

void RolePortalScreenState::openModule(const QString &key)
{
    const ScreenRoute route = routeFor(key);
    QVariantMap properties = route.properties;
    properties.insert(QStringLiteral("session"), QVariant::fromValue(m_session.data()));
    // Nothing is read back from the module's screen: the portal does not reload when it closes.
    quillmar::startDetached(
        [](QPointer<RolePortalScreenState> self, QString typeName, QVariantMap props) -> QCoro::Task<> {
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
        rows.append({QStringLiteral("portal %1").arg(moduleKey),
                     portal::routeFor(moduleKey, portal::Kind::Parent, std::nullopt, std::nullopt)});
    }
    rows.append({QStringLiteral("portal (other)"),
                 portal::routeFor(QStringLiteral("messages"), portal::Kind::Parent, std::nullopt, std::nullopt)});
    return rows;
}

QCoro::Task<> RolePortalScreenState::doLoad(std::optional<qint64> requested)
{
    const QPointer<RolePortalScreenState> self(this);
    const QPointer<SessionController> session = m_session;
    if (!session)
        co_return;
    beginLoad();
    const screens::ScopeEnd scope([self] {
        if (self)
            self->endLoad();
    });
    const portal::Kind kind = currentKind();
    try {
        PupilsApi::StudentsQuery pupils;
        pupils.itemsPerPage = portal::kStudentsPerPage;
        StudentPage page = co_await session->api().pupils().students(std::move(pupils));
        if (!self || !session)
            co_return;

        Loaded loaded;
        loaded.students = page.items;
        loaded.studentId = portal::loadStudentId(kind, requested, m_studentId, loaded.students);
        const std::optional<StudentSummary> selected = portal::studentWithId(loaded.students, loaded.studentId);
        const QList<portal::ModuleRequest> requests = portal::moduleRequests(kind, loaded.studentId, selected);

        std::vector<QCoro::Task<QList<Json>>> started;
        for (const portal::ModuleRequest &request : requests) {
            PupilsApi::ModuleItemsQuery query;
            query.filters = request.filters;
            query.itemsPerPage = request.itemsPerPage;
            started.push_back(session->api().pupils().moduleItems(moduleByKey(request.key).path, std::move(query)));
        }
        std::vector<QList<Json>> answers = co_await awaitAll(std::move(started));
        if (!self)
            co_return;

        const std::optional<qint64> classId =
            selected && selected->schoolClass ? std::optional<qint64>(selected->schoolClass->id) : std::nullopt;
        loaded.lists.notes = answers.at(0);
        loaded.lists.attendance = answers.at(1);
        loaded.lists.timetable = answers.at(2);
        loaded.lists.courseContent = portal::forClass(answers.at(3), classId, kind);
        if (answers.size() > 4)
            loaded.lists.payments = answers.at(4);
        apply(std::move(loaded));
    } catch (const ApiException &failure) {
        if (self)
            self->setError(failure.message());
    }
}

void RolePortalScreenState::apply(Loaded loaded)
{
    const QString shownBefore = shownStudentKey();
    m_students = std::move(loaded.students);
    m_studentId = loaded.studentId;
    m_lists = std::move(loaded.lists);
    m_loadedOnce = true;
    setError(QString());
    emit viewChanged();
    emit bodyChanged();
    if (shownStudentKey() != shownBefore)
        emit shownStudentChanged();
}

void RolePortalScreenState::beginLoad()
{
    if (m_runningLoads++ == 0) {
        emit loadingChanged();
        emit bodyChanged();
    }
}

void RolePortalScreenState::endLoad()
{
    if (--m_runningLoads == 0) {
        emit loadingChanged();
        emit bodyChanged();
    }
}

void RolePortalScreenState::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit errorChanged();
    emit bodyChanged();
}
