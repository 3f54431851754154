#pragma once

#include <QtGui/QColor>

namespace quillmar {

// Each ARGB channel interpolated on its own, truncated to an integer: t = 0 gives `from`, t = 1
// gives `to`, and t outside [0, 1] extrapolates within the channel's range.
inline QColor lerpColor(const QColor &from, const QColor &to, double t)
{
    const QRgb a = from.rgba();
    const QRgb b = to.rgba();
    const auto channel = [t](int x, int y) {
        const int value = int(x * (1.0 - t) + y * t);
        return value < 0 ? 0 : (value > 255 ? 255 : value);
    };
    return QColor::fromRgba(qRgba(channel(qRed(a), qRed(b)), channel(qGreen(a), qGreen(b)), channel(qBlue(a), qBlue(b)),
                                  channel(qAlpha(a), qAlpha(b))));
}

} // namespace quillmar
