#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <optional>
#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

class SessionController;
namespace screens {
class LoadTracker;
}

// The orientation records the server returns for the signed-in user, and for administrators
// the form that creates or edits one. Loads when its properties are set; reads the user's roles
// whenever the view asks, without following the session.
class QUILLMAR_EXPORT OrientationScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_MOC_INCLUDE("controllers/session_controller.h")
    Q_PROPERTY(SessionController *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(bool canManage READ canManage NOTIFY sessionChanged)
    Q_PROPERTY(QString title READ title NOTIFY sessionChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY contentChanged)
    // The last failed load's message; "" once a load succeeds.
    Q_PROPERTY(QString error READ error NOTIFY contentChanged)
    // "spinner" while the first records are awaited, "list" otherwise.
    Q_PROPERTY(QString content READ content NOTIFY contentChanged)
    Q_PROPERTY(bool showsEmpty READ showsEmpty NOTIFY contentChanged)
    // [{title, lines}] of the records, in the server's order.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY recordsChanged)
    QML_ELEMENT

public:
    explicit OrientationScreenState(QObject *parent = nullptr);
    ~OrientationScreenState() override;

    SessionController *session() const { return m_session; }
    void setSession(SessionController *session);

    bool canManage() const;
    QString title() const;
    bool loading() const { return m_loading; }
    QString error() const { return m_error.value_or(QString()); }
    QString content() const;
    bool showsEmpty() const { return !m_loading && m_records.isEmpty(); }
    QVariantList cards() const;
    const QList<Json> &records() const { return m_records; }

    // Loads the records; the task ends with the load (the pull-to-refresh waits for it).
    Q_INVOKABLE QCoro::QmlTask load();
    // Opens the form on a new record, or on the record at `index` of the cards.
    Q_INVOKABLE void add();
    Q_INVOKABLE void edit(int index);

    // The operations themselves, for the actions above and for tests that await them.
    QCoro::Task<> reload();
    QCoro::Task<> editFlow(std::optional<Json> record);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void sessionChanged();
    void contentChanged();
    void recordsChanged();

private:
    void setLoading(bool loading);

    QPointer<SessionController> m_session;
    QList<Json> m_records;
    bool m_loading = true;
    std::optional<QString> m_error;
    // Loads may overlap (a pull during the first load, the reload after a save): only the one
    // started last decides what is shown, and the spinner stays until every one has ended.
    screens::LoadTracker *m_loads;
    // Set while the form's lists are fetched, so that a second press opens no second sheet.
    bool m_preparingForm = false;
};
