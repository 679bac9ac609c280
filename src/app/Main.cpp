// The main window's life cycle: creation, first showing, resizing, closing.
#include "app/Main.h"
#include "app/WindowGeometry.h"
#include "link/LinkClient.h"
#include "panels/CallPanel.h"
#include "panels/CustomerPanel.h"
#include "panels/HistoryArea.h"
#include "panels/MessagePanel.h"
#include "dialogs/NumberHistory.h"
#include "panels/HistoryBadges.h"
#include "panels/NumberPastLine.h"
#include "panels/TodayTally.h"
#include "panels/CallerPopups.h"
#include "dialogs/TodayChart.h"
#include "platform/CloseRequest.h"
#include "platform/Platform.h"
#include "records/Connection.h"
#include "records/LookupConnection.h"
#include "util/AgentSession.h"
#include "util/ConsoleNotices.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QTimer>

TfmMain::TfmMain(AgentSession& session, QWidget* parent) : QWidget(parent), m_session(session) {
    m_c1 = new Connection;
    m_lookups = new LookupConnection(*m_c1);
    m_link = new LinkClient(this);
    buildLayout();
    connectPanels();
    bindKeys();
    buildPast();
    buildNoticeBars();
    FormCreate();
}

TfmMain::~TfmMain() {
    m_link->deactivate();
    // The windows that use the connection (dialogs and their record sets) go
    // before it, and so do the record sets of the panels; a record set left
    // over is unbound by the connection itself as it goes.
    m_numberHistory = nullptr; // dialogs, deleted just below
    m_todayChart = nullptr;
    qDeleteAll(findChildren<QDialog*>(Qt::FindDirectChildrenOnly));
    delete m_pastLine;
    delete m_tally;
    delete m_badges;
    delete m_popups;
    delete m_history;
    delete m_lookups;
    delete m_c1;
}

void TfmMain::setEditCalledData(TfmEditCalledData* dialog) {
    m_editDialog = dialog;
    m_history->setEditDialog(dialog);
}

void TfmMain::setViewPhone(TfmViewPhone* window) {
    m_viewPhone = window;
    connect(window, &TfmViewPhone::customerChosen, m_customer,
            [this](const QString& number, const QString& name, const QString& group, const QString& address,
                   const QString& note) {
                m_customer->setCustomer(number, {name, group, address, note});
            });
}

void TfmMain::bnViewPhoneClick() {
    // The contact book lives in the company database: once the start began,
    // it waits for the database to answer.
    if (m_shown && !m_databaseReady) {
        Platform::instance().showNote(m_customer, ConsoleNotices::databaseNeeded());
        return;
    }
    if (m_viewPhone)
        m_viewPhone->exec();
}

void TfmMain::FormCreate() {
    m_session.CurDir = QDir::currentPath();
    m_call->clearMemo();
    m_message->clearMessage();
    m_history->resetPeriods();

    // The window's size and place follow on the first showing, once the
    // layouts have given every part its height (ApplyFirstGeometry).
}

void TfmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        m_history->setWindowShown(true);
        ApplyFirstGeometry();
        FormShow();
    }
}

void TfmMain::ApplyFirstGeometry() {
    // Height from the outgoing-calls grid, width from the screen, centred.
    const QSize screen = Platform::instance().screenSize();
    const int wanted = WindowGeometry::wantedGridHeight(screen.height(), HistoryArea::kGridHeaderHeight,
                                                        HistoryArea::kGridRowHeight);
    setGeometry(WindowGeometry::fitOnScreen(
        WindowGeometry::mainWindowGeometry(screen, height(), m_history->gridAreaHeight(), wanted), screen));
}

void TfmMain::CreateFolder() {
    for (const QString& path :
         {m_session.LocalPath(), m_session.LocalPath({QStringLiteral("rec")}),
          m_session.LocalPath({QStringLiteral("sms")}), m_session.LocalPath({QStringLiteral("db")})}) {
        QDir().mkpath(path); // a folder that cannot be made is skipped
    }
}

void TfmMain::LoadTextFile() {
    m_lists = LocalLists(m_session.LocalPath());
    const LocalLists::Loaded loaded = m_lists.load();
    // A file set aside is told once, in one box for both files, without
    // waiting: the first showing goes on while the agent reads it.
    if (!loaded.notices.isEmpty())
        Platform::instance().notify(this, loaded.notices.join(u"\n\n"));
    // The file is read once the company database answered, which may be a
    // while after the window showed: phrases the agent added meanwhile stay
    // after the stored ones, and a message already typed is kept as typed.
    QStringList phrases = loaded.phrases;
    for (const QString& added : m_call->phrases()) {
        if (!phrases.contains(added))
            phrases.append(added);
    }
    m_call->setPhrases(phrases);
    if (loaded.messageFound && m_message->messageText().isEmpty())
        m_message->setMessage(loaded.message);
}

QStringList TfmMain::SaveTextFile() {
    return m_lists.save(m_call->phrases(), m_message->messageText());
}

void TfmMain::ReSizeButtons() {
    m_call->ReSizeButtons();
}

void TfmMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
}

void TfmMain::FormResize() {
    // The message and call panels, and the caption columns, share their
    // heights equally through their layouts' stretch factors.
    ReSizeButtons();
}

bool TfmMain::waitForChangeBeforeClose() {
    if (m_closeGaveUp || !m_c1->changesPending())
        return false;
    if (m_closeAfterChange)
        return true;
    // The change may already be in the database: the window stays, painting,
    // until it is answered (within the statement's limit), then closes.
    m_closeAfterChange = true;
    if (!lbCloseWait) {
        lbCloseWait = new QLabel(this);
        lbCloseWait->setObjectName(QStringLiteral("lbCloseWait"));
        lbCloseWait->setAlignment(Qt::AlignCenter);
        lbCloseWait->setStyleSheet(
            QStringLiteral("QLabel { background: #fff3c4; border: 1px solid #c8a000; padding: 8px; }"));
    }
    lbCloseWait->setText(QStringLiteral("저장 중인 변경의 답을 기다리고 있습니다. 답이 오면 닫습니다."));
    lbCloseWait->adjustSize();
    lbCloseWait->move((width() - lbCloseWait->width()) / 2, (height() - lbCloseWait->height()) / 2);
    lbCloseWait->show();
    lbCloseWait->raise();
    const QPointer<TfmMain> self(this);
    auto closeNow = [self] {
        if (self)
            CloseRequest::closeWhenFree(self);
    };
    connect(m_c1, &Connection::changesSettled, this, closeNow, Qt::SingleShotConnection);
    // A change and its read-back each have the statement's limit; after that
    // the window closes all the same and says what is not known.
    QTimer::singleShot((2 * Connection::kStatementTimeoutSeconds + 5) * 1000, this, [this, closeNow] {
        m_closeGaveUp = true;
        closeNow();
    });
    return true;
}

void TfmMain::closeEvent(QCloseEvent* event) {
    if (waitForChangeBeforeClose()) {
        event->ignore();
        return;
    }
    // No failure box waits for a window that is going.
    Platform::instance().windowClosing(this);
    if (FormClose())
        event->accept();
    else
        event->ignore();
}

bool TfmMain::FormClose() {
    // After a first showing that stopped at the database step the panel width
    // was never read, so writing it would replace the agent's stored width.
    // A settings file that cannot be written is reported, but the window still
    // closes: only the panel width is lost, and an agent must always be able
    // to end the program.
    // The two local files follow in the same way; files never read are not
    // written (LoadTextFile decides), and a failure of one does not keep the
    // other from being written. Every failure is told in one box.
    QStringList errors;
    QString error;
    if (m_closeGaveUp && m_c1->changesPending())
        errors.append(QStringLiteral("데이터베이스 서버가 답하지 않아, 보낸 변경이 저장되었는지 알 수 없습니다. "
                                     "다음에 시작한 뒤 내역에서 확인해 주십시오."));
    if (m_shown && m_databaseReady && !WriteToIni(&error))
        errors.append(error);
    errors.append(SaveTextFile());
    if (!errors.isEmpty())
        Platform::instance().showMessage(this, errors.join(u'\n'));
    m_link->deactivate();
    return true;
}
