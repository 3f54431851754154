/*
 * Drives the library page. fetch requests the school-services library overview and returns an
 * apply step that stores it, rebuilds the book and loan card models from it and emits
 * contentChanged. The add button goes through actionsFlow, which opens the action sheet and passes
 * the chosen key to action; startAction calls action directly. action builds the dialog's
 * drop-down from the stored overview and, for a loan, from the first page of pupils. It opens the
 * action dialog with them and reloads only when the dialog reports a save.
 */
#include "screens/library_screen/library_screen_state.h"

#include "controllers/session_controller.h"
#include "models/student_page.h"
#include "screens/common/qml_ids.h"
#include "screens/common/screen_components.h"
#include "screens/library_screen/library_rules.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/detached_task.h"
#include "services/pupils_api.h"
#include "services/school_services_api.h"
#include "widgets/dialogs/dialogs.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>

namespace {

const QString kActionDialog = QStringLiteral("LibraryActionDialog");
const QString kActionSheet = QStringLiteral("LibraryActionSheet");
// A loan dialog lists only the first page of at most 200 pupils; pupils beyond it cannot be picked
// there.
constexpr int kLoanPupils = 200;

} // namespace

LibraryScreenState::LibraryScreenState(QObject *parent) : LoadableScreenState(parent, {})
{
    // showsSpinner depends on loading() but notifies through contentChanged, so the load state is
    // tied to that signal here.
    notifyLoadStateThrough(&LibraryScreenState::contentChanged);
}

LibraryScreenState::~LibraryScreenState() = default;

bool LibraryScreenState::canManage() const
{
    // False without a session or a signed-in user; the role rule itself lives in
    // library::canManage.
    return session() && session()->user() && library::canManage(session()->user()->roles);
}

bool LibraryScreenState::showsEmpty() const
{
    // Copies do not count here: an overview with copies but neither books nor loans still shows
    // the empty state, while the spinner hides it during a first load.
    return !showsSpinner() && library::itemsOf(m_library, "books").isEmpty() &&
           library::itemsOf(m_library, "loans").isEmpty();
}

QCoro::Task<LoadableScreenState::Apply> LibraryScreenState::fetch(QPointer<SessionController> session,
                                                                  const screens::LoadTracker::Load &)
{
    // A failing request throws out of fetch before any apply step exists, so the stored overview
    // and both models keep their last content.
    QCoro::Task<Json> request = session->api().schoolServices().libraryOverview();
    Json overview = co_await std::move(request);
    co_return [this, overview = std::move(overview)]() mutable {
        // A reply that is not a JSON object becomes an empty object, so itemsOf finds no lists and
        // both models end up empty.
        m_library = overview.is_object() ? std::move(overview) : Json::object();
        QList<library::BookCard> books;
        for (const Json &book : library::itemsOf(m_library, "books"))
            books.append(library::bookCard(book));
        m_books.setRows(std::move(books));
        QList<library::LoanCard> loans;
        for (const Json &loan : library::itemsOf(m_library, "loans"))
            loans.append(library::loanCard(loan));
        m_loans.setRows(std::move(loans));
        // Emitted after both models are set, so showsEmpty is re-read against the new lists.
        emit contentChanged();
    };
}

void LibraryScreenState::openActions()
{
    quillmar::startDetached(actionsFlow());
}

QCoro::Task<> LibraryScreenState::actionsFlow()
{
    // The sheet is awaited, so the page may be gone when it closes; self tells whether it still
    // exists.
    const QPointer<LibraryScreenState> self(this);
    // Users without the managing role get no sheet at all.
    if (!canManage())
        co_return;
    QCoro::Task<DialogResult> opening = screens::openBottomSheet(this, kActionSheet, {});
    const DialogResult key = co_await std::move(opening);
    // A sheet closed without a choice, or one returning anything other than a string, ends the
    // flow quietly.
    if (!self || !key || key->typeId() != QMetaType::QString)
        co_return;
    QCoro::Task<> chosen = action(key->toString());
    co_await std::move(chosen);
}

void LibraryScreenState::startAction(const QString &key)
{
    quillmar::startDetached(action(key));
}

QCoro::Task<> LibraryScreenState::action(QString key)
{
    const QPointer<LibraryScreenState> self(this);
    const QPointer<SessionController> session = this->session();
    if (!session || library::dialogTitle(key).isEmpty())
        co_return;
    // Copied before the pupils request is awaited, so the choices match the overview as it was
    // when the action started, even if a reload replaces m_library meanwhile.
    const Json overview = m_library;

    QVariantList students;
    std::optional<qint64> firstStudent;
    if (key == QLatin1String("loan")) {
        try {
            PupilsApi::StudentsQuery query;
            query.itemsPerPage = kLoanPupils;
            query.page = 1;
            QCoro::Task<StudentPage> request = session->api().pupils().students(query);
            const StudentPage page = co_await std::move(request);
            for (const StudentSummary &student : page.items)
                students.append(QVariantMap{{QStringLiteral("id"), QVariant::fromValue(student.id)},
                                            {QStringLiteral("label"), student.assistedLabel()}});
            // The first pupil is preselected; with an empty page firstStudent stays empty and the
            // dialog gets no preselected student.
            if (!page.items.isEmpty())
                firstStudent = page.items.first().id;
        } catch (const ApiException &failure) {
            // No dialog without the pupils; the user still learns why nothing opened.
            if (self)
                SnackBars::showFor(this, failure.message(), SnackBars::kDefaultDurationMs);
            co_return;
        }
    }
    // Checked again after the pupils await; for other keys nothing was awaited and this passes
    // unless the session was already cleared.
    if (!self || !session)
        co_return;

    QVariantList choices;
    for (const library::Choice &choice : library::choicesFor(key, overview))
        choices.append(QVariantMap{{QStringLiteral("id"), QVariant::fromValue(choice.id)},
                                   {QStringLiteral("label"), choice.label}});
    // The first choice is preselected: for choices with ids 7 then 9, chosenId is 7; with no
    // choices it is sent as an empty id.
    const std::optional<qint64> firstChoice =
        choices.isEmpty() ? std::nullopt
                          : std::optional<qint64>(choices.first().toMap().value(QStringLiteral("id")).toLongLong());
    QVariantMap properties{{QStringLiteral("session"), QVariant::fromValue(session.data())},
                           {QStringLiteral("action"), key},
                           {QStringLiteral("title"), library::dialogTitle(key)},
                           {QStringLiteral("choices"), choices},
                           {QStringLiteral("students"), students},
                           {QStringLiteral("chosenId"), screens::idToQml(firstChoice)},
                           {QStringLiteral("studentId"), screens::idToQml(firstStudent)}};
    QCoro::Task<DialogResult> dialog = screens::openDialog(this, kActionDialog, std::move(properties));
    const DialogResult result = co_await std::move(dialog);
    // Only a result that is the boolean true counts as saved; a cancel or any other value leaves
    // the page as it is.
    if (!self || !result || result->typeId() != QMetaType::Bool || !result->toBool())
        co_return;
    // The reload fetches the overview again, so a saved work, copy, loan or return shows up on the
    // page.
    co_await reload();
}
