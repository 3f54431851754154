#pragma once

#include "quillmar_export.h"
#include "services/json.h"
#include "services/offline_store.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

#include <optional>

namespace screens {
class LoadTracker;
}

class RegistrationConflictStrategy;
class SessionController;

// The registration journal: the registrations with their synchronisation state and the
// registration conflicts waiting for a decision. It loads once QML has created it; every later
// load (refresh, or after a decision) replaces both lists at once, and a failed one keeps the
// previous lists behind its message.
class QUILLMAR_EXPORT RegistrationJournalSheetState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_MOC_INCLUDE("controllers/session_controller.h")
    Q_PROPERTY(SessionController *session READ session WRITE setSession NOTIFY sessionChanged REQUIRED)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    // [{operationId, message, serverLine, localLine, deciding}] in the journal's order.
    Q_PROPERTY(QVariantList conflicts READ conflictValues NOTIFY conflictsChanged)
    Q_PROPERTY(QString conflictHeading READ conflictHeading NOTIFY conflictsChanged)
    // [{title, subtitle, icon, status, statusLabel}] in the list's order.
    Q_PROPERTY(QVariantList registrations READ registrationValues NOTIFY registrationsChanged)
    QML_ELEMENT

public:
    enum class Decision { KeepServer, MergeLocal };
    Q_ENUM(Decision)

    explicit RegistrationJournalSheetState(QObject *parent = nullptr);

    SessionController *session() const { return m_session; }
    void setSession(SessionController *session);
    bool loading() const;
    QString error() const { return m_error.value_or(QString()); }
    const QList<Json> &registrationRows() const { return m_registrations; }
    const QList<OfflineConflict> &conflictList() const { return m_conflicts; }
    QVariantList conflictValues() const;
    QString conflictHeading() const;
    QVariantList registrationValues() const;
    // A decision on this conflict was sent and has not ended yet.
    bool isDeciding(const QString &operationId) const { return m_deciding.contains(operationId); }

    // "Actualiser": completes when the load has ended.
    Q_INVOKABLE QCoro::QmlTask refresh();
    // One of a card's two buttons; ignored while a decision on the same conflict still runs.
    Q_INVOKABLE void resolve(const QString &operationId, Decision decision);

    // The operations themselves, for the actions above and for tests that await them.
    QCoro::Task<> load();
    QCoro::Task<> decide(OfflineConflict conflict, RegistrationConflictStrategy strategy);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void sessionChanged();
    void loadingChanged();
    void errorChanged();
    void conflictsChanged();
    void registrationsChanged();

private:
    // The load itself; gives the message of its failure, nothing when it succeeded.
    QCoro::Task<std::optional<QString>> loadLists();
    void setError(std::optional<QString> error);
    void setDeciding(const QString &operationId, bool deciding);

    QPointer<SessionController> m_session;
    QList<Json> m_registrations;
    QList<OfflineConflict> m_conflicts;
    // A refresh and the reload after a decision overlap: only the latest may fill the lists.
    screens::LoadTracker *m_loads;
    std::optional<QString> m_error;
    QSet<QString> m_deciding;
    bool m_completed = false;
};
