#include "widgets/accessibility/window_keyboard.h"

#include "widgets/accessibility/accessible_overrides.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtQuick/private/qquickitem_p.h>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <algorithm>

namespace {

// Enough to step back over a dialog inside a page inside another page.
constexpr qsizetype kHistoryLength = 32;
// What stays visible of the page around a control scrolled into view.
constexpr qreal kScrollMargin = 16;

bool isTextField(const QQuickItem *item)
{
    return item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

bool isShown(const QQuickItem *item)
{
    return item && item->window() && item->isVisible() && item->isEnabled() && item->opacity() > 0;
}

// A control a user works with, as opposed to a page, a focus scope or the window's own content.
bool isControl(const QQuickItem *item)
{
    return item && (item->activeFocusOnTab() || isTextField(item));
}

// The frame of the innermost dialog, menu or sheet that holds the item; null outside them.
const QQuickItem *popupOf(const QQuickItem *item)
{
    for (; item; item = item->parentItem()) {
        if (item->inherits("QQuickPopupItem"))
            return item;
    }
    return nullptr;
}

// A button by what it is or by what it tells a screen reader; a check box or a switch toggles on
// Space alone, as everywhere.
bool isButton(QQuickItem *item)
{
    if (item->inherits("QQuickAbstractButton"))
        return !item->property("checkable").toBool();
    const QAccessible::Role role = QQuickItemPrivate::get(item)->accessibleRole();
    return role == QAccessible::Button || role == QAccessible::PushButton;
}

// Scrolls `flickable` the least that shows `rect` (in the flickable's content), along the axes
// that it scrolls.
void reveal(QQuickItem *flickable, QQuickItem *item)
{
    auto *content = flickable->property("contentItem").value<QQuickItem *>();
    if (!content)
        return;
    const QRectF rect = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
    const auto along =
        [&](const char *position, const char *origin, const char *extent, qreal view, qreal start, qreal length) {
        const qreal current = flickable->property(position).toReal();
        const qreal first = flickable->property(origin).toReal();
        const qreal last = first + flickable->property(extent).toReal() - view;
        if (last <= first)
            return;
        qreal wanted = current;
        if (length + 2 * kScrollMargin >= view || start - kScrollMargin < current)
            wanted = start - kScrollMargin;
        else if (start + length + kScrollMargin > current + view)
            wanted = start + length + kScrollMargin - view;
        wanted = std::clamp(wanted, first, last);
        if (!qFuzzyCompare(wanted + 1, current + 1))
            flickable->setProperty(position, wanted);
    };
    along("contentY", "originY", "contentHeight", flickable->height(), rect.y(), rect.height());
    along("contentX", "originX", "contentWidth", flickable->width(), rect.x(), rect.width());
}

// Every scrolled area around `item`, innermost first, shows it. A swipe view's pages are not
// scrolled to: only the page it shows takes the focus.
void scrollIntoView(QQuickItem *item)
{
    for (QQuickItem *outer = item->parentItem(); outer; outer = outer->parentItem()) {
        if (!outer->inherits("QQuickFlickable"))
            continue;
        if (outer->parentItem() && outer->parentItem()->inherits("QQuickSwipeView"))
            continue;
        reveal(outer, item);
    }
}

} // namespace

WindowKeyboard *WindowKeyboard::of(QQuickWindow *window)
{
    if (!window)
        return nullptr;
    if (auto *existing = window->findChild<WindowKeyboard *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new WindowKeyboard(window);
}

WindowKeyboard::WindowKeyboard(QQuickWindow *window) : QObject(window), m_window(window)
{
    // Before a reader first asks about the window: its answers come from the module's overrides.
    installAccessibleOverrides();
    window->installEventFilter(this);
    connect(window, &QQuickWindow::activeFocusItemChanged, this, &WindowKeyboard::focusChanged);
}

bool WindowKeyboard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto *key = static_cast<QKeyEvent *>(event);
        m_keyboardDriven = true;
        return pressesLikeSpace(key) || leavesMultiLineField(key);
    }
    // The pointer in use, moved as well as pressed: a press does not always pass through here
    // before the control it lands on takes the focus, and a control the pointer chose is where the
    // user looks already.
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::Wheel:
        m_keyboardDriven = false;
        return false;
    case QEvent::FocusOut:
        // The window itself loses the keyboard to another one: its items give up the focus
        // meanwhile, which is nothing to mend.
        m_windowLeaving = true;
        QTimer::singleShot(0, this, [this] { m_windowLeaving = false; });
        return false;
    default:
        return false;
    }
}

bool WindowKeyboard::pressesLikeSpace(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    if (event->modifiers() & ~Qt::KeypadModifier)
        return false;
    QQuickItem *item = m_window->activeFocusItem();
    if (event->type() == QEvent::KeyPress) {
        if (!item || !isButton(item))
            return false;
        if (event->isAutoRepeat())
            return true;
        m_returnTarget = item;
    } else {
        if (!m_returnTarget)
            return false;
        item = m_returnTarget;
        m_returnTarget = nullptr;
        if (item != m_window->activeFocusItem())
            return true;
    }
    QKeyEvent space(event->type(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(m_window, &space);
    return true;
}

bool WindowKeyboard::leavesMultiLineField(QKeyEvent *event)
{
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (!tab || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    QQuickItem *item = m_window->activeFocusItem();
    if (!item || !item->inherits("QQuickTextEdit"))
        return false;
    if (event->type() == QEvent::KeyPress) {
        const bool forward = event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
        if (QQuickItem *next = item->nextItemInFocusChain(forward); next && next != item)
            next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    }
    return true;
}

void WindowKeyboard::focusChanged()
{
    QQuickItem *item = m_window->activeFocusItem();
    if (isControl(item)) {
        remember(item);
        if (m_keyboardDriven)
            scrollIntoView(item);
        return;
    }
    // Where the focus lands once the control that had it is gone, the toolkit decides only after
    // every item involved has settled: look again once it has. A pointer user points at what comes
    // next; this is for those who cannot.
    if (m_keyboardDriven && !m_placing && !m_windowLeaving)
        QTimer::singleShot(0, this, &WindowKeyboard::placeLostFocus);
}

void WindowKeyboard::placeLostFocus()
{
    QQuickItem *landed = m_window->activeFocusItem();
    if (!m_keyboardDriven || isControl(landed))
        return;
    QQuickItem *target = nullptr;
    // The last control that had the focus and is still shown, in the layer where the focus
    // landed: a dialog that has just opened keeps it inside, one that is closing (and still shown
    // while it fades) gives it back to the controls behind it.
    const QQuickItem *layer = popupOf(landed);
    for (qsizetype i = m_history.size() - 1; i >= 0 && !target; --i) {
        QQuickItem *candidate = m_history.at(i);
        if (isShown(candidate) && popupOf(candidate) == layer)
            target = candidate;
    }
    if (!target) {
        QQuickItem *from = landed ? landed : m_window->contentItem();
        QQuickItem *next = from->nextItemInFocusChain(true);
        if (next && next != from && isShown(next))
            target = next;
    }
    if (!target)
        return;
    m_placing = true;
    // Moved for a keyboard user, it shows as the keyboard's focus does.
    target->forceActiveFocus(Qt::TabFocusReason);
    m_placing = false;
    scrollIntoView(target);
}

void WindowKeyboard::remember(QQuickItem *item)
{
    m_history.removeIf([item](const QPointer<QQuickItem> &kept) { return !kept || kept == item; });
    m_history.append(item);
    if (m_history.size() > kHistoryLength)
        m_history.removeFirst();
}
