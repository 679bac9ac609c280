#pragma once

class QWidget;

// Lets other processes ask the main window to close through its normal close
// path, so settings and files are saved. On Windows the request is the window
// message WM_USER + 1 with wParam 32777; elsewhere it is SIGTERM.
namespace CloseRequest {
void install(QWidget* window);
// Closes `window` through its normal close path once no box or modal dialog
// is open: open ones are cancelled first, so the window is never deleted
// under the code that showed them.
void closeWhenFree(QWidget* window);
// The Windows message values, also checked on other systems by the tests.
constexpr unsigned kMessage = 0x0400 + 1; // WM_USER + 1
constexpr unsigned long long kCloseParam = 32777;
constexpr bool isCloseRequest(unsigned message, unsigned long long wParam) {
    return message == kMessage && wParam == kCloseParam;
}
} // namespace CloseRequest
