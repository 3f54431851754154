#pragma once

#include "services/protected_storage.h"

#include <QtCore/QHash>

// Protected storage kept in memory, for tests that are not about the storage itself.
class MemoryProtectedStorage : public ProtectedStorage {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    const QHash<QString, QString> &values() const { return m_values; }

private:
    QHash<QString, QString> m_values;
};
