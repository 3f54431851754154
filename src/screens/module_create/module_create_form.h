#pragma once

#include "quillmar_export.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

// The record creation dialog's form: its title and its fields, top to bottom, by module key.
namespace modulecreateform {

struct Option {
    QString value;
    QString label;
};

struct Field {
    enum class Kind { Student, Fee, Text, Choice };

    Kind kind = Kind::Text;
    // Text: "first", "second", "third" or "fourth"; Choice: "choice" or "cashMode".
    QString slot;
    QString label;
    QString hint;
    bool required = false;
    bool multiline = false; // three lines
    bool numeric = false;   // a number keyboard, decimals allowed
    QList<Option> options;  // Choice only
};

// "Ajouter une sanction", "Enregistrer un paiement", "Enregistrer un mouvement de caisse"; empty
// for a module without a dialog.
QUILLMAR_EXPORT QString title(const QString &moduleKey);

QUILLMAR_EXPORT QList<Field> fields(const QString &moduleKey);

// "student", "fee", "text" or "choice": the view picks the field's control by it.
QUILLMAR_EXPORT QString kindName(Field::Kind kind);

} // namespace modulecreateform
