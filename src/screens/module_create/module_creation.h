#pragma once

#include "quillmar_export.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

// Whether a user with these role codes may add records to the module: grades, roll calls,
// discipline records, payments and cash movements only, each for its own staff.
QUILLMAR_EXPORT bool canCreateModule(const QString &moduleKey, const QStringList &roles);
