#pragma once

#include "quillmar_export.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <concepts>
#include <functional>
#include <optional>
#include <utility>

// A list that a state hands to QML, one row per entry, each field a named role. Delegates read
// the fields through `required property` declarations, so a field the model does not have fails
// the delegate instead of showing an empty text.
//
// A new load updates the rows in place: a row kept from one load to the next (the same key, or
// the same role values when its rows have no key) keeps its place in the model, moved if need
// be, with a change of its values told role by role. Its delegate stays on screen, with its
// focus and what the user was doing in it.
class QUILLMAR_EXPORT RowListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a screen's state")

public:
    int count() const { return static_cast<int>(m_entries.size()); }
    // The row's roles by name, for script code that hands a whole row on; empty outside the rows.
    Q_INVOKABLE QVariantMap get(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

protected:
    explicit RowListModel(QList<QByteArray> names, QObject *parent);

    // One row as the model compares and shows it: its role values in the order of the role names,
    // and its key when its rows have one.
    struct Entry {
        QVariantList values;
        std::optional<QVariant> key;
    };

    // Brings the rows to `incoming`, calling the hooks below so that the typed rows follow, each
    // between the begin and end of the change it belongs to.
    void update(QList<Entry> incoming);

    virtual void removeRowsAt(int first, int last) = 0;
    // Puts the incoming rows [from, from + length) at `row`.
    virtual void insertRowsAt(int row, int from, int length) = 0;
    virtual void moveRowTo(int from, int to) = 0;
    virtual void replaceRowAt(int row, int from) = 0;

private:
    static QByteArray identity(const Entry &entry);

    QList<QByteArray> m_roleNames;
    QList<Entry> m_entries;
    QList<QByteArray> m_identities;
};

// One role of a row struct: its name in QML and how it is read, a member (`&Row::title`), a
// getter (`&Row::label`) or any function of the row.
template <typename Row> struct RowRole {
    template <typename Read>
    requires std::invocable<const Read &, const Row &> RowRole(const char *roleName, Read reader)
        : name(roleName)
        , value([read = std::move(reader)](const Row &row) { return QVariant::fromValue(std::invoke(read, row)); })
    {
    }

    QByteArray name;
    std::function<QVariant(const Row &)> value;
};

// Rows with a `key()` are told apart by it across loads; others by their role values, which must
// then be plain values (texts, numbers, flags and lists of them) rather than objects.
template <typename Row>
concept KeyedRow = requires(const Row &row)
{
    row.key();
};

// The model of a list of `Row`, a struct that declares its roles next to its fields:
//
//     struct BusRow {
//         QString id;
//         QString title;
//         int seats = 0;
//         QString key() const { return id; }
//         static QList<RowRole<BusRow>> roles() { return {{"title", &BusRow::title}, {"seats", &BusRow::seats}}; }
//     };
//     TypedRowModel<BusRow> m_buses;  ...  m_buses.setRows(rows);
template <typename Row> class TypedRowModel final : public RowListModel {
public:
    explicit TypedRowModel(QObject *parent = nullptr) : TypedRowModel(Row::roles(), parent) {}

    const QList<Row> &rows() const { return m_rows; }
    // The row at `row`, in [0, count()).
    const Row &at(int row) const { return m_rows.at(row); }

    void setRows(QList<Row> rows)
    {
        QList<Entry> entries;
        entries.reserve(rows.size());
        for (const Row &row : rows)
            entries.append(entryOf(row));
        m_incoming = std::move(rows);
        update(std::move(entries));
        m_incoming.clear();
    }
    void clear() { setRows({}); }

private:
    TypedRowModel(QList<RowRole<Row>> roles, QObject *parent)
        : RowListModel(namesOf(roles), parent), m_roles(std::move(roles))
    {
    }

    static QList<QByteArray> namesOf(const QList<RowRole<Row>> &roles)
    {
        QList<QByteArray> names;
        names.reserve(roles.size());
        for (const RowRole<Row> &role : roles)
            names.append(role.name);
        return names;
    }

    Entry entryOf(const Row &row) const
    {
        Entry entry;
        entry.values.reserve(m_roles.size());
        for (const RowRole<Row> &role : m_roles)
            entry.values.append(role.value(row));
        if constexpr (KeyedRow<Row>)
            entry.key = QVariant::fromValue(row.key());
        return entry;
    }

    void removeRowsAt(int first, int last) override { m_rows.remove(first, last - first + 1); }
    void insertRowsAt(int row, int from, int length) override
    {
        for (int offset = 0; offset < length; ++offset)
            m_rows.insert(row + offset, std::move(m_incoming[from + offset]));
    }
    void moveRowTo(int from, int to) override { m_rows.move(from, to); }
    void replaceRowAt(int row, int from) override { m_rows[row] = std::move(m_incoming[from]); }

    QList<RowRole<Row>> m_roles;
    QList<Row> m_rows;
    // The rows of the load under way, taken from as the model places them.
    QList<Row> m_incoming;
};
