#pragma once

#include "services/key_vault.h"

#include <atomic>
#include <mutex>
#include <thread>

// A key vault in memory. Thread-safe, since the storage calls it from its worker thread.
// `setUnreachable(true)` makes every call fail like a key service that cannot be reached.
class InMemoryKeyVault final : public KeyVault {
public:
    std::optional<KeyBytes> loadKey() override;
    void storeKey(const KeyBytes &key) override;

    void setUnreachable(bool unreachable) { m_unreachable = unreachable; }
    std::optional<KeyBytes> key() const;
    void setKey(std::optional<KeyBytes> key);

    int loadCount() const { return m_loads; }
    int storeCount() const { return m_stores; }
    // The thread of the latest call, to check that the storage keeps vault work off its caller.
    std::thread::id lastCaller() const;

private:
    mutable std::mutex m_mutex;
    std::optional<KeyBytes> m_key;
    std::thread::id m_lastCaller;
    std::atomic<bool> m_unreachable = false;
    std::atomic<int> m_loads = 0;
    std::atomic<int> m_stores = 0;
};
