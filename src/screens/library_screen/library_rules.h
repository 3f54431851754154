#pragma once

#include "models/row_list_model.h"
#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// How the library page reads its overview and builds what it sends, kept apart from the page's
// state so that each rule is checked alone.
namespace library {

// The object items of one list of the overview ("books", "copies", "loans"); none when missing.
QUILLMAR_EXPORT QList<Json> itemsOf(const Json &overview, const char *list);
// A loan is open while "returned_at" is absent or null.
QUILLMAR_EXPORT bool isOpen(const Json &loan);
QUILLMAR_EXPORT bool canManage(const QStringList &roles);

// A work's card; told apart from the others by what it shows.
struct BookCard {
    QString title;
    QString subtitle; // "Adjoa Mensah · Roman"

    static QList<RowRole<BookCard>> roles() { return {{"title", &BookCard::title}, {"subtitle", &BookCard::subtitle}}; }
};
QUILLMAR_EXPORT BookCard bookCard(const Json &book);

// A loan's card; told apart from the others by what it shows.
struct LoanCard {
    bool open = true;
    QString title;
    QString subtitle;   // "Awa Kone · Retour prévu : 2026-03-10"
    QString returnLine; // "Retour : good · Très soigneux"; empty for an open loan

    static QList<RowRole<LoanCard>> roles()
    {
        return {{"open", &LoanCard::open},
                {"title", &LoanCard::title},
                {"subtitle", &LoanCard::subtitle},
                {"returnLine", &LoanCard::returnLine}};
    }
};
QUILLMAR_EXPORT LoanCard loanCard(const Json &loan);

// One entry of a dialog's drop-down.
struct Choice {
    qint64 id = 0;
    QString label;
};
// The works by title, the available copies as "book — code", the open loans as "book — student".
QUILLMAR_EXPORT QList<Choice> choicesFor(const QString &action, const Json &overview);
// The dialog's title for an action key; empty for an unknown key.
QUILLMAR_EXPORT QString dialogTitle(const QString &action);

// What the dialog chose and typed.
struct Entry {
    std::optional<qint64> chosenId;  // the work, copy or loan
    std::optional<qint64> studentId; // the pupil of a loan
    QString condition = QStringLiteral("good");
    QString first;
    QString second;
    QString third;
};
// The body posted for the action: texts as typed, ids not chosen as null.
QUILLMAR_EXPORT Json actionBody(const QString &action, const Entry &entry);

} // namespace library
