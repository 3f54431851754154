#include "common/plugin_channel.h"
#include "url_launcher_plugin.h"
#include "web_address.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>

using quillmar::engine::MethodCall;
using quillmar::engine::MethodResult;

namespace {

// The desktop's own opener first, then the browser the user named. The toolkit's launcher is not
// used: when it finds no browser it prints the whole address, and an address may carry a
// one-time sign-in ticket.
QString findOpener()
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty())
        return opener;
    for (const char *variable : {"DEFAULT_BROWSER", "BROWSER"}) {
        const QString named = qEnvironmentVariable(variable);
        if (named.isEmpty())
            continue;
        const QString browser = QStandardPaths::findExecutable(named);
        if (!browser.isEmpty())
            return browser;
    }
    return {};
}

bool launch(const std::string &address)
{
    if (!quillmar::plugins::isWebAddress(address))
        return false;
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString opener = findOpener();
    if (opener.isEmpty())
        return false;
    QProcess process;
    process.setProgram(opener);
    // One argument, no shell: nothing in the address is interpreted on the way.
    process.setArguments({QString::fromLatin1(url.toEncoded())});
    // Openers report a failure with the address in it; their output is not ours to print.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

MethodResult handle(const MethodCall &call)
{
    if (call.method != "launch")
        return MethodResult::notImplemented();
    const auto *url = call.arguments.member("url");
    const std::string *address = url ? url->as<std::string>() : nullptr;
    if (!address)
        return MethodResult::error("invalid_arguments", "launch needs the text argument url.");
    return MethodResult::success(launch(*address));
}

} // namespace

extern "C" QM_PLUGIN_EXPORT void QmUrlLauncherPluginRegister(QmPluginRegistrarRef registrar)
{
    quillmar::plugins::setMethodFunction(registrar, QM_URL_LAUNCHER_CHANNEL, &handle);
}
