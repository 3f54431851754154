/*
 * Builds one page of pupils from a list answer, keeping only the object items and reading the
 * pagination with fallbacks.
 */
#include "models/student_page.h"

#include "models/record_fields.h"

StudentPage StudentPage::fromAnswer(const Json &answer, qint64 requestedPage)
{
    StudentPage page;
    if (answer.is_object()) {
        if (const auto data = answer.find("data"); data != answer.end() && data->is_array()) {
            for (const Json &item : *data) {
                if (item.is_object())
                    page.items.append(StudentSummary::fromJson(item));
            }
        }
    }
    // A non-object answer, or a missing meta, reads as an empty object, so every pagination field
    // takes its fallback. For example, a bare array answer gives no items, page = requestedPage, 1
    // total page and 0 items.
    const Json meta = record_fields::object(answer, "meta").value_or(Json::object());
    const Json pagination = record_fields::object(meta, "pagination").value_or(Json::object());
    page.page = record_fields::wholeNumberOr(pagination, "page", requestedPage);
    page.totalPages = record_fields::wholeNumberOr(pagination, "total_pages", 1);
    page.totalItems = record_fields::wholeNumberOr(pagination, "total_items", 0);
    return page;
}
