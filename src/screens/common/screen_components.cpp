/*
 * Opens the module's screens and dialogs by type name. The QML engine is found from the context
 * object or from its nearest ancestor built by QML, and `componentFor` resolves the name with that
 * engine. The window's Navigation or Dialogs object then shows the component. Each entry point
 * completes at once with an empty result when a lookup fails, so callers handle a missing type
 * like a dismissal.
 */
#include "screens/common/screen_components.h"

#include "widgets/navigation/navigation.h"

#include <QtCore/QPointer>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>

namespace screens {

namespace {

// A draft made by a state is no QML object; the state, or the view above it, was built by one.
QQmlEngine *engineOf(const QObject *context)
{
    // Walks up the parent chain, so a C++ object owned by a QML-built state still reaches the
    // engine; the nearest object that has one wins.
    for (const QObject *object = context; object; object = object->parent()) {
        if (QQmlEngine *engine = qmlEngine(object))
            return engine;
    }
    return nullptr;
}

QCoro::Task<DialogResult> openPopup(QPointer<QObject> context, QString typeName, QVariantMap properties, bool sheet)
{
    QQmlComponent *component = componentFor(engineOf(context), typeName);
    Dialogs *dialogs = Dialogs::of(context);
    // Either a type the module lacks or a context outside any window ends here, before anything is
    // shown.
    if (!component || !dialogs)
        co_return std::nullopt;
    // Named first: temporaries inside a co_await expression are destroyed twice by GCC 12.
    QVariant popup = QVariant::fromValue(static_cast<QObject *>(component));
    // The component handle and properties go to either presenter; the `sheet` flag alone chooses
    // the bottom sheet over the modal dialog.
    QCoro::Task<DialogResult> opened = sheet ? dialogs->openBottomSheet(std::move(popup), std::move(properties))
                                             : dialogs->openDialog(std::move(popup), std::move(properties));
    DialogResult result = co_await std::move(opened);
    co_return result;
}

} // namespace

QCoro::Task<QVariant> push(QObject *context, QString typeName, QVariantMap properties)
{
    QQmlComponent *component = componentFor(engineOf(context), typeName);
    Navigation *navigation = Navigation::of(context);
    if (!component || !navigation)
        co_return QVariant();
    QVariant page = QVariant::fromValue(static_cast<QObject *>(component));
    // Resumes only when the page pops, and passes on whatever result it hands back.
    QVariant result = co_await navigation->pushPage(std::move(page), std::move(properties));
    co_return result;
}

QCoro::Task<DialogResult> openDialog(QObject *context, QString typeName, QVariantMap properties)
{
    return openPopup(context, std::move(typeName), std::move(properties), false);
}

QCoro::Task<DialogResult> openBottomSheet(QObject *context, QString typeName, QVariantMap properties)
{
    return openPopup(context, std::move(typeName), std::move(properties), true);
}

} // namespace screens
