#pragma once

#include "quillmar_export.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

class SessionController;

// The new-pupil form: its class and gender choices, its messages, and the creation itself.
// `created` tells the sheet to close; a refused creation leaves everything typed in place.
class QUILLMAR_EXPORT StudentFormState : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("controllers/session_controller.h")
    Q_PROPERTY(SessionController *session READ session WRITE setSession NOTIFY sessionChanged)
    // [{label, id}] of the classes loaded when the form opened.
    Q_PROPERTY(QVariantList classes READ classes WRITE setClasses NOTIFY classesChanged)
    Q_PROPERTY(int classIndex READ classIndex WRITE setClassIndex NOTIFY choicesChanged)
    Q_PROPERTY(int genderIndex READ genderIndex WRITE setGenderIndex NOTIFY choicesChanged)
    Q_PROPERTY(QVariantList genderOptions READ genderOptions CONSTANT)
    Q_PROPERTY(QString classError READ classError NOTIFY choicesChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    QML_ELEMENT

public:
    explicit StudentFormState(QObject *parent = nullptr);

    SessionController *session() const { return m_session; }
    void setSession(SessionController *session);
    QVariantList classes() const { return m_classes; }
    void setClasses(const QVariantList &classes);
    int classIndex() const { return m_classIndex; }
    void setClassIndex(int index);
    int genderIndex() const { return m_genderIndex; }
    void setGenderIndex(int index);
    QVariantList genderOptions() const;
    QString classError() const { return m_classError; }
    bool saving() const { return m_saving; }
    QString error() const { return m_error.value_or(QString()); }

    std::optional<qint64> classId() const;
    std::optional<QString> gender() const;

    Q_INVOKABLE QString requiredMessage(const QString &text) const;
    // Shows the class message under "Classe"; true when a class is chosen.
    Q_INVOKABLE bool validateClass();
    // Creates the pupil from the texts as typed (the client trims them); the view has validated
    // the text fields first.
    Q_INVOKABLE void submit(const QString &matricule, const QString &lastName, const QString &firstName);

    QCoro::Task<> submitFlow(QString matricule, QString lastName, QString firstName);

signals:
    void sessionChanged();
    void classesChanged();
    void choicesChanged();
    void stateChanged();
    void created();

private:
    QPointer<SessionController> m_session;
    QVariantList m_classes;
    int m_classIndex = -1;
    int m_genderIndex = -1;
    QString m_classError;
    bool m_saving = false;
    std::optional<QString> m_error;
};
