/*
 * Backs the login card: static field validators, the code formatter, the mode switch and the
 * submission. submit refuses a second sign-in, raises the submitting flag and starts doSubmit
 * detached. doSubmit runs the session's code or e-mail sign-in and lowers the flag through
 * SubmissionScope on every exit. It ends with signedIn or with failed, whose message comes from a
 * local error or else from the session.
 */
#include "screens/login/login_screen_state.h"

#include "controllers/session_controller.h"
#include "screens/login/access_code_formatter.h"
#include "services/api_exception.h"
#include "services/detached_task.h"
#include "services/local_database.h"
#include "services/protected_storage.h"

#include <QtCore/QLoggingCategory>

#include <functional>

namespace {

Q_LOGGING_CATEGORY(lcLogin, "quillmar.login")

// Clears the submitting flag however the sign-in ends, a failure that escapes included.
class SubmissionScope {
public:
    explicit SubmissionScope(std::function<void()> end) : m_end(std::move(end)) {}
    SubmissionScope(const SubmissionScope &) = delete;
    SubmissionScope &operator=(const SubmissionScope &) = delete;
    // Runs when the coroutine frame is destroyed, so the flag drops after a normal end, an early
    // return or a rethrown ClientClosedError alike.
    ~SubmissionScope() { m_end(); }

private:
    std::function<void()> m_end;
};

} // namespace

LoginScreenState::LoginScreenState(QObject *parent) : QObject(parent) {}

void LoginScreenState::setSession(SessionController *session)
{
    // Setting the same session again emits nothing.
    if (m_session == session)
        return;
    m_session = session;
    emit sessionChanged();
}

QString LoginScreenState::accessCodeError(const QString &text)
{
    const QString code = AccessCodeFormatter::significantCharacters(text);
    // The prefix is compared upper-cased and counted after separators are dropped, so
    // "p-abc-def-ghi" has ten significant characters and passes, while "X-ABC-DEF-GHI" or a
    // nine-character code fails.
    const QChar first = code.isEmpty() ? QChar() : code.front().toUpper();
    const bool valid = code.size() == AccessCodeFormatter::kMaxCharacters &&
                       (first == QLatin1Char('P') || first == QLatin1Char('E') || first == QLatin1Char('T'));
    return valid ? QString() : QStringLiteral("Saisissez un code P-, E- ou T- valide");
}

QString LoginScreenState::emailError(const QString &text)
{
    // Only the presence of an '@' is checked.
    return text.contains(QLatin1Char('@')) ? QString() : QStringLiteral("Saisissez une adresse e-mail valide");
}

QString LoginScreenState::passwordError(const QString &text)
{
    // Length is counted in UTF-16 code units of the text as typed.
    return text.size() >= 6 ? QString() : QStringLiteral("Le mot de passe doit contenir au moins 6 caracteres");
}

QString LoginScreenState::failureMessage(const std::optional<QString> &sessionMessage)
{
    // An empty session message falls back to the generic text, like a missing one.
    if (sessionMessage && !sessionMessage->isEmpty())
        return *sessionMessage;
    return QStringLiteral("Connexion impossible.");
}

QString LoginScreenState::modeText(LoginMode mode)
{
    return mode == LoginMode::AccessCode ? QStringLiteral("LoginMode.accessCode")
                                         : QStringLiteral("LoginMode.credentials");
}

QString LoginScreenState::formatAccessCode(const QString &text) const
{
    return AccessCodeFormatter::format(text);
}

void LoginScreenState::selectMode(LoginMode mode)
{
    if (mode == m_mode)
        return;
    // Emitted while m_mode still holds the old mode, so the view clears the group it is leaving.
    emit formResetRequested();
    m_mode = mode;
    emit modeChanged();
}

void LoginScreenState::toggleObscurePassword()
{
    // Flips on every call, with no equality guard.
    m_obscurePassword = !m_obscurePassword;
    emit obscurePasswordChanged();
}

bool LoginScreenState::submit(const QString &code, const QString &email, const QString &password)
{
    // The Enter key still reaches the fields while the button is disabled: one sign-in at a time.
    if (m_submitting || !m_session)
        return false;
    // Raised before the task starts, so a second call, for example from Enter, returns false until
    // SubmissionScope lowers it.
    setSubmitting(true);
    quillmar::startDetached(doSubmit(m_mode, code, email, password));
    return true;
}

QCoro::Task<> LoginScreenState::doSubmit(LoginMode mode, QString code, QString email, QString password)
{
    const QPointer<LoginScreenState> self(this);
    // The session is captured now; a later setSession does not redirect this sign-in, and a
    // destroyed session is caught after the await.
    const QPointer<SessionController> session = m_session;
    const SubmissionScope scope([self] {
        if (self)
            self->setSubmitting(false);
    });
    QCoro::Task<bool> signIn =
        mode == LoginMode::AccessCode ? session->loginWithCode(code) : session->login(email, password);
    bool ok = false;
    std::optional<QString> localFailure;
    try {
        ok = co_await std::move(signIn);
    } catch (const ClientClosedError &) {
        // ClientClosedError is not turned into a message; it leaves the coroutine, and the scope
        // still lowers the flag.
        throw;
    } catch (const std::exception &error) {
        // The server may well have accepted the sign-in: what failed is this computer, and the
        // user is told so here rather than by the generic notice of unawaited work.
        qCWarning(lcLogin).noquote() << "sign-in failed on this computer:" << error.what();
        localFailure = localFailureMessage(error);
    }
    // If the page or the session was destroyed during the sign-in, neither signal is emitted.
    if (!self || !session)
        co_return;
    if (ok)
        emit signedIn();
    else
        emit failed(localFailure ? *localFailure : failureMessage(session->errorMessage()), kFailureSnackBarMs);
}

QString LoginScreenState::localFailureMessage(const std::exception &error)
{
    // Checked from the most specific known error down; any other std::exception gets the generic
    // local message.
    if (dynamic_cast<const LocalDatabaseError *>(&error))
        return QStringLiteral("Connexion impossible : la base de données locale de cet ordinateur ne peut "
                              "pas être ouverte. Vérifiez l’espace disque et les droits du dossier Documents.");
    if (dynamic_cast<const ProtectedStorageError *>(&error))
        return QStringLiteral("Connexion impossible : le stockage sécurisé de cet ordinateur est "
                              "inaccessible : la connexion ne peut pas y être enregistrée. Réessayez.");
    return QStringLiteral("Connexion impossible : une erreur inattendue est survenue sur cet ordinateur. "
                          "Réessayez.");
}

void LoginScreenState::setSubmitting(bool submitting)
{
    // An unchanged value emits nothing.
    if (m_submitting == submitting)
        return;
    m_submitting = submitting;
    emit submittingChanged();
}
