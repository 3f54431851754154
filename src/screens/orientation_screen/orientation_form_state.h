#pragma once

#include "quillmar_export.h"

#include <optional>
#include <qcoro/qcorotask.h>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

class SessionController;

// The orientation form: the pupil and year chosen, the texts it starts from, and the save. The
// starting values are taken once, when the view that declares it is complete; the pupil and the
// year keep them until the user picks or clears another, even when the lookups cannot show them.
// `saved` tells the sheet to close; a refused save leaves everything typed in place.
class QUILLMAR_EXPORT OrientationFormState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_MOC_INCLUDE("controllers/session_controller.h")
    Q_PROPERTY(SessionController *session READ session WRITE setSession NOTIFY sessionChanged)
    // [{id, label}] of the pupils loaded when the form opened.
    Q_PROPERTY(QVariantList students READ students WRITE setStudents NOTIFY listsChanged)
    Q_PROPERTY(QVariantList academicYears READ academicYears WRITE setAcademicYears NOTIFY listsChanged)
    // The record being edited as the server sent it; null for a new one.
    Q_PROPERTY(QVariant record READ record WRITE setRecord NOTIFY recordChanged)
    // The lookups' starting options: null when the list does not hold the pupil or the year.
    Q_PROPERTY(QVariant selectedStudent READ selectedStudent NOTIFY startChanged)
    Q_PROPERTY(QVariant selectedYear READ selectedYear NOTIFY startChanged)
    Q_PROPERTY(QString initialProject READ initialProject NOTIFY startChanged)
    Q_PROPERTY(QString initialChoices READ initialChoices NOTIFY startChanged)
    Q_PROPERTY(QString initialRecommendation READ initialRecommendation NOTIFY startChanged)
    Q_PROPERTY(QString initialDecision READ initialDecision NOTIFY startChanged)
    // The chosen pupil's id, or null.
    Q_PROPERTY(QVariant studentId READ studentIdValue NOTIFY choiceChanged)
    Q_PROPERTY(QString year READ year NOTIFY choiceChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    QML_ELEMENT

public:
    explicit OrientationFormState(QObject *parent = nullptr);

    SessionController *session() const { return m_session; }
    void setSession(SessionController *session);
    QVariantList students() const { return m_students; }
    void setStudents(const QVariantList &students);
    QVariantList academicYears() const { return m_academicYears; }
    void setAcademicYears(const QVariantList &years);
    QVariant record() const { return m_record; }
    void setRecord(const QVariant &record);

    QVariant selectedStudent() const;
    QVariant selectedYear() const;
    QString initialProject() const { return m_initialProject; }
    QString initialChoices() const { return m_initialChoices; }
    QString initialRecommendation() const { return m_initialRecommendation; }
    QString initialDecision() const { return m_initialDecision; }
    std::optional<qint64> studentId() const { return m_studentId; }
    QVariant studentIdValue() const;
    QString year() const { return m_year; }
    bool saving() const { return m_saving; }

    // A pupil option picked in the lookup, or null when the field was emptied.
    Q_INVOKABLE void selectStudent(const QVariant &option);
    // A year picked in the lookup, or null when the field was emptied.
    Q_INVOKABLE void selectYear(const QVariant &option);
    // Sends the record with the four texts as typed (the client trims them). Without a pupil or a
    // year nothing is sent and nothing is said.
    Q_INVOKABLE void save(const QString &project, const QString &choices, const QString &recommendation,
                          const QString &decision);

    QCoro::Task<> saveFlow(QString project, QString choices, QString recommendation, QString decision);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void sessionChanged();
    void listsChanged();
    void recordChanged();
    void startChanged();
    void choiceChanged();
    void savingChanged();
    void saved();

private:
    QStringList yearTexts() const;
    QList<qint64> studentIds() const;
    void setSaving(bool saving);

    QPointer<SessionController> m_session;
    QVariantList m_students;
    QVariantList m_academicYears;
    QVariant m_record;
    bool m_started = false;
    // The values the lookups start from, kept apart from the choice that the user may change.
    std::optional<qint64> m_initialStudentId;
    QString m_initialYear;
    QString m_initialProject;
    QString m_initialChoices;
    QString m_initialRecommendation;
    QString m_initialDecision;
    std::optional<qint64> m_studentId;
    QString m_year;
    bool m_saving = false;
};
