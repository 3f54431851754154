#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

class CanteenManagementScreenState;

// What one open canteen form holds: its texts and choices, from the defaults at every opening.
// The screen makes one per dialog and drops it when the dialog has closed; the screen sends the
// change, and `saved` tells the dialog to close.
class QUILLMAR_EXPORT CanteenFormState : public QObject {
    Q_OBJECT
    // "menu", "subscription" or "attendance".
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QString date READ date WRITE setDate NOTIFY changed)
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY changed)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY changed)
    Q_PROPERTY(QString price READ price WRITE setPrice NOTIFY changed)
    Q_PROPERTY(QString startsAt READ startsAt WRITE setStartsAt NOTIFY changed)
    Q_PROPERTY(QString endsAt READ endsAt WRITE setEndsAt NOTIFY changed)
    Q_PROPERTY(QString monthlyAmount READ monthlyAmount WRITE setMonthlyAmount NOTIFY changed)
    // The message under the form's amount ("Prix (FCFA)" or "Montant mensuel (FCFA)") after a save
    // was refused for it; empty otherwise, and again once the amount is edited.
    Q_PROPERTY(QString amountError READ amountError NOTIFY changed)
    Q_PROPERTY(QString status READ status WRITE setStatus NOTIFY changed)
    // [{id, label}] in the server's order; the chosen one, or null.
    Q_PROPERTY(QVariantList students READ studentOptions CONSTANT)
    Q_PROPERTY(QVariant selectedStudent READ selectedStudent NOTIFY changed)
    Q_PROPERTY(QStringList menuLabels READ menuLabels CONSTANT)
    // Position of the chosen menu in menuLabels; -1 when none is.
    Q_PROPERTY(int menuIndex READ menuIndex WRITE setMenuIndex NOTIFY changed)
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the canteen screen")

public:
    // `today` starts the date fields that start on the current day.
    CanteenFormState(CanteenManagementScreenState *screen, QString kind, const QList<Json> &students,
                     const QList<Json> &menus, const QString &today, QObject *parent = nullptr);

    QString kind() const { return m_kind; }
    QString date() const { return m_date; }
    void setDate(const QString &value);
    QString label() const { return m_label; }
    void setLabel(const QString &value);
    QString description() const { return m_description; }
    void setDescription(const QString &value);
    QString price() const { return m_price; }
    void setPrice(const QString &value);
    QString startsAt() const { return m_startsAt; }
    void setStartsAt(const QString &value);
    QString endsAt() const { return m_endsAt; }
    void setEndsAt(const QString &value);
    QString monthlyAmount() const { return m_monthlyAmount; }
    void setMonthlyAmount(const QString &value);
    QString status() const { return m_status; }
    void setStatus(const QString &value);

    QVariantList studentOptions() const;
    QVariant selectedStudent() const;
    std::optional<qint64> studentId() const { return m_studentId; }
    QStringList menuLabels() const;
    int menuIndex() const { return m_menuIndex; }
    void setMenuIndex(int index);
    std::optional<qint64> menuId() const;

    bool submitting() const;
    // "Enregistrer" may be pressed: nothing is being sent and the form's choices are made. An
    // unreadable amount does not disable it: pressing it says what is wrong with the amount.
    bool canSave() const;
    QString amountError() const { return m_amountError; }

    // The body this form sends now; none while a required choice is missing or the amount cannot
    // be read.
    std::optional<Json> body() const;
    QString successText() const;

    // A pick of the pupil lookup: an option of `students`, or null when the field was emptied.
    Q_INVOKABLE void selectStudent(const QVariant &option);
    // Opens the date picker on the field "date", "startsAt" or "endsAt"; a picked day replaces it.
    Q_INVOKABLE void pickDate(const QString &field);
    QCoro::Task<> pickDateFlow(QString field);
    Q_INVOKABLE void save();

    // The dialog is gone: a picker still open changes nothing any more.
    void end() { m_open = false; }

signals:
    void changed();
    void submittingChanged();
    void saved();

private:
    bool choicesMade() const;
    void setAmountError(const QString &message);
    QString fieldText(const QString &field) const;
    void setFieldText(const QString &field, const QString &text);

    QPointer<CanteenManagementScreenState> m_screen;
    QString m_kind;
    QList<Json> m_students;
    QList<Json> m_menus;
    QString m_date;
    QString m_label;
    QString m_description;
    QString m_price;
    QString m_startsAt;
    QString m_endsAt;
    QString m_monthlyAmount;
    QString m_status = QStringLiteral("present");
    std::optional<qint64> m_studentId;
    int m_menuIndex = -1;
    QString m_amountError;
    bool m_open = true;
};
