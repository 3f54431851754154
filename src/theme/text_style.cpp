/*
 * Builds text styles in the app's font family and gives their line height in pixels.
 */
#include "theme/text_style.h"

#include "theme/app_theme.h"

TextStyle TextStyle::make(int pixelSize, int weight, QColor color, double lineHeight, double letterSpacing)
{
    TextStyle style;
    style.font.setFamily(QString::fromLatin1(AppTheme::kFontFamily));
    style.font.setPixelSize(pixelSize);
    style.font.setWeight(QFont::Weight(weight));
    // Zero leaves the font's own letter spacing untouched.
    if (letterSpacing != 0)
        style.font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    style.color = color;
    style.lineHeight = lineHeight;
    return style;
}

double TextStyle::pixelLineHeight() const
{
    // Example: pixel size 16 with lineHeight 1.5 gives 24; lineHeight 0 gives 0.
    return lineHeight > 0 ? font.pixelSize() * lineHeight : 0;
}
