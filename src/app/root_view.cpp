#include "app/root_view.h"

#include "widgets/icon_fonts.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtQuickControls2/QQuickStyle>

namespace quillmar {
namespace {

Q_LOGGING_CATEGORY(lcRoot, "quillmar.root")

QPointer<QQuickItem> &root()
{
    static QPointer<QQuickItem> item;
    return item;
}

} // namespace

bool prepareViews()
{
    QQuickStyle::setStyle(QStringLiteral("Material"));
    return IconFonts::ensureLoaded();
}

bool showRootView(QQmlEngine *engine, QQuickWindow *window)
{
    if (!engine || !window)
        return false;
    // Qt 6.4 does not look for modules in the resources by itself.
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(engine);
    component.setData("import Quillmar\nQuillmarApp {}\n", QUrl(QStringLiteral("qrc:/quillmar/root.qml")));
    QObject *created = component.create();
    auto *item = qobject_cast<QQuickItem *>(created);
    if (!item) {
        qCCritical(lcRoot).noquote() << "cannot create the root view:" << component.errorString();
        delete created;
        return false;
    }
    item->setParentItem(window->contentItem());
    item->setSize(window->contentItem()->size());
    QObject::connect(window->contentItem(), &QQuickItem::widthChanged, item,
                     [item, window] { item->setWidth(window->contentItem()->width()); });
    QObject::connect(window->contentItem(), &QQuickItem::heightChanged, item,
                     [item, window] { item->setHeight(window->contentItem()->height()); });
    window->setTitle(QStringLiteral("Quillmar"));
    root() = item;
    return true;
}

void disposeRootView()
{
    // The root's own destruction runs its dispose step (QuillmarAppState's destructor).
    delete root().data();
}

} // namespace quillmar
