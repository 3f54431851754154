#pragma once

// The embedding interface of the Quillmar UI engine: what a host program needs to run the
// application module in a window of its own. It is a plain C interface so that a host built with
// another toolchain than the engine (the Windows host) can use it, and so that no C++ type crosses
// the library boundary.
//
// Threading: every function must be called on the thread that created the engine (the host's UI
// thread); every callback arrives on that thread, from the host's event loop.

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef _WIN32
#include <windows.h>
#endif

#if defined(_WIN32)
#if defined(QM_ENGINE_BUILDING)
#define QM_ENGINE_EXPORT __declspec(dllexport)
#else
#define QM_ENGINE_EXPORT __declspec(dllimport)
#endif
#else
#define QM_ENGINE_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct QmEngine *QmEngineRef;
typedef struct QmViewController *QmViewControllerRef;
typedef struct QmView *QmViewRef;
typedef struct QmMessenger *QmMessengerRef;
typedef struct QmPluginRegistrar *QmPluginRegistrarRef;
typedef struct QmMessageResponse *QmMessageResponseRef;

#ifdef _WIN32
typedef wchar_t QmPathChar;  // UTF-16
typedef HWND QmNativeWindow; // the view's child window
typedef HMONITOR QmMonitor;
#else
typedef char QmPathChar;      // UTF-8
typedef void *QmNativeWindow; // a QWindow*
typedef void *QmMonitor;      // a QScreen*
#endif

// What the engine runs. Relative paths are resolved against the folder of the running program,
// not against the working directory.
typedef struct {
    size_t struct_size;              // sizeof(QmEngineProperties)
    const QmPathChar *assets_path;   // folder handed to the module as its asset folder
    const QmPathChar *icu_data_path; // optional: this engine uses the system's ICU
    const QmPathChar *module_path;   // the application module (a shared library)
    const char *entrypoint;          // NULL or "": the module's default entry
    int entrypoint_argc;
    const char *const *entrypoint_argv; // UTF-8
    int32_t options[3];                 // reserved; 0 each selects the engine's defaults
} QmEngineProperties;

typedef void (*QmVoidCallback)(void *user_data);

// Answer to a message. data is NULL (and size 0) when nobody answered: no handler on the
// channel, or the engine shut down first.
typedef void (*QmBinaryReply)(const uint8_t *data, size_t size, void *user_data);

// A message for a handler. The handler answers exactly once, later or at once, with
// QmMessengerSendResponse on the given response.
typedef void (*QmBinaryMessageHandler)(QmMessengerRef messenger, const char *channel, const uint8_t *data, size_t size,
                                       QmMessageResponseRef response, void *user_data);

// Engine. NULL when the module cannot be found or loaded, or the properties are invalid; the
// reason is written to standard error.
QM_ENGINE_EXPORT QmEngineRef QmEngineCreate(const QmEngineProperties *properties);
// Only for an engine that no view controller owns.
QM_ENGINE_EXPORT void QmEngineDestroy(QmEngineRef engine);
QM_ENGINE_EXPORT QmMessengerRef QmEngineGetMessenger(QmEngineRef engine);
// The same key always gives the same registrar.
QM_ENGINE_EXPORT QmPluginRegistrarRef QmEngineGetPluginRegistrar(QmEngineRef engine, const char *plugin_key);
// Runs callback once, when the next frame is ready. A later call replaces a pending callback.
QM_ENGINE_EXPORT void QmEngineSetNextFrameCallback(QmEngineRef engine, QmVoidCallback callback, void *user_data);
QM_ENGINE_EXPORT void QmEngineReloadSystemFonts(QmEngineRef engine);

// View controller. Takes ownership of the engine, also when it fails (it then returns NULL and
// the engine is gone). Width and height are in physical pixels. Creating the view starts the
// module's entry.
QM_ENGINE_EXPORT QmViewControllerRef QmViewControllerCreate(int width, int height, QmEngineRef engine);
// Destroys the view, the engine and shuts the module down.
QM_ENGINE_EXPORT void QmViewControllerDestroy(QmViewControllerRef controller);
QM_ENGINE_EXPORT QmEngineRef QmViewControllerGetEngine(QmViewControllerRef controller);
QM_ENGINE_EXPORT QmViewRef QmViewControllerGetView(QmViewControllerRef controller);
// Produces a frame even while the view is not yet visible, so that a pending next-frame
// callback runs. A visible view draws one; a hidden view's frame is its scene as built, drawn
// on screen as soon as the view is shown (nothing is rendered off screen for it).
QM_ENGINE_EXPORT void QmViewControllerForceRedraw(QmViewControllerRef controller);
QM_ENGINE_EXPORT QmNativeWindow QmViewGetNativeWindow(QmViewRef view);

// The top-level window hook: the host offers every message of its top-level window first. True
// when the engine handled it; *result then holds the message's result.
//
// Screen readers ask the top-level window for its accessible object (WM_GETOBJECT on Windows):
// an engine that answers it here with its view's root makes the view's tree the window's own.
// A Qt host has no message for that; it hands the question to its content window instead.
#ifdef _WIN32
QM_ENGINE_EXPORT bool QmViewControllerHandleTopLevelWindowProc(QmViewControllerRef controller, HWND window,
                                                               UINT message, WPARAM wparam, LPARAM lparam,
                                                               LRESULT *result);
#else
// window is the host's QWindow*, event a QEvent* delivered to it.
QM_ENGINE_EXPORT bool QmViewControllerHandleTopLevelEvent(QmViewControllerRef controller, void *window, void *event);
#endif

// DPI of a monitor; 96 is 100 %.
QM_ENGINE_EXPORT unsigned int QmGetDpiForMonitor(QmMonitor monitor);
// After the host has (re)opened its standard streams, make the engine's output follow them.
QM_ENGINE_EXPORT void QmEngineResyncOutputStreams(void);

// Messenger: binary messages on named channels between the plug-ins and the module.
QM_ENGINE_EXPORT bool QmMessengerSend(QmMessengerRef messenger, const char *channel, const uint8_t *data, size_t size,
                                      QmBinaryReply reply, void *user_data);
// handler NULL removes the channel's handler.
QM_ENGINE_EXPORT void QmMessengerSetHandler(QmMessengerRef messenger, const char *channel,
                                            QmBinaryMessageHandler handler, void *user_data);
QM_ENGINE_EXPORT void QmMessengerSendResponse(QmMessengerRef messenger, QmMessageResponseRef response,
                                              const uint8_t *data, size_t size);

QM_ENGINE_EXPORT QmMessengerRef QmPluginRegistrarGetMessenger(QmPluginRegistrarRef registrar);
// NULL before the engine has a view.
QM_ENGINE_EXPORT QmViewRef QmPluginRegistrarGetView(QmPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
