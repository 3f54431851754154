/*
 * Keeps one optional key behind a mutex and counts calls to loadKey and storeKey. Before any
 * failure, each call records the thread that made it.
 */
#include "support/in_memory_key_vault.h"

std::optional<KeyBytes> InMemoryKeyVault::loadKey()
{
    // The count is taken before the lock and before the unreachable check, so failed calls count
    // too. The counters are atomics and need no lock.
    ++m_loads;
    const std::lock_guard lock(m_mutex);
    m_lastCaller = std::this_thread::get_id();
    if (m_unreachable)
        throw KeyVaultError("in-memory key vault: service unreachable");
    return m_key;
}

void InMemoryKeyVault::storeKey(const KeyBytes &key)
{
    ++m_stores;
    const std::lock_guard lock(m_mutex);
    m_lastCaller = std::this_thread::get_id();
    if (m_unreachable)
        throw KeyVaultError("in-memory key vault: service unreachable");
    m_key = key;
}

std::optional<KeyBytes> InMemoryKeyVault::key() const
{
    const std::lock_guard lock(m_mutex);
    return m_key;
}

void InMemoryKeyVault::setKey(std::optional<KeyBytes> key)
{
    const std::lock_guard lock(m_mutex);
    m_key = std::move(key);
}

std::thread::id InMemoryKeyVault::lastCaller() const
{
    const std::lock_guard lock(m_mutex);
    return m_lastCaller;
}
