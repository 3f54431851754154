#include "widgets/snack_bars/snack_bars.h"

#include <QtQml/QJSEngine>

SnackBars *SnackBars::instance()
{
    static SnackBars *bars = new SnackBars;
    return bars;
}

SnackBars *SnackBars::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

SnackBars::SnackBars()
{
    m_expiry.setSingleShot(true);
    connect(&m_expiry, &QTimer::timeout, this, &SnackBars::dismiss);
}

void SnackBars::show(const QString &text, int durationMs)
{
    if (text.isEmpty()) {
        dismiss();
        return;
    }
    m_current = text;
    ++m_serial;
    m_expiry.start(std::max(durationMs, 0));
    emit currentChanged();
}

void SnackBars::dismiss()
{
    m_expiry.stop();
    if (m_current.isEmpty())
        return;
    m_current.clear();
    emit currentChanged();
}
