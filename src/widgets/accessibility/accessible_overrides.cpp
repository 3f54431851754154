#include "widgets/accessibility/accessible_overrides.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLatin1StringView>
#include <QtCore/QVariant>
#include <QtGui/QAccessible>
#include <QtQuick/private/qaccessiblequickitem_p.h>
#include <QtQuick/private/qaccessiblequickview_p.h>
#include <QtQuick/private/qquickaccessibleattached_p.h>
#include <QtQuick/private/qquickitem_p.h>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <utility>

namespace {

// A one-line field. The toolkit answers a reader's questions about the field's content from its
// `text`, which in a password field is the password in the clear, readable by any program of the
// desktop. A reader gets what the screen shows instead: the bullets, one per character, so that
// offsets, the caret and the selection still line up.
class ShownTextInput final : public QAccessibleQuickItem {
public:
    using QAccessibleQuickItem::QAccessibleQuickItem;

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return shownText();
        return QAccessibleQuickItem::text(type);
    }

    QString text(int startOffset, int endOffset) const override
    {
        return shownText().mid(startOffset, endOffset - startOffset);
    }

    int characterCount() const override { return int(shownText().size()); }

private:
    QString shownText() const { return item()->property("displayText").toString(); }
};

// A text that declares itself a heading (`readAsHeading`). The toolkit hands a reader every text
// as plain static text, and a label resets whatever role it was given each time a reader starts:
// a dialog's heading would not be heard as one, nor could the dialog find it.
class HeadingText final : public QAccessibleQuickItem {
public:
    using QAccessibleQuickItem::QAccessibleQuickItem;

    QAccessible::Role role() const override
    {
        const QVariant declared = item()->property("readAsHeading");
        if (declared.typeId() == QMetaType::Bool && declared.toBool())
            return QAccessible::Heading;
        return QAccessibleQuickItem::role();
    }
};

// The first heading shown under `node`, in reading order; null when there is none.
QAccessibleInterface *firstHeadingUnder(const QAccessibleInterface *node, int depth = 0)
{
    // Deep enough for any dialog's layouts; a bound all the same, as the tree is walked on demand.
    constexpr int kDeepest = 40;
    if (depth > kDeepest)
        return nullptr;
    for (int i = 0, count = node->childCount(); i < count; ++i) {
        QAccessibleInterface *child = node->child(i);
        if (!child || child->state().invisible)
            continue;
        if (child->role() == QAccessible::Heading)
            return child;
        if (QAccessibleInterface *found = firstHeadingUnder(child, depth + 1))
            return found;
    }
    return nullptr;
}

// The frame of a popup. The toolkit reports no modal state, so a reader would take the page behind
// a dialog for something it can still reach; and the frames that the dialog host builds have no
// title of their own, only the content they show, which carries it (as its title, or its name) or
// else opens with a heading: the dialog is named by that heading, which also labels it.
// The toolkit also makes every frame a dialog, even one that only hangs a list under the control
// that keeps the focus (suggestions): that is no dialog to a reader, only the pane of what it shows.
class PopupFrame final : public QAccessibleQuickItem {
public:
    using QAccessibleQuickItem::QAccessibleQuickItem;

    QAccessible::Role role() const override
    {
        const QAccessible::Role role = QAccessibleQuickItem::role();
        const QObject *popup = item()->parent();
        if (role == QAccessible::Dialog && popup && !popup->property("modal").toBool() &&
            !popup->property("focus").toBool())
            return QAccessible::Pane;
        return role;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleQuickItem::state();
        if (const QObject *popup = item()->parent(); popup && popup->property("modal").toBool())
            state.modal = true;
        return state;
    }

    QString text(QAccessible::Text type) const override
    {
        QString text = QAccessibleQuickItem::text(type);
        if (type != QAccessible::Name || !text.isEmpty())
            return text;
        const QObject *popup = item()->parent();
        if (!popup)
            return text;
        text = popup->property("title").toString();
        const auto *content = popup->property("content").value<QObject *>();
        if (text.isEmpty() && content)
            text = content->property("title").toString();
        if (text.isEmpty() && content) {
            if (const auto *attached = QQuickAccessibleAttached::attachedProperties(content))
                text = attached->name();
        }
        if (text.isEmpty()) {
            if (QAccessibleInterface *heading = firstHeadingUnder(this))
                text = heading->text(QAccessible::Name);
        }
        return text;
    }

    QList<std::pair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        auto related = QAccessibleQuickItem::relations(match);
        if (match & QAccessible::Label) {
            if (QAccessibleInterface *heading = firstHeadingUnder(this))
                related.append({heading, QAccessible::Label});
        }
        return related;
    }
};

// A choice that is not typed into. The style draws its value in a read-only text field, which
// the toolkit hands a reader as a nameless text field inside the choice; the value is the
// choice's own, read as such, and the choice has no parts to visit.
class ChoiceBox final : public QAccessibleQuickItem {
public:
    using QAccessibleQuickItem::QAccessibleQuickItem;

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return item()->property("displayText").toString();
        return QAccessibleQuickItem::text(type);
    }

    int childCount() const override { return typed() ? QAccessibleQuickItem::childCount() : 0; }
    QAccessibleInterface *child(int index) const override
    {
        return typed() ? QAccessibleQuickItem::child(index) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return typed() ? QAccessibleQuickItem::indexOfChild(child) : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        return typed() ? QAccessibleQuickItem::childAt(x, y) : nullptr;
    }

private:
    bool typed() const { return item()->property("editable").toBool(); }
};

// The layer over a window's content where popups and the snack bar live; null while none is made.
const QQuickItem *overlayOf(const QQuickWindow *window)
{
    const QQuickItem *content = window ? window->contentItem() : nullptr;
    if (!content)
        return nullptr;
    for (const QQuickItem *child : content->childItems()) {
        if (child->inherits("QQuickOverlay"))
            return child;
    }
    return nullptr;
}

// Whether a modal dialog, sheet or drawer is open in the overlay.
bool holdsModalPopup(const QQuickItem *overlay)
{
    for (const QQuickItem *child : overlay->childItems()) {
        const QObject *popup = child->parent();
        if (child->inherits("QQuickPopupItem") && child->isVisible() && popup && popup->property("modal").toBool())
            return true;
    }
    return false;
}

bool isWithin(const QObject *object, const QQuickItem *ancestor)
{
    for (const auto *item = qobject_cast<const QQuickItem *>(object); item; item = item->parentItem()) {
        if (item == ancestor)
            return true;
    }
    return false;
}

// A view's window. The toolkit places it by its position in its parent window, which for a view
// held inside a host's window is that window's corner, not the screen's: a reader would draw and
// hit-test everything off by where the host window lies. Placed on the screen instead. And while a
// modal dialog is open, the toolkit still lists the page behind it, which neither pointer nor
// keyboard can reach: a reader finds only what the overlay holds (the dialog, and the snack bar
// above it) until it closes.
class PlacedWindow final : public QAccessibleQuickWindow {
public:
    using QAccessibleQuickWindow::QAccessibleQuickWindow;

    QRect rect() const override
    {
        const auto *shown = qobject_cast<const QWindow *>(object());
        return shown ? QRect(shown->mapToGlobal(QPoint(0, 0)), shown->size()) : QRect();
    }

    int childCount() const override { return int(reachable().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const QList<QAccessibleInterface *> children = reachable();
        return index >= 0 && index < children.size() ? children.at(index) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child ? int(reachable().indexOf(child)) : -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QList<QAccessibleInterface *> children = reachable();
        for (qsizetype i = children.size() - 1; i >= 0; --i) {
            QAccessibleInterface *child = children.at(i);
            if (child->state().invisible)
                continue;
            if (QAccessibleInterface *inner = child->childAt(x, y))
                return inner;
            if (child->rect().contains(x, y))
                return child;
        }
        return nullptr;
    }

private:
    QList<QAccessibleInterface *> reachable() const
    {
        QList<QAccessibleInterface *> children;
        const int count = QAccessibleQuickWindow::childCount();
        children.reserve(count);
        for (int i = 0; i < count; ++i) {
            if (QAccessibleInterface *child = QAccessibleQuickWindow::child(i))
                children.append(child);
        }
        const QQuickItem *overlay = overlayOf(qobject_cast<const QQuickWindow *>(object()));
        if (!overlay || !holdsModalPopup(overlay))
            return children;
        children.removeIf([overlay](const QAccessibleInterface *child) { return !isWithin(child->object(), overlay); });
        return children;
    }
};

QAccessibleInterface *overridingFactory(const QString &className, QObject *object)
{
    if (className == QLatin1StringView("QQuickWindow")) {
        auto *window = qobject_cast<QQuickWindow *>(object);
        return window ? new PlacedWindow(window) : nullptr;
    }
    auto *item = qobject_cast<QQuickItem *>(object);
    // As the toolkit's own factory does: an item that is not accessible has no interface.
    if (!item || !QQuickItemPrivate::get(item)->isAccessible)
        return nullptr;
    if (className == QLatin1StringView("QQuickTextInput"))
        return new ShownTextInput(item);
    if (className == QLatin1StringView("QQuickText"))
        return new HeadingText(item);
    if (className == QLatin1StringView("QQuickPopupItem"))
        return new PopupFrame(item);
    if (className == QLatin1StringView("QQuickComboBox"))
        return new ChoiceBox(item);
    return nullptr;
}

} // namespace

void installAccessibleOverrides()
{
    // The factories are asked by class from the most derived up, and for one class from the last
    // installed back: the items' classes reach this one before the toolkit's, which answers for
    // every item only at the item base class, and the window's class reaches this one first as
    // long as it was installed after the toolkit's, which Qt Quick installs as it is loaded.
    QAccessible::removeFactory(&overridingFactory);
    QAccessible::installFactory(&overridingFactory);
}

Q_COREAPP_STARTUP_FUNCTION(installAccessibleOverrides)
