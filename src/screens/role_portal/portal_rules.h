#pragma once

#include "models/student_summary.h"
#include "quillmar_export.h"
#include "screens/dashboard/screen_route.h"
#include "services/json.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>

#include <optional>

struct DashboardData;

// What the portal of parents, pupils and teachers asks the server for and how it words what it
// gets back. Everything here is a pure function of its arguments.
namespace portal {

enum class Kind { Parent, Student, Teacher };

using Filters = QList<QPair<QString, QString>>;

// One of the short module lists the portal loads.
struct ModuleRequest {
    QString key;
    Filters filters;
    int itemsPerPage = 6;

    bool operator==(const ModuleRequest &other) const = default;
};

struct Header {
    QString title;
    QString text;
    QString icon;
};

struct Counter {
    QString label;
    QString value;
    QString icon;
};

struct QuickLink {
    QString label;
    QString key;
    QString icon;
};

struct Row {
    QString title;
    QString subtitle;
    std::optional<QString> trailing;
    std::optional<QColor> dot;
};

// The lists a section is drawn from.
struct Lists {
    QList<Json> notes;
    QList<Json> attendance;
    QList<Json> timetable;
    QList<Json> courseContent;
    QList<Json> payments;
};

struct Section {
    QString title;
    QString caption; // the grey line under the title; empty for most sections
    QString icon;
    QString emptyText;
    QString moduleKey; // opened by "Tout voir"
    int delayMs = 0;
    bool notesByStudent = false; // all the grades grouped per pupil instead of rows
    bool empty = true;
    QList<Row> rows; // the first entries only
};

inline constexpr int kSectionRows = 3;
inline constexpr int kStudentsPerPage = 100;

QUILLMAR_EXPORT Kind kindFor(const QStringList &roles);
QUILLMAR_EXPORT QString kindName(Kind kind);

// The pupil the page shows: the one whose id is `studentId`, else the first; none without pupils.
QUILLMAR_EXPORT std::optional<StudentSummary> shownStudent(const QList<StudentSummary> &students,
                                                           std::optional<qint64> studentId);
// The pupil whose id is `studentId`; none without an id or when no pupil has it.
QUILLMAR_EXPORT std::optional<StudentSummary> studentWithId(const QList<StudentSummary> &students,
                                                            std::optional<qint64> studentId);
// The pupil a load works for: none for a teacher; else the one asked for, the current one, or
// the first listed.
QUILLMAR_EXPORT std::optional<qint64> loadStudentId(Kind kind, std::optional<qint64> requested,
                                                    std::optional<qint64> current,
                                                    const QList<StudentSummary> &students);
// The module lists of one load, in the order they are requested.
QUILLMAR_EXPORT QList<ModuleRequest> moduleRequests(Kind kind, std::optional<qint64> studentId,
                                                    const std::optional<StudentSummary> &selected);
// The course-content entries of one class (all of them without a class or for a teacher).
QUILLMAR_EXPORT QList<Json> forClass(const QList<Json> &entries, std::optional<qint64> classId, Kind kind);

// The screen a quick link or "Tout voir" opens; `shown` is the pupil the page shows.
QUILLMAR_EXPORT ScreenRoute routeFor(const QString &key, Kind kind, const std::optional<StudentSummary> &shown,
                                     std::optional<qint64> studentId);

QUILLMAR_EXPORT Header header(Kind kind, const std::optional<StudentSummary> &shown);
QUILLMAR_EXPORT QList<Counter> counters(Kind kind, const std::optional<DashboardData> &dashboard, const Lists &lists);
QUILLMAR_EXPORT QList<QuickLink> quickLinks(Kind kind);
QUILLMAR_EXPORT QString linkIcon(const QString &key);
QUILLMAR_EXPORT QList<Section> sections(Kind kind, const Lists &lists);
// Width to height of an overview tile for the width the grid is given.
QUILLMAR_EXPORT double overviewTileAspect(double gridWidth);

// The "name" of a map when it is a text with non-blank content; `fallback` otherwise.
QUILLMAR_EXPORT QString label(const Json &value, const QString &fallback = QString());
// First and last name of a pupil map, its matricule without them, "Élève" without either.
QUILLMAR_EXPORT QString person(const Json &value);
QUILLMAR_EXPORT QString money(const Json &value);
QUILLMAR_EXPORT QString stateLabel(const QString &state);
QUILLMAR_EXPORT QColor stateColor(const QString &state);

} // namespace portal
