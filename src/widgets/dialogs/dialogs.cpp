#include "widgets/dialogs/dialogs.h"

#include "widgets/window_services.h"

#include <QtCore/QLoggingCategory>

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
    if (result)
        top.result.resolve(*result);
    else
        top.result.dismiss();
    emit openCountChanged();
    if (top.popup)
        QMetaObject::invokeMethod(top.popup, "close");
}

void Dialogs::onPopupClosed()
{
    finish(sender());
}

// A popup closed by the user (or gone with its host) is dismissed; close() resolved its result
// before.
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
        current->dismiss();
}

void DialogsAttached::close(const QVariant &result)
{
    if (Dialogs *current = dialogs())
        current->close(result);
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
