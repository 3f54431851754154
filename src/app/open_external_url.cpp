#include "app/open_external_url.h"

#include "method_call_awaiter.h"

namespace quillmar {

namespace {

constexpr const char *kUrlLauncherChannel = "quillmar.url_launcher";

} // namespace

QCoro::Task<bool> openExternalUrl(QString url)
{
    using engine::ChannelValue;
    engine::MethodCall call{"launch", ChannelValue::Map{{"url", url.toStdString()}}};
    // A named awaiter: GCC 12 mis-destroys non-trivial temporaries of a co_await expression.
    engine::MethodCallAwaiter reply(kUrlLauncherChannel, std::move(call));
    const engine::MethodResult result = co_await reply;
    const bool *opened = result.kind == engine::MethodResult::Kind::Success ? result.value.as<bool>() : nullptr;
    co_return opened &&*opened;
}

} // namespace quillmar
