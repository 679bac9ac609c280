#pragma once

#include "dialogs/EditCalledData.h"

#include <QDate>
#include <QPointer>
#include <QWidget>
#include <array>

class CallState;
class Connection;
class HistoryModel;
class QComboBox;
class QDateEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class RecordSet;
struct AgentSession;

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
    // Re-runs the view of the tab on show (the customer list has none here).
    void QueryCurrent();
    // A result just given shows at once when the outgoing-calls period holds
    // today: that view runs again with its filter and sort.
    void RefreshCalledOn(const QDate& today);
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
    RecordSet* Q1_Temp = nullptr;
    RecordSet* Q1_UserData = nullptr;

    QString Key_Called_Sort = QStringLiteral("Id");
    QString Id_Called_Sort = QStringLiteral("ASC");
    std::array<TPage, 3> Page{};

    // Grid sizes of the history views.
    static constexpr int kGridHeaderHeight = 28;
    static constexpr int kGridRowHeight = 26;

signals:
    // The agent marked a row of outgoing calls: its number goes to the customer.
    void numberChosen(const QString& number);
    // A row mark was set or taken away; the button rule runs again.
    void rowMarkChanged();

private:
    QWidget* buildHistoryPage(int view);
    QWidget* buildUserDataPage();
    // Model, grid wiring and handlers of history view 0, 1 or 2.
    void wireHistoryView(int view);
    // Sets and runs a view's statement; a failure shows the statement.
    bool runView(RecordSet* records, const QString& sql);

    Connection& m_c1;
    const AgentSession& m_session;
    const CallState& m_state;
    QPointer<TfmEditCalledData> m_editDialog;
    std::array<HistoryModel*, 3> m_history{};
    bool m_windowShown = false;
};
