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
// worked out the first time the row is asked for and kept until the records change, so a long
// list costs only the rows that are on screen.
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
        IndexRole,
    };

    explicit ModuleRecordModel(QObject *parent = nullptr);

    void setRecords(const QString &moduleKey, QList<Json> records);
    // The record of a row in [0, count()).
    const Json &record(int row) const { return m_records.at(row); }
    // The record as a QML value; null outside the rows.
    Q_INVOKABLE QVariant recordAt(int row) const;

    int count() const { return static_cast<int>(m_records.size()); }
    QString moduleKey() const { return m_moduleKey; }
    QString iconName() const { return m_iconName; }
    QString iconStyle() const { return m_iconStyle; }

    // The details on one line, as the table shows them.
    static QString tableDetails(const QString &details);
    // Rows whose view has been worked out since the records were last set.
    int computedViews() const;

    // The record is a notification or message not read yet: "is_read" is exactly false.
    static bool isUnread(const Json &record);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();
    void moduleChanged();

private:
    const RecordView &viewAt(int row) const;

    QString m_moduleKey;
    QString m_iconName;
    QString m_iconStyle;
    QList<Json> m_records;
    mutable QList<std::optional<RecordView>> m_views;
};
