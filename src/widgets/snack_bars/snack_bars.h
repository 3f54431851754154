#pragma once

#include "quillmar_export.h"
#include "widgets/window_services_link.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtQml/qqmlregistration.h>

class SnackBarsAttached;

// The one snack bar of a window: a new message replaces the current one at once, and a message
// disappears after its duration. SnackBarHost draws `current`. Each window has its own
// (WindowServices); QML reaches its window's through the attached SnackBars.
class QUILLMAR_EXPORT SnackBars : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString current READ current NOTIFY currentChanged)
    // Grows with every show, so that the host replays its entrance for a repeated text.
    Q_PROPERTY(int serial READ serial NOTIFY currentChanged)
    QML_ELEMENT
    QML_UNCREATABLE("Each window has its own snack bar; QML reaches it as the attached SnackBars.")
    QML_ATTACHED(SnackBarsAttached)

public:
    static constexpr int kDefaultDurationMs = 4000;

    explicit SnackBars(QObject *parent = nullptr);

    // The snack bar of `context`'s window; null while it is in none.
    static SnackBars *of(const QObject *context);
    // Shows the message in `context`'s window; a context in no window has nobody to tell.
    static void showFor(const QObject *context, const QString &text, int durationMs = kDefaultDurationMs);
    static SnackBarsAttached *qmlAttachedProperties(QObject *object);

    Q_INVOKABLE void show(const QString &text, int durationMs = kDefaultDurationMs);
    Q_INVOKABLE void dismiss();

    QString current() const { return m_current; }
    int serial() const { return m_serial; }

signals:
    void currentChanged();

private:
    QTimer m_expiry;
    QString m_current;
    int m_serial = 0;
};

// `SnackBars` in QML: the snack bar of the window the object is shown in.
class QUILLMAR_EXPORT SnackBarsAttached : public WindowServicesLink {
    Q_OBJECT
    Q_PROPERTY(QString current READ current NOTIFY currentChanged)
    QML_ANONYMOUS

public:
    explicit SnackBarsAttached(QObject *attachee = nullptr);

    Q_INVOKABLE void show(const QString &text, int durationMs = SnackBars::kDefaultDurationMs);
    Q_INVOKABLE void dismiss();
    QString current() const;

signals:
    void currentChanged();

protected:
    void relinked(WindowServices *current) override;

private:
    SnackBars *bars() const;

    QMetaObject::Connection m_link;
};
