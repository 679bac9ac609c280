#pragma once

#include "link/CallStatus.h"

#include <QDateTime>
#include <QTimer>
#include <QWidget>
#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableView;
class QWebSocket;
class QJsonObject;

class Connection;
class RecordSet;
class LinkClient;
class LinkMessage;
class HistoryModel;
class BlinkLabel;
class ResultButton;

// The row mark of one history view.
struct TPage {
    int Row = -1;
    int Id = -1;
};

// The agent's console: customer panel, call control, memo, results, messages
// on the right; the history tabs on the left.
class TfmMain : public QWidget {
    Q_OBJECT

public:
    explicit TfmMain(QWidget* parent = nullptr);
    ~TfmMain() override;

    // --- life cycle and settings ---
    void FormCreate();
    void FormShow();
    // Sets the window's height, width and place from the screen on the first showing.
    void ApplyFirstGeometry();
    // Returns false when closing must not go on (a save failed).
    bool FormClose();
    void FormResize();
    void ReSizeButtons();
    void ReadToIni();
    bool WriteToIni(QString* error = nullptr);
    void CreateFolder();
    // Runs the first-showing steps at most once.
    bool shownOnce() const { return m_shown; }
    bool databaseReady() const { return m_databaseReady; }

    // --- the phone link ---
    void StartWebSocketSClient();
    void WSClientConnect(QWebSocket* connection);
    void WSClientDisconnect();
    void WSClientMessage(QWebSocket* connection, const QString& text);
    void Display(const QString& text);
    // Applies one received link object; dispatch by its command.
    void HandleLinkMessage(QWebSocket* connection, const QJsonObject& message);
    // Writes a message through the client on its current connection.
    void SendLink(const LinkMessage& message);
    LinkClient* linkClient() const { return m_link; }

    // --- call state and call control ---
    void SetCallStatus(TCallStatus status);
    void ButtonsEnabled();
    void SendHangUp(bool hangUp);
    void bnCallStartClick();
    void bnCallBreakClick();
    void bnCallWorkoutClick();
    void bnCallDialClick();
    void bnCallHangupClick();
    // One tick of the call timer: the mark shows the time since the last change.
    void tmCallTimer();

    // --- call results ---
    void bnClick(QPushButton* button);
    // The hang-up flag of result button 1..6 (its multi-line caption).
    bool hangUpFlag(int tag) const;
    void setHangUpFlag(int tag, bool flag);

    // --- customer panel ---
    void lbClick(int number);
    void etClick(int number);
    void tmClipboradTimer();
    // True when the typed character may go into the number field.
    bool et1KeyPress(QChar key);
    void etKeyPress();
    void et1Change();
    void ClearInfor();
    void ClearLabel();
    void bnClearNumberClick();
    // The label of field 1..5 and whether it is armed (blinking).
    BlinkLabel* infoLabel(int number) const;
    bool isArmed(int number) const;

    // --- history views ---
    // Re-runs the outgoing-call, incoming-call and incoming-message views.
    void QueryAll();
    void QueryCalled();
    void QueryRing();
    void QuerySMS();
    // Applies the period chosen in a period box to that box's view.
    void SetTerm(QComboBox* box);
    void cbTermChange(QComboBox* box);
    void dpChange();
    void cbResult_CalledChange();
    void G1_CalledHeaderClick(int column);
    void G1_CalledCellDblClick(int column, int row);
    void S1_CalledDataChange();
    void bnEdit_CalledClick();
    // The model of history view 0 (outgoing calls), 1 (incoming calls) or 2 (messages).
    HistoryModel* historyModel(int view) const { return m_history.at(static_cast<std::size_t>(view)); }

    // --- the company database ---
    Connection& C1() const { return *m_c1; }

    // The settings file, formed anew from CurDir each time.
    static QString settingsPath();

    // ---- controls, named as the console's controls are named ----
    // right panel
    QFrame* pnRight = nullptr;
    QPushButton* bnWinSizeChange = nullptr;
    QPushButton* bnCallWorkout = nullptr;
    QFrame* pnInfo = nullptr;
    QPushButton* bnCopyNumber = nullptr;
    QPushButton* bnClearNumber = nullptr;
    QPushButton* bnViewPhone = nullptr;
    std::array<QLabel*, 5> lb{};    // lb1..lb5
    std::array<QLineEdit*, 5> et{}; // et1..et5
    QFrame* pnCallTitle = nullptr;
    QPushButton* bnCallDial = nullptr;
    QPushButton* bnCallHangup = nullptr;
    QPushButton* bnCallStart = nullptr;
    QPushButton* bnCallBreak = nullptr;
    QFrame* pnCall = nullptr;
    QPushButton* bnAddToCall = nullptr;
    QPushButton* bnDeleteToCall = nullptr;
    QComboBox* cbCall = nullptr;
    QLabel* lbCallUp = nullptr;
    QLabel* lbCallDown = nullptr;
    QPlainTextEdit* mmCall = nullptr;
    QFrame* pnResult = nullptr;
    std::array<QPushButton*, 6> bn{}; // bn1..bn6, tags 1..6
    QFrame* pnSMS = nullptr;
    QPushButton* bnSendSMS = nullptr;
    QPushButton* bnSendMMS = nullptr;
    QPushButton* bnSendClear = nullptr;
    QPushButton* bnSMSFileOpen = nullptr;
    QLabel* lbMsgUp = nullptr;
    QLabel* lbMsgDown = nullptr;
    QPlainTextEdit* mmSend = nullptr;
    // left part
    QSplitter* splitter = nullptr;
    QFrame* pnLeft = nullptr;
    QFrame* pn1 = nullptr;
    QLabel* lnUserInfor = nullptr;
    QFrame* ledPhone = nullptr;
    QFrame* ledServer = nullptr;
    QPushButton* bnHelp = nullptr;
    QTabWidget* PageControl = nullptr;
    // history views
    QComboBox* cbTerm_Called = nullptr;
    QDateEdit* dpCalledFrom = nullptr;
    QDateEdit* dpCalledTo = nullptr;
    QComboBox* cbResult_Called = nullptr;
    QPushButton* bnEdit_Called = nullptr;
    QTableView* G1_Called = nullptr;
    QComboBox* cbTerm_Ring = nullptr;
    QDateEdit* dpRingFrom = nullptr;
    QDateEdit* dpRingTo = nullptr;
    QPushButton* bnDone_ring = nullptr;
    QTableView* G1_Ring = nullptr;
    QComboBox* cbTerm_SMS = nullptr;
    QDateEdit* dpSMSFrom = nullptr;
    QDateEdit* dpSMSTo = nullptr;
    QPushButton* bnDone_SMS = nullptr;
    QTableView* G1_SMS = nullptr;
    QTableView* G1_UserData = nullptr;
    // timers
    QTimer* tmClipborad = nullptr;
    QTimer* tmCall = nullptr;
    qint64 iSec = 0; // seconds shown by the call-state mark

    // record sets on C1
    RecordSet* Q1_Called = nullptr;
    RecordSet* Q1_Ring = nullptr;
    RecordSet* Q1_SMS = nullptr;
    RecordSet* Q1_Temp = nullptr;
    RecordSet* Q1_UserData = nullptr;

    // ---- state ----
    TCallStatus CallStatus = csNone;
    TCallStatus OldCallStatus = csNone;
    QString Key_Called_Sort = QStringLiteral("Id");
    QString Id_Called_Sort = QStringLiteral("ASC");
    std::array<TPage, 3> Page{};
    bool phoneStartYN = false;
    bool phoneLoginYN = false;

    // Grid sizes of the history views.
    static constexpr int kGridHeaderHeight = 28;
    static constexpr int kGridRowHeight = 26;
    // Height of the tool bars (filter bars, dialling bar, result row).
    static constexpr int kBarHeight = 34;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildLayout();
    QWidget* buildRightPanel();
    QWidget* buildLeftPart();
    QWidget* buildCustomerPanel();
    QWidget* buildCallPanel();
    QWidget* buildSmsPanel();
    QWidget* buildHistoryPage(int view);
    QWidget* buildUserDataPage();
    void setLed(QFrame* led, const QColor& color);
    bool connectDatabase();
    // Model, grid wiring and handlers of history view 0, 1 or 2.
    void wireHistoryView(int view);
    // Sets and runs a view's statement; a failure shows the statement.
    bool runView(RecordSet* records, const QString& sql);
    void setupCallControls();
    void setupResultButtons();
    void setupCustomerPanel();
    void armLabel(int number, bool byClick);
    void disarmLabel(int number);
    ResultButton* resultButton(int tag) const;
    BlinkLabel* callMark() const;
    void fitCallMarkFont();

    QDateTime m_callSince;             // when the call state last changed (call timer)
    std::optional<bool> m_userLabelOn; // how the user label was last drawn

    std::array<HistoryModel*, 3> m_history{};
    Connection* m_c1 = nullptr;
    LinkClient* m_link = nullptr;
    bool m_shown = false;
    bool m_databaseReady = false;
    bool m_closing = false;
};

extern TfmMain* fmMain;
