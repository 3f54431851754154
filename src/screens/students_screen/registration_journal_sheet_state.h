#pragma once

#include "models/row_list_model.h"
#include "quillmar_export.h"
#include "screens/common/loadable_screen_state.h"
#include "services/json.h"
#include "services/offline_store.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

class RegistrationConflictStrategy;

// The registration journal: the registrations with their synchronisation state and the
// registration conflicts waiting for a decision. It loads once QML has created it, and again for
// another session; every later load (refresh, or after a decision) replaces both lists at once,
// and a failed one keeps the previous lists behind its message.
class QUILLMAR_EXPORT RegistrationJournalSheetState : public LoadableScreenState {
    Q_OBJECT
    // ConflictRow in the journal's order.
    Q_PROPERTY(RowListModel *conflicts READ conflicts CONSTANT)
    Q_PROPERTY(QString conflictHeading READ conflictHeading NOTIFY conflictsChanged)
    // RegistrationRow in the list's order.
    Q_PROPERTY(RowListModel *registrations READ registrations CONSTANT)
    QML_ELEMENT

public:
    enum class Decision { KeepServer, MergeLocal };
    Q_ENUM(Decision)

    struct ConflictRow {
        QString operationId;
        QString message;
        QString serverLine;
        QString localLine;
        bool deciding = false;
        QString key() const { return operationId; }
        static QList<RowRole<ConflictRow>> roles()
        {
            return {{"operationId", &ConflictRow::operationId},
                    {"message", &ConflictRow::message},
                    {"serverLine", &ConflictRow::serverLine},
                    {"localLine", &ConflictRow::localLine},
                    {"deciding", &ConflictRow::deciding}};
        }
    };
    struct RegistrationRow {
        QString title;
        QString subtitle;
        QString icon;
        QString status;
        QString statusLabel;
        static QList<RowRole<RegistrationRow>> roles()
        {
            return {{"title", &RegistrationRow::title},
                    {"subtitle", &RegistrationRow::subtitle},
                    {"icon", &RegistrationRow::icon},
                    {"status", &RegistrationRow::status},
                    {"statusLabel", &RegistrationRow::statusLabel}};
        }
    };

    explicit RegistrationJournalSheetState(QObject *parent = nullptr);

    const QList<Json> &registrationRows() const { return m_registrations; }
    const QList<OfflineConflict> &conflictList() const { return m_conflicts; }
    RowListModel *conflicts() const { return m_conflictRows; }
    QString conflictHeading() const;
    RowListModel *registrations() const { return m_registrationRows; }
    // A decision on this conflict was sent and has not ended yet.
    bool isDeciding(const QString &operationId) const { return m_deciding.contains(operationId); }

    // "Actualiser": completes when the load has ended.
    Q_INVOKABLE QCoro::QmlTask refresh();
    // One of a card's two buttons; ignored while a decision on the same conflict still runs.
    Q_INVOKABLE void resolve(const QString &operationId, Decision decision);

    // The operation itself, for the action above and for tests that await it.
    QCoro::Task<> decide(OfflineConflict conflict, RegistrationConflictStrategy strategy);

signals:
    void conflictsChanged();
    void registrationsChanged();

protected:
    QCoro::Task<Apply> fetch(QPointer<SessionController> session, const screens::LoadTracker::Load &load) override;
    void sessionReplaced() override;

private:
    void setDeciding(const QString &operationId, bool deciding);
    void updateConflictRows();
    void updateRegistrationRows();

    QList<Json> m_registrations;
    QList<OfflineConflict> m_conflicts;
    QSet<QString> m_deciding;
    TypedRowModel<ConflictRow> *m_conflictRows;
    TypedRowModel<RegistrationRow> *m_registrationRows;
};
