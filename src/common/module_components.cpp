/*
 * Compiles and caches one QML component for each type name and engine. The cache is a direct child
 * of the engine, found again by its object name and destroyed along with the engine. A type that
 * fails to compile is stored as null, so later requests for it return null without compiling
 * again.
 */
#include "common/module_components.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>

namespace {

const QString kCacheName = QStringLiteral("quillmar_screen_components");

// Lives as a child of its engine, so components never outlive the engine that compiled them.
class ComponentCache : public QObject {
public:
    QHash<QString, QPointer<QQmlComponent>> components; // null: the module lacks the type
};

ComponentCache *cacheOf(QQmlEngine *engine)
{
    // Any direct child of the engine with this name is taken to be the cache.
    if (auto *existing = engine->findChild<QObject *>(kCacheName, Qt::FindDirectChildrenOnly))
        return static_cast<ComponentCache *>(existing);
    auto *cache = new ComponentCache;
    cache->setObjectName(kCacheName);
    cache->setParent(engine);
    return cache;
}

} // namespace

namespace screens {

QQmlComponent *componentFor(QQmlEngine *engine, const QString &typeName)
{
    if (!engine || typeName.isEmpty())
        return nullptr;
    ComponentCache *cache = cacheOf(engine);
    const auto found = cache->components.constFind(typeName);
    if (found != cache->components.cend())
        return found->data();
    // Parented to the cache, the component is destroyed with it; a component that is not ready is
    // deleted here, and the null pointer is what gets stored.
    auto *component = new QQmlComponent(engine, cache);
    component->setData(QStringLiteral("import Quillmar\n%1 {}\n").arg(typeName).toUtf8(),
                       QUrl(QStringLiteral("qrc:/quillmar/routes/%1.qml").arg(typeName)));
    if (!component->isReady()) {
        delete component;
        component = nullptr;
    }
    cache->components.insert(typeName, component);
    return component;
}

} // namespace screens
