/*
 * Computes the dashboard's display data: quick actions chosen by role, metric cards, the grid's
 * column count, the greeting, the establishment line, and the sync status texts. Metric keys are
 * looked up in one constant table of French labels and icons. An unknown key shows itself as its
 * label with a generic icon. Numbers are written with space-grouped thousands. Each function
 * depends only on its arguments and that table.
 */
#include "screens/dashboard/dashboard_home.h"

#include <QtCore/QHash>

#include <cmath>

namespace {

struct MetricLook {
    QString label;
    QString icon;
};

const QHash<QString, MetricLook> &metricLooks()
{
    // Built once on first use and shared by the label and icon lookups; several keys share one
    // icon.
    static const QHash<QString, MetricLook> looks{
        {QStringLiteral("students"), {QStringLiteral("Élèves"), QStringLiteral("people_alt")}},
        {QStringLiteral("classes"), {QStringLiteral("Classes"), QStringLiteral("meeting_room")}},
        {QStringLiteral("teachers"), {QStringLiteral("Enseignants"), QStringLiteral("co_present")}},
        {QStringLiteral("monthly_payments"), {QStringLiteral("Paiements du mois"), QStringLiteral("payments")}},
        {QStringLiteral("monthly_transactions"), {QStringLiteral("Transactions"), QStringLiteral("payments")}},
        {QStringLiteral("absences_today"), {QStringLiteral("Absences aujourd’hui"), QStringLiteral("person_off")}},
        {QStringLiteral("sanctions_this_month"), {QStringLiteral("Sanctions du mois"), QStringLiteral("gavel")}},
        {QStringLiteral("trips_today"), {QStringLiteral("Trajets aujourd’hui"), QStringLiteral("directions_bus")}},
        {QStringLiteral("active_trips"), {QStringLiteral("Trajets en cours"), QStringLiteral("directions_bus")}},
        {QStringLiteral("passengers_today"), {QStringLiteral("Passagers aujourd’hui"), QStringLiteral("groups")}},
        {QStringLiteral("children"), {QStringLiteral("Enfants"), QStringLiteral("people_alt")}},
        {QStringLiteral("notes"), {QStringLiteral("Notes"), QStringLiteral("edit_note")}},
        {QStringLiteral("bulletins"), {QStringLiteral("Bulletins"), QStringLiteral("description")}},
        {QStringLiteral("payments"), {QStringLiteral("Paiements"), QStringLiteral("payments")}},
        {QStringLiteral("absences"), {QStringLiteral("Absences"), QStringLiteral("person_off")}},
        {QStringLiteral("teachings"), {QStringLiteral("Enseignements"), QStringLiteral("co_present")}},
        {QStringLiteral("timetable_sessions"), {QStringLiteral("Séances"), QStringLiteral("calendar_month")}},
        {QStringLiteral("evaluations"), {QStringLiteral("Évaluations"), QStringLiteral("edit_note")}},
    };
    return looks;
}

// A quick action either switches to a tab index with no module key, or opens a module by key with
// the tab set to -1.
DashboardHome::QuickAction tabAction(const char16_t *label, const char *icon, int tab)
{
    return {QString::fromUtf16(label), QString::fromLatin1(icon), tab, {}};
}

DashboardHome::QuickAction moduleAction(const char16_t *label, const char *icon, const char *key)
{
    return {QString::fromUtf16(label), QString::fromLatin1(icon), -1, QString::fromLatin1(key)};
}

// A space before every group of three digits that ends a run of digits or is followed by
// another full group: "1234567" -> "1 234 567"; decimals never reach three digits.
QString groupDigits(const QString &text)
{
    QString grouped;
    qsizetype index = 0;
    while (index < text.size()) {
        // Non-digits such as '-', '.' and letters pass through and split digit runs, so integer
        // and decimal parts are grouped apart.
        if (!text.at(index).isDigit()) {
            grouped.append(text.at(index++));
            continue;
        }
        qsizetype end = index;
        while (end < text.size() && text.at(end).isDigit())
            ++end;
        const qsizetype length = end - index;
        for (qsizetype i = 0; i < length; ++i) {
            // A space goes before a digit when the number of digits from it to the end of the run
            // is a multiple of three: for "1234567" (length 7) that is before i=1 and i=4, giving
            // "1 234 567".
            if (i > 0 && (length - i) % 3 == 0)
                grouped.append(QLatin1Char(' '));
            grouped.append(text.at(index + i));
        }
        index = end;
    }
    return grouped;
}

} // namespace

QList<DashboardHome::QuickAction> DashboardHome::quickActions(const QStringList &roles)
{
    // Roles are tested in a fixed order, so a user holding several gets the first match: parent,
    // then student, teacher, and driver; any other role list gets the last set.
    if (roles.contains(QStringLiteral("ROLE_PARENT"))) {
        return {tabAction(u"Enfants", "family_restroom", 1), moduleAction(u"Notes", "edit_note", "notes"),
                moduleAction(u"Paiements", "payments", "payments"),
                moduleAction(u"Transport", "directions_bus", "transport"),
                moduleAction(u"Autorisations", "verified_user", "activity_authorizations")};
    }
    if (roles.contains(QStringLiteral("ROLE_ELEVE"))) {
        return {tabAction(u"Scolarité", "school", 1), moduleAction(u"Emploi", "calendar_month", "timetable"),
                moduleAction(u"Devoirs", "menu_book", "course_content"),
                moduleAction(u"Transport", "directions_bus", "transport")};
    }
    if (roles.contains(QStringLiteral("ROLE_ENSEIGNANT"))) {
        return {tabAction(u"Classes", "co_present", 1), tabAction(u"Appel", "fact_check", 2),
                moduleAction(u"Notes", "edit_note", "notes"), moduleAction(u"Messages", "forum", "messages")};
    }
    if (roles.contains(QStringLiteral("ROLE_CHAUFFEUR"))) {
        return {moduleAction(u"Trajets", "directions_bus", "transport"),
                moduleAction(u"Pointage", "fact_check", "transport"),
                moduleAction(u"Alertes", "notifications", "notifications"),
                moduleAction(u"Messages", "forum", "messages")};
    }
    return {tabAction(u"Élèves", "groups", 1), tabAction(u"Appel", "fact_check", 2),
            moduleAction(u"Paiements", "payments", "payments"), moduleAction(u"Messages", "forum", "messages")};
}

QString DashboardHome::metricLabel(const QString &key)
{
    const auto look = metricLooks().constFind(key);
    // An unknown key is shown as its raw key rather than an empty label.
    return look == metricLooks().cend() ? key : look->label;
}

QString DashboardHome::metricIcon(const QString &key)
{
    const auto look = metricLooks().constFind(key);
    return look == metricLooks().cend() ? QStringLiteral("insights") : look->icon;
}

QString DashboardHome::formatNumber(double number)
{
    // Whole numbers print with no decimals and others with two: 1500 gives "1 500" and 12.5 gives
    // "12.50"; infinity and NaN fail `isfinite` and take the two-decimal branch.
    const bool whole = std::isfinite(number) && std::round(number) == number;
    QString text = QString::number(number, 'f', whole ? 0 : 2);
    // Only the exact text "-0" is replaced; a "-0.00" from the two-decimal branch stays as it is.
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return groupDigits(text);
}

QList<DashboardHome::MetricCard> DashboardHome::metricCards(const DashboardData &data)
{
    QList<MetricCard> cards;
    for (const DashboardMetric &metric : data.metrics) {
        // Only the first kShownMetrics metrics, in the order the data lists them, become cards;
        // the rest are dropped.
        if (cards.size() == kShownMetrics)
            break;
        QString value = formatNumber(metric.value);
        // Only the monthly payments amount carries the currency, appended after grouping, for
        // example "12 500 " followed by the currency.
        if (metric.key == QLatin1String("monthly_payments"))
            value += QLatin1Char(' ') + data.currency;
        cards.append({metric.key, metricLabel(metric.key), value, metricIcon(metric.key)});
    }
    return cards;
}

int DashboardHome::gridColumns(bool wide, double gridWidth)
{
    // Three columns need both the wide layout and a grid at least kThreeColumnWidth wide; the
    // narrow layout stays at two however wide the grid is.
    return wide && gridWidth >= kThreeColumnWidth ? 3 : 2;
}

QString DashboardHome::greeting(bool wide, const QString &displayName)
{
    return wide ? QStringLiteral("Bienvenue, ") + displayName
                : QStringLiteral("Bonjour, ") + displayName + QStringLiteral(" 👋");
}

QString DashboardHome::establishmentLine(const std::optional<DashboardData> &data)
{
    // An empty establishment name falls back to the generic line, just as a missing one does.
    if (data && data->establishmentName && !data->establishmentName->isEmpty())
        return *data->establishmentName;
    return QStringLiteral("Voici votre activité scolaire.");
}

DashboardHome::StatusCard DashboardHome::statusCard(bool offline, int pendingOperations)
{
    // Built first because the offline-with-pending case and the online-pending case both use it.
    const QString waiting = QStringLiteral("%1 opération(s) en attente").arg(pendingOperations);
    // Offline, what waits is still said: the user must know it has not reached the server.
    if (offline && pendingOperations > 0)
        return {QStringLiteral("Mode hors ligne · ") + waiting, QStringLiteral("cloud_off"), true};
    if (offline)
        return {QStringLiteral("Mode hors ligne"), QStringLiteral("cloud_off"), true};
    // A count of zero or below reads as synchronised.
    if (pendingOperations < 1)
        return {QStringLiteral("Synchronisé"), QStringLiteral("cloud_done"), false};
    // Not the check of "Synchronisé": nothing of this is on the server yet.
    return {waiting, QStringLiteral("cloud_upload"), false};
}

QString DashboardHome::syncBannerText(bool offline, int pendingOperations, const std::optional<QString> &syncMessage)
{
    // A non-empty sync message takes precedence over both the offline text and the pending text;
    // an empty message is ignored.
    if (syncMessage && !syncMessage->isEmpty())
        return *syncMessage;
    if (offline)
        return QStringLiteral("Mode hors ligne — dernières données enregistrées.");
    // Online with no message, the count is shown even when it is zero.
    return QStringLiteral("%1 modification(s) en attente.").arg(pendingOperations);
}
