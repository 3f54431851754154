#pragma once

#include <string>
#include <vector>

// Opens a console of the program's own and makes the standard streams (the program's and the
// engine's) write to it.
void CreateDebugConsole();

// The process's command-line arguments after the program path, in order, as UTF-8.
std::vector<std::string> ReadCommandLineArguments();

// UTF-16 to UTF-8. No input, or input that is not valid UTF-16 (an unpaired surrogate), gives an
// empty text; input longer than 32,767 characters is cut there.
std::string WideToUtf8(const wchar_t *utf16);
