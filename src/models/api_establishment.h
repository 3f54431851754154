#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <optional>
#include <QtCore/QString>

// A school the user may work in.
struct QUILLMAR_EXPORT ApiEstablishment {
    qint64 id = 0;
    QString name;
    std::optional<QString> logoUrl; // "logo_url", else "logo"

    static ApiEstablishment fromJson(const Json &object);

    // The logo address to load, resolved against `apiBaseUrl` when it is relative. Only http and
    // https addresses come out: a server-given file:, share, custom-scheme or script address gives
    // none, and the view then shows the application icon.
    std::optional<QString> resolvedLogoUrl(const QString &apiBaseUrl) const;
    // The same against the API base URL the application was built with.
    std::optional<QString> resolvedLogoUrl() const;

    bool operator==(const ApiEstablishment &other) const = default;
};
