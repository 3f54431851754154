/*
 * Serves the "launch" method of the URL launcher channel on Windows. handle checks the method name
 * and the text argument url, launch filters the address with isWebAddress, converts it to UTF-16
 * with toWide and passes it to the shell's "open" verb, and handle answers with whether the shell
 * accepted it.
 */
#include "common/plugin_channel.h"
#include "url_launcher_plugin.h"
#include "web_address.h"

#include <shellapi.h>
#include <string>
#include <windows.h>

using quillmar::engine::MethodCall;
using quillmar::engine::MethodResult;

namespace {

// Two passes over the text: the first asks only for the length in UTF-16 units, the second fills a
// buffer of that length. Invalid UTF-8, rejected by MB_ERR_INVALID_CHARS, and an empty input both
// give a size of 0 and so an empty result, which launch treats as a failure.
std::wstring toWide(const std::string &text)
{
    const int size =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (size <= 0)
        return {};
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

bool launch(const std::string &address)
{
    if (!quillmar::plugins::isWebAddress(address))
        return false;
    const std::wstring wide = toWide(address);
    if (wide.empty())
        return false;
    // Values above 32 mean success; the shell hands the address to the default browser.
    const auto status =
        reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return status > 32;
}

MethodResult handle(const MethodCall &call)
{
    if (call.method != "launch")
        return MethodResult::notImplemented();
    const auto *url = call.arguments.member("url");
    // A missing url, or one that is not text, is answered with an invalid_arguments error rather
    // than with false.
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
