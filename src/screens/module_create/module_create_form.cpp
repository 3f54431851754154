/*
 * Describes the record creation dialog's form for each module key: a title, and an ordered list of
 * fields built by small helpers that fill in a Field's kind, slot, label and flags. Sanctions,
 * payments and cash each get their own list; any other key gets an empty title and no fields.
 * kindName turns a field's kind into the string the view switches on.
 */
#include "screens/module_create/module_create_form.h"

namespace modulecreateform {

namespace {

// The values are the mode codes that get posted. The first, "especes", is also the cash mode that
// FormValues and the dialog state start with.
QList<Option> paymentModes()
{
    return {{QStringLiteral("especes"), QStringLiteral("Espèces")},
            {QStringLiteral("mobile_money"), QStringLiteral("Mobile Money")},
            {QStringLiteral("virement"), QStringLiteral("Virement")},
            {QStringLiteral("cheque"), QStringLiteral("Chèque")}};
}

// The pupil and fee fields leave slot empty, because their picks go to the ids the dialog state
// holds rather than to a text slot.
Field student()
{
    Field field;
    field.kind = Field::Kind::Student;
    field.label = QStringLiteral("Élève");
    field.hint = QStringLiteral("Saisissez un nom pour rechercher");
    return field;
}

Field fee()
{
    Field field;
    field.kind = Field::Kind::Fee;
    field.label = QStringLiteral("Frais scolaire");
    return field;
}

// The kind stays Text by default; multiline and numeric call this and add one flag each.
Field text(const char *slot, const QString &label, bool required)
{
    Field field;
    field.slot = QLatin1String(slot);
    field.label = label;
    field.required = required;
    return field;
}

Field multiline(const char *slot, const QString &label, bool required)
{
    Field field = text(slot, label, required);
    field.multiline = true;
    return field;
}

Field numeric(const char *slot, const QString &label, bool required)
{
    Field field = text(slot, label, required);
    field.numeric = true;
    return field;
}

// Choice fields keep required false. The slot says which of the dialog's values, choice or
// cashMode, the picked option sets.
Field choice(const char *slot, const QString &label, QList<Option> options)
{
    Field field;
    field.kind = Field::Kind::Choice;
    field.slot = QLatin1String(slot);
    field.label = label;
    field.options = std::move(options);
    return field;
}

} // namespace

QString title(const QString &moduleKey)
{
    if (moduleKey == QLatin1String("sanctions"))
        return QStringLiteral("Ajouter une sanction");
    if (moduleKey == QLatin1String("payments"))
        return QStringLiteral("Enregistrer un paiement");
    if (moduleKey == QLatin1String("cash"))
        return QStringLiteral("Enregistrer un mouvement de caisse");
    return QString();
}

QList<Field> fields(const QString &moduleKey)
{
    if (moduleKey == QLatin1String("sanctions")) {
        // Slots follow the body's mapping, not screen order: "first" is the type, "third" the
        // reason and "second" the hours, which are shown last.
        return {student(), text("first", QStringLiteral("Type de sanction"), true),
                multiline("third", QStringLiteral("Motif"), true),
                numeric("second", QStringLiteral("Nombre d’heures"), false)};
    }
    if (moduleKey == QLatin1String("payments")) {
        return {student(), fee(), numeric("first", QStringLiteral("Montant"), true),
                choice("choice", QStringLiteral("Mode"), paymentModes()),
                text("second", QStringLiteral("Référence de transaction"), false)};
    }
    if (moduleKey == QLatin1String("cash")) {
        // For cash, the "choice" slot holds the movement type (recette or depense) and "cashMode"
        // holds the payment mode; payments use "choice" for the mode instead.
        return {choice("choice", QStringLiteral("Type de mouvement"),
                       {{QStringLiteral("recette"), QStringLiteral("Recette")},
                        {QStringLiteral("depense"), QStringLiteral("Dépense")}}),
                text("second", QStringLiteral("Catégorie"), true),
                numeric("first", QStringLiteral("Montant"), true),
                choice("cashMode", QStringLiteral("Mode"), paymentModes()),
                text("fourth", QStringLiteral("Référence"), false),
                multiline("third", QStringLiteral("Description"), false)};
    }
    return {};
}

QString kindName(Field::Kind kind)
{
    switch (kind) {
    case Field::Kind::Student:
        return QStringLiteral("student");
    case Field::Kind::Fee:
        return QStringLiteral("fee");
    case Field::Kind::Choice:
        return QStringLiteral("choice");
    // Text breaks out to the final return, which also answers any value the switch does not list.
    case Field::Kind::Text:
        break;
    }
    return QStringLiteral("text");
}

} // namespace modulecreateform
