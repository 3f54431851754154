#pragma once

#include "models/row_list_model.h"
#include "models/student_summary.h"
#include "quillmar_export.h"
#include "screens/common/loadable_screen_state.h"
#include "screens/dashboard/dashboard_routes.h"
#include "screens/role_portal/portal_rules.h"
#include "services/json.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

class QQmlComponent;

// The portal of parents, pupils and teachers: the pupils the user follows, five short module
// lists loaded together, and everything the page shows of them, ready to lay out. It loads once
// when QML has created it; each successful load replaces every list at once, and a failed one
// keeps the previous lists behind the error.
class QUILLMAR_EXPORT RolePortalScreenState : public LoadableScreenState {
    Q_OBJECT
    Q_MOC_INCLUDE(<QtQml / QQmlComponent>)
    Q_PROPERTY(QString kind READ kind NOTIFY viewChanged)
    Q_PROPERTY(QVariantMap header READ header NOTIFY viewChanged)
    Q_PROPERTY(bool showSelector READ showSelector NOTIFY viewChanged)
    // ChipRow in list order.
    Q_PROPERTY(RowListModel *students READ students CONSTANT)
    Q_PROPERTY(QVariant selectedStudentId READ selectedStudentId NOTIFY viewChanged)
    Q_PROPERTY(QString shownStudentKey READ shownStudentKey NOTIFY shownStudentChanged)
    // CounterRow, LinkRow and SectionRow, in the page's order.
    Q_PROPERTY(RowListModel *counters READ counters CONSTANT)
    Q_PROPERTY(RowListModel *quickLinks READ quickLinks CONSTANT)
    Q_PROPERTY(RowListModel *sections READ sections CONSTANT)
    Q_PROPERTY(QVariantList notes READ notes NOTIFY viewChanged)
    Q_PROPERTY(QQmlComponent *notesView READ notesView CONSTANT)
    Q_PROPERTY(QString body READ body NOTIFY bodyChanged)
    QML_ELEMENT

public:
    // A chip of the child selector.
    struct ChipRow {
        qint64 id = 0;
        QString fullName;
        QString initials;
        qint64 key() const { return id; }
        static QList<RowRole<ChipRow>> roles()
        {
            return {{"studentId", &ChipRow::id}, {"fullName", &ChipRow::fullName}, {"initials", &ChipRow::initials}};
        }
    };
    struct CounterRow {
        QString label;
        QString value;
        QString icon;
        static QList<RowRole<CounterRow>> roles()
        {
            return {{"label", &CounterRow::label}, {"value", &CounterRow::value}, {"icon", &CounterRow::icon}};
        }
    };
    struct LinkRow {
        QString label;
        QString moduleKey;
        QString icon;
        QString key() const { return moduleKey; }
        static QList<RowRole<LinkRow>> roles()
        {
            return {{"label", &LinkRow::label}, {"moduleKey", &LinkRow::moduleKey}, {"icon", &LinkRow::icon}};
        }
    };
    // One of a section's first entries.
    struct EntryRow {
        QString title;
        QString subtitle;
        std::optional<QString> trailing;
        std::optional<QColor> dot;
        static QList<RowRole<EntryRow>> roles()
        {
            return {{"title", &EntryRow::title},
                    {"subtitle", &EntryRow::subtitle},
                    {"trailing", [](const EntryRow &row) { return row.trailing.value_or(QString()); }},
                    {"hasTrailing", [](const EntryRow &row) { return row.trailing.has_value(); }},
                    {"dotColor", [](const EntryRow &row) { return row.dot.value_or(QColor(Qt::transparent)); }},
                    {"hasDot", [](const EntryRow &row) { return row.dot.has_value(); }}};
        }
    };
    struct SectionRow {
        portal::Section section;
        // The section's entries, a model of EntryRow the state keeps for the section's module.
        RowListModel *entries = nullptr;
        QString key() const { return section.moduleKey; }
        static QList<RowRole<SectionRow>> roles()
        {
            return {{"title", [](const SectionRow &row) { return row.section.title; }},
                    {"caption", [](const SectionRow &row) { return row.section.caption; }},
                    {"icon", [](const SectionRow &row) { return row.section.icon; }},
                    {"emptyText", [](const SectionRow &row) { return row.section.emptyText; }},
                    {"moduleKey", [](const SectionRow &row) { return row.section.moduleKey; }},
                    {"delay", [](const SectionRow &row) { return row.section.delayMs; }},
                    {"notesByStudent", [](const SectionRow &row) { return row.section.notesByStudent; }},
                    {"empty", [](const SectionRow &row) { return row.section.empty; }},
                    {"entries", &SectionRow::entries}};
        }
    };

    explicit RolePortalScreenState(QObject *parent = nullptr);

    QString kind() const { return portal::kindName(currentKind()); }
    QVariantMap header() const;
    bool showSelector() const;
    RowListModel *students() const { return m_chips; }
    // The pupil the lists are for; null for a teacher or before the first load.
    QVariant selectedStudentId() const;
    // Changes whenever the page shows another pupil (the overview grid enters again).
    QString shownStudentKey() const;
    RowListModel *counters() const { return m_counters; }
    RowListModel *quickLinks() const { return m_links; }
    RowListModel *sections() const { return m_sections; }
    const QList<SectionRow> &sectionRows() const { return m_sections->rows(); }
    // The entries shown under the section of that module; none for a module without a section.
    QList<EntryRow> entryRows(const QString &moduleKey) const;
    // The loaded grades as QML values, for the grades grouped per pupil.
    QVariantList notes() const;
    // The view of the grades grouped per pupil; null while the module has none.
    QQmlComponent *notesView() const;
    // What follows the header and the selector: "error", "spinner" or "content".
    QString body() const;

    // "Réessayer": the same reload as the pull's, not awaited.
    Q_INVOKABLE void retry();
    // A chip of the child selector, the one already selected included; the newest choice wins.
    Q_INVOKABLE void selectStudent(qint64 id);
    // A quick link or "Tout voir".
    Q_INVOKABLE void openModule(const QString &key);
    Q_INVOKABLE double overviewTileAspect(double gridWidth) const { return portal::overviewTileAspect(gridWidth); }

    // The screen opened for a module key, with its properties besides the session.
    ScreenRoute routeFor(const QString &key) const;
    // The portal's own routing rows, for listings of unbuilt screens.
    static QList<DashboardRoutes::Entry> entries();

signals:
    void viewChanged();
    void shownStudentChanged();
    void bodyChanged();

protected:
    QCoro::Task<Apply> fetch(QPointer<SessionController> session, const screens::LoadTracker::Load &load) override;
    void sessionReplaced() override;

private:
    struct Loaded {
        QList<StudentSummary> students;
        std::optional<qint64> studentId;
        portal::Lists lists;
    };

    portal::Kind currentKind() const;
    void apply(Loaded loaded);
    // Brings every list the page shows to the pupils, lists, kind and dashboard of now.
    void updateRows();

    QMetaObject::Connection m_sessionConnection;
    QList<StudentSummary> m_students;
    std::optional<qint64> m_studentId;
    // The pupil last chosen on the selector, until a load for them is shown: a pull or a retry
    // that overtakes the choice's load asks for that pupil too, not for the one shown before.
    std::optional<qint64> m_chosenStudentId;
    portal::Lists m_lists;
    bool m_loadedOnce = false;
    TypedRowModel<ChipRow> *m_chips;
    TypedRowModel<CounterRow> *m_counters;
    TypedRowModel<LinkRow> *m_links;
    TypedRowModel<SectionRow> *m_sections;
    // One per module, so that a section keeps its entries' model (and their delegates) from one
    // load to the next.
    QHash<QString, TypedRowModel<EntryRow> *> m_entries;
};
