#include "screens/common/loadable_screen_state.h"

#include "controllers/session_controller.h"
#include "screens/common/assign_changed.h"
#include "services/api_exception.h"
#include "services/detached_task.h"

LoadableScreenState::LoadableScreenState(QObject *parent, Options options)
    : QObject(parent), m_options(options), m_loads(new screens::LoadTracker(this)), m_loading(options.loadingAtStart)
{
    connect(m_loads, &screens::LoadTracker::runningChanged, this, &LoadableScreenState::setLoading);
}

LoadableScreenState::~LoadableScreenState() = default;

void LoadableScreenState::setSession(SessionController *session)
{
    if (m_session == session)
        return;
    m_session = session;
    sessionReplaced();
    emit sessionChanged();
}

void LoadableScreenState::componentComplete()
{
    if (m_completed)
        return;
    m_completed = true;
    quillmar::startDetached(reload());
}

QCoro::QmlTask LoadableScreenState::load()
{
    // A QML task whose coroutine throws never calls its continuation: the pull-to-refresh waiting
    // on it would spin for ever and ignore every later pull.
    return quillmar::settled(reload());
}

QCoro::Task<> LoadableScreenState::reload()
{
    const QPointer<SessionController> session = m_session;
    if (!session || !canLoad()) {
        // Nothing will come: the first load has been tried, and no spinner waits for it.
        setLoading(m_loads->running());
        co_return;
    }
    const screens::LoadTracker::Load load = m_loads->start();
    if (m_options.errorClearsAtStart)
        setError(std::nullopt);
    try {
        // Named first: temporaries inside a co_await expression are destroyed twice by GCC 12.
        QCoro::Task<Apply> fetching = fetch(session, load);
        Apply publish = co_await std::move(fetching);
        // The tracker is the state's child: not current also when the state is gone.
        if (!load.current())
            co_return;
        setError(std::nullopt);
        if (publish)
            publish();
    } catch (const ApiException &failure) {
        if (!load.current())
            co_return;
        setError(failure.message());
        loadFailed(failure);
    }
}

void LoadableScreenState::loadFailed(const ApiException &failure)
{
    Q_UNUSED(failure);
}

void LoadableScreenState::setLoading(bool loading)
{
    if (screens::assignChanged(m_loading, loading))
        emit loadingChanged();
}

void LoadableScreenState::setError(std::optional<QString> error)
{
    if (screens::assignChanged(m_error, std::move(error)))
        emit errorChanged();
}
