// Starts quill_mar.exe from its own folder with a command line no shell can write: each argument
// "{lone-surrogate}" becomes a single unpaired UTF-16 surrogate. Exits with the program's code.
#include <string>
#include <windows.h>

int wmain(int argc, wchar_t **argv)
{
    wchar_t self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return 90;
    std::wstring program(self);
    program = program.substr(0, program.find_last_of(L'\\') + 1) + L"quill_mar.exe";

    std::wstring commandLine = L"\"" + program + L"\"";
    for (int i = 1; i < argc; ++i) {
        const std::wstring argument = argv[i];
        commandLine += L" \"";
        commandLine += argument == L"{lone-surrogate}" ? std::wstring(1, wchar_t(0xD800)) : argument;
        commandLine += L"\"";
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process))
        return 91;
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 92;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return static_cast<int>(code);
}
