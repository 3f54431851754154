#pragma once

#include "quillmar_export.h"

#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

class SessionController;

// The module grid's state: the tiles of the signed-in user, re-read whenever the session
// notifies, the layout for the width the view is given, and the opening of a module.
class QUILLMAR_EXPORT ModulesScreenState : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("controllers/session_controller.h")
    Q_PROPERTY(SessionController *session READ session WRITE setSession NOTIFY sessionChanged REQUIRED)
    // [{key, title, subtitle, iconName, iconStyle, delay}] in catalogue order.
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY tilesChanged)
    QML_ELEMENT

public:
    explicit ModulesScreenState(QObject *parent = nullptr);

    SessionController *session() const { return m_session; }
    void setSession(SessionController *session);
    QVariantList tiles() const;

    // {columns, aspect, sidePadding, topPadding, bottomPadding, gap, tileWidth, tileHeight}
    Q_INVOKABLE QVariantMap layout(double width) const;
    // Pushes the module's screen as a full page; nothing is read from it when it closes.
    Q_INVOKABLE void open(const QString &key);

signals:
    void sessionChanged();
    void tilesChanged();

private:
    QCoro::Task<> doOpen(QString key);

    QPointer<SessionController> m_session;
    QMetaObject::Connection m_sessionConnection;
};
