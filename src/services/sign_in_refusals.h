#pragma once

#include "quillmar_export.h"

#include <QtCore/QObject>

class ApiClient;

// Where a client announces that the server refused to renew its sign-in. By then the client has
// wiped the tokens and the answer cache; the outbox and the conflict journal stay for the account
// that owns them. Listeners compare the client with their own.
class QUILLMAR_EXPORT SignInRefusals : public QObject {
    Q_OBJECT

public:
    static SignInRefusals &instance();

signals:
    void refused(const ApiClient *client);

private:
    SignInRefusals() = default;
};
