#pragma once

#include "services/json.h"
#include "support/fake_server.h"
#include "support/qml_harness.h"

#include <QtCore/QStringList>
#include <QtGui/QAccessible>
#include <QtQuick/QQuickItem>

#include <algorithm>

// What a view test reads off the screen and off the fake server, shared so that each screen's
// test says only what it checks.
namespace test {

// The items of that name that are on screen, top to bottom (list delegates come in no order).
inline QList<QQuickItem *> visibleItems(const QmlHarness &harness, const QString &name)
{
    QList<QQuickItem *> found;
    for (QObject *object : harness.findAll(name)) {
        auto *visual = qobject_cast<QQuickItem *>(object);
        if (visual && visual->isVisible() && visual->parentItem())
            found.append(visual);
    }
    std::sort(found.begin(), found.end(),
              [](QQuickItem *a, QQuickItem *b) { return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y(); });
    return found;
}

// Their texts, in the same order.
inline QStringList visibleTexts(const QmlHarness &harness, const QString &name)
{
    QStringList texts;
    for (QQuickItem *visual : visibleItems(harness, name))
        texts.append(visual->property("text").toString());
    return texts;
}

// The JSON bodies of the requests of that method to the path, in the order they came.
inline QList<Json> bodiesTo(const FakeServer &server, const QString &path, const QByteArray &method = "POST")
{
    QList<Json> bodies;
    for (const RecordedRequest &request : server.requestsTo(path)) {
        if (request.method == method)
            bodies.append(request.json());
    }
    return bodies;
}

// The name a screen reader announces for the item; empty when it has none.
inline QString accessibleName(QQuickItem *item)
{
    QAccessibleInterface *accessible = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

inline int countTo(const FakeServer &server, const QString &path, const QByteArray &method)
{
    return static_cast<int>(bodiesTo(server, path, method).size());
}

} // namespace test
