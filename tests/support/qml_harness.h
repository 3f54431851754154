#pragma once

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>
#include <QtQuick/QQuickItem>

#include <memory>

class Dialogs;
class Navigation;
class QQmlEngine;
class QQuickWindow;
class SnackBars;

// A real window holding the application's root pieces (AppNavigator, SnackBarHost, DialogHost,
// themed when the theme's root exists) for UI tests, with the Material style and the fonts of the
// application. Every QML or JavaScript warning is recorded; verifyNoWarnings() fails the test on
// any that was not expected.
class QmlHarness {
public:
    explicit QmlHarness(QSize size = QSize(1280, 720));
    ~QmlHarness();
    QmlHarness(const QmlHarness &) = delete;
    QmlHarness &operator=(const QmlHarness &) = delete;

    QQmlEngine *engine() const;
    QQuickWindow *window() const;
    // The item that holds the root pieces and fills the window.
    QQuickItem *scene() const { return m_scene; }
    QObject *navigator() const;
    // The window's own snack bar, dialogs and page stack.
    SnackBars &snackBars() const;
    Dialogs &dialogs() const;
    Navigation &navigation() const;
    void resize(QSize size);

    // Pushes `typeName` of the Quillmar module onto the navigator with its initial (and required)
    // properties; the page, or null with the reason recorded as a warning.
    QQuickItem *createScreen(const QString &typeName, const QVariantMap &properties = {});
    // Builds an item from QML text (with QtQuick, QtQuick.Controls and Quillmar imported) inside
    // the scene, under the navigator's pages but above nothing else.
    QQuickItem *createItem(const QByteArray &qml, const QVariantMap &properties = {});

    // The first object of that name in the window (pages, popups, non-visual children), or null.
    template <typename T = QQuickItem> T *find(const QString &objectName) const
    {
        for (QObject *candidate : findAll(objectName)) {
            if (auto *typed = qobject_cast<T *>(candidate))
                return typed;
        }
        return nullptr;
    }
    QList<QObject *> findAll(const QString &objectName) const;

    // Clicks the item's centre; false when the item is null, invisible or outside the window.
    bool click(QQuickItem *item);
    // Focuses the text input inside `item` (or the item itself), puts the caret at the end and types.
    bool typeText(QQuickItem *item, const QString &text);
    void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Waits until the window has drawn a new frame. The first frame of a view compiles its shaders
    // and types on a software renderer, which takes seconds on a busy machine; the wait ends at the
    // frame, so a long bound costs nothing when all is well.
    bool waitForFrame(int timeoutMs = 15000);

    // Recorded QML warnings since the start or the last clearWarnings().
    static QStringList warnings();
    static void clearWarnings();
    // A warning matching `pattern` is allowed once (a test that provokes one on purpose).
    static void expectWarning(const QRegularExpression &pattern);
    // Fails the running test when a QML warning was recorded; clears the list.
    static void verifyNoWarnings();

private:
    QQuickItem *createInScene(const QByteArray &qml, const QString &name, const QVariantMap &properties);

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QPointer<QQuickItem> m_scene;
};
