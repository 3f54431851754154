/*
 * Declares the class record with JSON construction and member-wise equality, so class lists
 * compare by value.
 */
#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QString>

// One class of the establishment.
struct QUILLMAR_EXPORT SchoolClass {
    qint64 id = 0;
    QString name;
    qint64 studentCount = 0;

    static SchoolClass fromJson(const Json &object);

    bool operator==(const SchoolClass &other) const = default;
};
