/*
 * Holds one canteen dialog's entries and turns them into the request body that the management
 * screen sends. Every setter goes through the local assign helper, which emits changed only on a
 * real difference, so all QML bindings refresh from that one signal. The student is kept as an id
 * and the menu as a position in the menu list; choicesMade, canSave and body all read those two.
 * save builds the body first and hands the form to the screen's submit only when the amount could
 * be read; the screen later emits saved on it. pickDateFlow awaits a picker and drops the picked
 * day if the dialog has ended meanwhile.
 */
#include "screens/canteen_management_screen/canteen_form_state.h"

#include "controllers/session_controller.h"
#include "models/qml_values.h"
#include "screens/canteen_management_screen/canteen_management_screen_state.h"
#include "screens/canteen_management_screen/canteen_rules.h"
#include "screens/common/assign_changed.h"
#include "screens/common/day_time_picking.h"
#include "screens/common/screen_components.h"
#include "services/detached_task.h"

#include <QtCore/QVariantMap>

#include <cmath>

CanteenFormState::CanteenFormState(CanteenManagementScreenState *screen, QString kind, const QList<Json> &students,
                                   const QList<Json> &menus, const QString &today, QObject *parent)
    : QObject(parent)
    , m_screen(screen)
    , m_kind(std::move(kind))
    , m_students(students)
    , m_menus(menus)
    , m_date(today)
    , m_price(QStringLiteral("0"))
    , m_startsAt(today)
{
    // The pupil lookup starts on the first student in the server's order. If that student has no
    // integer id, no student is chosen.
    if (!m_students.isEmpty())
        m_studentId = canteen::idOf(m_students.first());
    // Starting on the first menu means an attendance form with non-empty lists has both choices
    // made at once.
    if (!m_menus.isEmpty())
        m_menuIndex = 0;
    // changed is emitted as well as submittingChanged because canSave reads submitting. Without a
    // screen, the form never reports submitting.
    if (m_screen)
        connect(m_screen, &CanteenManagementScreenState::submittingChanged, this, [this] {
            emit submittingChanged();
            emit changed();
        });
}

namespace {

// The member is written and changed is emitted only when assignChanged reports a difference, so
// QML writing back the same value causes no binding churn.
template <typename T> void assign(CanteenFormState *form, T &member, const T &value)
{
    if (screens::assignChanged(member, value))
        emit form->changed();
}

} // namespace

void CanteenFormState::setDate(const QString &value)
{
    assign(this, m_date, value);
}
void CanteenFormState::setLabel(const QString &value)
{
    assign(this, m_label, value);
}
void CanteenFormState::setDescription(const QString &value)
{
    assign(this, m_description, value);
}
void CanteenFormState::setStartsAt(const QString &value)
{
    assign(this, m_startsAt, value);
}
void CanteenFormState::setEndsAt(const QString &value)
{
    assign(this, m_endsAt, value);
}

// An edited amount is no longer the one that was refused.
void CanteenFormState::setPrice(const QString &value)
{
    // Any different text clears the refusal, even text that is still unreadable. The message comes
    // back only at the next save.
    if (value != m_price)
        m_amountError.clear();
    assign(this, m_price, value);
}

void CanteenFormState::setMonthlyAmount(const QString &value)
{
    if (value != m_monthlyAmount)
        m_amountError.clear();
    assign(this, m_monthlyAmount, value);
}

void CanteenFormState::setStatus(const QString &value)
{
    // Any other value is ignored and the previous status, "present" by default, stays.
    if (value == QLatin1String("present") || value == QLatin1String("absent"))
        assign(this, m_status, value);
}

QVariantList CanteenFormState::studentOptions() const
{
    QVariantList options;
    for (const Json &student : m_students) {
        const std::optional<qint64> id = canteen::idOf(student);
        // A student without an integer id is still listed, but with a null id that selectedStudent
        // never matches.
        options.append(QVariantMap{{QStringLiteral("id"), id ? QVariant::fromValue(*id) : QVariant::fromValue(nullptr)},
                                   {QStringLiteral("label"), canteen::studentLabel(student)}});
    }
    return options;
}

QVariant CanteenFormState::selectedStudent() const
{
    if (!m_studentId)
        return QVariant::fromValue(nullptr);
    // The option map is rebuilt so that QML gets back an entry equal in content to one of
    // students. An id no longer among them reads as null.
    const QVariantList options = studentOptions();
    for (const QVariant &option : options) {
        const QVariant id = option.toMap().value(QStringLiteral("id"));
        if (!id.isNull() && id.toLongLong() == *m_studentId)
            return option;
    }
    return QVariant::fromValue(nullptr);
}

QStringList CanteenFormState::menuLabels() const
{
    QStringList labels;
    for (const Json &menu : m_menus)
        labels.append(canteen::menuChoiceLabel(menu));
    return labels;
}

void CanteenFormState::setMenuIndex(int index)
{
    // -1 clears the choice and out-of-range positions are ignored. For example, with three menus,
    // 3 is dropped and 2 is accepted.
    if (index >= -1 && index < m_menus.size())
        assign(this, m_menuIndex, index);
}

std::optional<qint64> CanteenFormState::menuId() const
{
    if (m_menuIndex < 0 || m_menuIndex >= m_menus.size())
        return std::nullopt;
    return canteen::idOf(m_menus.at(m_menuIndex));
}

bool CanteenFormState::submitting() const
{
    return m_screen && m_screen->submitting();
}

bool CanteenFormState::choicesMade() const
{
    // A menu needs no choice. A subscription needs a student. An attendance needs a student and a
    // menu with an integer id. Any other kind can never be saved.
    if (m_kind == canteen::kMenuForm)
        return true;
    if (m_kind == canteen::kSubscriptionForm)
        return m_studentId.has_value();
    return m_kind == canteen::kAttendanceForm && m_studentId && menuId();
}

bool CanteenFormState::canSave() const
{
    return !submitting() && choicesMade();
}

std::optional<Json> CanteenFormState::body() const
{
    if (!choicesMade())
        return std::nullopt;
    if (m_kind == canteen::kMenuForm) {
        const std::optional<double> price = canteen::amountValue(m_price);
        if (!price)
            return std::nullopt;
        return canteen::menuBody(m_date, m_label, m_description, *price);
    }
    if (m_kind == canteen::kSubscriptionForm) {
        const std::optional<double> amount = canteen::amountValue(m_monthlyAmount);
        if (!amount)
            return std::nullopt;
        return canteen::subscriptionBody(*m_studentId, m_startsAt, m_endsAt, *amount);
    }
    // Only an attendance form reaches this point, because choicesMade already returned false for
    // unknown kinds. Both optionals are therefore set.
    return canteen::attendanceBody(*m_studentId, *menuId(), m_date, m_status);
}

QString CanteenFormState::successText() const
{
    if (m_kind == canteen::kMenuForm)
        return canteen::kMenuSavedText;
    return m_kind == canteen::kSubscriptionForm ? canteen::kSubscriptionSavedText : canteen::kAttendanceSavedText;
}

void CanteenFormState::selectStudent(const QVariant &option)
{
    const Json picked = qmlvalues::toJson(option);
    std::optional<qint64> id;
    if (picked.is_object() && picked.contains("id")) {
        // For example, 42.0 gives the id 42, while 42.5 gives no id and clears the choice.
        const Json &value = picked["id"];
        // JavaScript hands whole numbers back as doubles; below 2^53 they are exact.
        if (value.is_number_integer())
            id = value.get<qint64>();
        else if (value.is_number_float() && std::trunc(value.get<double>()) == value.get<double>())
            id = static_cast<qint64>(value.get<double>());
    }
    // A non-object pick, such as the null sent when the field was emptied, or one without "id",
    // leaves no student chosen.
    assign(this, m_studentId, id);
}

void CanteenFormState::pickDate(const QString &field)
{
    quillmar::startDetached(pickDateFlow(field));
}

QCoro::Task<> CanteenFormState::pickDateFlow(QString field)
{
    // formFlow may delete the form while the picker is open, so self is checked after the await.
    // m_open is checked too, because end() runs before that deletion.
    const QPointer<CanteenFormState> self(this);
    if (!m_screen || !m_open)
        co_return;
    // The picker opens on the field's current day when its text reads as an ISO date, and on today
    // otherwise.
    const QDate start = canteen::pickerStart(fieldText(field), QDate::currentDate());
    QCoro::Task<std::optional<QDate>> picker =
        screens::pickDate(m_screen.data(), start, canteen::kFirstPickableDate, canteen::kLastPickableDate);
    const std::optional<QDate> day = co_await std::move(picker);
    if (!self || !m_open || !day)
        co_return;
    setFieldText(field, canteen::dateText(*day));
}

void CanteenFormState::save()
{
    if (!m_open || !canSave())
        return;
    // The choices are made, so only the amount can keep the body from being built.
    if (!body()) {
        // Pressing again with the same bad amount reassigns the same message, so no signal fires.
        setAmountError(canteen::kInvalidAmountText);
        return;
    }
    // The screen builds the body again and sends it, so an edit made after this press is what goes
    // out.
    if (m_screen)
        m_screen->submit(this);
}

void CanteenFormState::setAmountError(const QString &message)
{
    assign(this, m_amountError, message);
}

QString CanteenFormState::fieldText(const QString &field) const
{
    // Any name other than "startsAt" or "endsAt" means "date"; setFieldText maps names the same
    // way.
    if (field == QLatin1String("startsAt"))
        return m_startsAt;
    if (field == QLatin1String("endsAt"))
        return m_endsAt;
    return m_date;
}

void CanteenFormState::setFieldText(const QString &field, const QString &text)
{
    if (field == QLatin1String("startsAt"))
        setStartsAt(text);
    else if (field == QLatin1String("endsAt"))
        setEndsAt(text);
    else
        setDate(text);
}
