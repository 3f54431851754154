// The reference of bench_startup: the least a Qt Quick program does to show text, one window with
// one Text and nothing of the application (no application library, no style, no module). Its one
// screen is complete before the window is shown; it tells its first frame the way the client does
// (quillmar_engine/first_frame_report.h, a header of Qt code alone) and then runs until stopped.
#include "quillmar_engine/first_frame_report.h"

#include <QtGui/QGuiApplication>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(1280, 720);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nText { text: \"Quillmar\" }\n", QUrl());
    auto *text = qobject_cast<QQuickItem *>(component.create());
    if (!text)
        return 1;
    text->setParentItem(window.contentItem());
    quillmar::reportFirstFrame(&window);
    window.show();
    return QGuiApplication::exec();
}
