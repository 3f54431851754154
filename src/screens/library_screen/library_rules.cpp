/*
 * Stateless functions that turn the library overview JSON into cards and dialog choices, and
 * dialog input into request bodies. The action names "book", "copy", "loan" and "return" pick the
 * branches in choicesFor, dialogTitle and actionBody. An unknown action gets no choices, an empty
 * title and a body holding only the action. Lists are read out of the overview through itemsOf,
 * and members are turned into text through shown and filled.
 */
#include "screens/library_screen/library_rules.h"

#include "models/record_fields.h"

namespace library {

namespace {

// Separates the two parts of a choice label, such as a copy's book and its code.
const QString kDash = QStringLiteral(" — ");

// The member in its text form; none when it is absent or null.
std::optional<QString> shown(const Json &object, const char *key)
{
    // A non-object, such as null or an array, yields none.
    if (!object.is_object())
        return std::nullopt;
    const auto member = object.find(key);
    if (member == object.end() || member->is_null())
        return std::nullopt;
    return record_fields::textForm(*member);
}

// A member that is shown only when there is something to show.
std::optional<QString> filled(const Json &object, const char *key)
{
    std::optional<QString> text = shown(object, key);
    // Unlike shown, an empty string also counts as absent here, so callers do not add a separator
    // before nothing.
    if (text && text->isEmpty())
        return std::nullopt;
    return text;
}

Json idOrNull(const std::optional<qint64> &id)
{
    // A missing id is sent as JSON null, so the key is present in the body in every case.
    return id ? Json(*id) : Json();
}

} // namespace

QList<Json> itemsOf(const Json &overview, const char *list)
{
    QList<Json> items;
    // A non-object overview, a missing list or a member that is not an array gives an empty list;
    // items inside that are not objects are dropped.
    if (!overview.is_object())
        return items;
    const auto member = overview.find(list);
    if (member == overview.end() || !member->is_array())
        return items;
    for (const Json &item : *member) {
        if (item.is_object())
            items.append(item);
    }
    return items;
}

bool isOpen(const Json &loan)
{
    const auto returned = loan.find("returned_at");
    // A loan stays open while returned_at is missing or null; any other value, even an empty
    // string, marks it returned.
    return returned == loan.end() || returned->is_null();
}

bool canManage(const QStringList &roles)
{
    return roles.contains(QStringLiteral("ROLE_ADMIN")) || roles.contains(QStringLiteral("ROLE_BIBLIOTHECAIRE"));
}

BookCard bookCard(const Json &book)
{
    BookCard card;
    card.title = shown(book, "title").value_or(QString());
    // Only a missing or null author uses the fallback, and an empty author shows as empty text; an
    // empty category is left out together with its " · ".
    card.subtitle = shown(book, "author").value_or(QStringLiteral("Auteur non renseigné"));
    if (const std::optional<QString> category = filled(book, "category"))
        card.subtitle += QStringLiteral(" · ") + *category;
    return card;
}

LoanCard loanCard(const Json &loan)
{
    LoanCard card;
    card.open = isOpen(loan);
    card.title = shown(loan, "book").value_or(QStringLiteral("Ouvrage"));
    // A missing student leaves the line starting with " · Retour prévu : ", and a missing due_at
    // ends it with "—".
    card.subtitle = shown(loan, "student").value_or(QString()) + QStringLiteral(" · Retour prévu : ") +
                    shown(loan, "due_at").value_or(QStringLiteral("—"));
    // Only returned loans get a return line; for an open loan it stays empty.
    if (!card.open) {
        card.returnLine = QStringLiteral("Retour : ") + shown(loan, "return_condition").value_or(QStringLiteral("—"));
        if (const std::optional<QString> appreciation = filled(loan, "appreciation"))
            card.returnLine += QStringLiteral(" · ") + *appreciation;
    }
    return card;
}

QList<Choice> choicesFor(const QString &action, const Json &overview)
{
    QList<Choice> choices;
    const auto add = [&choices](const Json &item, QString label) {
        // Items without a whole-number id are skipped, so every choice carries an id that
        // actionBody can send.
        if (const std::optional<qint64> id = record_fields::wholeNumber(item, "id"))
            choices.append(Choice{*id, std::move(label)});
    };
    if (action == QLatin1String("copy")) {
        for (const Json &book : itemsOf(overview, "books"))
            add(book, shown(book, "title").value_or(QString()));
    } else if (action == QLatin1String("loan")) {
        for (const Json &copy : itemsOf(overview, "copies")) {
            // Only copies whose status is exactly "available" are offered for a loan.
            if (record_fields::text(copy, "status") == QStringLiteral("available"))
                add(copy, shown(copy, "book").value_or(QString()) + kDash + shown(copy, "code").value_or(QString()));
        }
    } else if (action == QLatin1String("return")) {
        for (const Json &loan : itemsOf(overview, "loans")) {
            // Only open loans are offered for a return.
            if (isOpen(loan))
                add(loan, shown(loan, "book").value_or(QString()) + kDash + shown(loan, "student").value_or(QString()));
        }
    }
    return choices;
}

QString dialogTitle(const QString &action)
{
    if (action == QLatin1String("book"))
        return QStringLiteral("Nouvel ouvrage");
    if (action == QLatin1String("copy"))
        return QStringLiteral("Nouvel exemplaire");
    if (action == QLatin1String("loan"))
        return QStringLiteral("Nouveau prêt");
    if (action == QLatin1String("return"))
        return QStringLiteral("Retour de prêt");
    return {};
}

Json actionBody(const QString &action, const Entry &entry)
{
    Json body = Json::object();
    body["action"] = json::toStd(action);
    // Each action sends its own keys. "book" sends the three texts, "copy" sends the chosen book
    // with the first text as inventory code, and "loan" sends the copy, the pupil and the first
    // text as due date.
    if (action == QLatin1String("book")) {
        body["title"] = json::toStd(entry.first);
        body["author"] = json::toStd(entry.second);
        body["category"] = json::toStd(entry.third);
    } else if (action == QLatin1String("copy")) {
        body["book_id"] = idOrNull(entry.chosenId);
        body["inventory_code"] = json::toStd(entry.first);
    } else if (action == QLatin1String("loan")) {
        body["copy_id"] = idOrNull(entry.chosenId);
        body["student_id"] = idOrNull(entry.studentId);
        body["due_at"] = json::toStd(entry.first);
    } else if (action == QLatin1String("return")) {
        body["loan_id"] = idOrNull(entry.chosenId);
        body["condition"] = json::toStd(entry.condition);
        // The penalty goes as the typed text, not as a number; for a return the first text is not
        // sent.
        body["penalty_amount"] = json::toStd(entry.second);
        body["appreciation"] = json::toStd(entry.third);
    }
    return body;
}

} // namespace library
