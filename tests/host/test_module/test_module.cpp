// A stand-in for the application module: it starts through the same entry, fills the view with a
// plain scene and, when QUILLMAR_TEST_MODULE_REPORT names a file, plays the host's start-up
// scenario from inside and writes what it saw there as JSON before closing the window. The
// scenario opens a hand-off address whose ticket is QUILLMAR_TEST_MODULE_TICKET, and logs it.
#include "app/open_external_url.h"
#include "module_binding.h"
#include "quillmar_engine/module_abi.h"

#include <chrono>
#include <memory>
#include <qcoro/qcorotimer.h>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtGui/QWindow>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

using quillmar::engine::ModuleBinding;

namespace {

QPointer<QQuickItem> scene;

QWindow *topLevel()
{
    QQuickWindow *view = ModuleBinding::window();
    return view ? view->parent() : nullptr;
}

QCoro::Task<> playScenario(QString reportPath)
{
    QJsonObject report;
    QJsonArray arguments;
    for (const std::string &argument : ModuleBinding::arguments())
        arguments.append(QString::fromStdString(argument));
    report["arguments"] = arguments;

    QWindow *window = topLevel();
    report["embedded"] = window != nullptr;
    report["visibleBeforeFirstFrame"] = window && window->isVisible();
    using namespace std::chrono_literals;
    for (int i = 0; i < 500 && window && !window->isVisible(); ++i)
        co_await QCoro::sleepFor(20ms);
    report["shown"] = window && window->isVisible();
    if (window) {
        report["title"] = window->title();
        report["geometry"] = QJsonArray{window->x(), window->y(), window->width(), window->height()};
    }
    if (QQuickWindow *view = ModuleBinding::window())
        report["viewSize"] = QJsonArray{view->width(), view->height()};

    report["webAddressOpened"] =
        co_await quillmar::openExternalUrl(QStringLiteral("https://quillmar.example/portail?eleve=é"));
    const QString handoff = QStringLiteral("https://quillmar.example/portal/handoff?ticket=") +
                            qEnvironmentVariable("QUILLMAR_TEST_MODULE_TICKET");
    report["handoffOpened"] = co_await quillmar::openExternalUrl(handoff);
    // Any message may quote an address; the engine's filter must keep this one's ticket out.
    qWarning().noquote() << "hand-off address:" << handoff;
    report["fileAddressOpened"] = co_await quillmar::openExternalUrl(QStringLiteral("file:///etc/passwd"));

    QFile file(reportPath);
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(report).toJson());
    file.close();
    if (QWindow *current = topLevel())
        current->close();
}

void buildScene(QQmlEngine *engine, QQuickWindow *window)
{
    QQmlComponent component(engine);
    // A text, a field and a button, named as the client names its own, for screen readers to find.
    component.setData(R"qml(
import QtQuick
import QtQuick.Controls
Rectangle {
    color: "#1f6f8b"
    Column {
        Label { text: "Bienvenue sur Quillmar" }
        TextField { width: 240; Accessible.name: "Adresse e-mail" }
        Button { text: "Se connecter" }
    }
}
)qml",
                      QUrl());
    auto *item = qobject_cast<QQuickItem *>(component.create());
    if (!item)
        return;
    item->setParentItem(window->contentItem());
    item->setSize(window->contentItem()->size());
    scene = item;
}

} // namespace

extern "C" Q_DECL_EXPORT int quillmar_module_main(const QmModuleContext *context)
{
    if (!ModuleBinding::initialize(context))
        return 2;
    if (qEnvironmentVariableIsSet("QUILLMAR_TEST_MODULE_FAIL"))
        return 3;
    buildScene(ModuleBinding::qmlEngine(), ModuleBinding::window());
    const QString reportPath = qEnvironmentVariable("QUILLMAR_TEST_MODULE_REPORT");
    if (!reportPath.isEmpty()) {
        // Queued behind the host's own start-up work, so the scenario starts from the event loop.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [reportPath] { playScenario(reportPath); }, Qt::QueuedConnection);
    }
    return 0;
}

extern "C" Q_DECL_EXPORT void quillmar_module_exit()
{
    delete scene.data();
    ModuleBinding::reset();
}
