#pragma once

#include "dialogs/EditCalledData.h"

#include <QDate>
#include <QPointer>
#include <QWidget>
#include <array>
#include <optional>

class CallState;
class Connection;
class ExportProgress;
class HistoryModel;
class QComboBox;
class QDateEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class RecordSet;
struct AgentSession;

// The three history views with a statement of their own; they also index
// the row marks (`Page`) and the models. The page control's tabs carry their
// view as a tag, so no code depends on the order of the tabs.
enum class HistoryView { Called = 0, Ring = 1, SMS = 2 };

// The row mark of one history view.
struct TPage {
    int Row = -1;
    int Id = -1;
};

// The history tabs: outgoing calls, incoming calls and incoming messages with
// their period presets, the sort of the outgoing calls, the row mark and the
// result edit; and the customer list page.
class HistoryArea : public QWidget {
    Q_OBJECT

public:
    HistoryArea(Connection& c1, const AgentSession& session, const CallState& state,
                QWidget* parent = nullptr);
    ~HistoryArea() override;

    // The result editing dialog the outgoing calls open ("결과수정").
    void setEditDialog(TfmEditCalledData* dialog) { m_editDialog = dialog; }
    // From the window's first showing on, a changed date box queries again.
    void setWindowShown(bool shown) { m_windowShown = shown; }
    // The window's creation step: yesterday to today, default sort, first tab.
    void resetPeriods();
    // The height the current page gives its grid.
    int gridAreaHeight() const;
    // The result filter: "전체" and the six result captions.
    void setResultItems(const QStringList& captions);

    // Re-runs the outgoing-call, incoming-call and incoming-message views.
    void QueryAll();
    void QueryCalled();
    void QueryRing();
    void QuerySMS();
    // Re-runs the given view with its period (and, for outgoing calls, filter and sort).
    void Query(HistoryView view);
    // Re-runs the view of the tab on show (the customer list has none here).
    void QueryCurrent();
    // The view the tab on show holds, if it holds one.
    std::optional<HistoryView> currentView() const;
    // A result just given shows at once when the outgoing-calls period holds
    // today: that view is read again (Reread) with its filter and sort.
    void RefreshCalledOn(const QDate& today);
    // Reads a view again that the agent did not ask for (the phone reported a
    // result, a call or a message): the same statement as the rows on show,
    // which stay until the new ones are complete. Nothing is asked when the
    // view is already being read (that reading shows the new rows), so the
    // order of the views asked for holds and none is sent twice. A failure
    // opens no box: its tab reads "수신전화 (!)" with the reason as its
    // tooltip, rereadFailed() tells it, and the next re-read tries again.
    void Reread(HistoryView view);
    // The tab of `view` counts `unseen` rows ("수신전화 (2)").
    void showUnseen(HistoryView view, int unseen);
    // Applies the period chosen in a period box to that box's view.
    void SetTerm(QComboBox* box);
    void cbTermChange(QComboBox* box);
    void dpChange();
    void cbResult_CalledChange();
    void G1_CalledHeaderClick(int column);
    void G1_CalledCellDblClick(int column, int row);
    void S1_CalledDataChange();
    void bnEdit_CalledClick();
    // "엑셀출력": the view as it stands to a workbook, beside the window.
    void bnExcelClick(HistoryView view);
    // The file name the export proposes: the tab's name and the view's period,
    // "통화내역_2026-12-01_2026-12-13.xlsx".
    static QString exportFileName(const QString& tab, QDate from, QDate to);
    // The export button and progress of a history view.
    QPushButton* excelButton(HistoryView view) const { return m_excel.at(index(view)); }
    ExportProgress* exportProgress(HistoryView view) const { return m_exports.at(index(view)); }
    // The model of a history view.
    HistoryModel* historyModel(HistoryView view) const { return m_history.at(index(view)); }
    // The row mark of a history view.
    TPage& page(HistoryView view) { return Page.at(index(view)); }

    QTabWidget* PageControl = nullptr;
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

    // record sets on C1
    RecordSet* Q1_Called = nullptr;
    RecordSet* Q1_Ring = nullptr;
    RecordSet* Q1_SMS = nullptr;
    RecordSet* Q1_Temp = nullptr; // the outgoing calls' period preset
    RecordSet* Q1_UserData = nullptr;
    // The period preset of a view: each view keeps its own, so a period chosen
    // on one tab never drops or takes the one waiting on another.
    RecordSet* termRecords(HistoryView view) const { return m_term.at(index(view)); }

    QString Key_Called_Sort = QStringLiteral("Id");
    QString Id_Called_Sort = QStringLiteral("ASC");
    std::array<TPage, 3> Page{};

    // Grid sizes of the history views.
    static constexpr int kGridHeaderHeight = 28;
    static constexpr int kGridRowHeight = 26;

signals:
    // The agent marked a row of outgoing calls: its number goes to the customer.
    void numberChosen(const QString& number);
    // A re-read the agent did not ask for failed: one line for the link's log.
    void rereadFailed(const QString& line);
    // A row mark was set or taken away; the button rule runs again.
    void rowMarkChanged();

private:
    // The controls and the record set of one history view.
    struct ViewParts {
        RecordSet* records;
        QTableView* grid;
        QComboBox* term;
        QDateEdit* from;
        QDateEdit* to;
    };
    static std::size_t index(HistoryView view) { return static_cast<std::size_t>(view); }
    ViewParts parts(HistoryView view) const;
    QWidget* buildHistoryPage(HistoryView view);
    QWidget* buildUserDataPage();
    // Model, grid wiring and handlers of one history view.
    void wireHistoryView(HistoryView view);
    // What a view's controls say: the period chosen, the dates, and for the
    // outgoing calls the result filter and the sort.
    struct ViewControls {
        int term = -1;
        QDate from;
        QDate to;
        int result = -1;
        QString sortKey;
        QString sortDirection;
    };
    ViewControls controlsOf(HistoryView view) const;
    // Puts the controls back as they were, without asking for the view again.
    void applyControls(HistoryView view, const ViewControls& controls);
    static HistoryView viewOf(const QVariant& tag) { return static_cast<HistoryView>(tag.toInt()); }
    HistoryView viewOf(const RecordSet* records) const;
    // The row of `records` whose Id is `id`, -1 when none.
    static int rowOfId(const RecordSet* records, qint64 id);
    // After a result edit: the outgoing calls again, on the row edited (by its Id).
    void refreshCalledKeepingRow(qint64 id);
    // Sets and runs a view's statement beside the window.
    void runView(RecordSet* records, const QString& sql);
    // A view's rows are complete, or it failed (its statement is shown; after
    // a result edit the database's words) or was cancelled.
    void viewCompleted(RecordSet* records, bool ok);
    // The period preset's answer: the dates go into the boxes, then the view runs.
    void termCompleted(HistoryView view, bool ok);
    // The agent changed a date of `view`: a preset still waiting must not overwrite it.
    void datesTyped(HistoryView view);
    // The export button can be pressed while the view is complete, holds rows
    // and no export of it runs.
    void updateExcelButton(HistoryView view);
    // The tab caption of a view, which names its sheet and file.
    static QString tabName(HistoryView view);

    Connection& m_c1;
    const AgentSession& m_session;
    const CallState& m_state;
    QPointer<TfmEditCalledData> m_editDialog;
    std::array<HistoryModel*, 3> m_history{};
    bool m_windowShown = false;
    std::array<RecordSet*, 3> m_term{}; // the period presets, one per view
    // Per view: the controls of the statement asked for last, and of the rows
    // on show (none before a view was first read).
    std::array<ViewControls, 3> m_asked{};
    std::array<std::optional<ViewControls>, 3> m_shown{};
    // Per view: the Id of the row to be current once the rows are complete
    // (the current row before the re-read, or the one the agent picked meanwhile), -1 for none.
    std::array<qint64, 3> m_keepId{-1, -1, -1};
    bool m_calledReloading = false; // the outgoing calls' re-read follows a result edit
    // Per view: a re-read the agent did not ask for runs; the last one's failure
    // (empty when none); the rows its tab counts; the tab's own caption.
    std::array<bool, 3> m_rereading{};
    std::array<QString, 3> m_rereadError{};
    std::array<int, 3> m_unseen{};
    std::array<QString, 3> m_caption{};
    void updateTab(HistoryView view);
    std::array<QPushButton*, 3> m_excel{};
    std::array<ExportProgress*, 3> m_exports{};
    // The period of the rows each view shows, and of the statement each runs.
    struct Period {
        QDate from;
        QDate to;
    };
    std::array<Period, 3> m_shownPeriod{};
    std::array<Period, 3> m_askedPeriod{};
};
