#pragma once

#include "quillmar_export.h"

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Whether views animate: off when the platform's accessibility setting asks applications not to
// animate. The entrance animation, the page transition and the dashboard's tab change consult it.
class QUILLMAR_EXPORT AppMotion : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool disabled READ isDisabled NOTIFY disabledChanged)

public:
    explicit AppMotion(QObject *parent = nullptr);
    ~AppMotion() override;

    static bool disabled();
    // Replaces the platform's setting until reset with std::nullopt; every instance notifies.
    static void setForcedForTesting(std::optional<bool> disabled);

    bool isDisabled() const { return disabled(); }

signals:
    void disabledChanged();
};
