/*
 * The new-pupil form's state. The setters take the class list and the two indices from QML and
 * emit only on a real change; classId and gender turn the indices into values, and give none when
 * an index is out of range. submit starts submitFlow detached. submitFlow gives up without a
 * session, while a save runs, without a class, or with a blank matricule or last name. Otherwise
 * it raises saving and clears the error, and a SavingScope lowers saving on every way out. A
 * successful creation emits created, and an ApiException leaves its message in error.
 */
#include "screens/students_screen/student_form_state.h"

#include "controllers/session_controller.h"
#include "models/qml_values.h"
#include "models/record_fields.h"
#include "screens/common/assign_changed.h"
#include "screens/students_screen/students_rules.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/detached_task.h"
#include "services/pupils_api.h"

#include <QtCore/QVariantMap>

#include <functional>

namespace {

// Ends the saving state however the creation ends, a failure that escapes included.
class SavingScope {
public:
    // Holds only a guarded pointer to test whether the form still lives; the work is in `end`,
    // which the caller supplies.
    SavingScope(QPointer<StudentFormState> owner, std::function<void()> end)
        : m_owner(std::move(owner)), m_end(std::move(end))
    {
    }
    // A copy would run `end` a second time.
    SavingScope(const SavingScope &) = delete;
    SavingScope &operator=(const SavingScope &) = delete;
    ~SavingScope()
    {
        // `end` captures the form's raw `this`, so it runs only while the form still exists and is
        // skipped once the form is destroyed.
        if (m_owner)
            m_end();
    }

private:
    QPointer<StudentFormState> m_owner;
    std::function<void()> m_end;
};

} // namespace

StudentFormState::StudentFormState(QObject *parent) : QObject(parent) {}

void StudentFormState::setSession(SessionController *session)
{
    if (m_session == session)
        return;
    m_session = session;
    emit sessionChanged();
}

void StudentFormState::setClasses(const QVariantList &classes)
{
    if (screens::assignChanged(m_classes, classes))
        emit classesChanged();
}

// Both indices share choicesChanged with classError, so one signal refreshes all three properties.
void StudentFormState::setClassIndex(int index)
{
    if (screens::assignChanged(m_classIndex, index))
        emit choicesChanged();
}

void StudentFormState::setGenderIndex(int index)
{
    if (screens::assignChanged(m_genderIndex, index))
        emit choicesChanged();
}

QVariantList StudentFormState::genderOptions() const
{
    return students::genderOptions();
}

std::optional<qint64> StudentFormState::classId() const
{
    // -1, the starting value, or an index left past the end of a shortened list gives no class.
    if (m_classIndex < 0 || m_classIndex >= m_classes.size())
        return std::nullopt;
    // The entries went through JavaScript on their way here: read them as JSON, whatever they became.
    return record_fields::wholeNumber(qmlvalues::toJson(m_classes.at(m_classIndex)), "id");
}

std::optional<QString> StudentFormState::gender() const
{
    const QVariantList options = students::genderOptions();
    // Same range rule as classId; an out-of-range gender index sends the pupil without a gender.
    if (m_genderIndex < 0 || m_genderIndex >= options.size())
        return std::nullopt;
    return options.at(m_genderIndex).toMap().value(QStringLiteral("value")).toString();
}

QString StudentFormState::requiredMessage(const QString &text) const
{
    return students::requiredMessage(text);
}

bool StudentFormState::validateClass()
{
    // classMessage is empty exactly when classId has a value, so the return value and the message
    // shown always agree.
    const QString message = students::classMessage(classId());
    if (screens::assignChanged(m_classError, message))
        emit choicesChanged();
    return message.isEmpty();
}

void StudentFormState::submit(const QString &matricule, const QString &lastName, const QString &firstName)
{
    // startDetached runs the flow without the QML caller awaiting it.
    quillmar::startDetached(submitFlow(matricule, lastName, firstName));
}

QCoro::Task<> StudentFormState::submitFlow(QString matricule, QString lastName, QString firstName)
{
    // The form can be destroyed while the request runs, so every use after the await first checks
    // `self`.
    const QPointer<StudentFormState> self(this);
    const QPointer<SessionController> session = m_session;
    // The class is read once, before any await, so changing the selection during the request does
    // not alter the pupil being sent.
    const std::optional<qint64> chosenClass = classId();
    // The text fields are checked by the view; these two are the form's own last word.
    if (!session || m_saving || !chosenClass || !students::requiredMessage(matricule).isEmpty() ||
        !students::requiredMessage(lastName).isEmpty())
        co_return;
    // Together with the m_saving test above, this turns a second submit during a save into a
    // no-op.
    m_saving = true;
    m_error.reset();
    emit stateChanged();
    // A message set in the catch below is announced by this scope's stateChanged when the
    // coroutine ends, since `error` has no signal of its own.
    const SavingScope scope(self, [this] {
        m_saving = false;
        emit stateChanged();
    });

    PupilsApi::NewStudent student;
    student.matricule = std::move(matricule);
    student.lastName = std::move(lastName);
    student.firstName = std::move(firstName);
    student.classId = *chosenClass;
    // May be none, and is sent that way.
    student.gender = gender();
    try {
        co_await session->api().pupils().createStudent(std::move(student));
        // created is emitted only after the server accepted the pupil; a failure skips it, so the
        // sheet stays open with the typed values.
        if (self)
            emit created();
    } catch (const ApiException &failure) {
        if (self)
            m_error = failure.message();
    }
}
