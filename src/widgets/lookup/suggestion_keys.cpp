/*
 * Watches key events of one field. handles decides whether the panel claims a key; eventFilter
 * then moves the highlight, or emits chosen or dismissed. Through setCount and setCurrent, current
 * always stays within -1 to count - 1.
 */
#include "widgets/lookup/suggestion_keys.h"

#include <QtGui/QKeyEvent>

#include <algorithm>

SuggestionKeys::SuggestionKeys(QObject *parent) : QObject(parent) {}

void SuggestionKeys::setField(QQuickItem *field)
{
    if (field == m_field)
        return;
    // The filter moves from the old field to the new one, so only one field is watched at a time.
    if (m_field)
        m_field->removeEventFilter(this);
    m_field = field;
    if (m_field)
        m_field->installEventFilter(this);
    emit fieldChanged();
}

void SuggestionKeys::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    // A panel shown again starts with nothing highlighted, as the user has not chosen yet.
    setCurrent(-1);
    emit activeChanged();
}

void SuggestionKeys::setCount(int count)
{
    // A negative count reads as zero.
    count = std::max(count, 0);
    if (count == m_count)
        return;
    m_count = count;
    // A shorter list pulls the highlight back to the last row: current 4 with count 3 becomes 2,
    // and count 0 gives -1.
    if (m_current >= m_count)
        setCurrent(m_count - 1);
    emit countChanged();
}

void SuggestionKeys::setCurrent(int row)
{
    // std::clamp needs low ≤ high, which holds because m_count is never negative; with count 0 the
    // only value left is -1.
    row = std::clamp(row, -1, m_count - 1);
    if (row == m_current)
        return;
    m_current = row;
    emit currentChanged();
}

bool SuggestionKeys::handles(int key, Qt::KeyboardModifiers modifiers) const
{
    // Any modifier other than the keypad one, such as Shift+Down, leaves the key to the field.
    if (!m_active || m_count == 0 || (modifiers & ~Qt::KeypadModifier))
        return false;
    switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_Escape:
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return m_current >= 0;
    default:
        return false;
    }
}

bool SuggestionKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (!handles(key->key(), key->modifiers()))
        return false;
    // Escape is the dialog's shortcut too: claimed here while the panel is shown, it closes the
    // panel alone and the press comes back as a key.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    switch (key->key()) {
    case Qt::Key_Down:
        // Down stops at the last row. Up from row 0 reaches -1 and clears the highlight, and from
        // -1 the clamp keeps it at -1.
        setCurrent(std::min(m_current + 1, m_count - 1));
        break;
    case Qt::Key_Up:
        setCurrent(m_current - 1);
        break;
    case Qt::Key_Escape:
        emit dismissed();
        break;
    default:
        // Only Return or Enter get here, and handles has already required a highlighted row.
        emit chosen(m_current);
        break;
    }
    return true;
}
