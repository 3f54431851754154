/*
 * Holds the fields of one visit or protocol dialog and runs its save. Every setter goes through
 * assign, which emits valuesChanged only on a real change, and setChecks and setSaving likewise
 * emit only when their values move. save starts saveFlow detached. saveFlow checks the fields,
 * sets saving, awaits the school-services call, then emits saved on success or shows a snack bar
 * on an ApiException. The screen calls end when the dialog closes, and from then on saveFlow
 * neither emits nor shows anything.
 */
#include "screens/infirmary_screen/infirmary_form_state.h"

#include "controllers/session_controller.h"
#include "screens/common/scope_end.h"
#include "screens/infirmary_screen/infirmary_rules.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/detached_task.h"
#include "services/school_services_api.h"
#include "widgets/snack_bars/snack_bars.h"

// Preselects the first pupil when the list is not empty, so a dialog with pupils opens with one
// chosen; an empty list leaves the index at -1.
InfirmaryFormState::InfirmaryFormState(SessionController *session, Kind kind, QList<StudentSummary> students,
                                       QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_kind(kind)
    , m_students(std::move(students))
    , m_studentIndex(m_students.isEmpty() ? -1 : 0)
{
}

QVariantList InfirmaryFormState::students() const
{
    // Rebuilt from m_students on each read in the same order, so row i here is the pupil that
    // studentIndex i selects.
    QVariantList rows;
    rows.reserve(m_students.size());
    for (const StudentSummary &student : m_students)
        rows.append(QVariantMap{{QStringLiteral("id"), student.id},
                                {QStringLiteral("label"), student.assistedLabel()},
                                {QStringLiteral("fullName"), student.fullName()}});
    return rows;
}

void InfirmaryFormState::setStudentIndex(int index)
{
    // Any out-of-range index, such as 5 with three pupils, is stored as -1, meaning none. Choosing
    // a pupil clears only the pupil error and leaves the reason error as it stands.
    assign(m_studentIndex, index >= 0 && index < m_students.size() ? index : -1);
    if (m_studentIndex >= 0)
        setChecks(QString(), m_reasonError);
}

std::optional<qint64> InfirmaryFormState::studentId() const
{
    if (m_studentIndex < 0)
        return std::nullopt;
    return m_students.at(m_studentIndex).id;
}

void InfirmaryFormState::setReason(const QString &text)
{
    assign(m_reason, text);
    // Clears the reason error once the text holds more than blanks; a blank text leaves any shown
    // error in place rather than raising one.
    if (!m_reason.trimmed().isEmpty())
        setChecks(m_studentError, QString());
}
void InfirmaryFormState::setCare(const QString &text)
{
    assign(m_care, text);
}
void InfirmaryFormState::setIncident(const QString &text)
{
    assign(m_incident, text);
}
void InfirmaryFormState::setParentNotified(bool notified)
{
    assign(m_parentNotified, notified);
}
void InfirmaryFormState::setProtocol(const QString &text)
{
    assign(m_protocol, text);
}
void InfirmaryFormState::setReviewDueAt(const QString &text)
{
    assign(m_reviewDueAt, text);
}

void InfirmaryFormState::save()
{
    // Returns at once; the outcome comes back through saving, the two error texts and saved.
    quillmar::startDetached(saveFlow());
}

QCoro::Task<> InfirmaryFormState::saveFlow()
{
    // These QPointers are taken before any await, so the code can tell whether this state or the
    // session was destroyed while the request was out.
    const QPointer<InfirmaryFormState> self(this);
    const QPointer<SessionController> session = m_session;
    const std::optional<qint64> student = studentId();
    // m_saving drops a second press while a request is out, and m_ended drops a press after the
    // dialog has closed.
    if (!session || m_ended || m_saving)
        co_return;
    const bool visit = m_kind == Kind::Visit;
    // A press that sends nothing says what is missing, by the field that lacks it.
    setChecks(student ? QString() : QStringLiteral("Choisissez un élève."),
              !visit || !m_reason.trimmed().isEmpty() ? QString() : QStringLiteral("Saisissez le motif du passage."));
    // A protocol needs only a pupil; a visit also needs a reason that is not blank.
    if (!student || (visit && !infirmary::visitReady(student, m_reason)))
        co_return;
    setSaving(true);
    // Resets saving on every exit from here, success or failure. self is checked first, so a
    // destroyed or ended form is not touched.
    const screens::ScopeEnd scope([self, this] {
        if (self && !m_ended)
            setSaving(false);
    });
    try {
        if (visit) {
            QCoro::Task<> sending =
                session->api().schoolServices().createInfirmaryVisit(m_care, m_incident, m_parentNotified, m_reason,
                                                                     *student);
            // Resumes here once the server answers, or throws ApiException into the catch below.
            co_await std::move(sending);
        } else {
            // A protocol sends only the pupil, the protocol text and the review date; care,
            // incident and the parent flag stay out of it.
            Json body = infirmary::protocolBody(*student, m_protocol, m_reviewDueAt);
            QCoro::Task<> sending = session->api().schoolServices().saveHealthProtocol(std::move(body));
            co_await std::move(sending);
        }
    } catch (const ApiException &failure) {
        if (self && !m_ended) {
            const QString what =
                visit ? QStringLiteral("Passage non enregistré") : QStringLiteral("Protocole non enregistré");
            // Everything typed stays in the fields so the user can retry; the server's message is
            // appended only when it is not blank.
            SnackBars::showFor(this, infirmary::failureText(what, failure.message()), infirmary::kSnackBarMs);
        }
        co_return;
    }
    // Emitted only when the request finished without an ApiException and the dialog is still open.
    if (self && !m_ended)
        emit saved();
}

void InfirmaryFormState::setChecks(QString studentError, QString reasonError)
{
    // Emits only when either message changes, so pressing again with the same field missing does
    // not notify twice.
    if (studentError == m_studentError && reasonError == m_reasonError)
        return;
    m_studentError = std::move(studentError);
    m_reasonError = std::move(reasonError);
    emit checksChanged();
}

void InfirmaryFormState::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged();
}

// Every value field shares the single valuesChanged signal, which fires only when the new value
// differs from the stored one.
template <typename T> void InfirmaryFormState::assign(T &field, const T &value)
{
    if (field == value)
        return;
    field = value;
    emit valuesChanged();
}
