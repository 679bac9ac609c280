// Builds the main window's controls. Every named control carries its name as
// objectName so it can be found by name ("lb%d", "bn%d", ...).
#include "app/BlinkLabel.h"
#include "app/Main.h"
#include "app/ResultButton.h"
#include "app/Widgets.h"
#include "records/HistoryGrid.h"
#include "records/HistoryModel.h"
#include "records/RecordSet.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace Widgets;

namespace {

// Design sizes of the right panel's parts.
constexpr int kCallButtonWidth = 85;
constexpr int kCallButtonHeight = 28;
constexpr int kResultButtonWidth = 65;

QLabel* barCaption(QWidget* parent, const QString& text) {
    auto* label = makeLabel(parent, QString(), text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

struct BarButton {
    QPushButton** slot;
    const char* name;
    const char16_t* caption;
};

// A title bar's row: a bold caption at the left, then the buttons, each at the
// design size, at the right.
QHBoxLayout* titleRow(QWidget* parent, const QString& caption, std::initializer_list<BarButton> buttons) {
    auto* row = new QHBoxLayout;
    row->setSpacing(1);
    row->addWidget(barCaption(parent, caption));
    row->addStretch(1);
    for (const BarButton& b : buttons) {
        *b.slot = makeButton(parent, QLatin1String(b.name), QString::fromUtf16(b.caption));
        (*b.slot)->setFixedSize(kCallButtonWidth, kCallButtonHeight);
        row->addWidget(*b.slot);
    }
    return row;
}

// A title bar of the design height holding a title row.
QFrame* titleBar(QWidget* parent, const QString& name, const QString& caption,
                 std::initializer_list<BarButton> buttons) {
    QFrame* bar = makePanel(parent, name);
    bar->setFixedHeight(TfmMain::kBarHeight);
    auto* outer = new QHBoxLayout(bar);
    outer->setContentsMargins(6, 3, 3, 3);
    outer->addLayout(titleRow(bar, caption, buttons));
    return bar;
}

// A narrow caption column: caption on top, a thin line, and a second label below.
QWidget* captionColumn(QWidget* parent, QLabel*& up, const QString& upName, const QString& upText,
                       QLabel*& down, const QString& downName) {
    auto* column = new QFrame(parent);
    column->setFixedWidth(64); // wide enough for the call timer "00:00:00"
    column->setObjectName(upName + QStringLiteral("Column"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    up = makeLabel(column, upName, upText);
    up->setAlignment(Qt::AlignCenter);
    auto* line = new QFrame(column);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    down = new BlinkLabel(QStringLiteral("-"), column); // the call-state mark blinks
    down->setObjectName(downName);
    down->setAlignment(Qt::AlignCenter);
    layout->addWidget(up, 1);
    layout->addWidget(line);
    layout->addWidget(down, 1);
    return column;
}

// A small magnifier for the icon-only search button.
QIcon searchIcon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 2));
    painter.drawEllipse(QRectF(2, 2, 8.5, 8.5));
    painter.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
    return QIcon(pixmap);
}

} // namespace

void TfmMain::buildLayout() {
    setObjectName(QStringLiteral("fmMain"));
    setWindowTitle(QStringLiteral("Quorvel"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    resize(1589, 773);

    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setHandleWidth(4);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(buildLeftPart());
    splitter->addWidget(buildRightPanel());
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    root->addWidget(splitter);
    splitter->setSizes({1589 - 470 - 4, 470});

    tmClipborad = new QTimer(this);
    tmClipborad->setObjectName(QStringLiteral("tmClipborad"));
    tmClipborad->setInterval(1000);
}

QWidget* TfmMain::buildRightPanel() {
    pnRight = makePanel(this, QStringLiteral("pnRight"));
    pnRight->setMinimumWidth(300);
    auto* layout = new QVBoxLayout(pnRight);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Top bar: window-size button at the left, end of work at the right.
    auto* top = makePanel(pnRight, QStringLiteral("pnRightTop"));
    top->setFixedHeight(kBarHeight);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(3, 3, 3, 3);
    bnWinSizeChange = makeButton(top, QStringLiteral("bnWinSizeChange"), QStringLiteral("최소화면"));
    bnWinSizeChange->setFixedSize(kCallButtonWidth, kCallButtonHeight);
    bnCallWorkout = makeButton(top, QStringLiteral("bnCallWorkout"), QStringLiteral("업무종료"));
    bnCallWorkout->setFixedSize(kCallButtonWidth, kCallButtonHeight);
    topLayout->addWidget(bnWinSizeChange);
    topLayout->addStretch(1);
    topLayout->addWidget(bnCallWorkout);
    layout->addWidget(top);

    layout->addWidget(buildCustomerPanel());

    // The dialling bar.
    pnCallTitle = titleBar(pnRight, QStringLiteral("pnCallTitle"), QStringLiteral("전화걸기"),
                           {{&bnCallDial, "bnCallDial", u"직접걸기"},
                            {&bnCallHangup, "bnCallHangup", u"전화끊기"},
                            {&bnCallStart, "bnCallStart", u"자동시작"},
                            {&bnCallBreak, "bnCallBreak", u"자동중지"}});
    layout->addWidget(pnCallTitle);

    // The call panel and the message panel share the rest equally.
    layout->addWidget(buildCallPanel(), 1);
    layout->addWidget(buildSmsPanel(), 1);
    return pnRight;
}

QWidget* TfmMain::buildCustomerPanel() {
    pnInfo = makePanel(pnRight, QStringLiteral("pnInfo"));
    auto* layout = new QVBoxLayout(pnInfo);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(2);

    layout->addLayout(titleRow(pnInfo, QStringLiteral("호출정보"),
                               {{&bnCopyNumber, "bnCopyNumber", u"번호복사"},
                                {&bnClearNumber, "bnClearNumber", u"번호지움"},
                                {&bnViewPhone, "bnViewPhone", u"내연락처"}}));

    static const char16_t* const captions[5] = {u"전화번호 ", u"정보1 ", u"정보2 ", u"정보3 ", u"정보4 "};
    for (int i = 0; i < 5; ++i) {
        const QString n = QString::number(i + 1);
        lb[static_cast<size_t>(i)] =
            new BlinkLabel(QString::fromUtf16(captions[i]), pnInfo); // armed labels blink
        lb[static_cast<size_t>(i)]->setObjectName(QStringLiteral("lb") + n);
        lb[static_cast<size_t>(i)]->setFixedWidth(80);
        lb[static_cast<size_t>(i)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lb[static_cast<size_t>(i)]->setProperty("tag", i + 1);
        et[static_cast<size_t>(i)] = makeEdit(pnInfo, QStringLiteral("et") + n);
        et[static_cast<size_t>(i)]->setProperty("tag", i + 1);
        et[static_cast<size_t>(i)]->setFixedHeight(26);
    }
    // Screen order: number, info 1, info 4, info 2, info 3.
    for (int i : {0, 1, 4, 2, 3}) {
        auto* row = new QHBoxLayout;
        row->addWidget(lb[static_cast<size_t>(i)]);
        row->addWidget(et[static_cast<size_t>(i)], 1);
        layout->addLayout(row);
    }
    QFont numberFont = et[0]->font();
    numberFont.setPointSize(14);
    numberFont.setBold(true);
    et[0]->setFont(numberFont);
    et[0]->setFixedHeight(32);
    setTabOrder(et[0], et[1]);
    setTabOrder(et[1], et[4]);
    setTabOrder(et[4], et[2]);
    setTabOrder(et[2], et[3]);
    return pnInfo;
}

QWidget* TfmMain::buildCallPanel() {
    pnCall = makePanel(pnRight, QStringLiteral("pnCall"));
    auto* layout = new QVBoxLayout(pnCall);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* tools = new QHBoxLayout;
    tools->setContentsMargins(3, 3, 3, 3);
    tools->setSpacing(1);
    bnAddToCall = makeButton(pnCall, QStringLiteral("bnAddToCall"), QStringLiteral("+"));
    bnAddToCall->setToolTip(QStringLiteral("현재 문자를 리스트에 추가하기"));
    bnDeleteToCall = makeButton(pnCall, QStringLiteral("bnDeleteToCall"), QStringLiteral("−"));
    bnDeleteToCall->setToolTip(QStringLiteral("현재 문자를 리스트에서 삭제하기"));
    for (QPushButton* b : {bnAddToCall, bnDeleteToCall}) {
        b->setFixedSize(28, 26);
        b->setEnabled(false);
        tools->addWidget(b);
    }
    cbCall = new QComboBox(pnCall);
    cbCall->setObjectName(QStringLiteral("cbCall"));
    cbCall->setEditable(false);
    tools->addWidget(cbCall, 1);
    layout->addLayout(tools);

    auto* memoRow = new QHBoxLayout;
    memoRow->setSpacing(0);
    memoRow->addWidget(captionColumn(pnCall, lbCallUp, QStringLiteral("lbCallUp"), QStringLiteral("콜메모"),
                                     lbCallDown, QStringLiteral("lbCallDown")));
    mmCall = makeMemo(pnCall, QStringLiteral("mmCall"));
    memoRow->addWidget(mmCall, 1);
    layout->addLayout(memoRow, 1);

    // The result row: a line along its top, bn1..bn5 at design width, bn6 takes the rest.
    pnResult = makePanel(pnCall, QStringLiteral("pnResult"));
    pnResult->setFixedHeight(kBarHeight);
    pnResult->setFrameShape(QFrame::NoFrame);
    pnResult->setStyleSheet(QStringLiteral("#pnResult { border-top: 1px solid #808080; }"));
    auto* results = new QHBoxLayout(pnResult);
    results->setContentsMargins(3, 3, 3, 3);
    results->setSpacing(1);
    static const char16_t* const resultCaptions[6] = {u"-", u"-", u"-", u"-", u"결번", u"부재"};
    for (int i = 0; i < 6; ++i) {
        auto* b = new ResultButton(QString::fromUtf16(resultCaptions[i]), pnResult);
        b->setObjectName(QStringLiteral("bn%1").arg(i + 1));
        b->setFocusPolicy(Qt::TabFocus);
        b->setProperty("tag", i + 1);
        b->setProperty("resultButton", true);
        b->setFixedHeight(kCallButtonHeight);
        if (i < 5)
            b->setFixedWidth(kResultButtonWidth);
        else
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setEnabled(false);
        bn[static_cast<size_t>(i)] = b;
        results->addWidget(b, i < 5 ? 0 : 1);
    }
    layout->addWidget(pnResult);
    return pnCall;
}

QWidget* TfmMain::buildSmsPanel() {
    pnSMS = makePanel(pnRight, QStringLiteral("pnSMS"));
    auto* layout = new QVBoxLayout(pnSMS);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    layout->addWidget(titleBar(pnSMS, QStringLiteral("pnSMSTitle"), QStringLiteral("문자전송"),
                               {{&bnSendSMS, "bnSendSMS", u"SMS발송"},
                                {&bnSendMMS, "bnSendMMS", u"MMS발송"},
                                {&bnSendClear, "bnSendClear", u"전체지음"},
                                {&bnSMSFileOpen, "bnSMSFileOpen", u"파일선택"}}));

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(captionColumn(pnSMS, lbMsgUp, QStringLiteral("lbMsgUp"), QStringLiteral("메시지"),
                                 lbMsgDown, QStringLiteral("lbMsgDown")));
    mmSend = makeMemo(pnSMS, QStringLiteral("mmSend"));
    row->addWidget(mmSend, 1);
    layout->addLayout(row, 1);
    return pnSMS;
}

QWidget* TfmMain::buildLeftPart() {
    pnLeft = makePanel(this, QStringLiteral("pnLeft"));
    auto* layout = new QVBoxLayout(pnLeft);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pn1 = makePanel(pnLeft, QStringLiteral("pn1"));
    pn1->setFixedHeight(kBarHeight);
    auto* top = new QHBoxLayout(pn1);
    top->setContentsMargins(8, 3, 3, 3);
    top->setSpacing(4);
    lnUserInfor = makeLabel(pn1, QStringLiteral("lnUserInfor"), QStringLiteral("-"));
    top->addWidget(lnUserInfor);
    top->addStretch(1);
    ledPhone = makeLed(pn1, QStringLiteral("ledPhone"));
    ledServer = makeLed(pn1, QStringLiteral("ledServer"));
    setLed(ledPhone, QColor(0xC0, 0xC0, 0xC0));
    setLed(ledServer, QColor(0xC0, 0xC0, 0xC0));
    top->addWidget(ledPhone);
    top->addWidget(ledServer);
    bnHelp = makeButton(pn1, QStringLiteral("bnHelp"), QStringLiteral("사용설명"));
    bnHelp->setFixedSize(kCallButtonWidth, kCallButtonHeight);
    top->addWidget(bnHelp);
    layout->addWidget(pn1);

    PageControl = new QTabWidget(pnLeft);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->addTab(buildUserDataPage(), QStringLiteral("호출자료"));
    PageControl->addTab(buildHistoryPage(0), QStringLiteral("통화내역"));
    PageControl->addTab(buildHistoryPage(1), QStringLiteral("수신전화"));
    PageControl->addTab(buildHistoryPage(2), QStringLiteral("수신문자"));
    layout->addWidget(PageControl, 1);
    return pnLeft;
}

QWidget* TfmMain::buildUserDataPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsUserData"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The customer list is laid out but has no data source: nothing here acts.
    auto* bar = makePanel(page, QStringLiteral("pnFilter_UserData"));
    bar->setFixedHeight(kBarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 3, 3, 3);
    row->setSpacing(4);
    row->addWidget(barCaption(bar, QStringLiteral("보기조건")));
    row->addWidget(makeLabel(bar, QString(), QStringLiteral("최근결과")));
    auto* result = new QComboBox(bar);
    result->setObjectName(QStringLiteral("cbResult_UserData"));
    result->setFixedWidth(110);
    row->addWidget(result);
    auto* open = new QRadioButton(QStringLiteral("미완료만 보기"), bar);
    open->setObjectName(QStringLiteral("rbOpen_UserData"));
    open->setChecked(true);
    auto* all = new QRadioButton(QStringLiteral("전체자료보기"), bar);
    all->setObjectName(QStringLiteral("rbAll_UserData"));
    row->addWidget(open);
    row->addWidget(all);
    QPushButton* search = makeButton(bar, QStringLiteral("bnSearch_CallData"), QString());
    search->setIcon(searchIcon());
    search->setFixedSize(kCallButtonHeight, kCallButtonHeight);
    row->addWidget(search);
    row->addStretch(1);
    for (const auto& [name, caption] :
         {std::pair{"bnEdit_UserData", u"자료수정"}, std::pair{"bnDelete_UserData", u"자료삭제"},
          std::pair{"bnDone_UserData", u"완료처리"}}) {
        QPushButton* b = makeButton(bar, QLatin1String(name), QString::fromUtf16(caption));
        b->setFixedSize(kCallButtonWidth, kCallButtonHeight);
        row->addWidget(b);
    }
    layout->addWidget(bar);
    G1_UserData = makeGrid(page, QStringLiteral("G1_UserData"), kGridHeaderHeight, kGridRowHeight);
    HistoryGrid::bind(G1_UserData,
                      new HistoryModel(*Q1_UserData, HistoryGrid::userDataColumns(), Q1_UserData));
    layout->addWidget(G1_UserData, 1);
    return page;
}

QWidget* TfmMain::buildHistoryPage(int view) {
    static const char* const pageNames[3] = {"tsCalled", "tsRing", "tsSMS"};
    static const char* const suffix[3] = {"Called", "Ring", "SMS"};
    const QString s = QLatin1String(suffix[view]);

    auto* page = new QWidget;
    page->setObjectName(QLatin1String(pageNames[view]));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = makePanel(page, QStringLiteral("pnFilter_") + s);
    bar->setFixedHeight(kBarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 3, 3, 3);
    row->setSpacing(4);
    row->addWidget(barCaption(bar, QStringLiteral("보기조건")));
    row->addWidget(makeLabel(bar, QString(), QStringLiteral("기간")));
    auto* term = new QComboBox(bar);
    term->setObjectName(QStringLiteral("cbTerm_") + s);
    term->setFixedWidth(90);
    term->setProperty("tag", view);
    term->addItems({QStringLiteral("오늘"), QStringLiteral("어제"), QStringLiteral("그제"),
                    QStringLiteral("이번주"), QStringLiteral("지난주"), QStringLiteral("이번달"),
                    QStringLiteral("지닌달")});
    term->setCurrentIndex(-1); // no period is chosen at start
    auto* from = makeDateBox(bar, QStringLiteral("dp") + s + QStringLiteral("From"));
    auto* to = makeDateBox(bar, QStringLiteral("dp") + s + QStringLiteral("To"));
    from->setProperty("tag", view);
    to->setProperty("tag", view);
    row->addWidget(term);
    row->addWidget(from);
    row->addWidget(makeLabel(bar, QString(), QStringLiteral("~")));
    row->addWidget(to);
    QTableView* grid = makeGrid(page, QStringLiteral("G1_") + s, kGridHeaderHeight, kGridRowHeight);
    grid->setProperty("tag", view);

    if (view == 0) {
        row->addWidget(makeLabel(bar, QString(), QStringLiteral("콜결과")));
        cbResult_Called = new QComboBox(bar);
        cbResult_Called->setObjectName(QStringLiteral("cbResult_Called"));
        cbResult_Called->setFixedWidth(110);
        row->addWidget(cbResult_Called);
        row->addStretch(1);
        bnEdit_Called = makeButton(bar, QStringLiteral("bnEdit_Called"), QStringLiteral("결과수정"));
        bnEdit_Called->setFixedSize(kCallButtonWidth, kCallButtonHeight);
        row->addWidget(bnEdit_Called);
        cbTerm_Called = term;
        dpCalledFrom = from;
        dpCalledTo = to;
        G1_Called = grid;
    } else {
        row->addStretch(1);
        auto* done = makeButton(bar, view == 1 ? QStringLiteral("bnDone_ring") : QStringLiteral("bnDone_SMS"),
                                QStringLiteral("확인처리"));
        done->setFixedSize(kCallButtonWidth, kCallButtonHeight);
        row->addWidget(done);
        if (view == 1) {
            cbTerm_Ring = term;
            dpRingFrom = from;
            dpRingTo = to;
            bnDone_ring = done;
            G1_Ring = grid;
        } else {
            cbTerm_SMS = term;
            dpSMSFrom = from;
            dpSMSTo = to;
            bnDone_SMS = done;
            G1_SMS = grid;
        }
    }
    layout->addWidget(bar);
    layout->addWidget(grid, 1);
    wireHistoryView(view);
    return page;
}

void TfmMain::setLed(QFrame* led, const QColor& color) {
    led->setStyleSheet(
        QStringLiteral("QFrame { background-color: %1; border: 1px solid #808080; }").arg(color.name()));
    led->setProperty("ledColor", color);
}
