/*
 * Passes each OfflineStore call straight to a shared inner store and returns the inner task
 * unchanged. A test subclass overrides only the calls it wants to alter or watch, and leaves the
 * rest to a real store. The wrapper shares ownership of the inner store, so that store lives at
 * least as long as the wrapper. Arguments are moved into the inner call and are not read here.
 */
#pragma once

#include "services/offline_store.h"

#include <memory>
#include <utility>

// A store that hands every call to another one; a test's store overrides only the calls it
// changes. Additions to the outbox go through updateOutbox (the default enqueue path).
class ForwardingOfflineStore : public OfflineStore {
public:
    explicit ForwardingOfflineStore(std::shared_ptr<OfflineStore> inner) : m_inner(std::move(inner)) {}

    QCoro::Task<QList<OfflineMutation>> readOutbox() override { return m_inner->readOutbox(); }
    QCoro::Task<> writeOutbox(QList<OfflineMutation> mutations) override
    {
        return m_inner->writeOutbox(std::move(mutations));
    }
    QCoro::Task<> updateOutbox(OutboxEdit edit) override { return m_inner->updateOutbox(std::move(edit)); }
    QCoro::Task<std::optional<Json>> readCache(QString key) override { return m_inner->readCache(std::move(key)); }
    QCoro::Task<> writeCache(QString key, Json document) override
    {
        return m_inner->writeCache(std::move(key), std::move(document));
    }
    QCoro::Task<> clearAll() override { return m_inner->clearAll(); }
    QCoro::Task<> clearCache() override { return m_inner->clearCache(); }
    QCoro::Task<> recordConflict(OfflineConflict conflict) override
    {
        return m_inner->recordConflict(std::move(conflict));
    }
    QCoro::Task<QList<OfflineConflict>> readConflicts() override { return m_inner->readConflicts(); }
    QCoro::Task<> markConflictResolved(QString operationId) override
    {
        return m_inner->markConflictResolved(std::move(operationId));
    }
    QCoro::Task<> adoptUnowned(QString accountId) override { return m_inner->adoptUnowned(std::move(accountId)); }
    QCoro::Task<> forgetAccount(QString accountId, std::optional<QSet<QString>> entries) override
    {
        return m_inner->forgetAccount(std::move(accountId), std::move(entries));
    }

protected:
    // Lets a subclass reach the wrapped store from its overrides, for example to call through
    // after changing an argument. It dereferences without a check, so the constructor must be
    // given a non-null store.
    OfflineStore &inner() const { return *m_inner; }

private:
    std::shared_ptr<OfflineStore> m_inner;
};
