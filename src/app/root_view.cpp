#include "app/root_view.h"

#include "app/quillmar_app_state.h"
#include "quillmar_engine/first_frame_report.h"
#include "widgets/icon_fonts.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtQuickControls2/QQuickStyle>

#include <memory>

namespace quillmar {
namespace {

Q_LOGGING_CATEGORY(lcRoot, "quillmar.root")

QPointer<QQuickItem> &root()
{
    static QPointer<QQuickItem> item;
    return item;
}

// For the start-up benchmark only (off unless its variable is set): the first screen is complete
// once the home is no longer the start-up spinner, whichever screen it became. The home's loader
// builds that screen while the state notifies, before this connection is told.
void reportFirstScreen(QuillmarAppState *state, QQuickWindow *window)
{
    if (!state || !qEnvironmentVariableIsSet(kFirstFrameReportVariable))
        return;
    auto armed = std::make_shared<bool>(false);
    const auto arm = [state, window, armed] {
        if (*armed || state->home() == QuillmarAppState::Startup)
            return;
        *armed = true;
        reportFirstFrame(window);
    };
    arm();
    if (!*armed)
        QObject::connect(state, &QuillmarAppState::rebuilt, window, arm);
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
    reportFirstScreen(item->property("appState").value<QuillmarAppState *>(), window);
    return true;
}

void disposeRootView()
{
    // The root's own destruction runs its dispose step (QuillmarAppState's destructor).
    delete root().data();
}

} // namespace quillmar
