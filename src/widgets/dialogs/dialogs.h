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

#include <optional>

class DialogsAttached;

// How a dialog or a sheet ended: the value its content closed it with, or none when it was
// dismissed (Escape, the back key, a press outside, close() without a value, its host gone).
using DialogResult = std::optional<QVariant>;

// Modal dialogs and bottom sheets of a window that complete with a result. The content item calls
// Dialogs.close(result), or Dialogs.close() to dismiss it: that closes the dialog the caller sits
// in, never another one. The window's DialogHost builds the popups; each window has its own stack
// (WindowServices), and QML reaches it as the attached Dialogs.
//
// A content item may declare `busy` (a save under way) and `error` (why the last one failed).
// Dismissed while busy, the dialog goes from the screen but its content lives on until the work
// ends: a close(result) from it still completes the dialog with that result, so the opener's
// reload and message follow the answer; a failure it would have shown is shown as a snack bar.
class QUILLMAR_EXPORT Dialogs : public QObject {
    Q_OBJECT
    Q_PROPERTY(int openCount READ openCount NOTIFY openCountChanged)
    QML_ELEMENT
    QML_UNCREATABLE("Each window has its own dialogs; QML reaches them as the attached Dialogs.")
    QML_ATTACHED(DialogsAttached)

public:
    explicit Dialogs(QObject *parent = nullptr);
    // Whoever still awaits a dialog of a window that goes away sees it dismissed.
    ~Dialogs() override;

    // The dialogs of `context`'s window; null while it is in none.
    static Dialogs *of(const QObject *context);
    static DialogsAttached *qmlAttachedProperties(QObject *object);

    QCoro::Task<DialogResult> openDialog(QVariant component, QVariantMap properties = {});
    QCoro::Task<DialogResult> openBottomSheet(QVariant component, QVariantMap properties = {});
    // Closes the topmost dialog or sheet with `result`.
    void close(const QVariant &result);
    // Closes the topmost dialog or sheet without a result.
    void dismiss();
    // Closes the dialog or sheet that holds `caller` (with `result`, or dismissed without one).
    // A caller outside every dialog closes the topmost one; a caller whose dialog has already
    // ended closes nothing.
    void closeFor(const QObject *caller, const std::optional<QVariant> &result);

    void attach(QObject *host);
    int openCount() const { return static_cast<int>(m_entries.size()); }
    // The topmost popup's content item, for tests; null when none is open.
    QObject *topContent() const;

signals:
    void openCountChanged();

private:
    struct Entry {
        QPointer<QObject> popup;
        // The popup's frame item, which holds what the dialog shows; for a lingering dialog (its
        // popup gone), what it showed.
        QPointer<QObject> content;
        PendingResult result;
    };

    QCoro::Task<DialogResult> openPopup(QVariant component, QVariantMap properties, bool sheet);
    void closeTop(const std::optional<QVariant> &result);
    // Completes `entry` (taken out of its list) and lets its popup and content go.
    void complete(const Entry &entry, const std::optional<QVariant> &result);
    Q_SLOT void onPopupClosed();
    Q_SLOT void onLingeringChanged();
    void finish(QObject *popup);
    // Keeps `content`, what a dialog dismissed while busy showed; false when it is not busy.
    bool linger(const Entry &entry, QObject *content);
    void settleLingering();

    QPointer<QObject> m_host;
    QList<Entry> m_entries;
    // Dialogs dismissed while their content was busy: off the screen, awaiting the work's end.
    QList<Entry> m_lingering;
};

// `Dialogs` in QML: the dialogs of the window the object is shown in.
class QUILLMAR_EXPORT DialogsAttached : public WindowServicesLink {
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit DialogsAttached(QObject *attachee = nullptr);

    // JavaScript has no "nothing" apart from null: a dismissed dialog completes with null there.
    Q_INVOKABLE QCoro::QmlTask open(const QVariant &component, const QVariantMap &properties = {});
    Q_INVOKABLE QCoro::QmlTask openSheet(const QVariant &component, const QVariantMap &properties = {});

    // Without a value the dialog is dismissed, as by Escape; any value, null included, is its result.
    Q_INVOKABLE void close();
    Q_INVOKABLE void close(const QVariant &result);
    // Called by DialogHost; it takes effect once the host is in a window.
    Q_INVOKABLE void attach(QObject *host);

protected:
    void relinked(WindowServices *current) override;

private:
    Dialogs *dialogs() const;

    QPointer<QObject> m_host;
};
