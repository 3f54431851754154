#include "widgets/screen_reader.h"

#include <QtGui/QAccessible>
#include <QtQuick/QQuickItem>

void ScreenReader::announce(QQuickItem *notice)
{
    if (!notice || !notice->isVisible())
        return;
    // Shown anew: the platform's bridge passes it on as the notice's "showing" state, which is
    // what makes a reader speak a notification.
    QAccessibleEvent shown(notice, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}
