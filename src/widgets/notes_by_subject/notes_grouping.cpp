/*
 * Groups note records (JSON objects) either by student, or by subject and then by period, and
 * produces the texts shown for each group and each note. A missing member reads as JSON null
 * through memberOf. Each group key is the record's id when one is present, else its lower-cased
 * name, so notes without an id share a group whenever their names match ignoring case. Groups are
 * collected in first-seen order, then stable-sorted case-insensitively by name. Periods sort by
 * position and then by label, and notes sort newest first. noteList turns a QML value into the
 * list these functions take.
 */
#include "widgets/notes_by_subject/notes_grouping.h"

#include "models/qml_values.h"
#include "models/record_fields.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <algorithm>
#include <cmath>

namespace {

const QString kUnknownStudent = QStringLiteral("Élève non renseigné");
const QString kUnknownSubject = QStringLiteral("Matière non renseignée");
const QString kUnknownPeriod = QStringLiteral("Période non renseignée");
const QString kUnknownEvaluation = QStringLiteral("Évaluation");
const QString kNoScore = QStringLiteral("—");
const QString kSeparator = QStringLiteral(" · ");

// A shared null that memberOf can return by reference, so a lookup never copies a member.
const Json kMissing = nullptr;

const Json &memberOf(const Json &object, const char *key)
{
    if (!object.is_object())
        return kMissing;
    const auto found = object.find(key);
    return found == object.end() ? kMissing : *found;
}

bool present(const Json &value)
{
    return !value.is_null();
}

QString idKey(const Json &id)
{
    // The prefix keeps id keys apart from name keys: id 7 gives "id:7", while a subject named "7"
    // without an id gives "name:7".
    return QStringLiteral("id:") + record_fields::textForm(id);
}

// A member of a member that is no object reads as missing: the record's nested maps are read in
// place, never copied.
QString subjectName(const Json &subject)
{
    return NotesGrouping::text(memberOf(subject, "name"), kUnknownSubject);
}

QString subjectKey(const Json &subject, const QString &name)
{
    const Json &id = memberOf(subject, "id");
    // A subject without an id named "Maths" gives "name:maths". All unnamed subjects without an id
    // share the fallback name, and so share one group.
    return present(id) ? idKey(id) : QStringLiteral("name:") + name.toLower();
}

struct PeriodOfNote {
    QString key;
    QString label;
    qint64 position = NotesGrouping::kUnknownPosition;
};

PeriodOfNote periodOf(const Json &note)
{
    const Json &period = memberOf(note, "academic_period");
    PeriodOfNote result;
    const Json &ownId = memberOf(period, "id");
    // The id comes from the nested period map, else from the note's flat academic_period_id; the
    // label likewise comes from the nested label, else from the flat "period".
    const Json &id = present(ownId) ? ownId : memberOf(note, "academic_period_id");
    const Json &ownLabel = memberOf(period, "label");
    result.label = NotesGrouping::text(present(ownLabel) ? ownLabel : memberOf(note, "period"), kUnknownPeriod);
    if (period.is_object()) {
        // The position comes only from the nested map; anything other than a whole number keeps
        // the default.
        if (const std::optional<qint64> position = record_fields::wholeNumber(period, "position"))
            result.position = *position;
    }
    // Periods without an id and without a label all share the fallback label's key.
    result.key = present(id) ? idKey(id) : QStringLiteral("label:") + result.label.toLower();
    return result;
}

QString dateText(const Json &note)
{
    const Json &date = memberOf(note, "evaluation_date");
    // The raw text form is kept; the sort compares these strings, and ISO-formatted texts compare
    // in date order.
    return present(date) ? record_fields::textForm(date) : QString();
}

QString personOf(const Json &pupil)
{
    QStringList parts;
    for (const char *key : {"last_name", "first_name"}) {
        const QString part = NotesGrouping::text(memberOf(pupil, key), QString());
        if (!part.isEmpty())
            parts.append(part);
    }
    // The last name comes first, giving "Dupont Marie"; the result is empty when both names are
    // blank.
    return parts.join(QLatin1Char(' '));
}

// Newest first, undated last, equal dates in the order given; each date read once rather than at
// every comparison.
void sortNewestFirst(QList<Json> &notes)
{
    QList<std::pair<QString, qsizetype>> order;
    order.reserve(notes.size());
    for (qsizetype i = 0; i < notes.size(); ++i)
        order.append({dateText(notes.at(i)), i});
    // The empty text of an undated note is less than any date text, so the descending comparison
    // puts it last.
    std::stable_sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<Json> sorted;
    sorted.reserve(notes.size());
    for (const auto &[date, i] : std::as_const(order))
        sorted.append(std::move(notes[i]));
    notes = std::move(sorted);
}

bool lowerLess(const QString &a, const QString &b)
{
    return a.toLower() < b.toLower();
}

QString counted(qsizetype count, const QString &one, const QString &many)
{
    // Counts 0 and 1 take the singular form, as in "0 note", "1 note" and "2 notes".
    return QString::number(count) + QLatin1Char(' ') + (count >= 2 ? many : one);
}

} // namespace

QString NotesGrouping::text(const Json &value, const QString &fallback)
{
    if (!present(value))
        return fallback;
    // A text that is only whitespace falls back as if it were missing.
    const QString result = record_fields::textForm(value).trimmed();
    return result.isEmpty() ? fallback : result;
}

QString NotesGrouping::person(const std::optional<Json> &pupil)
{
    return pupil ? personOf(*pupil) : QString();
}

QString NotesGrouping::score(const Json &value)
{
    // Integers are written exactly.
    if (value.is_number_integer())
        return record_fields::numberText(value);
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // A whole float is written without decimals: 15.0 gives "15".
        if (number == std::round(number))
            return QString::number(number, 'f', 0);
        // The value is rounded to two decimals and trailing zeros are cut: 12.5 gives "12.50" and
        // then "12.5"; 12.999 gives "13.00", then "13." and then "13".
        QString written = QString::number(number, 'f', 2);
        while (written.endsWith(QLatin1Char('0')))
            written.chop(1);
        if (written.endsWith(QLatin1Char('.')))
            written.chop(1);
        return written;
    }
    // Strings and other values go through text; a missing score shows "—".
    return text(value, kNoScore);
}

QString NotesGrouping::formatDate(const Json &value)
{
    const QString written = text(value, QString());
    const auto digits = [&written](qsizetype from, qsizetype count) {
        for (qsizetype i = from; i < from + count; ++i) {
            if (i >= written.size() || written.at(i) < QLatin1Char('0') || written.at(i) > QLatin1Char('9'))
                return false;
        }
        return true;
    };
    // Requires four digits, '-', two digits, '-', two digits at the start. digits checks bounds,
    // so a short text fails without reading past its end.
    const bool isoDate = digits(0, 4) && written.size() >= 10 && written.at(4) == QLatin1Char('-') && digits(5, 2) &&
                         written.at(7) == QLatin1Char('-') && digits(8, 2);
    if (!isoDate)
        return written;
    // Text after the first ten characters, such as a time, is dropped; "YYYY-MM-DD…" becomes
    // "DD/MM/YYYY".
    return written.mid(8, 2) + QLatin1Char('/') + written.mid(5, 2) + QLatin1Char('/') + written.left(4);
}

QList<NotesGrouping::StudentNotes> NotesGrouping::groupNotesByStudent(QList<Json> notes)
{
    QList<StudentNotes> groups;
    QHash<QString, qsizetype> byKey;
    // notes is taken by value, so each record can be moved into its group.
    for (Json &note : notes) {
        const Json &pupil = memberOf(note, "student");
        QString name = personOf(pupil);
        if (name.isEmpty())
            name = kUnknownStudent;
        const Json &id = memberOf(pupil, "id");
        const QString key = present(id) ? idKey(id) : QStringLiteral("name:") + name.toLower();
        auto found = byKey.constFind(key);
        if (found == byKey.cend()) {
            // An index is stored rather than a pointer, because groups grows as new keys appear.
            found = byKey.insert(key, groups.size());
            groups.append(StudentNotes{key, name, {}});
        }
        groups[*found].notes.append(std::move(note));
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const StudentNotes &a, const StudentNotes &b) { return lowerLess(a.name, b.name); });
    return groups;
}

QList<NotesGrouping::SubjectNotes> NotesGrouping::groupNotes(QList<Json> notes)
{
    QList<SubjectNotes> subjects;
    QHash<QString, qsizetype> subjectByKey;
    // Parallel to subjects: periodByKey[i] indexes the periods of subjects[i], and both lists are
    // appended together.
    QList<QHash<QString, qsizetype>> periodByKey;
    for (Json &note : notes) {
        const Json &subjectMap = memberOf(note, "subject");
        const QString name = subjectName(subjectMap);
        const QString key = subjectKey(subjectMap, name);
        auto subject = subjectByKey.constFind(key);
        if (subject == subjectByKey.cend()) {
            subject = subjectByKey.insert(key, subjects.size());
            subjects.append(SubjectNotes{key, name, {}});
            periodByKey.append(QHash<QString, qsizetype>());
        }
        // These references are used only within this iteration, before subjects can grow again.
        SubjectNotes &group = subjects[*subject];
        QHash<QString, qsizetype> &periods = periodByKey[*subject];

        // The period is read here, before the note is moved into its group below.
        const PeriodOfNote period = periodOf(note);
        auto found = periods.constFind(period.key);
        if (found == periods.cend()) {
            found = periods.insert(period.key, group.periods.size());
            group.periods.append(PeriodNotes{period.key, period.label, period.position, {}});
        }
        group.periods[*found].notes.append(std::move(note));
    }

    for (SubjectNotes &subject : subjects) {
        for (PeriodNotes &period : subject.periods)
            sortNewestFirst(period.notes);
        // The sort is stable, so periods with equal position and label keep their first-seen
        // order.
        std::stable_sort(subject.periods.begin(), subject.periods.end(),
                         [](const PeriodNotes &a, const PeriodNotes &b) {
            if (a.position != b.position)
                return a.position < b.position;
            return lowerLess(a.label, b.label);
        });
    }
    std::stable_sort(subjects.begin(), subjects.end(),
                     [](const SubjectNotes &a, const SubjectNotes &b) { return lowerLess(a.name, b.name); });
    return subjects;
}

QString NotesGrouping::studentSummary(const QList<Json> &notes)
{
    QSet<QString> subjects;
    for (const Json &note : notes) {
        const Json &subject = memberOf(note, "subject");
        // The same keying as groupNotes, so this count matches the number of subject groups.
        subjects.insert(subjectKey(subject, subjectName(subject)));
    }
    // For example, "3 matières · 12 notes".
    return counted(subjects.size(), QStringLiteral("matière"), QStringLiteral("matières")) + kSeparator +
           counted(notes.size(), QStringLiteral("note"), QStringLiteral("notes"));
}

QString NotesGrouping::subjectSummary(const SubjectNotes &subject)
{
    qsizetype notes = 0;
    for (const PeriodNotes &period : subject.periods)
        notes += period.notes.size();
    return counted(notes, QStringLiteral("note"), QStringLiteral("notes")) + kSeparator +
           counted(subject.periods.size(), QStringLiteral("période"), QStringLiteral("périodes"));
}

NotesGrouping::NoteTexts NotesGrouping::noteTexts(const Json &note)
{
    // The fields come in this order: the evaluation type (else "Évaluation"), the formatted date
    // and the score.
    return {text(memberOf(note, "evaluation_type"), kUnknownEvaluation), formatDate(memberOf(note, "evaluation_date")),
            score(memberOf(note, "score"))};
}

QString NotesGrouping::recordKey(const Json &note)
{
    const Json &id = memberOf(note, "id");
    return present(id) ? idKey(id) : QString();
}

QList<Json> NotesGrouping::noteList(const QVariant &notes)
{
    QList<Json> list;
    const Json values = qmlvalues::toJson(notes);
    // A value that is not an array gives an empty list.
    if (values.is_array()) {
        for (const Json &note : values)
            list.append(note);
    }
    return list;
}
