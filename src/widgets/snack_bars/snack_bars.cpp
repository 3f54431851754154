/*
 * Holds one window's current message and clears it with a single-shot timer. Static helpers and
 * the attached object find a window's SnackBars through WindowServices and forward show and
 * dismiss to it. The attached object re-emits currentChanged from whichever window's bars it is
 * linked to, and moves that connection when its item changes window.
 */
#include "widgets/snack_bars/snack_bars.h"

#include "widgets/window_services.h"

SnackBars::SnackBars(QObject *parent) : QObject(parent)
{
    // Each show restarts the timer, so only the latest message's duration counts.
    m_expiry.setSingleShot(true);
    connect(&m_expiry, &QTimer::timeout, this, &SnackBars::dismiss);
}

SnackBars *SnackBars::of(const QObject *context)
{
    WindowServices *services = WindowServices::find(context);
    return services ? &services->snackBars() : nullptr;
}

void SnackBars::showFor(const QObject *context, const QString &text, int durationMs)
{
    if (SnackBars *bars = of(context))
        bars->show(text, durationMs);
}

SnackBarsAttached *SnackBars::qmlAttachedProperties(QObject *object)
{
    return new SnackBarsAttached(object);
}

void SnackBars::show(const QString &text, int durationMs)
{
    // An empty text clears the bar rather than showing an empty message.
    if (text.isEmpty()) {
        dismiss();
        return;
    }
    m_current = text;
    ++m_serial;
    // A negative duration is clamped to 0, so the message expires on the next timer turn.
    m_expiry.start(std::max(durationMs, 0));
    emit currentChanged();
}

void SnackBars::dismiss()
{
    // Stopped even when nothing is shown, so a pending expiry cannot fire after this.
    m_expiry.stop();
    if (m_current.isEmpty())
        return;
    m_current.clear();
    emit currentChanged();
}

SnackBarsAttached::SnackBarsAttached(QObject *attachee) : WindowServicesLink(attachee)
{
    follow();
}

SnackBars *SnackBarsAttached::bars() const
{
    WindowServices *current = services();
    return current ? &current->snackBars() : nullptr;
}

void SnackBarsAttached::show(const QString &text, int durationMs)
{
    if (SnackBars *current = bars())
        current->show(text, durationMs);
}

void SnackBarsAttached::dismiss()
{
    if (SnackBars *current = bars())
        current->dismiss();
}

QString SnackBarsAttached::current() const
{
    const SnackBars *current = bars();
    return current ? current->current() : QString();
}

void SnackBarsAttached::relinked(WindowServices *current)
{
    // The old link goes first, so the object never follows two windows' bars. The signal fires
    // even for null, so QML reads current again.
    disconnect(m_link);
    m_link = current
                 ? connect(&current->snackBars(), &SnackBars::currentChanged, this, &SnackBarsAttached::currentChanged)
                 : QMetaObject::Connection();
    emit currentChanged();
}
