#pragma once

#include "models/row_list_model.h"
#include "quillmar_export.h"
#include "screens/common/loadable_screen_state.h"
#include "services/json.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// A contract's card; `signedBy` is empty when the card leaves its line out.
struct ProjectContractRow {
    std::optional<qint64> id;
    QString title;
    QString line;
    QString statusLabel;
    QString statusColor;
    QString signedBy;
    bool isSigned = false;

    // Null without an id.
    QVariant contractId() const { return id ? QVariant::fromValue(*id) : QVariant::fromValue(nullptr); }
    // A contract without an id is known by who it is for and what it covers.
    QVariant key() const { return id ? QVariant::fromValue(*id) : QVariant(QStringList{title, line}); }
    static QList<RowRole<ProjectContractRow>> roles()
    {
        return {{"contractId", &ProjectContractRow::contractId},
                {"title", &ProjectContractRow::title},
                {"line", &ProjectContractRow::line},
                {"statusLabel", &ProjectContractRow::statusLabel},
                {"statusColor", &ProjectContractRow::statusColor},
                {"signedBy", &ProjectContractRow::signedBy},
                {"signed", &ProjectContractRow::isSigned}};
    }
};

// The project contracts of client establishments with their status; each opens its document,
// and an unsigned one gets a new signature link that the administrator copies or opens. Loads
// once its properties are set and on every pull; it does not follow the session.
class QUILLMAR_EXPORT ProjectContractManagementScreenState : public LoadableScreenState {
    Q_OBJECT
    // ProjectContractRow in the server's order.
    Q_PROPERTY(RowListModel *contracts READ contractModel CONSTANT)
    // The ids of the contracts whose signature link is being asked for. Apart from `contracts` so
    // that a request starting or ending leaves the list, its scroll and its menus alone.
    Q_PROPERTY(QVariantList signing READ signingIds NOTIFY signingChanged)
    Q_PROPERTY(bool showsEmpty READ showsEmpty NOTIFY contentChanged)
    QML_ELEMENT

public:
    // Opens an address outside the application; the platform's launcher unless a test replaces it.
    using UrlOpener = std::function<void(const QString &url)>;

    explicit ProjectContractManagementScreenState(QObject *parent = nullptr);
    ~ProjectContractManagementScreenState() override;

    RowListModel *contractModel() { return &m_rows; }
    const QList<ProjectContractRow> &contractRows() const { return m_rows.rows(); }
    const QList<Json> &contractList() const { return m_contracts; }
    bool showsEmpty() const { return !loading() && m_contracts.isEmpty(); }
    QVariantList signingIds() const;
    bool isSigning(qint64 contractId) const { return m_signing.contains(contractId); }

    static void setUrlOpener(UrlOpener opener);

    Q_INVOKABLE void openPdf(int row);
    // A contract whose request is already running gets no second one: a new link voids the last.
    Q_INVOKABLE void requestSignature(int row);
    // The link dialog's two actions; both leave it open.
    Q_INVOKABLE void copyLink(const QString &url);
    Q_INVOKABLE void openLink(const QString &url);

    // The operations themselves, for the actions above and for tests that await them.
    QCoro::Task<> requestSignatureFlow(Json contract);

signals:
    void contentChanged();
    void signingChanged();

protected:
    QCoro::Task<Apply> fetch(QPointer<SessionController> session, const screens::LoadTracker::Load &load) override;

private:
    void setSigning(qint64 contractId, bool signing);
    QCoro::Task<> showSignatureLink(QString url);

    QList<Json> m_contracts;
    QSet<qint64> m_signing;
    TypedRowModel<ProjectContractRow> m_rows{this};
};
