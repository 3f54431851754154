#pragma once

#include "quillmar_export.h"

#include <QtGui/QColor>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/QQuickPaintedItem>

// A rounded panel whose colour runs from its top-left to its bottom-right corner. Qt Quick's own
// gradients run only across or down, and a shader effect would give the first frame an
// off-screen layer and a pipeline of its own; a painted texture costs neither.
class QUILLMAR_EXPORT DiagonalGradientPanel : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor startColor READ startColor WRITE setStartColor NOTIFY appearanceChanged)
    Q_PROPERTY(QColor endColor READ endColor WRITE setEndColor NOTIFY appearanceChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY appearanceChanged)

public:
    explicit DiagonalGradientPanel(QQuickItem *parent = nullptr);

    QColor startColor() const { return m_start; }
    void setStartColor(const QColor &color);
    QColor endColor() const { return m_end; }
    void setEndColor(const QColor &color);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    void paint(QPainter *painter) override;

signals:
    void appearanceChanged();

private:
    void changed();

    QColor m_start;
    QColor m_end;
    qreal m_radius = 0;
};
