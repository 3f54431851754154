/*
 * Paints a rounded rectangle whose fill runs from the top-left to the bottom-right corner. Each
 * setter ignores an unchanged value; otherwise it stores the value and goes through changed, which
 * signals and schedules a repaint. paint builds the gradient again from the current width and
 * height on every call.
 */
#include "diagonal_gradient_panel.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

DiagonalGradientPanel::DiagonalGradientPanel(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void DiagonalGradientPanel::setStartColor(const QColor &color)
{
    if (color == m_start)
        return;
    m_start = color;
    changed();
}

void DiagonalGradientPanel::setEndColor(const QColor &color)
{
    if (color == m_end)
        return;
    m_end = color;
    changed();
}

void DiagonalGradientPanel::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    changed();
}

void DiagonalGradientPanel::changed()
{
    emit appearanceChanged();
    update();
}

void DiagonalGradientPanel::paint(QPainter *painter)
{
    const QRectF box(0, 0, width(), height());
    // The gradient follows the diagonal: a 200 by 100 panel runs from (0,0) to (200,100).
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, m_start);
    gradient.setColorAt(1, m_end);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawRoundedRect(box, m_radius, m_radius);
}
