#include "platform/QtPlatform.h"

#include "platform/BoxText.h"
#include "platform/NoticeQueue.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QToolTip>

namespace {

// The buttons say what they do in Korean whatever translation is loaded: a
// question is answered 예 or 아니오 (the second still cancels, as Esc does).
void nameButtons(QMessageBox* box) {
    static const struct {
        QMessageBox::StandardButton button;
        const char16_t* caption;
    } kCaptions[] = {{QMessageBox::Ok, u"확인"}, {QMessageBox::Yes, u"예"}, {QMessageBox::Cancel, u"아니오"}};
    const bool question = box->standardButtons().testFlag(QMessageBox::Yes);
    for (const auto& c : kCaptions) {
        if (QAbstractButton* b = box->button(c.button))
            b->setText(c.button == QMessageBox::Cancel && !question ? QStringLiteral("취소")
                                                                    : QString::fromUtf16(c.caption));
    }
}

// Puts text into a box, cut to what fits on its screen (the whole text under
// the details when anything was cut).
void setBoxText(QMessageBox* box, const QString& text) {
    const QWidget* parent = box->parentWidget();
    const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QFontMetrics metrics = box->fontMetrics();
    const int maxLines = qMax(4, room.height() / (2 * qMax(1, metrics.lineSpacing())));
    const BoxText::Fitted fitted = BoxText::fit(text, metrics, qMin(room.width() / 2, 900), maxLines);
    box->setText(fitted.shown);
    box->setDetailedText(fitted.cut ? text : QString());
}

// A box on the heap: the window it belongs to may be closed and deleted while
// it is open (a close request), and then takes the box with it. A box on the
// stack would be freed twice.
QMessageBox* makeBox(QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons,
                     QWidget* parent) {
    auto* box = new QMessageBox(icon, QApplication::applicationName(), QString(), buttons, parent);
    // Statements and file names are shown as they are, never read as markup.
    box->setTextFormat(Qt::PlainText);
    setBoxText(box, text);
    nameButtons(box);
    return box;
}

// Runs a box modally; guarded, since a close request may delete it with its window.
int runBox(QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons,
           QWidget* parent) {
    QPointer<QMessageBox> box = makeBox(icon, text, buttons, parent);
    const int answer = box->exec();
    delete box.data();
    return answer;
}

// Notices waiting for their turn; one is on screen at a time. A notice's key
// is its window, which the queue forgets when the window goes.
NoticeQueue g_notices;
QPointer<QMessageBox> g_noticeShown;
QSet<const QWidget*> g_noticeWindows;

QWidget* ownerWindow(QWidget* parent) {
    return parent ? parent->window() : nullptr;
}

void trackWindow(QWidget* window) {
    if (!window || g_noticeWindows.contains(window))
        return;
    g_noticeWindows.insert(window);
    QObject::connect(window, &QObject::destroyed, qApp, [window] {
        g_noticeWindows.remove(window);
        g_notices.forget(window);
    });
}

void showNextNotice() {
    while (!g_noticeShown) {
        const std::optional<NoticeQueue::Notice> notice = g_notices.takeNext();
        if (!notice)
            return;
        // The key is a live window: the queue forgets a window when it goes.
        auto* parent = const_cast<QWidget*>(static_cast<const QWidget*>(notice->owner));
        QMessageBox* box = makeBox(QMessageBox::NoIcon, NoticeQueue::shownText(*notice), QMessageBox::Ok, parent);
        g_noticeShown = box;
        // Answered, or deleted with its window: the next one follows.
        QObject::connect(box, &QDialog::finished, box, &QObject::deleteLater);
        QObject::connect(box, &QObject::destroyed, qApp, [] {
            g_notices.shownClosed();
            QTimer::singleShot(0, qApp, showNextNotice);
        });
        box->open(); // modal to its window, without an event loop of its own
    }
}

// Runs a file dialog modally and returns the chosen file, or nothing. Guarded
// on the heap for the same reason as the boxes.
QString runFileDialog(QWidget* parent, const QString& path, const QString& filter,
                      QFileDialog::AcceptMode mode) {
    QPointer<QFileDialog> dialog = new QFileDialog(parent, QString(), path, filter);
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog->setAcceptMode(mode);
    QString chosen;
    if (dialog->exec() == QDialog::Accepted && dialog && !dialog->selectedFiles().isEmpty())
        chosen = dialog->selectedFiles().constFirst();
    delete dialog.data();
    return chosen;
}

} // namespace

void QtPlatform::showMessage(QWidget* parent, const QString& text) {
    runBox(QMessageBox::NoIcon, text, QMessageBox::Ok, parent);
}

void QtPlatform::notify(QWidget* parent, const QString& text) {
    QWidget* window = ownerWindow(parent);
    trackWindow(window);
    if (g_notices.add(window, text) == NoticeQueue::Added::CountedShown && g_noticeShown &&
        g_notices.shown())
        setBoxText(g_noticeShown, NoticeQueue::shownText(*g_notices.shown()));
    showNextNotice();
}

void QtPlatform::showNote(QWidget* anchor, const QString& text) {
    constexpr int kNoteMs = 4000;
    const QPoint at = anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : QCursor::pos();
    QToolTip::showText(at, text, anchor, QRect(), kNoteMs);
}

void QtPlatform::windowClosing(QWidget* window) {
    QWidget* owner = ownerWindow(window);
    if (!owner)
        return;
    trackWindow(owner);
    g_notices.closing(owner);
    if (g_noticeShown && ownerWindow(g_noticeShown->parentWidget()) == owner) {
        g_noticeShown->hide();
        g_noticeShown->deleteLater();
    }
}

bool QtPlatform::confirm(QWidget* parent, const QString& text) {
    return runBox(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::Cancel, parent) ==
           QMessageBox::Yes;
}

QString QtPlatform::openFileName(QWidget* parent, const QString& startDir, const QString& filter) {
    return runFileDialog(parent, startDir, filter, QFileDialog::AcceptOpen);
}

QString QtPlatform::saveFileName(QWidget* parent, const QString& proposedPath, const QString& filter) {
    return runFileDialog(parent, proposedPath, filter, QFileDialog::AcceptSave);
}

bool QtPlatform::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

QSize QtPlatform::screenSize() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(1920, 1080);
}
