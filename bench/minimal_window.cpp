// The reference of bench_startup: the least a Qt Quick program does to show text, one window with
// one Text and nothing of the application (no application library, no style, no module). It
// prints "frame <resident KiB>" on its first frame drawn, then quits.
#include "child_runs.h"

#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <cstdio>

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
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [] {
        std::printf("frame %ld\n", bench::residentKiB());
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    });
    window.show();
    return QGuiApplication::exec();
}
