#pragma once

// The contract between the engine and the application module it loads. The module exports its
// entry as a C function; the engine calls it once, on the UI thread, when the view exists. The
// module never links the engine: everything it may call arrives in the context below.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QM_MODULE_ABI_VERSION 1u
// The entry used when the project names none.
#define QM_MODULE_DEFAULT_ENTRY "quillmar_module_main"
// Optional: called once when the engine shuts down, before the view and its QML engine go; also
// after an entry that refused to start.
#define QM_MODULE_EXIT "quillmar_module_exit"

typedef struct QmModuleResponse *QmModuleResponseRef;

// data is NULL when nobody answered.
typedef void (*QmModuleReply)(const uint8_t *data, size_t size, void *user_data);
typedef void (*QmModuleMessageHandler)(const char *channel, const uint8_t *data, size_t size,
                                       QmModuleResponseRef response, void *user_data);

// The module's side of the messenger. Every call takes self as its first argument.
typedef struct {
    void *self;
    void (*send)(void *self, const char *channel, const uint8_t *data, size_t size, QmModuleReply reply,
                 void *user_data);
    void (*set_handler)(void *self, const char *channel, QmModuleMessageHandler handler, void *user_data);
    void (*send_response)(void *self, QmModuleResponseRef response, const uint8_t *data, size_t size);
} QmModuleMessenger;

typedef struct {
    uint32_t abi_version; // QM_MODULE_ABI_VERSION
    int argc;             // the project's entry-point arguments, UTF-8
    const char *const *argv;
    const char *assets_path; // absolute, UTF-8
    void *qml_engine;        // QQmlEngine*, owned by the engine
    void *window;            // QQuickWindow* the module fills, owned by the engine
    QmModuleMessenger messenger;
} QmModuleContext;

// Returns 0 when the module started; anything else makes the view's creation fail. The context
// and what it points to stay valid until the exit function has run.
typedef int (*QmModuleEntry)(const QmModuleContext *context);
typedef void (*QmModuleExit)(void);

#ifdef __cplusplus
}
#endif
