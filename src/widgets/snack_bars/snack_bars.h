#pragma once

#include "quillmar_export.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The one snack bar of the window: a new message replaces the current one at once, and a message
// disappears after its duration. SnackBarHost draws `current`.
class QUILLMAR_EXPORT SnackBars : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString current READ current NOTIFY currentChanged)
    // Grows with every show, so that the host replays its entrance for a repeated text.
    Q_PROPERTY(int serial READ serial NOTIFY currentChanged)
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr int kDefaultDurationMs = 4000;

    static SnackBars *instance();
    static SnackBars *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE void show(const QString &text, int durationMs = kDefaultDurationMs);
    Q_INVOKABLE void dismiss();

    QString current() const { return m_current; }
    int serial() const { return m_serial; }

signals:
    void currentChanged();

private:
    SnackBars();

    QTimer m_expiry;
    QString m_current;
    int m_serial = 0;
};
