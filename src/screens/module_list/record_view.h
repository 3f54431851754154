#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QString>

#include <optional>

// What a record of any module shows: the card's first line and the table's first column, the
// detail lines ("\n" between them) and the figure at the right, when the module has one.
struct QUILLMAR_EXPORT RecordView {
    QString title;
    QString details;
    std::optional<QString> value;

    bool operator==(const RecordView &other) const = default;
};

// How the record lists read the maps of every module. Each text helper takes one member of a
// record as it came (a missing member is passed as null and reads the same as null).
namespace recordview {

// The view of one record of the module with this key; a key without a view of its own shows the
// whole record in its text form.
QUILLMAR_EXPORT RecordView viewFor(const QString &moduleKey, const Json &record);

// The key with every "_" replaced by a space: the title of a record no view knows.
QUILLMAR_EXPORT QString moduleLabel(const QString &key);

// A pupil or user map: its non-blank first and last names, else its identifier, else its
// matricule; the empty text for anything but a map.
QUILLMAR_EXPORT QString person(const Json &value);
// A map's "name"; the empty text without one or for anything but a map.
QUILLMAR_EXPORT QString label(const Json &value);
// A recipient map's "name", else its "identifier", else "Destinataire".
QUILLMAR_EXPORT QString personName(const Json &value);
// The French label of a delivery channel or status; an unknown value shows its own text, a
// missing one the empty text.
QUILLMAR_EXPORT QString channelLabel(const Json &value);
QUILLMAR_EXPORT QString statusLabel(const Json &value);
// A line break and "<channel>: <status>" for each delivery map, joined by " • "; the empty text
// for an empty list or anything but a list.
QUILLMAR_EXPORT QString deliverySummary(const Json &value);

} // namespace recordview
