#pragma once

#include "models/row_list_model.h"
#include "quillmar_export.h"
#include "screens/common/loadable_screen_state.h"
#include "services/json.h"

#include <optional>
#include <qcoro/qcorotask.h>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

// A record's card: the pupil and the year, then only the lines that have something to say. Told
// apart from the others by what it shows.
struct OrientationCardRow {
    QString title;
    QStringList lines;

    static QList<RowRole<OrientationCardRow>> roles()
    {
        return {{"title", &OrientationCardRow::title}, {"lines", &OrientationCardRow::lines}};
    }
};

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
    // OrientationCardRow of the records, in the server's order.
    Q_PROPERTY(RowListModel *cards READ cardModel CONSTANT)
    QML_ELEMENT

public:
    explicit OrientationScreenState(QObject *parent = nullptr);
    ~OrientationScreenState() override;

    bool canManage() const;
    QString title() const;
    QString content() const;
    bool showsEmpty() const { return !loading() && m_records.isEmpty(); }
    RowListModel *cardModel() { return &m_cards; }
    const QList<OrientationCardRow> &cards() const { return m_cards.rows(); }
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
    TypedRowModel<OrientationCardRow> m_cards{this};
};
