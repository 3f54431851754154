#pragma once

#include "quillmar_export.h"

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Whether views animate: off when the platform's accessibility setting asks applications not to
// animate. The entrance animation, the page transition and the dashboard's tab change consult it;
// the short cross-fades (changing values, the logo, the theme, the login mode, the dashboard
// title, the sidebar's ground) run regardless. A change of the setting while the application
// runs is announced to every view that reads it.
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

private:
    static void platformSettingChanged();
    static void notifyAll();
};
