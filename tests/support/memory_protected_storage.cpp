/*
 * Keeps protected values in a plain hash. Each coroutine finishes at once, since nothing in it
 * awaits.
 */
#include "support/memory_protected_storage.h"

QCoro::Task<std::optional<QString>> MemoryProtectedStorage::read(QString key)
{
    const auto it = m_values.constFind(key);
    // An absent key gives nullopt, which differs from a stored empty value.
    co_return it == m_values.cend() ? std::nullopt : std::optional<QString>(*it);
}

QCoro::Task<> MemoryProtectedStorage::write(QString key, QString value)
{
    m_values.insert(key, value);
    co_return;
}

QCoro::Task<> MemoryProtectedStorage::remove(QString key)
{
    m_values.remove(key);
    co_return;
}
