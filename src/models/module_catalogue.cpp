/*
 * Builds, once, the fixed list of modules shown in the module grid, with each module's titles, API
 * path, icon and the roles that may open it, and answers look-ups against that list.
 * buildCatalogue assembles the role lists through rolesOf, which puts ROLE_ADMIN first in each,
 * and builds the entries through a small lambda. mvpModules caches the result in a function-local
 * static; moduleByKey reads from that list, and isAllowedFor checks one module of it.
 */
#include "models/module_catalogue.h"

#include <stdexcept>
#include <utility>

namespace {

// constexpr, so that the catalogue may be built during any other static initialisation.
constexpr QLatin1String kAdmin("ROLE_ADMIN");

// Each suffix gains the "ROLE_" prefix: rolesOf({"PARENT"}) gives ["ROLE_ADMIN", "ROLE_PARENT"],
// and an empty list gives ROLE_ADMIN alone.
QStringList rolesOf(std::initializer_list<const char *> suffixes)
{
    QStringList roles{QString(kAdmin)};
    for (const char *suffix : suffixes)
        roles.append(QStringLiteral("ROLE_") + QLatin1String(suffix));
    return roles;
}

// Every catalogue icon goes through here except orientation's, which is built in place with the
// Round style.
MaterialIcon outlined(const char *name)
{
    return MaterialIcon{QLatin1String(name), MaterialIcon::Style::Outlined};
}

QList<MvpModule> buildCatalogue()
{
    // Modules open to the same people share one list (its data is shared, not copied).
    const QStringList adminOnly = rolesOf({});
    const QStringList canteenStaff = rolesOf({"CANTINIER"});
    const QStringList canteenBilling = rolesOf({"CANTINIER", "PARENT"});
    const QStringList schoolLifeDesk = rolesOf({"SURVEILLANT"});
    const QStringList families = rolesOf({"PARENT", "ELEVE"});
    const QStringList library = rolesOf({"PARENT", "BIBLIOTHECAIRE"});
    const QStringList infirmary = rolesOf({"INFIRMIER", "PARENT"});
    const QStringList meetings = rolesOf({"ENSEIGNANT", "PARENT"});
    const QStringList documents = rolesOf({"COMPTABLE", "SURVEILLANT", "PARENT", "ELEVE"});
    const QStringList classLife = rolesOf({"SURVEILLANT", "ENSEIGNANT", "PARENT", "ELEVE"});
    const QStringList teaching = rolesOf({"ENSEIGNANT", "PARENT", "ELEVE"});
    const QStringList presence = rolesOf({"SURVEILLANT", "ENSEIGNANT"});
    const QStringList finances = rolesOf({"COMPTABLE", "PARENT", "ELEVE"});
    const QStringList cashDesk = rolesOf({"COMPTABLE"});
    const QStringList transport = rolesOf({"SURVEILLANT", "CHAUFFEUR", "PARENT", "ELEVE"});
    const QStringList everyone = rolesOf({"COMPTABLE", "SURVEILLANT", "ENSEIGNANT", "PARENT", "ELEVE", "CHAUFFEUR"});

    // Texts are read as UTF-8 because titles and subtitles carry accented letters and typographic
    // apostrophes; the role list is taken by reference and stored by value in each module.
    const auto entry = [](const char *key, const char *title, const char *subtitle, const char *path, MaterialIcon icon,
                          const QStringList &roles) {
        return MvpModule{QString::fromUtf8(key),  QString::fromUtf8(title), QString::fromUtf8(subtitle),
                         QString::fromUtf8(path), std::move(icon),          roles};
    };

    // The catalogue is returned in this order, and keys must stay distinct because moduleByKey
    // returns the first match.
    return {
        entry("contract_signature", "Signature de contrat", "Ouvrir un lien de signature sécurisé",
              "/signature-contrat", outlined("draw"), adminOnly),
        entry("canteen", "Cantine", "Menus, abonnements et repas", "/api/canteen", outlined("restaurant"),
              canteenStaff),
        entry("canteen_billing", "Factures Cantine", "Factures mensuelles, impayés et paiement parent",
              "/api/canteen/billing", outlined("receipt_long"), canteenBilling),
        entry("admissions", "CRM admissions", "Demandes, suivi et relances", "/api/admissions", outlined("how_to_reg"),
              schoolLifeDesk),
        entry("extracurricular_activities", "Activités extrascolaires", "Clubs, sorties et journées culturelles",
              "/api/extracurricular-activities", outlined("celebration"), families),
        entry("library", "Bibliothèque", "Ouvrages et prêts", "/api/library", outlined("local_library"), library),
        entry("infirmary", "Infirmerie", "Passages et informations de santé", "/api/infirmary-visits",
              outlined("medical_services"), infirmary),
        entry("parent_teacher_meetings", "Rendez-vous parents–enseignants", "Rencontres confirmées et suivi",
              "/api/parent-teacher-meetings", outlined("event_available"), meetings),
        entry("orientation", "Orientation scolaire", "Projet, vœux, recommandations et décisions",
              "/api/orientation-records", MaterialIcon{QStringLiteral("explore"), MaterialIcon::Style::Round},
              families),
        entry("student_documents", "Coffre documentaire", "Documents privés, catégories et versions",
              "/api/student-documents", outlined("folder_shared"), documents),
        entry("notes", "Notes", "Évaluations et résultats", "/api/notes", outlined("grade"), classLife),
        entry("report_cards", "Bulletins", "Moyennes, rangs et appréciations", "/api/report-cards",
              outlined("assignment"), teaching),
        entry("attendance", "Présences", "Appels, absences et retards", "/api/attendance", outlined("fact_check"),
              classLife),
        entry("teacher_presence", "Présence enseignants", "Séances, pointages et heures des vacataires",
              "/api/teacher-presence", outlined("badge"), presence),
        entry("sanctions", "Discipline", "Sanctions et observations", "/api/sanctions", outlined("gavel"), classLife),
        entry("timetable", "Emploi du temps", "Cours, salles et enseignants", "/api/timetable",
              outlined("calendar_today"), classLife),
        entry("course_content", "Cours et devoirs", "Cahier de textes et travail à faire", "/api/course-content",
              outlined("menu_book"), teaching),
        entry("resources", "Ressources", "Documents et liens pédagogiques", "/api/resources", outlined("library_books"),
              teaching),
        entry("payments", "Paiements", "Versements et reçus", "/api/payments", outlined("payments"), finances),
        entry("fees", "Frais scolaires", "Montants et échéances", "/api/fees", outlined("request_quote"), finances),
        entry("cash", "Caisse", "Recettes, dépenses, mouvements et solde", "/api/cash/transactions",
              outlined("point_of_sale"), cashDesk),
        entry("transport", "Transport scolaire", "Lignes, trajets et présence à bord", "/api/transport",
              outlined("directions_bus"), transport),
        entry("announcements", "Annonces", "Informations de l’établissement", "/api/announcements",
              outlined("campaign"), everyone),
        entry("messages", "Messages", "Échanges avec l’école", "/api/messages", outlined("forum"), everyone),
        entry("notifications", "Notifications", "Alertes et informations personnelles", "/api/notifications",
              outlined("notifications"), everyone),
        entry("notification_deliveries", "Diffusion multicanale", "Push, emails, SMS, WhatsApp et suivi de livraison",
              "/api/notification-deliveries", outlined("send"), schoolLifeDesk),
    };
}

} // namespace

bool MvpModule::isAllowedFor(const QStringList &userRoles) const
{
    // An admin passes even for a module whose list lacks ROLE_ADMIN.
    if (userRoles.contains(kAdmin))
        return true;
    // One shared role code is enough: ["ROLE_PARENT"] opens "fees" (ADMIN, COMPTABLE, PARENT,
    // ELEVE) but not "cash" (ADMIN, COMPTABLE), and an empty userRoles opens nothing.
    for (const QString &role : userRoles) {
        if (roles.contains(role))
            return true;
    }
    return false;
}

const QList<MvpModule> &mvpModules()
{
    // Built on the first call; C++ runs the initialisation of a function-local static once even
    // with concurrent callers, and the returned reference stays valid until the program exits.
    static const QList<MvpModule> catalogue = buildCatalogue();
    return catalogue;
}

const MvpModule &moduleByKey(const QString &key)
{
    // A linear scan over the entries, with an exact, case-sensitive comparison.
    for (const MvpModule &module : mvpModules()) {
        if (module.key == key)
            return module;
    }
    // The exception message carries the key, converted with toStdString.
    throw std::out_of_range("no module with the key \"" + key.toStdString() + "\" in the catalogue");
}
