#pragma once

#include "quillmar_export.h"
#include "widgets/pending_result.h"
#include "widgets/window_services_link.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

class NavigationAttached;

// The page stack of a window, seen from C++ and QML. The window's AppNavigator (a StackView)
// registers itself here; a push completes with the page's result when the page leaves the
// stack: the value given to pop(), null otherwise (popToFirst, a pop from elsewhere, the page or
// its navigator destroyed). Each window has its own (WindowServices); QML reaches it as the
// attached Navigation.
class QUILLMAR_EXPORT Navigation : public QObject {
    Q_OBJECT
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
    Q_PROPERTY(bool canPop READ canPop NOTIFY depthChanged)
    QML_ELEMENT
    QML_UNCREATABLE("Each window has its own page stack; QML reaches it as the attached Navigation.")
    QML_ATTACHED(NavigationAttached)

public:
    explicit Navigation(QObject *parent = nullptr);
    // Whoever still awaits a page of a window that goes away sees it leave without a result.
    ~Navigation() override;

    // The page stack of `context`'s window; null while it is in none.
    static Navigation *of(const QObject *context);
    static NavigationAttached *qmlAttachedProperties(QObject *object);

    // `page` is whatever StackView.push takes: a Component, a URL or an Item.
    QCoro::Task<QVariant> pushPage(QVariant page, QVariantMap properties = {});
    // Pushes a screen of the module by its type name. Unlike a Component declared inside a view,
    // the screen's context belongs to the engine, so it keeps working when the view that opened it
    // goes away (the welcome screen is replaced by the dashboard while the sign-in page is on top).
    QCoro::Task<QVariant> pushScreen(QString typeName, QVariantMap properties = {});
    // Pops the top page, which completes with `result`; nothing when only the first page is left.
    void pop(const QVariant &result = QVariant());
    void popToFirst();

    // Called through AppNavigator; a later navigator replaces an earlier one.
    void attach(QObject *navigator);
    QObject *navigator() const { return m_navigator; }

    int depth() const;
    bool canPop() const { return depth() > 1; }

signals:
    void depthChanged();

private:
    struct Entry {
        QObject *navigator = nullptr; // identity only: compared, never dereferenced
        QPointer<QObject> page;
        PendingResult result;
    };

    Q_SLOT void onDepthChanged();
    void dropNavigator(QObject *navigator);
    void settle();
    bool holds(QObject *page) const;
    QObject *currentPage() const;

    QPointer<QObject> m_navigator;
    QList<Entry> m_entries;
};

// `Navigation` in QML: the page stack of the window the object is shown in.
class QUILLMAR_EXPORT NavigationAttached : public WindowServicesLink {
    Q_OBJECT
    Q_PROPERTY(bool canPop READ canPop NOTIFY depthChanged)
    QML_ANONYMOUS

public:
    explicit NavigationAttached(QObject *attachee = nullptr);

    Q_INVOKABLE QCoro::QmlTask push(const QVariant &page, const QVariantMap &properties = {});
    Q_INVOKABLE QCoro::QmlTask pushScreen(const QString &typeName, const QVariantMap &properties = {});
    Q_INVOKABLE void pop(const QVariant &result = QVariant());
    Q_INVOKABLE void popToFirst();
    // Called by AppNavigator; it takes effect once the navigator is in a window.
    Q_INVOKABLE void attach(QObject *navigator);

    bool canPop() const;

signals:
    void depthChanged();

protected:
    void relinked(WindowServices *current) override;

private:
    Navigation *navigation() const;

    QPointer<QObject> m_navigator;
    QMetaObject::Connection m_link;
};
