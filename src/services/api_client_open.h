#pragma once

#include "services/api_client.h"
#include "services/api_exception.h"

#include <QtCore/QPointer>

// Any wait inside a call of the client (the network, the database, the keyring) can outlast the
// client: the application closes while the call waits. After a wait, a call touches its client
// only through this check, and ends with ClientClosedError when the client is gone. What the
// call needs of the stores it holds itself, since they outlive the client.
inline ApiClient &ensureOpen(const QPointer<ApiClient> &client)
{
    if (!client)
        throw ClientClosedError();
    return *client;
}
