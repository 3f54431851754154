#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <optional>

// The rules of the generic record list of one module: what it offers around the records, how it
// asks for them, what a tap on a record does and what it says afterwards.
namespace modulelist {

// Parents read grades grouped per pupil and subject instead of as a flat list.
QUILLMAR_EXPORT bool usesParentNotesLayout(const QString &moduleKey, const QStringList &roles);
QUILLMAR_EXPORT bool canUseMobileMoney(const QStringList &roles);
// Only the payments module offers a mobile-money payment, and only to those who may pay.
QUILLMAR_EXPORT bool offersMobileMoney(const QString &moduleKey, const QStringList &roles);
// The list asks for the first page only, large enough for a parent's grades.
QUILLMAR_EXPORT int pageSize(const QString &moduleKey, const QStringList &roles);
// The query parameters in a stable order (by name), so equal filters make equal requests.
QUILLMAR_EXPORT QList<QPair<QString, QString>> orderedFilters(const QVariantMap &filters);

QUILLMAR_EXPORT QString createLabel(const QString &moduleKey);
// Grades and roll calls are entered for a whole class at once, on a page of their own.
QUILLMAR_EXPORT bool createsByBatch(const QString &moduleKey);
// "compose", "broadcast", or "" for none; an embedded list never has one.
QUILLMAR_EXPORT QString floatingAction(const QString &moduleKey, bool embedded);

// What the list shows where the records go, by the first rule that applies.
enum class Content { Error, Spinner, Empty, ParentNotes, Table, Cards };
QUILLMAR_EXPORT Content contentFor(bool hasError, bool loading, bool hasRecords, bool parentNotesLayout, bool wide);
QUILLMAR_EXPORT QString contentName(Content content);
// Cards enter one after another, the sixth and later together.
QUILLMAR_EXPORT int entranceDelayMs(int index);

// The request a tap on a record sends, if any.
struct TapAction {
    enum class Kind { None, RetryDelivery, MarkNotificationRead, MarkMessageRead };
    Kind kind = Kind::None;
    qint64 id = 0;

    bool operator==(const TapAction &other) const = default;
};
QUILLMAR_EXPORT TapAction tapAction(const QString &moduleKey, const Json &record, std::optional<qint64> userId);

// The pupil a mobile-money payment starts with: the list's "student_id" filter when it is an
// integer.
QUILLMAR_EXPORT std::optional<qint64> mobileMoneyStudentId(const QVariantMap &filters);

QUILLMAR_EXPORT QString recordSavedText(bool queued);
QUILLMAR_EXPORT QString messageSentText(bool queued);
inline const QString kBroadcastStartedText = QStringLiteral("Notification placée en diffusion.");
inline const QString kNoRecipientText = QStringLiteral("Aucun destinataire disponible.");
inline const QString kOfflineBannerText = QStringLiteral("Mode hors ligne — dernières données enregistrées.");
inline const QString kEmptyTitle = QStringLiteral("Aucune donnée");
inline constexpr int kSnackBarMs = 4000;
inline constexpr int kWideFrom = 900;

} // namespace modulelist
