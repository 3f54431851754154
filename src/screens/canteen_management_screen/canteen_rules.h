#pragma once

#include "models/row_list_model.h"
#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

// What the canteen screen reads from the server's lists and what its three forms send. Values
// are shown as the server wrote them; only the typed amounts are read as numbers.
namespace canteen {

inline constexpr int kSnackBarMs = 4000;

inline const QString kNoStudentText = QStringLiteral("Aucun élève disponible pour cet établissement.");
inline const QString kNoMenuText = QStringLiteral("Créez d’abord un menu et assurez-vous qu’un élève est disponible.");
inline const QString kMenuSavedText = QStringLiteral("Menu enregistré.");
inline const QString kSubscriptionSavedText = QStringLiteral("Abonnement enregistré.");
inline const QString kAttendanceSavedText = QStringLiteral("Pointage enregistré.");
inline const QString kInvalidAmountText = QStringLiteral("Saisissez un montant valide.");

// The forms, as the actions sheet names them.
inline const QString kMenuForm = QStringLiteral("menu");
inline const QString kSubscriptionForm = QStringLiteral("subscription");
inline const QString kAttendanceForm = QStringLiteral("attendance");

inline const QDate kFirstPickableDate{2020, 1, 1};
inline const QDate kLastPickableDate{2100, 1, 1};

// The JSON maps of the list under `key`; nothing when the entry is missing or no list.
QUILLMAR_EXPORT QList<Json> items(const Json &overview, const char *key);

// The overview with every entry of the records put into it: on a shared key the records win.
QUILLMAR_EXPORT Json merged(const Json &overview, const Json &records);

// The member in its text form; `fallback` when it is missing or null.
QUILLMAR_EXPORT QString shown(const Json &item, const char *key, const QString &fallback = QString());

// The member when it is a whole JSON number.
QUILLMAR_EXPORT std::optional<qint64> idOf(const Json &item);

// A row of one tab; `tone` is "neutral", or "good" and "bad" for a check-in. Told apart from the
// others by what it shows.
struct RecordRow {
    QString icon;
    QString tone;
    QString title;
    QString subtitle;
    QString trailing;

    static QList<RowRole<RecordRow>> roles()
    {
        return {{"icon", &RecordRow::icon},
                {"tone", &RecordRow::tone},
                {"title", &RecordRow::title},
                {"subtitle", &RecordRow::subtitle},
                {"trailing", &RecordRow::trailing}};
    }
};
QUILLMAR_EXPORT RecordRow menuRow(const Json &menu);
QUILLMAR_EXPORT RecordRow subscriptionRow(const Json &subscription);
QUILLMAR_EXPORT RecordRow attendanceRow(const Json &attendance);
QUILLMAR_EXPORT bool isPresent(const Json &attendance);

// How a pupil and a menu are offered in the forms.
QUILLMAR_EXPORT QString studentLabel(const Json &student);
QUILLMAR_EXPORT QString menuChoiceLabel(const Json &menu);

// A typed amount as the shared reading has it ("1 500", "1500,50"); none when the text is empty or
// cannot be read. Never 0 in its place: a menu typed at "1 500" must not go out as free.
QUILLMAR_EXPORT std::optional<double> amountValue(const QString &text);

// The day as YYYY-MM-DD.
QUILLMAR_EXPORT QString dateText(QDate day);
// Where the date picker opens for a field's text: that day when it reads as an ISO 8601 date,
// else `today`.
QUILLMAR_EXPORT QDate pickerStart(const QString &text, QDate today);

// The amounts are already read (amountValue): a form with an unreadable one sends nothing.
QUILLMAR_EXPORT Json menuBody(const QString &date, const QString &label, const QString &description, double price);
QUILLMAR_EXPORT Json subscriptionBody(qint64 studentId, const QString &startsAt, const QString &endsAt,
                                      double monthlyAmount);
QUILLMAR_EXPORT Json attendanceBody(qint64 studentId, qint64 menuId, const QString &date, const QString &status);

} // namespace canteen
