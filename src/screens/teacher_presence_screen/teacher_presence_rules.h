#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <optional>
#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

// What the check-in board shows of the presence overview, and the texts its actions report. The
// overview is read as the server sends it: a member that is missing or null takes its fallback.
namespace teacher_presence {

inline const QString kManual = QStringLiteral("manual");
inline const QString kScan = QStringLiteral("scan");
inline const QString kSettingsSaved = QStringLiteral("Paramètre de clôture automatique enregistré.");

QUILLMAR_EXPORT bool isAdmin(const QStringList &roles);

// The object items of the overview's list `key` ("sessions", "attendance"), in the server's order.
QUILLMAR_EXPORT QList<Json> objectItems(const Json &overview, const char *key);
// Only the value true switches the automatic closing on.
QUILLMAR_EXPORT bool autoClose(const Json &overview);
// The timetable session or check-in an action applies to; none when the item has no numeric "id".
QUILLMAR_EXPORT std::optional<qint64> itemId(const Json &item);

// A check-in stays open while "checked_out_at" is missing or null.
QUILLMAR_EXPORT bool isOpen(const Json &checkIn);
QUILLMAR_EXPORT int openCount(const QList<Json> &history);
QUILLMAR_EXPORT QString openCountText(int openCount);
QUILLMAR_EXPORT QString autoCloseText(bool autoClose);

QUILLMAR_EXPORT QString sessionTitle(const Json &session);
QUILLMAR_EXPORT QString sessionDetails(const Json &session);

QUILLMAR_EXPORT QString attendanceTitle(const Json &checkIn);
QUILLMAR_EXPORT QString entryText(const Json &checkIn);
// "Sortie : …" for a closed check-in, "Séance en cours" for an open one.
QUILLMAR_EXPORT QString statusText(const Json &checkIn);

// The image bytes of the teacher's QR object: the base64 after the first comma of its "image"
// data URL. None when there is no comma or the text after it is not base64.
QUILLMAR_EXPORT std::optional<QByteArray> qrImage(const Json &qr);
// The decoded image again as a data URL that an image view can load.
QUILLMAR_EXPORT QString imageSource(const QByteArray &image);
QUILLMAR_EXPORT QString qrTeacherName(const Json &qr);

// Hours and amount exactly as the server wrote them, then the currency ("FCFA" when none).
QUILLMAR_EXPORT QString payrollText(const Json &summary);

QUILLMAR_EXPORT QString checkInDoneText(bool queued);

} // namespace teacher_presence
