#include "platform/CloseRequest.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <windows.h>

namespace {

// Closes the window on WM_USER + 1 with wParam 32777; any other wParam is ignored.
class CloseFilter : public QAbstractNativeEventFilter {
public:
    explicit CloseFilter(QWidget* window) : m_window(window) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "windows_generic_MSG" || !m_window)
            return false;
        const MSG* msg = static_cast<const MSG*>(message);
        // internalWinId(), not winId(): this runs for every message, those of
        // the window's own creation included, and winId() would create the
        // native window right then, inside the creation of another one.
        const WId id = m_window->internalWinId();
        if (!id || msg->hwnd != reinterpret_cast<HWND>(id))
            return false;
        if (!CloseRequest::isCloseRequest(msg->message, static_cast<unsigned long long>(msg->wParam)))
            return false;
        CloseRequest::closeWhenFree(m_window);
        return true;
    }

private:
    QPointer<QWidget> m_window;
};

} // namespace

namespace CloseRequest {

void install(QWidget* window) {
    QCoreApplication::instance()->installNativeEventFilter(new CloseFilter(window));
}

} // namespace CloseRequest
