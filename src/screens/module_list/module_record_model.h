#pragma once

#include "quillmar_export.h"
#include "screens/module_list/record_view.h"
#include "services/json.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The records of one module as the card list and the wide table show them. A row's view is
// worked out the first time the row is asked for and kept until its record changes, so a long
// list costs only the rows that are on screen. New records of the same module update the rows in
// place: a record kept from one load to the next (the same "id", or the same content when it has
// none) keeps its row, so its card stays on screen and does not enter again.
class QUILLMAR_EXPORT ModuleRecordModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QString moduleKey READ moduleKey NOTIFY moduleChanged)
    // The module's catalogue icon for the cards: its name and "filled", "outlined" or "round".
    Q_PROPERTY(QString iconName READ iconName NOTIFY moduleChanged)
    Q_PROPERTY(QString iconStyle READ iconStyle NOTIFY moduleChanged)
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the module list's state")

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        DetailsRole,
        TableDetailsRole,
        ValueRole,
        HasValueRole,
        UnreadRole,
        EnteredRole,
    };

    explicit ModuleRecordModel(QObject *parent = nullptr);

    void setRecords(const QString &moduleKey, QList<Json> records);
    // The record of a row in [0, count()).
    const Json &record(int row) const { return m_rows.at(row).record; }
    // The record as a QML value; null outside the rows.
    Q_INVOKABLE QVariant recordAt(int row) const;
    // The row's card has played its entrance: a card made again for it (after scrolling away or a
    // reload) shows at once.
    Q_INVOKABLE void markEntered(int row);

    int count() const { return static_cast<int>(m_rows.size()); }
    QString moduleKey() const { return m_moduleKey; }
    QString iconName() const { return m_iconName; }
    QString iconStyle() const { return m_iconStyle; }

    // The details on one line, as the table shows them.
    static QString tableDetails(const QString &details);
    // Rows whose view has been worked out and is kept.
    int computedViews() const;
    // What tells one record from another across loads: its "id", or its whole content without one.
    static QString identity(const Json &record);

    // The record is a notification or message not read yet: "is_read" is exactly false.
    static bool isUnread(const Json &record);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();
    void moduleChanged();

private:
    struct Row {
        Json record;
        QString identity;
        mutable std::optional<RecordView> view;
        bool entered = false;
    };

    const RecordView &viewAt(int row) const;
    void updateInPlace(QList<Json> records);

    QString m_moduleKey;
    QString m_iconName;
    QString m_iconStyle;
    QList<Row> m_rows;
};
