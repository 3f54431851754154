#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

class SessionController;

// The publish and edit dialog's texts and its save. The screen makes one per opened dialog and
// ends it when the dialog closes: an answer that arrives after that touches nothing. `saved`
// tells the dialog to close with true; a refused save keeps everything typed.
class QUILLMAR_EXPORT AnnouncementFormState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool editing READ editing CONSTANT)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY textsChanged)
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY textsChanged)
    // The audience as typed or picked; sent trimmed and lower-cased, matching a key or not.
    Q_PROPERTY(QString target READ target WRITE setTarget NOTIFY textsChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    // The audience keys and their labels, in the order the suggestions list them.
    Q_PROPERTY(QStringList audienceKeys READ audienceKeys CONSTANT)
    Q_PROPERTY(QStringList audienceLabels READ audienceLabels CONSTANT)
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the announcements screen")

public:
    // Without an announcement the dialog publishes a new one.
    AnnouncementFormState(SessionController *session, std::optional<Json> announcement, QObject *parent = nullptr);

    bool editing() const { return m_announcement.has_value(); }
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString content() const { return m_content; }
    void setContent(const QString &content);
    QString target() const { return m_target; }
    void setTarget(const QString &target);
    bool saving() const { return m_saving; }

    QStringList audienceKeys() const;
    QStringList audienceLabels() const;

    // Positions in audienceKeys of the audiences that the typed text suggests.
    Q_INVOKABLE QList<int> suggestionIndices(const QString &typed) const;
    Q_INVOKABLE void save();
    QCoro::Task<> saveFlow();

    // The dialog is gone: nothing may show or change any more.
    void end();

signals:
    void textsChanged();
    void savingChanged();
    void saved();

private:
    bool open() const { return !m_ended; }
    void setSaving(bool saving);

    QPointer<SessionController> m_session;
    std::optional<Json> m_announcement;
    QString m_title;
    QString m_content;
    QString m_target;
    bool m_saving = false;
    bool m_ended = false;
};
