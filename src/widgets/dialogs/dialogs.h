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

// Modal dialogs and bottom sheets that complete with a result. The content item calls
// Dialogs.close(result); Escape, the back key and a click outside dismiss it with null. The
// window's DialogHost builds the popups.
class QUILLMAR_EXPORT Dialogs : public QObject {
    Q_OBJECT
    Q_PROPERTY(int openCount READ openCount NOTIFY openCountChanged)
    QML_ELEMENT
    QML_SINGLETON

public:
    static Dialogs *instance();
    static Dialogs *create(QQmlEngine *, QJSEngine *);

    QCoro::Task<QVariant> openDialog(QVariant component, QVariantMap properties = {});
    QCoro::Task<QVariant> openBottomSheet(QVariant component, QVariantMap properties = {});
    Q_INVOKABLE QCoro::QmlTask open(const QVariant &component, const QVariantMap &properties = {});
    Q_INVOKABLE QCoro::QmlTask openSheet(const QVariant &component, const QVariantMap &properties = {});
    // Closes the topmost dialog or sheet with `result`.
    Q_INVOKABLE void close(const QVariant &result = QVariant());

    Q_INVOKABLE void attach(QObject *host);
    int openCount() const { return static_cast<int>(m_entries.size()); }
    // The topmost popup's content item, for tests; null when none is open.
    QObject *topContent() const;

signals:
    void openCountChanged();

private:
    struct Entry {
        QPointer<QObject> popup;
        QPointer<QObject> content;
        PendingResult result;
    };

    Dialogs() = default;
    QCoro::Task<QVariant> openPopup(QVariant component, QVariantMap properties, bool sheet);
    Q_SLOT void onPopupClosed();
    void finish(QObject *popup);

    QPointer<QObject> m_host;
    QList<Entry> m_entries;
};
