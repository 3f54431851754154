/*
 * Backs the orientation form by storing the pupils, academic years and record that QML hands in.
 * componentComplete works out the initial values once, and the state then tracks the chosen pupil
 * id and year. Saving goes through the session's academic API. selectedStudent and selectedYear
 * look the initial choices up in the current lists, so they follow later list changes. The live
 * choice changes only through selectStudent and selectYear. save starts a detached coroutine;
 * while it runs, saving is true and any further save is ignored.
 */
#include "screens/orientation_screen/orientation_form_state.h"

#include "controllers/session_controller.h"
#include "models/qml_values.h"
#include "models/record_fields.h"
#include "screens/common/assign_changed.h"
#include "screens/common/scope_end.h"
#include "screens/orientation_screen/orientation_rules.h"
#include "services/academic_api.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/detached_task.h"
#include "widgets/snack_bars/snack_bars.h"

namespace {

// The options went through JavaScript on their way here: read them as JSON, whatever they became.
std::optional<qint64> optionId(const QVariant &option)
{
    // The option is first turned into JSON, and its "id" member is then read as a whole number.
    return record_fields::wholeNumber(qmlvalues::toJson(option), "id");
}

} // namespace

OrientationFormState::OrientationFormState(QObject *parent) : QObject(parent) {}

void OrientationFormState::setSession(SessionController *session)
{
    // The session is only stored; no connection is made to it, and it is read only when saving.
    if (m_session == session)
        return;
    m_session = session;
    emit sessionChanged();
}

void OrientationFormState::setStudents(const QVariantList &students)
{
    if (screens::assignChanged(m_students, students))
        emit listsChanged();
}

void OrientationFormState::setAcademicYears(const QVariantList &years)
{
    if (screens::assignChanged(m_academicYears, years))
        emit listsChanged();
}

void OrientationFormState::setRecord(const QVariant &record)
{
    if (screens::assignChanged(m_record, record))
        emit recordChanged();
}

QVariant OrientationFormState::selectedStudent() const
{
    // This searches for the initial pupil id, not the current choice, among the current list's
    // ids. A result of -1 (not found) gives null.
    const int index = orientation::studentIndexOf(m_initialStudentId, studentIds());
    return index >= 0 ? m_students.at(index) : QVariant::fromValue(nullptr);
}

QVariant OrientationFormState::selectedYear() const
{
    const QStringList years = yearTexts();
    // Like the pupil, this looks up the initial year among the current year texts; not found gives
    // null.
    const int index = orientation::yearIndexOf(m_initialYear, years);
    return index >= 0 ? QVariant(years.at(index)) : QVariant::fromValue(nullptr);
}

QVariant OrientationFormState::studentIdValue() const
{
    return m_studentId ? QVariant::fromValue(*m_studentId) : QVariant::fromValue(nullptr);
}

void OrientationFormState::selectStudent(const QVariant &option)
{
    if (screens::assignChanged(m_studentId, optionId(option)))
        emit choiceChanged();
}

void OrientationFormState::selectYear(const QVariant &option)
{
    const Json value = qmlvalues::toJson(option);
    // Any option that is not a string, null included, sets the year to empty text.
    const QString year = value.is_string() ? json::toQString(value.get<std::string>()) : QString();
    if (screens::assignChanged(m_year, year))
        emit choiceChanged();
}

void OrientationFormState::save(const QString &project, const QString &choices, const QString &recommendation,
                                const QString &decision)
{
    // The outcome is reported through the saved signal or a snack bar, never returned.
    quillmar::startDetached(saveFlow(project, choices, recommendation, decision));
}

QCoro::Task<> OrientationFormState::saveFlow(QString project, QString choices, QString recommendation, QString decision)
{
    // self detects the state being destroyed while the request is awaited; the session is held the
    // same way.
    const QPointer<OrientationFormState> self(this);
    const QPointer<SessionController> session = m_session;
    // Nothing is sent without a session, during another save, or when canSave rejects the current
    // pupil and year.
    if (!session || m_saving || !orientation::canSave(m_studentId, m_year))
        co_return;
    setSaving(true);
    // Clears saving whenever the coroutine leaves this scope, but only while the state still
    // exists.
    const screens::ScopeEnd scope([self] {
        if (self)
            self->setSaving(false);
    });

    try {
        // Editing sends what creating does: the server keeps one record per pupil and year.
        QCoro::Task<Json> request =
            session->api().academic().saveOrientationRecord(m_year, std::move(choices), std::move(decision),
                                                            std::move(recommendation), *m_studentId,
                                                            std::move(project));
        co_await std::move(request);
        if (self)
            emit saved();
    } catch (const ApiException &failure) {
        // Only ApiException is caught; its message is shown for kSnackBarMs, and only while the
        // state still exists.
        if (self)
            SnackBars::showFor(this, failure.message(), orientation::kSnackBarMs);
    }
}

void OrientationFormState::componentComplete()
{
    // Runs once; later calls keep the first initial values, so the record and the year list must
    // be set before completion.
    if (m_started)
        return;
    m_started = true;
    const Json record = qmlvalues::toJson(m_record);
    const orientation::FormValues values =
        orientation::initialValues(record.is_object() ? std::optional<Json>(record) : std::nullopt, yearTexts());
    m_initialStudentId = values.studentId;
    m_initialYear = values.year;
    m_initialProject = values.project;
    m_initialChoices = values.choices;
    m_initialRecommendation = values.recommendation;
    m_initialDecision = values.decision;
    // The live choice starts equal to the initial one, so an untouched form saves the preselected
    // pupil and year.
    m_studentId = values.studentId;
    m_year = values.year;
    emit startChanged();
    emit choiceChanged();
}

QStringList OrientationFormState::yearTexts() const
{
    QStringList years;
    years.reserve(m_academicYears.size());
    for (const QVariant &year : m_academicYears) {
        const Json text = qmlvalues::toJson(year);
        // A year that is not a string stays in the list as empty text, so indices keep matching
        // m_academicYears for selectedYear.
        years.append(text.is_string() ? json::toQString(text.get<std::string>()) : QString());
    }
    return years;
}

QList<qint64> OrientationFormState::studentIds() const
{
    QList<qint64> ids;
    ids.reserve(m_students.size());
    // A pupil without a readable id can never be the one preselected.
    for (const QVariant &student : m_students)
        ids.append(optionId(student).value_or(-1));
    return ids;
}

void OrientationFormState::setSaving(bool saving)
{
    if (screens::assignChanged(m_saving, saving))
        emit savingChanged();
}
