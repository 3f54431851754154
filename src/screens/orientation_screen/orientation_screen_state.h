#pragma once

#include "quillmar_export.h"
#include "screens/common/loadable_screen_state.h"
#include "services/json.h"

#include <optional>
#include <qcoro/qcorotask.h>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

// The orientation records the server returns for the signed-in user, and for administrators
// the form that creates or edits one. Loads when its properties are set; reads the user's roles
// whenever the view asks, without following the session.
class QUILLMAR_EXPORT OrientationScreenState : public LoadableScreenState {
    Q_OBJECT
    Q_PROPERTY(bool canManage READ canManage NOTIFY sessionChanged)
    Q_PROPERTY(QString title READ title NOTIFY sessionChanged)
    // "spinner" while the first records are awaited, "list" otherwise.
    Q_PROPERTY(QString content READ content NOTIFY contentChanged)
    Q_PROPERTY(bool showsEmpty READ showsEmpty NOTIFY contentChanged)
    // [{title, lines}] of the records, in the server's order.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY recordsChanged)
    QML_ELEMENT

public:
    explicit OrientationScreenState(QObject *parent = nullptr);
    ~OrientationScreenState() override;

    bool canManage() const;
    QString title() const;
    QString content() const;
    bool showsEmpty() const { return !loading() && m_records.isEmpty(); }
    QVariantList cards() const;
    const QList<Json> &records() const { return m_records; }

    // Opens the form on a new record, or on the record at `index` of the cards.
    Q_INVOKABLE void add();
    Q_INVOKABLE void edit(int index);

    // The operations themselves, for the actions above and for tests that await them.
    QCoro::Task<> editFlow(std::optional<Json> record);

signals:
    void contentChanged();
    void recordsChanged();

protected:
    QCoro::Task<Apply> fetch(QPointer<SessionController> session, const screens::LoadTracker::Load &load) override;

private:
    QList<Json> m_records;
    // Loads may overlap (a pull during the first load, the reload after a save): only the one
    // started last decides what is shown, and the spinner stays until every one has ended.
    // Set while the form's lists are fetched, so that a second press opens no second sheet.
    bool m_preparingForm = false;
};
