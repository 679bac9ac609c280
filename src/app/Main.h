#pragma once

#include "app/WindowGeometry.h"
#include "link/CallState.h"
#include "link/LocalFiles.h"
#include "dialogs/EditCalledData.h"
#include "dialogs/ViewPhone.h"
#include "panels/HistoryArea.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QFrame;
class QLabel;
class QJsonObject;
class QTimer;
class NoticeBar;
class QPushButton;
class QSplitter;
class QWebSocket;

class CallPanel;
class Connection;
class LookupConnection;
class CustomerPanel;
class HistoryArea;
class HistoryBadges;
class CallerPopups;
class TfmTodayChart;
class NumberPastLine;
class TfmNumberHistory;
class TodayTally;
class LinkClient;
class MessagePanel;
class TopBar;
struct AgentSession;

// The agent's console. It composes the panels (the top bar and the history
// area on the left; the customer, call and message panels on the right),
// owns the company database connection, the link and the call state, runs the
// window's life cycle and its settings, and hands every received link message
// to the panels it concerns.
class TfmMain : public QWidget {
    Q_OBJECT

public:
    explicit TfmMain(AgentSession& session, QWidget* parent = nullptr);
    ~TfmMain() override;

    // The result editing dialog, made after the main window.
    void setEditCalledData(TfmEditCalledData* dialog);
    // The contacts window, made after the result editing dialog; "내연락처"
    // opens it and a contact it hands over fills the customer panel.
    void setViewPhone(TfmViewPhone* window);
    void bnViewPhoneClick();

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
    // Reads the phrase file into the phrase list and the message file into the message box.
    void LoadTextFile();
    // Writes both back; the errors, one a line (none when nothing failed).
    QStringList SaveTextFile();
    // Runs the first-showing steps at most once.
    bool shownOnce() const { return m_shown; }
    bool databaseReady() const { return m_databaseReady; }
    // The company database has answered the first showing's connect, either way.
    bool databaseAnswered() const { return m_databaseAnswered; }
    // A connect to the company database is under way.
    bool databaseConnecting() const { return m_connecting; }
    // The company database as the agent is told it: the host (or list), with
    // the port when it is not the usual one.
    QString databaseAddress() const;
    // The length of one second of the countdown to the next automatic
    // connect (1000 ms; tests shorten it).
    void setRetrySecondMs(int ms) { m_retrySecondMs = ms; }
    // The settings file, formed anew from CurDir each time.
    QString settingsPath() const;

    // --- the phone link ---
    void StartWebSocketSClient();
    void WSClientConnect(QWebSocket* connection);
    void WSClientDisconnect();
    void WSClientTlsRefused(const QString& text);
    void WSClientMessage(QWebSocket* connection, const QString& text);
    // Applies one received link object; dispatch by its command.
    void HandleLinkMessage(QWebSocket* connection, const QJsonObject& message);
    LinkClient* linkClient() const { return m_link; }
    // A new connection, exactly like the first, while the link is down.
    void ReconnectLink();
    // "다시 연결" (F9, a lamp, a bar's button): whatever is down connects
    // again now, the company database and the phone link alike.
    void ReconnectAll();
    bool canReconnect() const;
    // The phone reported the end of the agent's work.
    void WorkEnded();

    // The bars over the customer panel: the company database while it is
    // not connected, the lost phone link, the end of work.
    NoticeBar& databaseBar() const { return *m_databaseBar; }
    NoticeBar& linkBar() const { return *m_linkBar; }
    NoticeBar& workBar() const { return *m_workBar; }

    // --- desktop conveniences ---
    // Switches between the full window and the compact one (right panel only).
    void bnWinSizeChangeClick();
    // Opens the user manual on the help site.
    void bnHelpClick();
    // The left part's narrowest width in full mode.
    static constexpr int kLeftMinimumWidth = 200;

    // Runs the button rule over the call state and the panels' inputs; each
    // panel applies its share.
    void ButtonsEnabled();

    // --- the customer's past (MainPast.cpp) ---
    // Opens the history window of a number; nothing when it holds no digit.
    void ShowNumberHistory(const QString& number);
    // Reads the agent's tally of today again (after sign-in and every result).
    void RefreshTally();
    // The result captions changed: the tally names them.
    void TallyCaptionsChanged();
    // The phone reported an incoming call (Ring) or message (SMS).
    void IncomingArrived(HistoryView view);
    // The agent is known: incoming calls and messages from now on show in windows of their own.
    void StartCallerPopups();
    // "오늘의 통화": the day as a chart (a click on the tally).
    void ShowTodayChart();

    // --- parts ---
    Connection& C1() const { return *m_c1; }
    // The connection of the quick lookups (the past line, the number history, the tally).
    LookupConnection& lookups() const { return *m_lookups; }
    AgentSession& session() const { return m_session; }
    CallState& callState() { return m_state; }
    TopBar& topBar() const { return *m_topBar; }
    HistoryArea& history() const { return *m_history; }
    CustomerPanel& customer() const { return *m_customer; }
    CallPanel& call() const { return *m_call; }
    MessagePanel& message() const { return *m_message; }
    NumberPastLine& pastLine() const { return *m_pastLine; }
    TodayTally& tally() const { return *m_tally; }
    HistoryBadges& badges() const { return *m_badges; }
    CallerPopups& callerPopups() const { return *m_popups; }
    // The day's chart, once it was opened.
    TfmTodayChart* todayChart() const { return m_todayChart; }
    // The number history window, once it was opened.
    TfmNumberHistory* numberHistory() const { return m_numberHistory; }

    // ---- the window's own controls ----
    QSplitter* splitter = nullptr;
    QFrame* pnLeft = nullptr;
    QFrame* pnRight = nullptr;
    QPushButton* bnWinSizeChange = nullptr;
    // Said over the window while a close waits for a change's answer.
    QLabel* lbCloseWait = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildLayout();
    QWidget* buildLeftPart();
    QWidget* buildRightPanel();
    void connectPanels();
    void bindKeys();
    void setLeftMinimumWidth(int width);
    // The past line, the tally, the badges and their keys.
    void buildPast();
    // The bars over the customer panel (MainStart.cpp).
    void buildNoticeBars();
    // One connect to the company database; the answer goes to databaseAnswered.
    void ConnectDatabase();
    // The rest of the first showing, once the company database has answered.
    void databaseAnswered(bool ok);
    void databaseFailed();
    void showDatabaseBar();
    void retryTick();
    bool canRetryDatabase() const;
    // The first showing's steps after the database, run once.
    void FinishStart();

    AgentSession& m_session;
    CallState m_state;
    Connection* m_c1 = nullptr;
    LookupConnection* m_lookups = nullptr;
    LinkClient* m_link = nullptr;
    TopBar* m_topBar = nullptr;
    HistoryArea* m_history = nullptr;
    CustomerPanel* m_customer = nullptr;
    CallPanel* m_call = nullptr;
    MessagePanel* m_message = nullptr;
    NumberPastLine* m_pastLine = nullptr;
    TodayTally* m_tally = nullptr;
    HistoryBadges* m_badges = nullptr;
    CallerPopups* m_popups = nullptr;
    TfmTodayChart* m_todayChart = nullptr;
    TfmNumberHistory* m_numberHistory = nullptr;
    QPointer<TfmEditCalledData> m_editDialog;
    QPointer<TfmViewPhone> m_viewPhone;
    // The phrase and message files; written at close only once they were read.
    LocalLists m_lists;
    bool m_shown = false;
    bool m_databaseReady = false;
    bool m_databaseAnswered = false;
    bool m_connecting = false;
    bool m_startFinished = false;
    // Failed connects in a row, the seconds left until the next one, and why
    // the last one failed.
    int m_failures = 0;
    int m_retryLeft = 0;
    int m_retrySecondMs = 1000;
    QString m_databaseError;
    QTimer* m_retryTimer = nullptr;
    NoticeBar* m_databaseBar = nullptr;
    NoticeBar* m_linkBar = nullptr;
    NoticeBar* m_workBar = nullptr;
    // The link's current connection reached "open" (a loss, not a refusal).
    bool m_linkOpened = false;
    // The right panel's width as stored and as first shown; the stored width
    // is kept unless the agent moved the splitter.
    int m_storedRightWidth = 0;
    int m_rightWidthAtStart = -1;
    // Where the full window stood when it last went compact.
    std::optional<WindowGeometry::FullPlace> m_fullPlace;
    // The left part's box that had the keys when the window went compact.
    QPointer<QWidget> m_focusBeforeCompact;
    QPointer<QWidget> m_focusInCompact;
    // The agent asked for a new connection (F9, the lamp) and waits for its outcome.
    bool m_reconnectAsked = false;
    // A close came while a change waited: the window closes once it is answered.
    bool m_closeAfterChange = false;
    // The change's answer did not come within its limit: the close went on.
    bool m_closeGaveUp = false;
    // Holds the close until the database has answered the change under way.
    bool waitForChangeBeforeClose();
};
