#include "widgets/dialogs/dialogs.h"

#include "widgets/window_services.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QMetaProperty>
#include <QtQuick/QQuickItem>

namespace {
// Silent unless turned on (QT_LOGGING_RULES="quillmar.dialogs.warning=true"): a dialog that
// cannot open leaves the screen as it was and writes nothing.
Q_LOGGING_CATEGORY(lcDialogs, "quillmar.dialogs", QtCriticalMsg)
} // namespace

Dialogs::Dialogs(QObject *parent) : QObject(parent) {}

Dialogs::~Dialogs()
{
    for (const Entry &entry : std::as_const(m_entries))
        entry.result.dismiss();
    for (const Entry &entry : std::as_const(m_lingering))
        entry.result.dismiss();
}

Dialogs *Dialogs::of(const QObject *context)
{
    WindowServices *services = WindowServices::find(context);
    return services ? &services->dialogs() : nullptr;
}

DialogsAttached *Dialogs::qmlAttachedProperties(QObject *object)
{
    return new DialogsAttached(object);
}

void Dialogs::attach(QObject *host)
{
    m_host = host;
}

QCoro::Task<DialogResult> Dialogs::openDialog(QVariant component, QVariantMap properties)
{
    return openPopup(std::move(component), std::move(properties), false);
}

QCoro::Task<DialogResult> Dialogs::openBottomSheet(QVariant component, QVariantMap properties)
{
    return openPopup(std::move(component), std::move(properties), true);
}

QCoro::Task<DialogResult> Dialogs::openPopup(QVariant component, QVariantMap properties, bool sheet)
{
    if (!m_host) {
        qCWarning(lcDialogs) << "a dialog opened without a dialog host";
        co_return std::nullopt;
    }
    QVariant opened;
    QMetaObject::invokeMethod(m_host, "openPopup", Q_RETURN_ARG(QVariant, opened), Q_ARG(QVariant, component),
                              Q_ARG(QVariant, QVariant(properties)), Q_ARG(QVariant, QVariant(sheet)));
    auto *popup = opened.value<QObject *>();
    if (!popup)
        co_return std::nullopt; // the component's errors are already reported
    Entry entry{popup, popup->property("contentItem").value<QObject *>(), PendingResult()};
    const PendingResult result = entry.result;
    m_entries.append(entry);
    connect(popup, SIGNAL(closed()), this, SLOT(onPopupClosed()));
    QObject::connect(popup, &QObject::destroyed, this, [this, popup] { finish(popup); });
    emit openCountChanged();
    co_return co_await result;
}

void Dialogs::close(const QVariant &result)
{
    closeTop(result);
}

void Dialogs::dismiss()
{
    closeTop(std::nullopt);
}

void Dialogs::closeTop(const std::optional<QVariant> &result)
{
    if (m_entries.isEmpty())
        return;
    const Entry top = m_entries.takeLast();
    emit openCountChanged();
    complete(top, result);
}

namespace {

// One step out of `object`: its visual parent, or for a popup's item and a non-visual object the
// object that declared it (a drop-down's list sits in the overlay but belongs to its field).
const QObject *above(const QObject *object)
{
    const auto *item = qobject_cast<const QQuickItem *>(object);
    if (item && item->parentItem() && !item->inherits("QQuickPopupItem"))
        return item->parentItem();
    return object->parent();
}

} // namespace

void Dialogs::closeFor(const QObject *caller, const std::optional<QVariant> &result)
{
    const auto holding = [](const QList<Entry> &entries, const QObject *content) {
        for (qsizetype index = 0; index < entries.size(); ++index) {
            if (entries.at(index).content == content)
                return index;
        }
        return qsizetype(-1);
    };
    for (const QObject *at = caller; at; at = above(at)) {
        if (const qsizetype index = holding(m_entries, at); index >= 0) {
            const Entry entry = m_entries.takeAt(index);
            emit openCountChanged();
            complete(entry, result);
            return;
        }
        if (const qsizetype index = holding(m_lingering, at); index >= 0) {
            complete(m_lingering.takeAt(index), result);
            return;
        }
        // Inside the host but in no dialog of the stack: the caller's dialog has already ended,
        // and a late answer of its content must not close whichever dialog is on top now.
        if (at == m_host)
            return;
    }
    closeTop(result);
}

void Dialogs::complete(const Entry &entry, const std::optional<QVariant> &result)
{
    if (result)
        entry.result.resolve(*result);
    else
        entry.result.dismiss();
    if (entry.popup)
        QMetaObject::invokeMethod(entry.popup, "close");
    else if (entry.content)
        entry.content->deleteLater();
}

// The popup has finished closing: by close() (its entry is gone already), or by the user.
void Dialogs::onPopupClosed()
{
    QObject *popup = sender();
    auto *content = popup->property("content").value<QObject *>();
    bool kept = false;
    for (qsizetype index = 0; index < m_entries.size(); ++index) {
        if (m_entries.at(index).popup != popup)
            continue;
        const Entry entry = m_entries.takeAt(index);
        emit openCountChanged();
        kept = linger(entry, content);
        if (!kept)
            entry.result.dismiss();
        break;
    }
    if (content && !kept)
        content->deleteLater();
    popup->deleteLater();
}

bool Dialogs::linger(const Entry &entry, QObject *shown)
{
    auto *content = qobject_cast<QQuickItem *>(shown);
    if (!content || !content->property("busy").toBool())
        return false;
    const QMetaObject *type = content->metaObject();
    const QMetaProperty busy = type->property(type->indexOfProperty("busy"));
    if (!busy.hasNotifySignal())
        return false;
    // Off the screen but still in the window, so that its Dialogs and SnackBars still reach it.
    content->setVisible(false);
    content->setParentItem(qobject_cast<QQuickItem *>(m_host.data()));
    // Queued: a save ends by clearing `busy` and then closing with its result; the close wins.
    connect(content, busy.notifySignal(), this, metaObject()->method(metaObject()->indexOfSlot("onLingeringChanged()")),
            Qt::QueuedConnection);
    m_lingering.append(Entry{nullptr, content, entry.result});
    return true;
}

void Dialogs::onLingeringChanged()
{
    settleLingering();
}

// The work of a dismissed dialog has ended without a result: the opener sees the dismissal, and a
// failure the dialog would have shown is not lost with it.
void Dialogs::settleLingering()
{
    for (qsizetype index = m_lingering.size() - 1; index >= 0; --index) {
        const Entry &entry = m_lingering.at(index);
        if (entry.content && entry.content->property("busy").toBool())
            continue;
        const Entry done = m_lingering.takeAt(index);
        if (done.content) {
            const QString error = done.content->property("error").toString();
            if (!error.isEmpty())
                SnackBars::showFor(m_host, error);
        }
        complete(done, std::nullopt);
    }
}

// A popup gone with its host is dismissed; close() resolved its result before.
void Dialogs::finish(QObject *popup)
{
    const auto before = m_entries.size();
    m_entries.removeIf([popup](const Entry &entry) {
        const bool done = !entry.popup || entry.popup == popup;
        if (done)
            entry.result.dismiss();
        return done;
    });
    if (m_entries.size() != before)
        emit openCountChanged();
}

QObject *Dialogs::topContent() const
{
    return m_entries.isEmpty() ? nullptr : m_entries.constLast().content.data();
}

DialogsAttached::DialogsAttached(QObject *attachee) : WindowServicesLink(attachee)
{
    follow();
}

namespace {

QCoro::Task<QVariant> forQml(QCoro::Task<DialogResult> opened)
{
    const DialogResult result = co_await std::move(opened);
    co_return result.value_or(PendingResult::null());
}

QCoro::Task<QVariant> nothingOpened()
{
    co_return PendingResult::null();
}

} // namespace

QCoro::QmlTask DialogsAttached::open(const QVariant &component, const QVariantMap &properties)
{
    Dialogs *current = dialogs();
    if (!current)
        return nothingOpened();
    return forQml(current->openDialog(component, properties));
}

QCoro::QmlTask DialogsAttached::openSheet(const QVariant &component, const QVariantMap &properties)
{
    Dialogs *current = dialogs();
    if (!current)
        return nothingOpened();
    return forQml(current->openBottomSheet(component, properties));
}

Dialogs *DialogsAttached::dialogs() const
{
    WindowServices *current = services();
    return current ? &current->dialogs() : nullptr;
}

void DialogsAttached::close()
{
    if (Dialogs *current = dialogs())
        current->closeFor(attachee(), std::nullopt);
}

void DialogsAttached::close(const QVariant &result)
{
    if (Dialogs *current = dialogs())
        current->closeFor(attachee(), result);
}

void DialogsAttached::attach(QObject *host)
{
    m_host = host;
    if (Dialogs *current = dialogs())
        current->attach(host);
}

void DialogsAttached::relinked(WindowServices *current)
{
    if (current && m_host)
        current->dialogs().attach(m_host);
}
