#pragma once

#include "quillmar_export.h"

class QQmlEngine;
class QQuickWindow;

namespace quillmar {

// Sets the views' style and loads the icon font of the first screen: before any QML of the module
// is loaded. False when that font cannot be loaded.
QUILLMAR_EXPORT bool prepareViews();
// Builds the application's root view (QuillmarApp) inside the window. False, with the reason
// logged, when the root cannot be created.
QUILLMAR_EXPORT bool showRootView(QQmlEngine *engine, QQuickWindow *window);
// Runs the root's dispose step and removes it: the module's exit calls it.
QUILLMAR_EXPORT void disposeRootView();

} // namespace quillmar
