#pragma once

#include "core/qm_messenger.h"
#include "core/qm_plugin_registrar.h"
#include "quillmar_engine/embedder.h"
#include "quillmar_engine/module_abi.h"

#include <functional>
#include <map>
#include <memory>
#include <QtCore/QLibrary>
#include <QtCore/QString>
#include <string>
#include <vector>

class QQmlEngine;
class QQuickWindow;

// An engine: the loaded application module, its messenger and the plug-in registrars. It runs
// the module once a view controller gives it a window.
struct QmEngine {
    // Nullptr, with the reason in *error, when the properties are invalid or the module cannot be
    // loaded or has no entry.
    static std::unique_ptr<QmEngine> create(const QmEngineProperties &properties, QString *error);
    ~QmEngine();

    QmMessengerRef messenger() { return &m_messenger; }
    QmPluginRegistrarRef registrar(const std::string &key);
    void setView(QmViewRef view);

    // Calls the module's entry; false, with the reason in *error, when it refused to start.
    bool startModule(QQmlEngine *qmlEngine, QQuickWindow *window, QString *error);
    // Answers what is pending, lets the module dispose itself. Idempotent.
    void shutdown();

    void setNextFrameCallback(QmVoidCallback callback, void *userData);
    void frameReady();
    void reloadSystemFonts();

private:
    QmEngine();

    QmMessenger m_messenger;
    QLibrary m_library;
    QmModuleEntry m_entry = nullptr;
    QmModuleExit m_exit = nullptr;
    bool m_started = false;
    std::string m_assetsPath;
    std::vector<std::string> m_arguments;
    std::vector<const char *> m_argv;
    QmModuleContext m_context{};
    std::map<std::string, std::unique_ptr<QmPluginRegistrar>> m_registrars;
    QmViewRef m_view = nullptr;
    std::function<void()> m_nextFrame;
};
