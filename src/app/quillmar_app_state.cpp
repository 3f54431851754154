#include "app/quillmar_app_state.h"

#include "controllers/session_controller.h"
#include "controllers/session_lifecycle.h"
#include "services/api_client.h"
#include "services/detached_task.h"
#include "services/failure_notice.h"
#include "widgets/icon_fonts.h"
#include "widgets/snack_bars/snack_bars.h"

#include <stdexcept>

namespace {

QuillmarAppState::ClientFactory &clientFactory()
{
    static QuillmarAppState::ClientFactory factory;
    return factory;
}

} // namespace

void QuillmarAppState::setClientFactory(ClientFactory factory)
{
    clientFactory() = std::move(factory);
}

QuillmarAppState::QuillmarAppState(QObject *parent) : QObject(parent) {}

QuillmarAppState::~QuillmarAppState()
{
    dispose();
    // Operations of the session may still be suspended on the closed client: they resume from
    // the event loop, so both go from there too, the session first.
    if (m_session)
        m_session.release()->deleteLater();
    if (m_client)
        m_client.release()->deleteLater();
}

void QuillmarAppState::start()
{
    if (m_session)
        throw std::logic_error("the root's session is set once");
    m_ownsSession = true;
    m_client = clientFactory() ? clientFactory()() : std::make_unique<ApiClient>();
    m_session = std::make_unique<SessionController>(*m_client);
    m_mounted = true;
    m_listener = connect(m_session.get(), &SessionController::changed, this, &QuillmarAppState::onSessionChanged);
    // Told from the event loop, not from inside the call that met the refusal: the pages it
    // removes may be the ones whose work is still unwinding.
    m_endListener = connect(
        &SessionLifecycle::of(*m_session), &SessionLifecycle::sessionEnded, this,
        [this] {
        if (m_mounted)
            emit signInRequired(SessionLifecycle::kSessionEndedNotice);
        },
        Qt::QueuedConnection);
    // What escapes work nobody awaits is told to the user in the snack bar of this root's window.
    quillmar::setFailureNotice([this](const QString &message) { SnackBars::showFor(this, message); });
    notify();
    if (!m_session->initialized())
        quillmar::startDetached(m_session->restore());
}

void QuillmarAppState::onSessionChanged()
{
    if (m_mounted)
        notify();
}

void QuillmarAppState::notify()
{
    // The start loads only the icon style of the welcome screen and the rest after its first
    // frame; a dashboard shown before that needs every style when it is built, which the view does
    // while this notifies.
    if (home() == Home::Dashboard)
        IconFonts::ensureLoaded();
    emit rebuilt();
}

QuillmarAppState::Home QuillmarAppState::home() const
{
    if (!m_session || !m_session->initialized())
        return Home::Startup;
    return m_session->user() ? Home::Dashboard : Home::Welcome;
}

QStringList QuillmarAppState::roles() const
{
    if (m_session && m_session->user())
        return m_session->user()->roles;
    return {};
}

void QuillmarAppState::dispose()
{
    if (!m_mounted)
        return;
    m_mounted = false;
    disconnect(m_listener);
    disconnect(m_endListener);
    quillmar::setFailureNotice({});
    m_session->api().close();
    m_session->dispose();
}
