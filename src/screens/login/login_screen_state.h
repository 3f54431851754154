#pragma once

#include "quillmar_export.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

class SessionController;

// The login card's state: the sign-in mode, the password's visibility, the field rules and the
// submission. The view validates its form, then calls submit(); it closes back to the first page
// on `signedIn` and shows `failed`'s message in a snack bar.
class QUILLMAR_EXPORT LoginScreenState : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("controllers/session_controller.h")
    Q_PROPERTY(SessionController *session READ session WRITE setSession NOTIFY sessionChanged REQUIRED)
    Q_PROPERTY(LoginMode mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(bool obscurePassword READ obscurePassword NOTIFY obscurePasswordChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)
    QML_ELEMENT

public:
    enum class LoginMode { AccessCode, Credentials };
    Q_ENUM(LoginMode)

    static constexpr int kFailureSnackBarMs = 4000;

    explicit LoginScreenState(QObject *parent = nullptr);

    SessionController *session() const { return m_session; }
    void setSession(SessionController *session);
    LoginMode mode() const { return m_mode; }
    bool obscurePassword() const { return m_obscurePassword; }
    // A sign-in started here has not ended yet.
    bool submitting() const { return m_submitting; }

    // Validators: the message to show under the field, empty when the text passes.
    static QString accessCodeError(const QString &text);
    static QString emailError(const QString &text);
    static QString passwordError(const QString &text);
    // What the snack bar says after a refused sign-in.
    static QString failureMessage(const std::optional<QString> &sessionMessage);
    // What it says after a sign-in that failed on this computer rather than on the server.
    static QString localFailureMessage(const std::exception &error);
    // "LoginMode.accessCode" / "LoginMode.credentials".
    static QString modeText(LoginMode mode);

    Q_INVOKABLE QString formatAccessCode(const QString &text) const;
    Q_INVOKABLE QString validateAccessCode(const QString &text) const { return accessCodeError(text); }
    Q_INVOKABLE QString validateEmail(const QString &text) const { return emailError(text); }
    Q_INVOKABLE QString validatePassword(const QString &text) const { return passwordError(text); }

    // Switches the mode; `formResetRequested` comes first so the view clears the group it leaves.
    Q_INVOKABLE void selectMode(LoginMode mode);
    Q_INVOKABLE void toggleObscurePassword();
    // Signs in with what the fields hold, already validated by the view: the code as shown in
    // access-code mode, the e-mail and password exactly as typed otherwise. While a sign-in started
    // here still runs, a further call is ignored and returns false.
    Q_INVOKABLE bool submit(const QString &code, const QString &email, const QString &password);

signals:
    void sessionChanged();
    void modeChanged();
    void obscurePasswordChanged();
    void submittingChanged();
    void formResetRequested();
    void signedIn();
    void failed(const QString &message, int durationMs);

private:
    QCoro::Task<> doSubmit(LoginMode mode, QString code, QString email, QString password);
    void setSubmitting(bool submitting);

    QPointer<SessionController> m_session;
    LoginMode m_mode = LoginMode::AccessCode;
    bool m_obscurePassword = true;
    bool m_submitting = false;
};
