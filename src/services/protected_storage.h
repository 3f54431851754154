#pragma once

#include "quillmar_export.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>

// A failure of the per-user protected storage: no key service reachable, an unreadable or
// tampered file, a write that could not reach the disk.
class QUILLMAR_EXPORT ProtectedStorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Per-user encrypted key-value storage of texts. Every operation may fail with
// ProtectedStorageError; a key never written reads as none.
class QUILLMAR_EXPORT ProtectedStorage {
public:
    virtual ~ProtectedStorage();

    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
};
