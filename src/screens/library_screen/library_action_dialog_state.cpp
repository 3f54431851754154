/*
 * Backs one library action dialog. QML sets the session and the action, then sets ids and the
 * condition through the setters. save hands the typed texts to saveFlow, which builds a
 * library::Entry and sends actionBody for the action. It then either emits saved or keeps the
 * dialog open with error set.
 */
#include "screens/library_screen/library_action_dialog_state.h"

#include "controllers/session_controller.h"
#include "screens/common/qml_ids.h"
#include "screens/library_screen/library_rules.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/detached_task.h"
#include "services/school_services_api.h"

LibraryActionDialogState::LibraryActionDialogState(QObject *parent) : QObject(parent) {}

void LibraryActionDialogState::setSession(SessionController *session)
{
    if (m_session == session)
        return;
    m_session = session;
    emit sessionChanged();
}

void LibraryActionDialogState::setAction(const QString &action)
{
    if (m_action == action)
        return;
    m_action = action;
    emit actionChanged();
}

QVariant LibraryActionDialogState::chosenId() const
{
    return screens::idToQml(m_chosenId);
}

void LibraryActionDialogState::setChosenId(const QVariant &id)
{
    // choiceChanged fires on every call, even when the converted id is unchanged.
    m_chosenId = screens::idFromQml(id);
    emit choiceChanged();
}

QVariant LibraryActionDialogState::studentId() const
{
    return screens::idToQml(m_studentId);
}

void LibraryActionDialogState::setStudentId(const QVariant &id)
{
    m_studentId = screens::idFromQml(id);
    emit choiceChanged();
}

void LibraryActionDialogState::setCondition(const QString &condition)
{
    if (m_condition == condition)
        return;
    m_condition = condition;
    emit choiceChanged();
}

void LibraryActionDialogState::selectStudent(const QVariant &option)
{
    // A null option has no "id" entry, so an empty QVariant reaches setStudentId.
    setStudentId(option.toMap().value(QStringLiteral("id")));
}

void LibraryActionDialogState::save(const QString &first, const QString &second, const QString &third)
{
    quillmar::startDetached(saveFlow(first, second, third));
}

QCoro::Task<> LibraryActionDialogState::saveFlow(QString first, QString second, QString third)
{
    const QPointer<LibraryActionDialogState> self(this);
    const QPointer<SessionController> session = m_session;
    // A press while a save is out is dropped.
    if (!session || m_saving)
        co_return;
    // The entry is copied from the fields at this moment, so a choice changed while the request is
    // out does not alter what was sent.
    library::Entry entry;
    entry.chosenId = m_chosenId;
    entry.studentId = m_studentId;
    entry.condition = m_condition;
    entry.first = std::move(first);
    entry.second = std::move(second);
    entry.third = std::move(third);
    m_saving = true;
    // Clearing the error together with savingChanged removes the previous failure text as soon as
    // a new save starts.
    m_error.clear();
    emit savingChanged();
    QString failure;
    try {
        QCoro::Task<> request = session->api().schoolServices().manageLibrary(library::actionBody(m_action, entry));
        co_await std::move(request);
    } catch (const ApiException &error) {
        failure = error.message();
    }
    // If the dialog state was destroyed meanwhile, nothing is reset or emitted.
    if (!self)
        co_return;
    m_saving = false;
    m_error = failure;
    emit savingChanged();
    // saved comes after savingChanged, so the dialog already sees saving as false when it closes.
    if (failure.isEmpty())
        emit saved();
}
