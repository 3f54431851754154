#include "widgets/navigation/navigation.h"

#include "screens/common/screen_components.h"

#include <QtCore/QLoggingCategory>
#include <QtQml/QJSEngine>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>

#include <qcoro/qcoroqml.h>

namespace {
// A tap that leads nowhere (no navigator, no such screen) opens nothing and prints nothing: the
// application writes no output of its own. A developer turns these lines on with
// QT_LOGGING_RULES="quillmar.navigation.warning=true".
Q_LOGGING_CATEGORY(lcNavigation, "quillmar.navigation", QtCriticalMsg)
} // namespace

Navigation *Navigation::instance()
{
    // Lives as long as the process: every engine and every C++ caller shares the one stack.
    static Navigation *navigation = new Navigation;
    return navigation;
}

Navigation *Navigation::create(QQmlEngine *, QJSEngine *)
{
    static const bool registered = [] {
        QCoro::Qml::registerTypes();
        return true;
    }();
    Q_UNUSED(registered);
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

void Navigation::attach(QObject *navigator)
{
    if (!navigator || navigator == m_navigator)
        return;
    if (m_navigator)
        disconnect(m_navigator, nullptr, this, nullptr);
    m_navigator = navigator;
    connect(navigator, SIGNAL(depthChanged()), this, SLOT(onDepthChanged()));
    QObject::connect(navigator, &QObject::destroyed, this, [this, navigator] { dropNavigator(navigator); });
    emit depthChanged();
}

QCoro::Task<QVariant> Navigation::pushPage(QVariant page, QVariantMap properties)
{
    if (!m_navigator) {
        qCWarning(lcNavigation) << "push without a navigator";
        co_return PendingResult::null();
    }
    QVariant pushed;
    QMetaObject::invokeMethod(m_navigator, "pushPage", Q_RETURN_ARG(QVariant, pushed), Q_ARG(QVariant, page),
                              Q_ARG(QVariant, QVariant(properties)));
    auto *item = pushed.value<QObject *>();
    if (!item)
        co_return PendingResult::null(); // StackView has reported why
    Entry entry{m_navigator.data(), item, PendingResult()};
    const PendingResult result = entry.result;
    m_entries.append(entry);
    QObject::connect(item, &QObject::destroyed, this, [this] { settle(); });
    co_return co_await result;
}

QCoro::QmlTask Navigation::push(const QVariant &page, const QVariantMap &properties)
{
    return pushPage(page, properties);
}

namespace {

QCoro::Task<QVariant> noPage()
{
    co_return PendingResult::null();
}

} // namespace

QCoro::QmlTask Navigation::pushScreen(const QString &typeName, const QVariantMap &properties)
{
    QObject *component = m_navigator ? screens::componentFor(qmlEngine(m_navigator), typeName) : nullptr;
    if (!component) {
        qCWarning(lcNavigation) << "no screen" << typeName << "in the module";
        return noPage();
    }
    return pushPage(QVariant::fromValue(component), properties);
}

void Navigation::pop(const QVariant &result)
{
    if (!canPop())
        return;
    QObject *top = currentPage();
    for (const Entry &entry : std::as_const(m_entries)) {
        if (entry.page == top)
            entry.result.resolve(result);
    }
    QMetaObject::invokeMethod(m_navigator, "popPage");
    settle();
}

void Navigation::popToFirst()
{
    if (!canPop())
        return;
    QMetaObject::invokeMethod(m_navigator, "popToFirstPage");
    settle();
}

int Navigation::depth() const
{
    return m_navigator ? m_navigator->property("depth").toInt() : 0;
}

void Navigation::onDepthChanged()
{
    settle();
    emit depthChanged();
}

void Navigation::dropNavigator(QObject *navigator)
{
    for (const Entry &entry : std::as_const(m_entries)) {
        if (entry.navigator == navigator)
            entry.result.resolve(PendingResult::null());
    }
    m_entries.removeIf([navigator](const Entry &entry) { return entry.navigator == navigator; });
    if (!m_navigator)
        emit depthChanged();
}

// Every page that is no longer on its stack completes; a result given to pop() was set before.
void Navigation::settle()
{
    m_entries.removeIf([this](const Entry &entry) {
        const bool gone = !entry.page || (entry.navigator == m_navigator.data() && !holds(entry.page));
        if (gone)
            entry.result.resolve(PendingResult::null());
        return gone;
    });
}

bool Navigation::holds(QObject *page) const
{
    QVariant held;
    QMetaObject::invokeMethod(m_navigator, "holds", Q_RETURN_ARG(QVariant, held),
                              Q_ARG(QVariant, QVariant::fromValue(page)));
    return held.toBool();
}

QObject *Navigation::currentPage() const
{
    return m_navigator ? m_navigator->property("currentItem").value<QObject *>() : nullptr;
}
