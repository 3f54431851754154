/*
 * Holds a packaged image read once per source change and, at each paint, scales it to cover the
 * item in device pixels. It crops the overflow evenly on both sides and fills a rounded rectangle
 * with the result, which it draws over the item. setSource and setRadius only store their value,
 * signal and ask for a repaint; paint does all the image work.
 */
#include "rounded_image.h"

#include <QtCore/QLoggingCategory>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtQuick/QQuickWindow>

#include <cmath>

namespace {

Q_LOGGING_CATEGORY(lcImage, "quillmar.rounded_image")

// Only packaged files: this item never fetches anything.
QString localPath(const QUrl &source)
{
    // A qrc URL becomes the ':/…' resource path that QImage reads; any other non-local scheme
    // gives an empty path and so a null image.
    if (source.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + source.path();
    if (source.isLocalFile())
        return source.toLocalFile();
    return {};
}

} // namespace

RoundedImage::RoundedImage(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void RoundedImage::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    const QString path = localPath(source);
    m_image = path.isEmpty() ? QImage() : QImage(path);
    if (m_image.isNull() && !source.isEmpty())
        qCWarning(lcImage).noquote() << "cannot read the packaged image" << source.toString();
    emit sourceChanged();
    update();
}

void RoundedImage::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

void RoundedImage::paint(QPainter *painter)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    // Scaled once, at the pixels the item covers, so that the picture stays sharp without
    // mipmaps whatever its packaged size.
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Rounded up so the image covers every device pixel: a 40.3-wide item at ratio 1.5 gets 61
    // pixels.
    const QSize pixels(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
    const QImage cover = m_image.scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // Centres the crop: a 200×100 picture in a 60×60 box scales to 120×60, so 30 pixels go off
    // each side.
    const QPoint offset((cover.width() - pixels.width()) / 2, (cover.height() - pixels.height()) / 2);

    QImage rounded(pixels, QImage::Format_ARGB32_Premultiplied);
    rounded.fill(Qt::transparent);
    {
        QPainter mask(&rounded);
        mask.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        const qreal r = m_radius * ratio;
        shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(pixels)), r, r);
        QBrush texture(cover);
        texture.setTransform(QTransform::fromTranslate(-offset.x(), -offset.y()));
        mask.fillPath(shape, texture);
    }
    painter->drawImage(QRectF(0, 0, width(), height()), rounded);
}
