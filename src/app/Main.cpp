// The main window's life cycle: creation, first showing, resizing, closing.
#include "app/Main.h"

#include "app/WindowGeometry.h"
#include "link/LinkClient.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "records/Connection.h"
#include "records/RecordSet.h"
#include "util/Globals.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDir>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>

TfmMain* fmMain = nullptr;

TfmMain::TfmMain(QWidget* parent) : QWidget(parent) {
    m_c1 = new Connection;
    Q1_Called = new RecordSet(*m_c1);
    Q1_Ring = new RecordSet(*m_c1);
    Q1_SMS = new RecordSet(*m_c1);
    Q1_Temp = new RecordSet(*m_c1);
    Q1_UserData = new RecordSet(*m_c1);
    m_link = new LinkClient(this);
    buildLayout();
    setupCallControls();
    setupResultButtons();
    setupCustomerPanel();
    FormCreate();
}

TfmMain::~TfmMain() {
    if (fmMain == this)
        fmMain = nullptr;
    m_link->deactivate();
    for (RecordSet* rs : {Q1_Called, Q1_Ring, Q1_SMS, Q1_Temp, Q1_UserData})
        delete rs;
    delete m_c1;
}

void TfmMain::FormCreate() {
    CurDir = QDir::currentPath();
    mmCall->clear();
    mmSend->clear();

    const QDateTime now = Clock::instance().now();
    for (QDateEdit* from : {dpCalledFrom, dpRingFrom, dpSMSFrom})
        from->setDate(now.addDays(-1).date());
    for (QDateEdit* to : {dpCalledTo, dpRingTo, dpSMSTo})
        to->setDate(now.date());

    Key_Called_Sort = QStringLiteral("Id");
    Id_Called_Sort = QStringLiteral("ASC");
    for (TPage& p : Page)
        p = TPage{};

    PageControl->setCurrentIndex(0);

    // The window's size and place follow on the first showing, once the
    // layouts have given every part its height (ApplyFirstGeometry).
}

void TfmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        ApplyFirstGeometry();
        FormShow();
    }
}

void TfmMain::ApplyFirstGeometry() {
    // Height from the outgoing-calls grid, width from the screen, centred.
    // The history pages share one area and only the current page is laid
    // out, so the grid's height is that area less its filter bar.
    const QSize screen = Platform::instance().screenSize();
    const int wanted = WindowGeometry::wantedGridHeight(screen.height(), kGridHeaderHeight, kGridRowHeight);
    const int gridHeight = PageControl->currentWidget()->height() - kBarHeight;
    setGeometry(WindowGeometry::mainWindowGeometry(screen, height(), gridHeight, wanted));
}

void TfmMain::FormShow() {
    m_databaseReady = connectDatabase();
    if (!m_databaseReady)
        return; // an unreachable company server shows nothing; the window stays

    ReadToIni();
    CreateFolder();
    QApplication::clipboard()->clear();
    ReSizeButtons();
    StartWebSocketSClient();
    SetCallStatus(csNone);
    ButtonsEnabled();
    mmCall->setFocus();
}

bool TfmMain::connectDatabase() {
    return connectCompany(*m_c1, *Q1_Temp);
}

void TfmMain::CreateFolder() {
    for (const QString& path : {LocalPath(), LocalPath({QStringLiteral("rec")}),
                                LocalPath({QStringLiteral("sms")}), LocalPath({QStringLiteral("db")})}) {
        QDir().mkpath(path); // a folder that cannot be made is skipped
    }
}

void TfmMain::ReSizeButtons() {
    // bn1..bn5 and three dialling buttons take the average width of the six
    // result buttons; bn6 fills the rest of its row. A few rounds let the
    // row's layout settle on one common width.
    for (int round = 0; round < 4; ++round) {
        pnResult->layout()->activate();
        int sum = 0;
        for (QPushButton* b : bn)
            sum += b->width();
        const int w = sum / 6;
        if (w == bn[0]->width())
            break;
        bn[0]->setFixedWidth(w);
        for (QPushButton* b : {bn[1], bn[2], bn[3], bn[4], bnCallStart, bnCallWorkout, bnCallBreak})
            b->setFixedWidth(bn[0]->width());
    }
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

void TfmMain::closeEvent(QCloseEvent* event) {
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
    QString error;
    if (m_shown && m_databaseReady && !WriteToIni(&error))
        Platform::instance().showMessage(this, error);
    m_link->deactivate();
    return true;
}
