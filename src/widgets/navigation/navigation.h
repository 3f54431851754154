#pragma once

#include "quillmar_export.h"
#include "widgets/pending_result.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

class QQmlEngine;
class QJSEngine;

// The application's one page stack, seen from C++ and QML. An AppNavigator (a StackView)
// registers itself here; a push completes with the page's result when the page leaves the
// stack: the value given to pop(), null otherwise (popToFirst, a pop from elsewhere, the page or
// its navigator destroyed).
class QUILLMAR_EXPORT Navigation : public QObject {
    Q_OBJECT
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
    Q_PROPERTY(bool canPop READ canPop NOTIFY depthChanged)
    QML_ELEMENT
    QML_SINGLETON

public:
    static Navigation *instance();
    static Navigation *create(QQmlEngine *, QJSEngine *);

    // `page` is whatever StackView.push takes: a Component, a URL or an Item.
    QCoro::Task<QVariant> pushPage(QVariant page, QVariantMap properties = {});
    Q_INVOKABLE QCoro::QmlTask push(const QVariant &page, const QVariantMap &properties = {});
    // Pushes a screen of the module by its type name. Unlike a Component declared inside a view,
    // the screen's context belongs to the engine, so it keeps working when the view that opened it
    // goes away (the welcome screen is replaced by the dashboard while the sign-in page is on top).
    Q_INVOKABLE QCoro::QmlTask pushScreen(const QString &typeName, const QVariantMap &properties = {});
    // Pops the top page, which completes with `result`; nothing when only the first page is left.
    Q_INVOKABLE void pop(const QVariant &result = QVariant());
    Q_INVOKABLE void popToFirst();

    // Called by AppNavigator; a later navigator replaces an earlier one.
    Q_INVOKABLE void attach(QObject *navigator);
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

    Navigation() = default;
    Q_SLOT void onDepthChanged();
    void dropNavigator(QObject *navigator);
    void settle();
    bool holds(QObject *page) const;
    QObject *currentPage() const;

    QPointer<QObject> m_navigator;
    QList<Entry> m_entries;
};
