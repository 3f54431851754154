/*
 * Pure functions from roles, page numbers, classes and pupils to the pupils screen's flags, texts
 * and option lists. They keep no state of their own, so the screen and form states call them
 * directly. The option lists share one {label, value} map shape. Class lookups by id go through
 * classIndexOf.
 */
#include "screens/students_screen/students_rules.h"

#include <QtCore/QVariantMap>

#include <algorithm>
#include <initializer_list>

namespace {

// True when at least one wanted name is among the roles; an empty role list gives false.
bool hasAny(const QStringList &roles, std::initializer_list<const char *> wanted)
{
    return std::any_of(wanted.begin(), wanted.end(),
                       [&roles](const char *role) { return roles.contains(QLatin1String(role)); });
}

// The {label, value} map that both the registration type list and the gender list are built from.
QVariantMap option(const QString &label, const QString &value)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

} // namespace

namespace students {

bool canRead(const QStringList &roles)
{
    // The read roles include both write roles, so canWrite true always implies canRead true.
    return hasAny(roles,
                  {"ROLE_ADMIN", "ROLE_SURVEILLANT", "ROLE_ENSEIGNANT", "ROLE_COMPTABLE", "ROLE_PARENT", "ROLE_ELEVE"});
}

bool canWrite(const QStringList &roles)
{
    return hasAny(roles, {"ROLE_ADMIN", "ROLE_SURVEILLANT"});
}

QString countText(qint64 totalItems)
{
    // No plural form is chosen: 1 gives "1 élève(s)", as does 0 with "0 élève(s)".
    return QString::number(totalItems) + QStringLiteral(" élève(s)");
}

QString classFilterLabel(const SchoolClass &schoolClass)
{
    // A class named "CM2" with studentCount 31 gives "CM2 (31)".
    return schoolClass.name + QStringLiteral(" (") + QString::number(schoolClass.studentCount) + u')';
}

QString classText(const StudentSummary &student)
{
    return student.schoolClass ? student.schoolClass->name : QStringLiteral("Sans classe");
}

QString cardDetails(const StudentSummary &student)
{
    return student.matricule + QStringLiteral(" · ") + classText(student);
}

int entranceDelayMs(int index)
{
    // Index 3 gives 65 × 3 = 195 ms; index 9 is clamped to 5, giving 325 ms; a negative index
    // gives 0.
    return kEntranceStepMs * std::clamp(index, 0, kEntranceCappedIndex);
}

bool showsPager(qint64 totalPages)
{
    return totalPages > 1;
}

QString pagerText(qint64 page, qint64 totalPages)
{
    return QString::number(page) + QStringLiteral(" / ") + QString::number(totalPages);
}

bool canGoPrevious(qint64 page)
{
    // Pages count from 1, so only pages above the first have a previous one.
    return page > 1;
}

bool canGoNext(qint64 page, qint64 totalPages)
{
    // With totalPages 0 and page 1 this is false, as it is on the last page.
    return page < totalPages;
}

QString content(bool loading, bool hasPupils, bool wide)
{
    // Pupils present take precedence over loading, so a reload that has pupils listed shows them
    // rather than the spinner.
    if (hasPupils)
        return wide ? QStringLiteral("table") : QStringLiteral("cards");
    return loading ? QStringLiteral("spinner") : QStringLiteral("empty");
}

QVariantList registrationTypeOptions()
{
    return {option(QStringLiteral("Inscription"), kInscription),
            option(QStringLiteral("Réinscription"), kReinscription)};
}

QString registrationTypeLabel(const QString &type)
{
    // Any type other than "reinscription", the empty string included, is labelled "Inscription".
    return type == kReinscription ? QStringLiteral("Réinscription") : QStringLiteral("Inscription");
}

QString registrationSavedText(const QString &type, bool offline)
{
    return registrationTypeLabel(type) + (offline
                                              ? QStringLiteral(" enregistrée hors ligne : synchronisation en attente.")
                                              : QStringLiteral(" enregistrée."));
}

QString registrationDialogTitle(const StudentSummary &student)
{
    return QStringLiteral("Inscrire ") + student.fullName();
}

std::optional<qint64> initialRegistrationClass(const StudentSummary &student, const QList<SchoolClass> &classes)
{
    // The pupil's own class wins even if it is not among the loaded classes.
    if (student.schoolClass)
        return student.schoolClass->id;
    if (!classes.isEmpty())
        return classes.first().id;
    return std::nullopt;
}

std::optional<QString> classLabelFor(qint64 classId, const QList<SchoolClass> &classes)
{
    const int index = classIndexOf(classId, classes);
    if (index < 0)
        return std::nullopt;
    return classes.at(index).name;
}

int classIndexOf(std::optional<qint64> classId, const QList<SchoolClass> &classes)
{
    if (!classId)
        return -1;
    // The first class with that id wins when ids repeat.
    const auto found = std::find_if(classes.cbegin(), classes.cend(),
                                    [&classId](const SchoolClass &schoolClass) { return schoolClass.id == *classId; });
    return found == classes.cend() ? -1 : static_cast<int>(found - classes.cbegin());
}

QString requiredMessage(const QString &text)
{
    // Whitespace alone counts as empty.
    return text.trimmed().isEmpty() ? QStringLiteral("Champ obligatoire") : QString();
}

QString classMessage(std::optional<qint64> classId)
{
    return classId ? QString() : QStringLiteral("Sélectionnez une classe");
}

QVariantList genderOptions()
{
    return {option(QStringLiteral("Masculin"), QStringLiteral("M")),
            option(QStringLiteral("Féminin"), QStringLiteral("F"))};
}

} // namespace students
