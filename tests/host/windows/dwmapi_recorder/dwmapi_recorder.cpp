// Stands in for the system's dwmapi.dll under the tests (Wine loads it from the program's folder
// when told to prefer native DLLs): it records the attributes the host sets on its windows.
#include "test_log.h"

#include <string>
#include <windows.h>

extern "C" __declspec(dllexport) HRESULT WINAPI DwmSetWindowAttribute(HWND, DWORD attribute, LPCVOID value, DWORD size)
{
    std::string line = "dwm attribute=" + std::to_string(attribute) + " size=" + std::to_string(size);
    if (value != nullptr && size == sizeof(DWORD))
        line += " value=" + std::to_string(*static_cast<const DWORD *>(value));
    appendTestLog(line);
    return S_OK;
}
