#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

#include <optional>

class SessionController;

namespace screens {
class LoadTracker;
}

// The library page: the works and loans of the last overview, and the four actions of librarians
// and administrators (a work, a copy, a loan, a return), each through its own dialog. The page
// keeps showing the last overview while a reload runs or after one failed.
class QUILLMAR_EXPORT LibraryScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_MOC_INCLUDE("controllers/session_controller.h")
    Q_PROPERTY(SessionController *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY contentChanged)
    // The message of the last failed load; empty once a load succeeds.
    Q_PROPERTY(QString error READ error NOTIFY contentChanged)
    // [{title, subtitle}] in the server's order.
    Q_PROPERTY(QVariantList books READ books NOTIFY contentChanged)
    // [{open, title, subtitle, returnLine}] in the server's order, open and returned alike.
    Q_PROPERTY(QVariantList loans READ loans NOTIFY contentChanged)
    Q_PROPERTY(bool canManage READ canManage NOTIFY sessionChanged)
    Q_PROPERTY(bool showsSpinner READ showsSpinner NOTIFY contentChanged)
    Q_PROPERTY(bool showsEmpty READ showsEmpty NOTIFY contentChanged)
    QML_ELEMENT

public:
    explicit LibraryScreenState(QObject *parent = nullptr);
    ~LibraryScreenState() override;

    SessionController *session() const { return m_session; }
    void setSession(SessionController *session);
    bool loading() const { return m_loading; }
    QString error() const { return m_error.value_or(QString()); }
    QVariantList books() const;
    QVariantList loans() const;
    bool canManage() const;
    bool showsSpinner() const { return m_loading && m_library.empty(); }
    bool showsEmpty() const;
    const Json &overview() const { return m_library; }

    // Reloads the overview; the task ends with the load (the pull waits for it).
    Q_INVOKABLE QCoro::QmlTask load();
    QCoro::Task<> reload();
    // The add button: the sheet of the four actions, then the chosen one's dialog.
    Q_INVOKABLE void openActions();
    QCoro::Task<> actionsFlow();
    // One action's dialog ("book", "copy", "loan" or "return"); reloads once it was saved.
    Q_INVOKABLE void startAction(const QString &key);
    QCoro::Task<> action(QString key);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void sessionChanged();
    void contentChanged();

private:
    QPointer<SessionController> m_session;
    screens::LoadTracker *m_loads = nullptr;
    bool m_loading = true;
    std::optional<QString> m_error;
    Json m_library = Json::object();
};
