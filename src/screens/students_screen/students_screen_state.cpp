#include "screens/students_screen/students_screen_state.h"
#include "screens/common/scope_end.h"

#include "controllers/session_controller.h"
#include "models/qml_values.h"
#include "models/record_fields.h"
#include "screens/common/assign_changed.h"
#include "screens/common/screen_components.h"
#include "screens/students_screen/students_rules.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/detached_task.h"
#include "widgets/dialogs/dialogs.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>

#include <functional>

namespace {

const QString kSessionKey = QStringLiteral("session");

QVariantMap studentRow(const StudentSummary &student)
{
    return {{QStringLiteral("id"), student.id},
            {QStringLiteral("fullName"), student.fullName()},
            {QStringLiteral("initials"), student.initials()},
            {QStringLiteral("matricule"), student.matricule},
            {QStringLiteral("classText"), students::classText(student)},
            {QStringLiteral("details"), students::cardDetails(student)}};
}

QVariant nullable(std::optional<qint64> value)
{
    return value ? QVariant::fromValue(*value) : QVariant::fromValue(nullptr);
}

} // namespace

StudentsScreenState::StudentsScreenState(QObject *parent) : QObject(parent) {}

StudentsScreenState::~StudentsScreenState() = default;

void StudentsScreenState::setSession(SessionController *session)
{
    if (m_session == session)
        return;
    m_session = session;
    emit sessionChanged();
}

void StudentsScreenState::setSearchText(const QString &text)
{
    if (screens::assignChanged(m_searchText, text))
        emit searchTextChanged();
}

void StudentsScreenState::setWide(bool wide)
{
    if (screens::assignChanged(m_wide, wide))
        emit contentChanged();
}

bool StudentsScreenState::canRead() const
{
    return students::canRead(roles());
}

bool StudentsScreenState::canWrite() const
{
    return students::canWrite(roles());
}

QString StudentsScreenState::countText() const
{
    return students::countText(m_page ? m_page->totalItems : 0);
}

QString StudentsScreenState::content() const
{
    return students::content(m_loading, m_page && !m_page->items.isEmpty(), m_wide);
}

QVariantList StudentsScreenState::students() const
{
    QVariantList rows;
    if (!m_page)
        return rows;
    rows.reserve(m_page->items.size());
    for (const StudentSummary &student : m_page->items)
        rows.append(studentRow(student));
    return rows;
}

QVariantList StudentsScreenState::classOptions() const
{
    QVariantList options{QVariantMap{{QStringLiteral("label"), QStringLiteral("Toutes les classes")},
                                     {QStringLiteral("id"), QVariant::fromValue(nullptr)}}};
    for (const SchoolClass &schoolClass : m_classes)
        options.append(QVariantMap{{QStringLiteral("label"), students::classFilterLabel(schoolClass)},
                                   {QStringLiteral("id"), schoolClass.id}});
    return options;
}

int StudentsScreenState::classFilterIndex() const
{
    return m_classId ? students::classIndexOf(m_classId, m_classes) + 1 : 0;
}

bool StudentsScreenState::showsPager() const
{
    return m_page && students::showsPager(m_page->totalPages);
}

QString StudentsScreenState::pagerText() const
{
    return m_page ? students::pagerText(m_page->page, m_page->totalPages) : QString();
}

bool StudentsScreenState::canGoPrevious() const
{
    return m_page && students::canGoPrevious(m_page->page);
}

bool StudentsScreenState::canGoNext() const
{
    return m_page && students::canGoNext(m_page->page, m_page->totalPages);
}

int StudentsScreenState::entranceDelay(int index) const
{
    return students::entranceDelayMs(index);
}

void StudentsScreenState::componentComplete()
{
    if (canRead())
        quillmar::startDetached(reload());
}

QCoro::QmlTask StudentsScreenState::load(int page)
{
    return reload(page);
}

void StudentsScreenState::chooseClass(int index)
{
    // The filter shows the choice at once; a load already running keeps the class it started with.
    const std::optional<qint64> chosen =
        index >= 1 && index <= m_classes.size() ? std::optional<qint64>(m_classes.at(index - 1).id) : std::nullopt;
    if (screens::assignChanged(m_classId, chosen))
        emit classFilterChanged();
    quillmar::startDetached(reload());
}

void StudentsScreenState::previousPage()
{
    if (canGoPrevious())
        quillmar::startDetached(reload(static_cast<int>(m_page->page - 1)));
}

void StudentsScreenState::nextPage()
{
    if (canGoNext())
        quillmar::startDetached(reload(static_cast<int>(m_page->page + 1)));
}

void StudentsScreenState::registerStudent(int row)
{
    if (!canWrite() || !m_page || row < 0 || row >= m_page->items.size())
        return;
    quillmar::startDetached(registerFlow(m_page->items.at(row)));
}

void StudentsScreenState::createStudent()
{
    if (canWrite())
        quillmar::startDetached(createStudentFlow());
}

void StudentsScreenState::openRegistrationJournal()
{
    if (canWrite())
        quillmar::startDetached(journalFlow());
}

QCoro::Task<> StudentsScreenState::reload(int page)
{
    const QPointer<StudentsScreenState> self(this);
    const QPointer<SessionController> session = m_session;
    if (m_loading || !session || !canRead())
        co_return;
    m_error.reset();
    setLoading(true);
    const screens::ScopeEnd scope([self, this] {
        if (self)
            setLoading(false);
    });

    const PageFilter asked{m_classId, m_searchText.trimmed()};
    try {
        if (m_classes.isEmpty()) {
            QList<SchoolClass> classes = co_await session->api().classes();
            if (!self || !session)
                co_return;
            m_classes = std::move(classes);
            emit classesChanged();
            emit classFilterChanged();
        }
        ApiClient::StudentsQuery query;
        query.page = page;
        query.query = m_searchText;
        query.classId = m_classId;
        StudentPage answer = co_await session->api().students(std::move(query));
        if (!self)
            co_return;
        m_page = std::move(answer);
        m_pageFilter = asked;
        emit studentsChanged();
    } catch (const ApiException &failure) {
        if (!self)
            co_return;
        m_error = failure.message();
        // The pupils of another class or search would read as this one's; a failed page change
        // of the same list keeps the page it had.
        if (m_page && !(m_pageFilter == asked)) {
            m_page.reset();
            emit studentsChanged();
        }
    }
    emit contentChanged();
}

QCoro::Task<> StudentsScreenState::registerFlow(StudentSummary student)
{
    const QPointer<StudentsScreenState> self(this);
    const QPointer<SessionController> session = m_session;
    if (!session)
        co_return;
    QVariantMap properties{{QStringLiteral("title"), students::registrationDialogTitle(student)},
                           {QStringLiteral("classes"), classChoices()},
                           {QStringLiteral("classId"),
                            nullable(students::initialRegistrationClass(student, m_classes))},
                           {QStringLiteral("types"), students::registrationTypeOptions()},
                           {QStringLiteral("type"), students::kInscription}};
    const QString dialog = QStringLiteral("StudentRegistrationDialog");
    const QVariant result = co_await screens::openDialog(this, dialog, std::move(properties));
    // Only "Enregistrer" gives an object; "Annuler" gives false and a dismissal nothing.
    const Json choice = qmlvalues::toJson(result);
    const std::optional<qint64> classId = record_fields::wholeNumber(choice, "classId");
    if (!self || !session || !classId)
        co_return;
    const QString type = record_fields::textOr(choice, "type", students::kInscription) == students::kReinscription
                             ? students::kReinscription
                             : students::kInscription;
    RegistrationSubmission submission;
    try {
        const std::optional<QString> classLabel = students::classLabelFor(*classId, m_classes);
        const QString studentLabel = student.fullName();
        // Named first: temporaries inside a co_await expression are destroyed twice by GCC 12.
        QCoro::Task<RegistrationSubmission> request =
            session->api().createRegistration(*classId, classLabel, student.id, studentLabel, type);
        submission = co_await std::move(request);
    } catch (const ApiException &failure) {
        if (self)
            showSnackBar(failure.message());
        co_return;
    }
    if (!self || !session)
        co_return;
    // Whether this registration waits in the outbox is its own answer's to tell: the client's shared
    // offline flag may already speak of a request that ended after it.
    showSnackBar(students::registrationSavedText(type, submission.queued));
    co_await reload();
}

QCoro::Task<> StudentsScreenState::createStudentFlow()
{
    const QPointer<StudentsScreenState> self(this);
    const QPointer<SessionController> session = m_session;
    if (!session)
        co_return;
    if (m_classes.isEmpty()) {
        co_await reload();
        if (!self || !session)
            co_return;
    }
    if (m_classes.isEmpty())
        co_return;
    QQmlComponent *form = screens::componentFor(qmlEngine(this), QStringLiteral("StudentForm"));
    if (!form)
        co_return;
    QVariant component = QVariant::fromValue(static_cast<QObject *>(form));
    QVariantMap properties{{kSessionKey, sessionValue()}, {QStringLiteral("classes"), classChoices()}};
    const QVariant result = co_await Dialogs::instance()->openBottomSheet(std::move(component), std::move(properties));
    const Json created = qmlvalues::toJson(result);
    if (!self || !session || !created.is_boolean() || !created.get<bool>())
        co_return;
    co_await reload();
    if (!self || !session)
        co_return;
    co_await session->refreshDashboard();
}

QCoro::Task<> StudentsScreenState::journalFlow()
{
    const QPointer<StudentsScreenState> self(this);
    if (!m_session)
        co_return;
    QQmlComponent *sheet = screens::componentFor(qmlEngine(this), QStringLiteral("RegistrationJournalSheet"));
    if (!sheet)
        co_return;
    QVariant component = QVariant::fromValue(static_cast<QObject *>(sheet));
    QVariantMap properties{{kSessionKey, sessionValue()}};
    co_await Dialogs::instance()->openBottomSheet(std::move(component), std::move(properties));
    if (!self)
        co_return;
    co_await reload();
}

QStringList StudentsScreenState::roles() const
{
    if (!m_session || !m_session->user())
        return {};
    return m_session->user()->roles;
}

QVariant StudentsScreenState::sessionValue() const
{
    return QVariant::fromValue(m_session.data());
}

QVariantList StudentsScreenState::classChoices() const
{
    QVariantList choices;
    choices.reserve(m_classes.size());
    for (const SchoolClass &schoolClass : m_classes)
        choices.append(
            QVariantMap{{QStringLiteral("label"), schoolClass.name}, {QStringLiteral("id"), schoolClass.id}});
    return choices;
}

void StudentsScreenState::setLoading(bool loading)
{
    if (screens::assignChanged(m_loading, loading))
        emit contentChanged();
}

void StudentsScreenState::showSnackBar(const QString &text) const
{
    SnackBars::instance()->show(text, students::kSnackBarMs);
}
