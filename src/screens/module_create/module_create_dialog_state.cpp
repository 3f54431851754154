/*
 * Backs the dialog that creates one module record. setModuleKey builds the form's field rows and
 * initial choice. start loads pupils and fee reference data once, and the select methods track the
 * chosen pupil, fee and options. save turns the typed texts and the selections into a request body
 * and posts it in the background. Loading and saving run as detached coroutines that hold a
 * QPointer to this object, so a dialog destroyed mid-request drops the answer. Most state changes
 * are announced through the single changed signal.
 */
#include "screens/module_create/module_create_dialog_state.h"
#include "screens/common/scope_end.h"

#include "controllers/session_controller.h"
#include "models/module_catalogue.h"
#include "models/student_page.h"
#include "screens/common/assign_changed.h"
#include "screens/module_create/module_create_form.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/detached_task.h"
#include "services/pupils_api.h"

#include <functional>

namespace {

// A QVariant holding nullptr rather than an invalid QVariant, so QML reads a missing id as null.
QVariant idValue(const std::optional<qint64> &id)
{
    return id ? QVariant(*id) : QVariant::fromValue(nullptr);
}

// Returns none for a key outside mvpModules, which makes save refuse.
std::optional<QString> modulePath(const QString &key)
{
    for (const MvpModule &module : mvpModules()) {
        if (module.key == key)
            return module.path;
    }
    return std::nullopt;
}

// Only a Choice field in the given slot counts. When the module has no such field the list is
// empty, so indexOf gives -1 and selectOption ignores the call.
QList<modulecreateform::Option> optionsOf(const QString &moduleKey, const QString &slot)
{
    for (const modulecreateform::Field &field : modulecreateform::fields(moduleKey)) {
        if (field.kind == modulecreateform::Field::Kind::Choice && field.slot == slot)
            return field.options;
    }
    return {};
}

// Returns -1 when no option carries the value, for example an empty choice.
int indexOf(const QList<modulecreateform::Option> &options, const QString &value)
{
    for (qsizetype i = 0; i < options.size(); ++i) {
        if (options[i].value == value)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

QList<RowRole<ModuleCreateDialogState::FieldRow>> ModuleCreateDialogState::FieldRow::roles()
{
    return {{"kind", [](const FieldRow &row) { return modulecreateform::kindName(row.field.kind); }},
            {"slot", [](const FieldRow &row) { return row.field.slot; }},
            {"label", [](const FieldRow &row) { return row.field.label; }},
            {"hint", [](const FieldRow &row) { return row.field.hint; }},
            {"mandatory", [](const FieldRow &row) { return row.field.required; }},
            {"multiline", [](const FieldRow &row) { return row.field.multiline; }},
            {"numeric", [](const FieldRow &row) { return row.field.numeric; }},
            // A choice's options, for its combo box: [{value, label}].
            {"options", [](const FieldRow &row) {
                 QVariantList options;
                 for (const modulecreateform::Option &option : row.field.options)
                     options.append(
                         QVariantMap{{QStringLiteral("value"), option.value}, {QStringLiteral("label"), option.label}});
                 return options;
             }}};
}

ModuleCreateDialogState::ModuleCreateDialogState(QObject *parent)
    : QObject(parent), m_fields(new TypedRowModel<FieldRow>(this))
{
}

void ModuleCreateDialogState::setSession(SessionController *session)
{
    if (screens::assignChanged(m_session, session))
        emit sessionChanged();
}

// A repeated key returns early, keeping the rows and choice as they are. A new key resets the
// choice to the module's initial one and replaces every row, with the fields moved out of the
// freshly returned list. The cash mode and the pupil and fee selections are left untouched.
void ModuleCreateDialogState::setModuleKey(const QString &key)
{
    if (m_moduleKey == key)
        return;
    m_moduleKey = key;
    m_choice = recordbody::initialChoice(key);
    QList<FieldRow> rows;
    for (modulecreateform::Field &field : modulecreateform::fields(key))
        rows.append({std::move(field)});
    m_fields->setRows(std::move(rows));
    emit moduleKeyChanged();
    emit changed();
}

QString ModuleCreateDialogState::title() const
{
    return modulecreateform::title(m_moduleKey);
}

// Returns the loaded option map itself, so the lookup can show it. Returns null when no pupil is
// selected or the id is not among the loaded options.
QVariant ModuleCreateDialogState::selectedStudent() const
{
    if (m_studentId) {
        for (const QVariant &option : m_students) {
            if (option.toMap().value(QStringLiteral("id")).toLongLong() == *m_studentId)
                return option;
        }
    }
    return QVariant::fromValue(nullptr);
}

QVariantList ModuleCreateDialogState::fees() const
{
    QVariantList result;
    for (const recordbody::FeeOption &fee : m_fees)
        result.append(QVariantMap{{QStringLiteral("id"), idValue(fee.id)}, {QStringLiteral("label"), fee.label}});
    return result;
}

QVariant ModuleCreateDialogState::studentIdValue() const
{
    return idValue(m_studentId);
}

QVariant ModuleCreateDialogState::feeIdValue() const
{
    return idValue(m_feeId);
}

// With no fee selected, index 0 is reported whenever fees exist, so the combo box shows the first
// fee. A selected id missing from the list gives -1.
int ModuleCreateDialogState::feeIndex() const
{
    if (!m_feeId)
        return m_fees.isEmpty() ? -1 : 0;
    for (qsizetype i = 0; i < m_fees.size(); ++i) {
        if (m_fees[i].id == m_feeId)
            return static_cast<int>(i);
    }
    return -1;
}

int ModuleCreateDialogState::choiceIndex() const
{
    return indexOf(optionsOf(m_moduleKey, QStringLiteral("choice")), m_choice);
}

int ModuleCreateDialogState::cashModeIndex() const
{
    return indexOf(optionsOf(m_moduleKey, QStringLiteral("cashMode")), m_cashMode);
}

// m_started makes every later call a no-op, so only the first call can load.
void ModuleCreateDialogState::start()
{
    if (m_started)
        return;
    m_started = true;
    if (m_moduleKey == QLatin1String("cash") || !m_session) {
        // Cash movements name no pupil and no fee: nothing to load.
        m_loading = m_moduleKey != QLatin1String("cash");
        emit changed();
        return;
    }
    quillmar::startDetached(doLoad(m_session));
}

// On success, the lists are replaced and the selection resets to the first pupil and first fee. On
// an ApiException, only the error is recorded and the earlier lists stay. In both cases loading
// ends and changed is emitted, unless the dialog was destroyed meanwhile.
QCoro::Task<> ModuleCreateDialogState::doLoad(QPointer<SessionController> session)
{
    const QPointer<ModuleCreateDialogState> self(this);
    ApiClient &api = session->api();
    PupilsApi::StudentsQuery query;
    query.itemsPerPage = kStudentsPerPage;
    // Both requests run together; a failure of the first leaves the second to end on its own.
    QCoro::Task<StudentPage> studentsTask = api.pupils().students(query);
    QCoro::Task<Json> referenceTask = api.pupils().referenceData();
    try {
        const StudentPage page = co_await std::move(studentsTask);
        if (!self)
            co_return;
        const Json reference = co_await std::move(referenceTask);
        if (!self)
            co_return;
        m_students.clear();
        for (const StudentSummary &student : page.items)
            m_students.append(
                QVariantMap{{QStringLiteral("id"), student.id}, {QStringLiteral("label"), student.assistedLabel()}});
        m_studentId = page.items.isEmpty() ? std::nullopt : std::optional<qint64>(page.items.front().id);
        m_fees = recordbody::fees(reference);
        // The fee id is itself optional, so a first fee without an id leaves no fee selected.
        m_feeId = m_fees.isEmpty() ? std::nullopt : m_fees.front().id;
    } catch (const ApiException &failure) {
        if (!self)
            co_return;
        m_error = failure.message();
    }
    m_loading = false;
    emit changed();
}

// An option without a readable "id", such as null when the field is cleared, clears the selection
// instead of keeping the old pupil.
void ModuleCreateDialogState::selectStudent(const QVariant &option)
{
    const QVariantMap map = option.toMap();
    bool ok = false;
    const qint64 id = map.value(QStringLiteral("id")).toLongLong(&ok);
    m_studentId = ok ? std::optional<qint64>(id) : std::nullopt;
    emit changed();
}

// An out-of-range index, such as -1 from an empty combo box, is ignored and the selection stays.
void ModuleCreateDialogState::selectFee(int index)
{
    if (index < 0 || index >= m_fees.size())
        return;
    m_feeId = m_fees[index].id;
    emit changed();
}

// Any slot other than "choice" writes the cash mode. An unknown slot never gets that far, because
// its option list is empty and the bounds check returns.
void ModuleCreateDialogState::selectOption(const QString &slot, int index)
{
    const QList<modulecreateform::Option> options = optionsOf(m_moduleKey, slot);
    if (index < 0 || index >= options.size())
        return;
    if (slot == QLatin1String("choice"))
        m_choice = options[index].value;
    else
        m_cashMode = options[index].value;
    emit changed();
}

// Returns false and starts nothing when canSave is false, there is no session, or the module has
// no path. A true result means the send started, not that it succeeded. Missing text keys become
// empty strings, and the record is dated today.
bool ModuleCreateDialogState::save(const QVariantMap &texts)
{
    const std::optional<QString> path = modulePath(m_moduleKey);
    if (!canSave() || !m_session || !path)
        return false;
    recordbody::FormValues values;
    values.first = texts.value(QStringLiteral("first")).toString();
    values.second = texts.value(QStringLiteral("second")).toString();
    values.third = texts.value(QStringLiteral("third")).toString();
    values.fourth = texts.value(QStringLiteral("fourth")).toString();
    values.studentId = m_studentId;
    values.feeId = m_feeId;
    values.choice = m_choice;
    values.cashMode = m_cashMode;
    setSaving(true);
    quillmar::startDetached(doSave(m_session, *path, recordbody::body(m_moduleKey, values, QDate::currentDate())));
    return true;
}

// ScopeEnd clears saving on every exit, including failures and early returns, but only while the
// dialog still exists. After a failure, changed is therefore emitted twice: once for the error and
// once when saving ends.
QCoro::Task<> ModuleCreateDialogState::doSave(QPointer<SessionController> session, QString path, Json body)
{
    const QPointer<ModuleCreateDialogState> self(this);
    const screens::ScopeEnd scope([self] {
        if (self)
            self->setSaving(false);
    });
    try {
        // Named first: temporaries inside a co_await expression are destroyed twice by GCC 12.
        QCoro::Task<MutationOutcome> request = session->api().pupils().createModuleRecord(path, std::move(body));
        const MutationOutcome sent = co_await std::move(request);
        if (!self)
            co_return;
        // The queued flag from the outcome is passed on, so the dialog can tell a stored send from
        // one that reached the server.
        emit saved(sent.queued);
    } catch (const ApiException &failure) {
        if (!self)
            co_return;
        m_error = failure.message();
        emit changed();
    }
}

// assignChanged reports whether the value changed, so setting the same state twice emits nothing.
void ModuleCreateDialogState::setSaving(bool saving)
{
    if (screens::assignChanged(m_saving, saving))
        emit changed();
}
