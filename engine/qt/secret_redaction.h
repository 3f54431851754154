#pragma once

#include <QtCore/QString>

// Credentials travel in addresses (a one-time sign-in ticket, signed links) and headers, and both
// end up in messages: the toolkit's warnings quote addresses whole. Nothing the process prints may
// hold them.

// The text with the values of credential query parameters (ticket, token, access_token,
// refresh_token, password, code, signature) and of a "Bearer" authorisation replaced by "***".
QString redactSecrets(const QString &text);

// Routes every message of the process through redactSecrets on its way to the handler that was
// there before. Installed once; later calls do nothing.
void installSecretRedaction();
