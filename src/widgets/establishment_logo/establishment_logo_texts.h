#pragma once

#include "quillmar_export.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

// The texts of an establishment's logo tile. `establishment` is the QML view of an establishment
// (null, or a map with id, name and resolvedLogoUrl).
class QUILLMAR_EXPORT EstablishmentLogoTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit EstablishmentLogoTexts(QObject *parent = nullptr) : QObject(parent) {}

    // The address of the logo to show; empty when there is none.
    Q_INVOKABLE static QString logoUrl(const QVariant &establishment);
    // Tells tiles apart: the id ("quillmar" without an establishment), a hyphen, and the logo
    // address ("default" without one). A change of identity cross-fades the tile.
    Q_INVOKABLE static QString identity(const QVariant &establishment);
    Q_INVOKABLE static QString accessibleLabel(const QVariant &establishment);
};
