/*
 * Keeps one pending result per pushed page and settles these results against the attached
 * navigator. The navigator is driven through its invokable methods pushPage, popPage,
 * popToFirstPage and holds, and read through its depth and currentItem properties. A push awaits
 * its entry's PendingResult; pop resolves the top page's entries before popping, then settle
 * dismisses every entry whose page is gone. NavigationAttached forwards QML calls to the
 * Navigation of whichever window its attachee is linked to, and re-attaches the remembered
 * navigator when that link changes.
 */
#include "widgets/navigation/navigation.h"

#include "common/module_components.h"
#include "widgets/window_services.h"

#include <QtCore/QLoggingCategory>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>

namespace {
// A tap that leads nowhere (no navigator, no such screen) opens nothing and prints nothing: the
// application writes no output of its own. A developer turns these lines on with
// QT_LOGGING_RULES="quillmar.navigation.warning=true".
Q_LOGGING_CATEGORY(lcNavigation, "quillmar.navigation", QtCriticalMsg)
} // namespace

Navigation::Navigation(QObject *parent) : QObject(parent) {}

Navigation::~Navigation()
{
    // Dismissing each waiting result lets every suspended push finish instead of waiting forever.
    for (const Entry &entry : std::as_const(m_entries))
        entry.result.dismiss();
}

Navigation *Navigation::of(const QObject *context)
{
    WindowServices *services = WindowServices::find(context);
    return services ? &services->navigation() : nullptr;
}

NavigationAttached *Navigation::qmlAttachedProperties(QObject *object)
{
    return new NavigationAttached(object);
}

void Navigation::attach(QObject *navigator)
{
    // Attaching null or the same navigator again changes nothing, so its connections are never
    // made twice.
    if (!navigator || navigator == m_navigator)
        return;
    // The old navigator's depth changes no longer reach this object once it is replaced.
    if (m_navigator)
        disconnect(m_navigator, nullptr, this, nullptr);
    m_navigator = navigator;
    // A string-based connection is used because the navigator is a QML object whose signal is only
    // known at run time.
    connect(navigator, SIGNAL(depthChanged()), this, SLOT(onDepthChanged()));
    // The captured pointer identifies this navigator's entries even once m_navigator no longer
    // does.
    QObject::connect(navigator, &QObject::destroyed, this, [this, navigator] { dropNavigator(navigator); });
    emit depthChanged();
}

QCoro::Task<QVariant> Navigation::pushPage(QVariant page, QVariantMap properties)
{
    if (!m_navigator) {
        qCWarning(lcNavigation) << "push without a navigator";
        co_return PendingResult::null();
    }
    // The navigator returns the pushed item, or a value holding no object when the push failed.
    QVariant pushed;
    QMetaObject::invokeMethod(m_navigator, "pushPage", Q_RETURN_ARG(QVariant, pushed), Q_ARG(QVariant, page),
                              Q_ARG(QVariant, QVariant(properties)));
    auto *item = pushed.value<QObject *>();
    if (!item)
        co_return PendingResult::null(); // StackView has reported why
    // The entry is stored before the await, so pop, settle and dropNavigator can find it while
    // this coroutine is suspended.
    Entry entry{m_navigator.data(), item, PendingResult()};
    const PendingResult result = entry.result;
    m_entries.append(entry);
    // Once the page object is destroyed, its QPointer reads null and settle drops the entry.
    QObject::connect(item, &QObject::destroyed, this, [this] { settle(); });
    const std::optional<QVariant> popped = co_await result;
    // A result that completes without a value yields null.
    co_return popped.value_or(PendingResult::null());
}

QCoro::Task<QVariant> Navigation::pushScreen(QString typeName, QVariantMap properties)
{
    // The screen is looked up in the navigator's own engine; with no navigator there is nothing to
    // look up.
    QObject *component = m_navigator ? screens::componentFor(qmlEngine(m_navigator), typeName) : nullptr;
    if (!component) {
        qCWarning(lcNavigation) << "no screen" << typeName << "in the module";
        co_return PendingResult::null();
    }
    // Named first: temporaries inside a co_await expression are destroyed twice by GCC 12.
    QVariant page = QVariant::fromValue(component);
    QVariant result = co_await pushPage(std::move(page), std::move(properties));
    co_return result;
}

void Navigation::pop(const QVariant &result)
{
    if (!canPop())
        return;
    QObject *top = currentPage();
    // Every entry of the top page is resolved before popPage, so when settle then finds the page
    // gone it completes with this value.
    for (const Entry &entry : std::as_const(m_entries)) {
        if (entry.page == top)
            entry.result.resolve(result);
    }
    QMetaObject::invokeMethod(m_navigator, "popPage");
    // Settling now does not wait for depthChanged; the later settle in onDepthChanged finds
    // nothing more to do.
    settle();
}

void Navigation::popToFirst()
{
    if (!canPop())
        return;
    // Nothing is resolved here, so every page removed by this call completes with null.
    QMetaObject::invokeMethod(m_navigator, "popToFirstPage");
    settle();
}

int Navigation::depth() const
{
    // With no navigator the depth is 0, which makes canPop false.
    return m_navigator ? m_navigator->property("depth").toInt() : 0;
}

void Navigation::onDepthChanged()
{
    // Entries are settled before listeners hear of the new depth.
    settle();
    emit depthChanged();
}

void Navigation::dropNavigator(QObject *navigator)
{
    for (const Entry &entry : std::as_const(m_entries)) {
        if (entry.navigator == navigator)
            entry.result.dismiss();
    }
    // Entries are dismissed first and then removed in a second pass.
    m_entries.removeIf([navigator](const Entry &entry) { return entry.navigator == navigator; });
    // When the destroyed navigator was the current one, m_navigator now reads null and depth reads
    // 0, so listeners are told; losing an earlier navigator changes nothing they can see.
    if (!m_navigator)
        emit depthChanged();
}

// Every page that is no longer on its stack completes; a result given to pop() was set before.
void Navigation::settle()
{
    m_entries.removeIf([this](const Entry &entry) {
        // holds asks only the current navigator, so entries of an earlier navigator stay until
        // their page is destroyed or their navigator goes.
        const bool gone = !entry.page || (entry.navigator == m_navigator.data() && !holds(entry.page));
        if (gone)
            entry.result.dismiss();
        return gone;
    });
}

bool Navigation::holds(QObject *page) const
{
    QVariant held;
    QMetaObject::invokeMethod(m_navigator, "holds", Q_RETURN_ARG(QVariant, held),
                              Q_ARG(QVariant, QVariant::fromValue(page)));
    // A call that fails leaves held invalid, which reads as false.
    return held.toBool();
}

QObject *Navigation::currentPage() const
{
    return m_navigator ? m_navigator->property("currentItem").value<QObject *>() : nullptr;
}

namespace {

// A task that is already complete, so QML gets null at once.
QCoro::Task<QVariant> noPage()
{
    co_return PendingResult::null();
}

} // namespace

NavigationAttached::NavigationAttached(QObject *attachee) : WindowServicesLink(attachee)
{
    follow();
}

Navigation *NavigationAttached::navigation() const
{
    WindowServices *current = services();
    return current ? &current->navigation() : nullptr;
}

QCoro::QmlTask NavigationAttached::push(const QVariant &page, const QVariantMap &properties)
{
    Navigation *current = navigation();
    if (!current) {
        qCWarning(lcNavigation) << "push from outside a window";
        return noPage();
    }
    return current->pushPage(page, properties);
}

QCoro::QmlTask NavigationAttached::pushScreen(const QString &typeName, const QVariantMap &properties)
{
    Navigation *current = navigation();
    if (!current) {
        qCWarning(lcNavigation) << "push from outside a window";
        return noPage();
    }
    return current->pushScreen(typeName, properties);
}

void NavigationAttached::pop(const QVariant &result)
{
    if (Navigation *current = navigation())
        current->pop(result);
}

void NavigationAttached::popToFirst()
{
    if (Navigation *current = navigation())
        current->popToFirst();
}

void NavigationAttached::attach(QObject *navigator)
{
    // Remembered so that relinked can attach it to the Navigation of a later window.
    m_navigator = navigator;
    if (Navigation *current = navigation())
        current->attach(navigator);
}

bool NavigationAttached::canPop() const
{
    const Navigation *current = navigation();
    return current && current->canPop();
}

void NavigationAttached::relinked(WindowServices *current)
{
    // The previous window's depth changes stop reaching this object.
    disconnect(m_link);
    if (!current) {
        m_link = {};
        return;
    }
    if (m_navigator)
        current->navigation().attach(m_navigator);
    m_link = connect(&current->navigation(), &Navigation::depthChanged, this, &NavigationAttached::depthChanged);
    // Emitted because canPop can differ in the new window.
    emit depthChanged();
}
