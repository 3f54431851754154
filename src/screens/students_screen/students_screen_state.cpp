/*
 * State of the pupils screen, built on LoadableScreenState. reload records the page asked for and
 * lets the base class run fetch. fetch loads the class list once while it is empty, then the page
 * of pupils for the class filter and search, and returns the change as an Apply callable for the
 * base class to run. The two row models are rebuilt from studentsChanged and classesChanged. fetch
 * stores the filter of each load it starts, the applied callable stores the filter of the page
 * shown, and loadFailed compares the two. The registration, creation and journal flows open a
 * dialog or sheet, check `self` and the session after each await, and reload afterwards.
 */
#include "screens/students_screen/students_screen_state.h"

#include "controllers/session_controller.h"
#include "models/qml_values.h"
#include "models/record_fields.h"
#include "screens/common/assign_changed.h"
#include "screens/common/screen_components.h"
#include "screens/students_screen/students_rules.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/detached_task.h"
#include "services/pupils_api.h"
#include "services/sync_api.h"
#include "widgets/dialogs/dialogs.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>

#include <functional>

namespace {

const QString kSessionKey = QStringLiteral("session");

// QML receives null rather than a number when no class applies, as for the registration dialog's
// starting class.
QVariant nullable(std::optional<qint64> value)
{
    return value ? QVariant::fromValue(*value) : QVariant::fromValue(nullptr);
}

} // namespace

StudentsScreenState::StudentsScreenState(QObject *parent)
    : LoadableScreenState(parent, {.loadingAtStart = false, .errorClearsAtStart = true})
    , m_students(new TypedRowModel<StudentRow>(this))
    , m_classOptions(new TypedRowModel<ClassOptionRow>(this))
{
    // Loading changes also notify contentChanged, since content() depends on loading().
    notifyLoadStateThrough(&StudentsScreenState::contentChanged);
    // Connected first, so that the lists are up to date when the view reads what else changed.
    connect(this, &StudentsScreenState::studentsChanged, this, &StudentsScreenState::updateStudentRows);
    connect(this, &StudentsScreenState::classesChanged, this, &StudentsScreenState::updateClassOptions);
    // Fills the "Toutes les classes" entry before any class is loaded.
    updateClassOptions();
}

StudentsScreenState::~StudentsScreenState() = default;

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
    return students::content(loading(), m_page && !m_page->items.isEmpty(), m_wide);
}

void StudentsScreenState::updateStudentRows()
{
    QList<StudentRow> rows;
    if (m_page) {
        rows.reserve(m_page->items.size());
        // Each pupil's fields follow StudentRow's member order: id, name, initials, matricule,
        // class text, card details.
        for (const StudentSummary &student : m_page->items)
            rows.append({student.id, student.fullName(), student.initials(), student.matricule,
                         students::classText(student), students::cardDetails(student)});
    }
    m_students->setRows(std::move(rows));
}

void StudentsScreenState::updateClassOptions()
{
    // Entry 0 is "all classes", so loaded class i sits at filter index i + 1; classFilterIndex and
    // chooseClass both rely on this offset.
    QList<ClassOptionRow> options{{QStringLiteral("Toutes les classes")}};
    for (const SchoolClass &schoolClass : std::as_const(m_classes))
        options.append({students::classFilterLabel(schoolClass)});
    m_classOptions->setRows(std::move(options));
}

int StudentsScreenState::classFilterIndex() const
{
    // The second loaded class gives 1 + 1 = 2; an id missing from m_classes gives -1 + 1 = 0, the
    // "all classes" entry, while m_classId keeps that id.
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

QCoro::QmlTask StudentsScreenState::load(int page)
{
    return reload(page);
}

void StudentsScreenState::chooseClass(int index)
{
    // The filter shows the choice at once, and the load for it overtakes one still running for
    // the class chosen before: that one's pupils would read as this class's.
    const std::optional<qint64> chosen =
        index >= 1 && index <= m_classes.size() ? std::optional<qint64>(m_classes.at(index - 1).id) : std::nullopt;
    if (screens::assignChanged(m_classId, chosen))
        emit classFilterChanged();
    quillmar::startDetached(reload());
}

void StudentsScreenState::previousPage()
{
    // The new page is computed from the page shown, not from one still loading.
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
    // `row` indexes m_page->items, in the same order as the student rows built from it.
    if (!canWrite() || !m_page || row < 0 || row >= m_page->items.size())
        return;
    // The summary is passed by value, so the flow keeps this pupil whatever later loads replace
    // m_page with.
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
    // Read by the fetch as the load starts, before anything is awaited.
    m_askedPage = page;
    return LoadableScreenState::reload();
}

QCoro::Task<LoadableScreenState::Apply> StudentsScreenState::fetch(QPointer<SessionController> session,
                                                                   const screens::LoadTracker::Load &load)
{
    // The filter compares the trimmed search, so texts differing only in surrounding spaces count
    // as the same list; the query still sends the text as typed.
    const PageFilter asked{m_classId, m_searchText.trimmed()};
    // Recorded before anything is awaited, so it always holds the filter of the most recently
    // started load.
    m_newestFilter = asked;
    PupilsApi::StudentsQuery query;
    // The query is built before the class fetch is awaited, so it keeps this start's page and
    // filter even if they change meanwhile.
    query.page = m_askedPage;
    query.query = m_searchText;
    query.classId = m_classId;
    // The classes are fetched only while the list is empty; a failure here propagates out of fetch
    // like a failed page.
    if (m_classes.isEmpty()) {
        QCoro::Task<QList<SchoolClass>> fetching = session->api().pupils().classes();
        QList<SchoolClass> classes = co_await std::move(fetching);
        // A superseded load, or a session gone during the wait, returns an empty Apply and
        // discards these classes.
        if (!load.current() || !session)
            co_return Apply();
        m_classes = std::move(classes);
        emit classesChanged();
        // classFilterIndex depends on m_classes, so the filter must be re-read as well.
        emit classFilterChanged();
    }
    QCoro::Task<StudentPage> request = session->api().pupils().students(std::move(query));
    StudentPage answer = co_await std::move(request);
    // The page and its filter are installed together, so m_pageFilter always describes the pupils
    // held in m_page.
    co_return [this, answer = std::move(answer), asked]() mutable {
        m_page = std::move(answer);
        m_pageFilter = asked;
        emit studentsChanged();
        emit contentChanged();
    };
}

void StudentsScreenState::loadFailed(const ApiException &)
{
    // The pupils of another class or search would read as this one's; a failed page change of the
    // same list keeps the page it had.
    if (m_page && !(m_pageFilter == m_newestFilter)) {
        m_page.reset();
        emit studentsChanged();
    }
    emit contentChanged();
}

QCoro::Task<> StudentsScreenState::registerFlow(StudentSummary student)
{
    const QPointer<StudentsScreenState> self(this);
    const QPointer<SessionController> session = this->session();
    if (!session)
        co_return;
    // The dialog starts on the pupil's class, else the first loaded class, with "inscription"
    // preselected.
    QVariantMap properties{{QStringLiteral("title"), students::registrationDialogTitle(student)},
                           {QStringLiteral("classes"), classChoices()},
                           {QStringLiteral("classId"),
                            nullable(students::initialRegistrationClass(student, m_classes))},
                           {QStringLiteral("types"), students::registrationTypeOptions()},
                           {QStringLiteral("type"), students::kInscription}};
    const QString dialog = QStringLiteral("StudentRegistrationDialog");
    const DialogResult result = co_await screens::openDialog(this, dialog, std::move(properties));
    // Only "Enregistrer" gives an object; "Annuler" gives false and a dismissal nothing.
    const Json choice = result ? qmlvalues::toJson(*result) : Json();
    const std::optional<qint64> classId = record_fields::wholeNumber(choice, "classId");
    // Ends here when the choice has no whole-number classId, as after "Annuler", a dismissal, or a
    // destroyed screen or session.
    if (!self || !session || !classId)
        co_return;
    // Any type value other than "reinscription" is sent as "inscription".
    const QString type = record_fields::textOr(choice, "type", students::kInscription) == students::kReinscription
                             ? students::kReinscription
                             : students::kInscription;
    RegistrationSubmission submission;
    try {
        // May be none when the chosen id is not among the loaded classes.
        const std::optional<QString> classLabel = students::classLabelFor(*classId, m_classes);
        const QString studentLabel = student.fullName();
        // Named first: temporaries inside a co_await expression are destroyed twice by GCC 12.
        QCoro::Task<RegistrationSubmission> request =
            session->api().sync().createRegistration(*classId, classLabel, student.id, studentLabel, type);
        submission = co_await std::move(request);
    } catch (const ApiException &failure) {
        // The failure is shown only if the screen still exists, and the list is not reloaded.
        if (self)
            showSnackBar(failure.message());
        co_return;
    }
    if (!self || !session)
        co_return;
    // Whether this registration waits in the outbox is its own answer's to tell: the client's shared
    // offline flag may already speak of a request that ended after it.
    showSnackBar(students::registrationSavedText(type, submission.queued));
    // The list is reloaded after the snack bar, so it reflects the new registration.
    co_await reload();
}

QCoro::Task<> StudentsScreenState::createStudentFlow()
{
    const QPointer<StudentsScreenState> self(this);
    const QPointer<SessionController> session = this->session();
    if (!session)
        co_return;
    // The form offers only loaded classes, so an empty list is loaded first.
    if (m_classes.isEmpty()) {
        co_await reload();
        if (!self || !session)
            co_return;
    }
    // Still empty after the reload, whether it failed or no class exists: the form is not opened.
    if (m_classes.isEmpty())
        co_return;
    QVariantMap properties{{kSessionKey, sessionValue()}, {QStringLiteral("classes"), classChoices()}};
    QCoro::Task<DialogResult> form =
        screens::openBottomSheet(this, QStringLiteral("StudentForm"), std::move(properties));
    const DialogResult result = co_await std::move(form);
    if (!self || !session || !result)
        co_return;
    const Json created = qmlvalues::toJson(*result);
    // Only a boolean true counts as a creation; any other result leaves the list as it is.
    if (!created.is_boolean() || !created.get<bool>())
        co_return;
    co_await reload();
    if (!self || !session)
        co_return;
    // The dashboard is refreshed only after the list reload has ended and the screen and session
    // still exist.
    co_await session->refreshDashboard();
}

QCoro::Task<> StudentsScreenState::journalFlow()
{
    const QPointer<StudentsScreenState> self(this);
    if (!session())
        co_return;
    QVariantMap properties{{kSessionKey, sessionValue()}};
    QCoro::Task<DialogResult> sheet =
        screens::openBottomSheet(this, QStringLiteral("RegistrationJournalSheet"), std::move(properties));
    // The sheet's result is ignored: the list is reloaded however it closed, since decisions in it
    // may have changed registrations.
    co_await std::move(sheet);
    if (!self)
        co_return;
    co_await reload();
}

QStringList StudentsScreenState::roles() const
{
    // No session or no user gives no roles, so canRead and canWrite are both false.
    if (!session() || !session()->user())
        return {};
    return session()->user()->roles;
}

QVariant StudentsScreenState::sessionValue() const
{
    // Handed to the form and the journal sheet as their "session" property.
    return QVariant::fromValue(session());
}

// Builds the [{label, id}] shape of the form's `classes` property; the registration dialog gets
// the same list.
QVariantList StudentsScreenState::classChoices() const
{
    QVariantList choices;
    choices.reserve(m_classes.size());
    for (const SchoolClass &schoolClass : m_classes)
        choices.append(
            QVariantMap{{QStringLiteral("label"), schoolClass.name}, {QStringLiteral("id"), schoolClass.id}});
    return choices;
}

void StudentsScreenState::showSnackBar(const QString &text) const
{
    SnackBars::showFor(this, text, students::kSnackBarMs);
}
