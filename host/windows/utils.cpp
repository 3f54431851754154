/*
 * Windows helpers for a debug console, for the command line split into UTF-8 arguments, and for
 * UTF-16 to UTF-8 conversion. The argument reader splits the process's command line and converts
 * each argument through WideToUtf8.
 */
#include "utils.h"

#include "quillmar_engine/embedder.h"

#include <cstdio>
#include <cwchar>
#include <fcntl.h>
#include <io.h>
#include <iostream>
#include <shellapi.h>
#include <windows.h>

void CreateDebugConsole()
{
    // AllocConsole fails when the process already has a console; the streams are then left as they
    // are.
    if (::AllocConsole() == 0)
        return;
    if (std::freopen("CONOUT$", "w", stdout) == nullptr)
        _dup2(_fileno(stdout), 1);
    if (std::freopen("CONOUT$", "w", stderr) == nullptr)
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    QmEngineResyncOutputStreams();
}

std::vector<std::string> ReadCommandLineArguments()
{
    int count = 0;
    wchar_t **arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (arguments == nullptr)
        return {};
    std::vector<std::string> result;
    // The first one is the program path.
    for (int i = 1; i < count; ++i)
        result.push_back(WideToUtf8(arguments[i]));
    ::LocalFree(arguments);
    return result;
}

std::string WideToUtf8(const wchar_t *utf16)
{
    if (utf16 == nullptr)
        return std::string();
    // The cap keeps the measured length within the int the conversion calls take.
    const int length = static_cast<int>(::wcsnlen(utf16, 0x7FFF));
    if (length == 0)
        return std::string();
    // An explicit length, so that the terminating zero is neither measured nor converted.
    const int size = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, length, nullptr, 0, nullptr, nullptr);
    // With WC_ERR_INVALID_CHARS, an unpaired surrogate makes the sizing call return zero, which
    // gives the empty result.
    if (size <= 0)
        return std::string();
    std::string utf8(static_cast<std::size_t>(size), '\0');
    const int converted =
        ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, length, utf8.data(), size, nullptr, nullptr);
    if (converted == 0)
        return std::string();
    return utf8;
}
