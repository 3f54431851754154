/*
 * Loads the application module named by the host's properties and keeps what its entry needs until
 * a view controller calls startModule with a QML engine and window. create checks the properties,
 * loads the library, and resolves the entry and the optional exit. startModule builds the module's
 * context from the stored arguments and assets path, and shutdown closes the messenger and runs
 * the exit at most once. Registrars are made on demand per key and follow the view set through
 * setView, while frameReady consumes the one-shot next-frame callback.
 */
#include "qm_engine.h"

#include "core/method_codec.h"
#include "quillmar_engine/system_channel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QMetaObject>

namespace {

// On Windows, paths arrive as wide characters; elsewhere they arrive as UTF-8. Null becomes an
// empty string, which create treats as absent.
QString fromPath(const QmPathChar *path)
{
#ifdef _WIN32
    return path ? QString::fromWCharArray(path) : QString();
#else
    return path ? QString::fromUtf8(path) : QString();
#endif
}

// Relative paths are taken from the program's folder, so the working directory the host was
// started from does not matter.
QString resolve(const QString &path)
{
    // An empty path stays empty, so a missing module is still detected. An absolute path passes
    // through unchanged, and cleanPath folds "..": "../lib/app.so" beside /opt/q/bin becomes
    // /opt/q/lib/app.so.
    if (path.isEmpty())
        return path;
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(path));
}

void post(std::function<void()> task)
{
    // Queued on the application object, the task runs later from the main event loop and never
    // inside the caller; the messenger gets this function to defer its work.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
}

} // namespace

QmEngine::QmEngine() : m_messenger(&post) {}

QmEngine::~QmEngine()
{
    shutdown();
}

std::unique_ptr<QmEngine> QmEngine::create(const QmEngineProperties &properties, QString *error)
{
    // A smaller size means the caller's struct lacks fields this build reads.
    if (properties.struct_size < sizeof(QmEngineProperties)) {
        *error = QStringLiteral("engine properties of an unknown version");
        return nullptr;
    }
    // Only zero options are accepted; any other value fails creation.
    for (const int32_t option : properties.options) {
        if (option != 0) {
            *error = QStringLiteral("unsupported engine option %1").arg(option);
            return nullptr;
        }
    }
    // A count of zero may come with a null array.
    if (properties.entrypoint_argc < 0 || (properties.entrypoint_argc > 0 && !properties.entrypoint_argv)) {
        *error = QStringLiteral("invalid entry-point arguments");
        return nullptr;
    }
    const QString modulePath = resolve(fromPath(properties.module_path));
    if (modulePath.isEmpty()) {
        *error = QStringLiteral("no application module given");
        return nullptr;
    }

    std::unique_ptr<QmEngine> engine(new QmEngine());
    // Qt's type registries keep pointers into the module for the rest of the process.
    engine->m_library.setLoadHints(QLibrary::PreventUnloadHint);
    engine->m_library.setFileName(modulePath);
    if (!engine->m_library.load()) {
        *error = QStringLiteral("cannot load the application module %1: %2")
                     .arg(modulePath, engine->m_library.errorString());
        return nullptr;
    }
    // A null or empty entrypoint selects the default entry.
    const char *entryName =
        properties.entrypoint && *properties.entrypoint ? properties.entrypoint : QM_MODULE_DEFAULT_ENTRY;
    engine->m_entry = reinterpret_cast<QmModuleEntry>(engine->m_library.resolve(entryName));
    if (!engine->m_entry) {
        *error =
            QStringLiteral("the application module %1 has no entry %2").arg(modulePath, QString::fromUtf8(entryName));
        return nullptr;
    }
    // The exit is optional: it stays null when absent, and shutdown checks for that.
    engine->m_exit = reinterpret_cast<QmModuleExit>(engine->m_library.resolve(QM_MODULE_EXIT));

    engine->m_assetsPath = resolve(fromPath(properties.assets_path)).toStdString();
    for (int i = 0; i < properties.entrypoint_argc; ++i) {
        const char *argument = properties.entrypoint_argv[i];
        // A null argument becomes an empty string, so the count passed to the module stays the one
        // given.
        engine->m_arguments.emplace_back(argument ? argument : "");
    }
    return engine;
}

QmPluginRegistrarRef QmEngine::registrar(const std::string &key)
{
    // operator[] inserts an empty slot on first use, so each key has one registrar and its pointer
    // stays stable.
    std::unique_ptr<QmPluginRegistrar> &slot = m_registrars[key];
    if (!slot) {
        slot = std::make_unique<QmPluginRegistrar>();
        slot->key = key;
        slot->messenger = &m_messenger;
        // A registrar made before any view starts with a null view, and setView updates it later.
        slot->view = m_view;
    }
    return slot.get();
}

void QmEngine::setView(QmViewRef view)
{
    m_view = view;
    for (auto &[key, registrar] : m_registrars)
        registrar->view = view;
}

bool QmEngine::startModule(QQmlEngine *qmlEngine, QQuickWindow *window, QString *error)
{
    // The argv pointers point into m_arguments' strings, and the context points into m_argv; both
    // must stay unchanged until the exit has run.
    m_argv.clear();
    for (const std::string &argument : m_arguments)
        m_argv.push_back(argument.c_str());
    m_context.abi_version = QM_MODULE_ABI_VERSION;
    m_context.argc = static_cast<int>(m_argv.size());
    m_context.argv = m_argv.data();
    m_context.assets_path = m_assetsPath.c_str();
    m_context.qml_engine = qmlEngine;
    m_context.window = window;
    m_context.messenger = m_messenger.moduleTable();
    // Once entered, the module may have set itself up halfway: it gets its exit call either way.
    m_started = true;
    const int status = m_entry(&m_context);
    if (status != 0) {
        *error = QStringLiteral("the application module did not start (status %1)").arg(status);
        return false;
    }
    return true;
}

void QmEngine::shutdown()
{
    // Dropped first, so no frame after shutdown reaches the host's callback.
    m_nextFrame = nullptr;
    m_messenger.core.shutdown();
    if (m_started) {
        // Cleared before the exit runs, so a repeated or re-entrant shutdown never calls it twice.
        m_started = false;
        if (m_exit)
            m_exit();
    }
}

void QmEngine::setNextFrameCallback(QmVoidCallback callback, void *userData)
{
    if (callback)
        m_nextFrame = [callback, userData] { callback(userData); };
    else
        m_nextFrame = nullptr;
}

void QmEngine::frameReady()
{
    // Moved out first: the callback may ask for the next frame again.
    std::function<void()> callback = std::move(m_nextFrame);
    // A moved-from std::function is left in an unspecified state, so it is cleared explicitly.
    m_nextFrame = nullptr;
    if (callback)
        callback();
}

void QmEngine::reloadSystemFonts()
{
    // Text layout belongs to the module: it learns that the installed fonts changed and decides
    // what to lay out again.
    const quillmar::engine::MethodCall call{quillmar::engine::kSystemFontsChanged, {}};
    // Sent from the platform side with no reply expected.
    m_messenger.core.send(quillmar::engine::Messenger::Side::Platform, quillmar::engine::kSystemChannel,
                          quillmar::engine::MethodCodec::encodeMethodCall(call), nullptr);
}
