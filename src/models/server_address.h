#pragma once

#include "quillmar_export.h"

#include <QtCore/QString>

#include <optional>

// An address the server hands out (a logo, a document, a signature link), made into one the
// client may open: an absolute http or https address as it is, a path resolved against the API's
// address. Anything else (file:, a share, a custom scheme, a script, another host written as
// "//host") gives none, so that a server-given text never launches something else than a web page.
QUILLMAR_EXPORT std::optional<QString> resolvedServerAddress(const QString &address, const QString &apiBaseUrl);
// The same against the API base URL the application was built with.
QUILLMAR_EXPORT std::optional<QString> resolvedServerAddress(const QString &address);
