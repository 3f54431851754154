#pragma once

#include "models/row_list_model.h"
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
    // TileRow in catalogue order.
    Q_PROPERTY(RowListModel *tiles READ tiles CONSTANT)
    QML_ELEMENT

public:
    struct TileRow {
        QString moduleKey;
        QString title;
        QString subtitle;
        QString iconName;
        QString iconStyle;
        // Of its entrance, which follows its place in the grid.
        int delay = 0;
        QString key() const { return moduleKey; }
        static QList<RowRole<TileRow>> roles()
        {
            return {{"moduleKey", &TileRow::moduleKey}, {"title", &TileRow::title},
                    {"subtitle", &TileRow::subtitle},   {"iconName", &TileRow::iconName},
                    {"iconStyle", &TileRow::iconStyle}, {"delay", &TileRow::delay}};
        }
    };

    explicit ModulesScreenState(QObject *parent = nullptr);

    SessionController *session() const { return m_session; }
    void setSession(SessionController *session);
    RowListModel *tiles() const { return m_tiles; }
    const QList<TileRow> &tileRows() const { return m_tiles->rows(); }

    // {columns, aspect, sidePadding, topPadding, bottomPadding, gap, tileWidth, tileHeight}
    Q_INVOKABLE QVariantMap layout(double width) const;
    // Pushes the module's screen as a full page; nothing is read from it when it closes.
    Q_INVOKABLE void open(const QString &key);

signals:
    void sessionChanged();
    void tilesChanged();

private:
    QCoro::Task<> doOpen(QString key);
    void updateTiles();

    QPointer<SessionController> m_session;
    TypedRowModel<TileRow> *m_tiles;
    QMetaObject::Connection m_sessionConnection;
};
