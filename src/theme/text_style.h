#pragma once

#include "quillmar_export.h"

#include <QtCore/QObject>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtQml/qqmlregistration.h>

// A text style as views apply it: `font` and `color` directly; `lineHeight` is a multiple of
// the font's pixel size (0 = the font's own line spacing), and `pixelLineHeight` the same in
// pixels for a Text with `lineHeightMode: Text.FixedHeight`.
class QUILLMAR_EXPORT TextStyle {
    Q_GADGET
    QML_VALUE_TYPE(textStyle)
    Q_PROPERTY(QFont font MEMBER font)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(double lineHeight MEMBER lineHeight)
    Q_PROPERTY(double pixelLineHeight READ pixelLineHeight)

public:
    // Roboto at the given pixel size and weight (100..900), letter spacing in pixels.
    static TextStyle make(int pixelSize, int weight, QColor color, double lineHeight = 0, double letterSpacing = 0);

    double pixelLineHeight() const;

    friend bool operator==(const TextStyle &, const TextStyle &) = default;

    QFont font;
    QColor color;
    double lineHeight = 0;
};
