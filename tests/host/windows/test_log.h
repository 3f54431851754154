#pragma once

#include <cstdio>
#include <string>
#include <windows.h>

// One line appended to the file QUILLMAR_TEST_ENGINE_LOG names; the Wine tests read it after the
// program has ended. Opened per line, so the engine and the DWM recorder can share it.
inline void appendTestLog(const std::string &line)
{
    wchar_t path[MAX_PATH];
    const DWORD length = ::GetEnvironmentVariableW(L"QUILLMAR_TEST_ENGINE_LOG", path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return;
    FILE *file = ::_wfopen(path, L"ab");
    if (file == nullptr)
        return;
    std::fwrite(line.data(), 1, line.size(), file);
    std::fputc('\n', file);
    std::fclose(file);
}
