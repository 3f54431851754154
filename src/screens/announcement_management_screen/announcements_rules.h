#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// The announcements screen's rules and texts: who manages, the card texts, the date and audience
// labels, the audience suggestions and the bodies sent to the server.
namespace announcements {

inline constexpr int kSnackBarMs = 4000;

inline const QString kPath = QStringLiteral("/api/announcements");
inline const QString kDefaultTarget = QStringLiteral("tous");
inline const QString kRequiredMessage = QStringLiteral("Le titre et le contenu sont obligatoires.");
inline const QString kSavedMessage = QStringLiteral("Annonce enregistrée.");

struct Audience {
    QString key;
    QString label;
};

// In the order the audience field offers them.
QUILLMAR_EXPORT const QList<Audience> &audiences();

// Admins, supervisors and accountants publish, edit and delete; everybody else only reads.
QUILLMAR_EXPORT bool canManage(const QStringList &roles);

// The label of an audience key; any other text, the empty one included, reads "Tous".
QUILLMAR_EXPORT QString targetLabel(const QString &target);

// DD/MM/YYYY of an ISO 8601 date or date-time as written, or of its UTC instant when it carries a
// zone; a text that does not parse comes back unchanged.
QUILLMAR_EXPORT QString dateLabel(const QString &text);

// A member in its text form; none when it is absent or null.
QUILLMAR_EXPORT std::optional<QString> memberText(const Json &announcement, const char *key);

QUILLMAR_EXPORT QString cardTitle(const Json &announcement);
// Content, a line break, then "date · audience".
QUILLMAR_EXPORT QString cardSubtitle(const Json &announcement);

// Positions in audiences() of the keys that contain the typed text, trimmed and lower-cased.
QUILLMAR_EXPORT QList<int> suggestionIndices(const QString &typed);

// The save body, keys in the server's expected order; an edit carries the announcement's own id
// untouched, a creation none. Nothing when the title or the content is blank.
QUILLMAR_EXPORT std::optional<Json> saveBody(const std::optional<Json> &announcement, const QString &title,
                                             const QString &content, const QString &target);
QUILLMAR_EXPORT Json deleteBody(const Json &announcement);

} // namespace announcements
