#include "widgets/dialogs/dialogs.h"

#include <QtCore/QLoggingCategory>
#include <QtQml/QJSEngine>

namespace {
// Silent unless turned on (QT_LOGGING_RULES="quillmar.dialogs.warning=true"): a dialog that
// cannot open leaves the screen as it was and writes nothing.
Q_LOGGING_CATEGORY(lcDialogs, "quillmar.dialogs", QtCriticalMsg)
} // namespace

Dialogs *Dialogs::instance()
{
    static Dialogs *dialogs = new Dialogs;
    return dialogs;
}

Dialogs *Dialogs::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

void Dialogs::attach(QObject *host)
{
    m_host = host;
}

QCoro::Task<QVariant> Dialogs::openDialog(QVariant component, QVariantMap properties)
{
    return openPopup(std::move(component), std::move(properties), false);
}

QCoro::Task<QVariant> Dialogs::openBottomSheet(QVariant component, QVariantMap properties)
{
    return openPopup(std::move(component), std::move(properties), true);
}

QCoro::QmlTask Dialogs::open(const QVariant &component, const QVariantMap &properties)
{
    return openDialog(component, properties);
}

QCoro::QmlTask Dialogs::openSheet(const QVariant &component, const QVariantMap &properties)
{
    return openBottomSheet(component, properties);
}

QCoro::Task<QVariant> Dialogs::openPopup(QVariant component, QVariantMap properties, bool sheet)
{
    if (!m_host) {
        qCWarning(lcDialogs) << "a dialog opened without a dialog host";
        co_return PendingResult::null();
    }
    QVariant opened;
    QMetaObject::invokeMethod(m_host, "openPopup", Q_RETURN_ARG(QVariant, opened), Q_ARG(QVariant, component),
                              Q_ARG(QVariant, QVariant(properties)), Q_ARG(QVariant, QVariant(sheet)));
    auto *popup = opened.value<QObject *>();
    if (!popup)
        co_return PendingResult::null(); // the component's errors are already reported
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
    if (m_entries.isEmpty())
        return;
    const Entry top = m_entries.takeLast();
    top.result.resolve(result);
    emit openCountChanged();
    if (top.popup)
        QMetaObject::invokeMethod(top.popup, "close");
}

void Dialogs::onPopupClosed()
{
    finish(sender());
}

// A popup closed by the user (or gone with its host) completes with null; close() resolved its
// result before.
void Dialogs::finish(QObject *popup)
{
    const auto before = m_entries.size();
    m_entries.removeIf([popup](const Entry &entry) {
        const bool done = !entry.popup || entry.popup == popup;
        if (done)
            entry.result.resolve(PendingResult::null());
        return done;
    });
    if (m_entries.size() != before)
        emit openCountChanged();
}

QObject *Dialogs::topContent() const
{
    return m_entries.isEmpty() ? nullptr : m_entries.constLast().content.data();
}
