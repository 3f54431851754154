#pragma once

#include <string_view>

namespace quillmar::plugins {

// True for an absolute http or https address with a host, written without spaces, control
// characters or backslashes. Anything else (file:, mailto:, javascript:, a bare path...) must
// never reach the system's URL handler, which would also open local files and programs.
bool isWebAddress(std::string_view address);

} // namespace quillmar::plugins
