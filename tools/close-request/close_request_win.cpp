// close-request: asks a running console to close through its normal close
// path, as another program on the desk would: the window message WM_USER + 1
// with wParam 32777 to the top-level windows of every process whose program
// file is named NAME (default Quorvel.exe). Windows only.
//   close-request [NAME]
// Exits 0 when at least one window was sent the message, 1 when none was found.
#include <cwchar>
#include <string>

#include <windows.h>

namespace {

struct Search {
    std::wstring name;
    int sent = 0;
};

std::wstring programName(DWORD pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return {};
    wchar_t path[MAX_PATH];
    DWORD size = MAX_PATH;
    std::wstring name;
    if (QueryFullProcessImageNameW(process, 0, path, &size)) {
        name.assign(path, size);
        const auto slash = name.find_last_of(L"\\/");
        if (slash != std::wstring::npos)
            name.erase(0, slash + 1);
    }
    CloseHandle(process);
    return name;
}

BOOL CALLBACK visit(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (_wcsicmp(programName(pid).c_str(), search->name.c_str()) == 0 &&
        PostMessageW(window, WM_USER + 1, 32777, 0))
        ++search->sent;
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t* argv[]) {
    Search search;
    search.name = argc > 1 ? argv[1] : L"Quorvel.exe";
    EnumWindows(visit, reinterpret_cast<LPARAM>(&search));
    std::fwprintf(stdout, L"close-request: sent to %d window(s) of %ls\n", search.sent, search.name.c_str());
    return search.sent > 0 ? 0 : 1;
}
