#include "common/plugin_channel.h"
#include "url_launcher_plugin.h"
#include "web_address.h"

#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

using quillmar::engine::MethodCall;
using quillmar::engine::MethodResult;

namespace {

bool launch(const std::string &address) {
    if (!quillmar::plugins::isWebAddress(address))
        return false;
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}

MethodResult handle(const MethodCall &call) {
    if (call.method != "launch")
        return MethodResult::notImplemented();
    const auto *url = call.arguments.member("url");
    const std::string *address = url ? url->as<std::string>() : nullptr;
    if (!address)
        return MethodResult::error("invalid_arguments", "launch needs the text argument url.");
    return MethodResult::success(launch(*address));
}

} // namespace

extern "C" QM_PLUGIN_EXPORT void QmUrlLauncherPluginRegister(QmPluginRegistrarRef registrar) {
    quillmar::plugins::setMethodFunction(registrar, QM_URL_LAUNCHER_CHANNEL, &handle);
}
