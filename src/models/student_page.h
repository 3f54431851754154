#pragma once

#include "models/student_summary.h"
#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QList>

// One page of the pupils list with the server's pagination.
struct QUILLMAR_EXPORT StudentPage {
    QList<StudentSummary> items;
    qint64 page = 1;
    qint64 totalPages = 1;
    qint64 totalItems = 0;

    // From a whole answer document: the object items of its "data" list, and the pagination of
    // its "meta", falling back to `requestedPage`, 1 page and 0 items.
    static StudentPage fromAnswer(const Json &answer, qint64 requestedPage);

    bool operator==(const StudentPage &other) const = default;
};
