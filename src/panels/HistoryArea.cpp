// The history views: outgoing calls, incoming calls, incoming messages; their
// period presets, the sort of the outgoing calls, the row mark and the result edit.
#include "panels/HistoryArea.h"

#include "widgets/ErrorReport.h"
#include "link/CallState.h"
#include "widgets/PanelParts.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "records/Connection.h"
#include "records/DbFailure.h"
#include "dialogs/EditCalledData.h"
#include "widgets/HistoryGrid.h"
#include "widgets/HistoryModel.h"
#include "records/RecordSet.h"
#include "records/Statements.h"
#include "util/AgentSession.h"
#include "util/Develop.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

HistoryArea::HistoryArea(Connection& c1, const AgentSession& session, const CallState& state, QWidget* parent)
    : QWidget(parent), m_c1(c1), m_session(session), m_state(state) {
    setObjectName(QStringLiteral("HistoryArea"));
    Q1_Called = new RecordSet(m_c1);
    Q1_Ring = new RecordSet(m_c1);
    Q1_SMS = new RecordSet(m_c1);
    Q1_Temp = new RecordSet(m_c1);
    Q1_UserData = new RecordSet(m_c1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->addTab(buildUserDataPage(), QStringLiteral("호출자료"));
    PageControl->addTab(buildHistoryPage(0), QStringLiteral("통화내역"));
    PageControl->addTab(buildHistoryPage(1), QStringLiteral("수신전화"));
    PageControl->addTab(buildHistoryPage(2), QStringLiteral("수신문자"));
    layout->addWidget(PageControl, 1);
}

HistoryArea::~HistoryArea() {
    // The grids go before their models, which go with their record sets.
    delete PageControl;
    for (RecordSet* rs : {Q1_Called, Q1_Ring, Q1_SMS, Q1_Temp, Q1_UserData})
        delete rs;
}

void HistoryArea::resetPeriods() {
    const QDateTime now = Clock::instance().now();
    for (QDateEdit* from : {dpCalledFrom, dpRingFrom, dpSMSFrom})
        from->setDate(now.addDays(-1).date());
    for (QDateEdit* to : {dpCalledTo, dpRingTo, dpSMSTo})
        to->setDate(now.date());

    Key_Called_Sort = QStringLiteral("Id");
    Id_Called_Sort = QStringLiteral("ASC");
    HistoryGrid::showSort(G1_Called, historyModel(0)->columns(), Key_Called_Sort, Id_Called_Sort);
    for (TPage& p : Page)
        p = TPage{};

    PageControl->setCurrentIndex(0);
}

int HistoryArea::gridAreaHeight() const {
    // The pages share one area and only the current page is laid out, so the
    // grid's height is that area less its filter bar.
    return PageControl->currentWidget()->height() - PanelParts::kBarHeight;
}

void HistoryArea::setResultItems(const QStringList& captions) {
    cbResult_Called->clear();
    cbResult_Called->addItem(QStringLiteral("전체"));
    cbResult_Called->addItems(captions);
    cbResult_Called->setCurrentIndex(0);
}

void HistoryArea::wireHistoryView(int view) {
    struct Parts {
        RecordSet* records;
        QTableView* grid;
        QComboBox* term;
        std::vector<GridColumn> columns;
    };
    const Parts parts = view == 0   ? Parts{Q1_Called, G1_Called, cbTerm_Called, HistoryGrid::calledColumns()}
                        : view == 1 ? Parts{Q1_Ring, G1_Ring, cbTerm_Ring, HistoryGrid::ringColumns()}
                                    : Parts{Q1_SMS, G1_SMS, cbTerm_SMS, HistoryGrid::smsColumns()};
    RecordSet* records = parts.records;
    QTableView* grid = parts.grid;
    // The model belongs to its record set and goes with it.
    auto* model = new HistoryModel(*records, parts.columns, records);
    m_history.at(static_cast<std::size_t>(view)) = model;
    HistoryGrid::bind(grid, model);

    QComboBox* term = parts.term;
    connect(term, &QComboBox::activated, this, [this, term] { cbTermChange(term); });

    // The grid's current row is the record set's current row, both ways.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [records](const QModelIndex& current) {
                if (current.isValid())
                    records->setRecNo(current.row() + 1);
            });
    connect(records, &RecordSet::currentChanged, grid, [grid, records, model] {
        const int row = records->recNo() - 1;
        if (row >= 0 && grid->currentIndex().row() != row)
            grid->setCurrentIndex(model->index(row, 0));
    });

    if (view != 0)
        return;
    connect(dpCalledFrom, &QDateEdit::dateChanged, this, &HistoryArea::dpChange);
    connect(dpCalledTo, &QDateEdit::dateChanged, this, &HistoryArea::dpChange);
    connect(cbResult_Called, &QComboBox::activated, this, &HistoryArea::cbResult_CalledChange);
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &HistoryArea::G1_CalledHeaderClick);
    connect(grid, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { G1_CalledCellDblClick(index.column(), index.row()); });
    connect(records, &RecordSet::changed, this, &HistoryArea::S1_CalledDataChange);
    connect(records, &RecordSet::currentChanged, this, &HistoryArea::S1_CalledDataChange);
    connect(bnEdit_Called, &QPushButton::clicked, this, &HistoryArea::bnEdit_CalledClick);
    S1_CalledDataChange();
}

bool HistoryArea::runView(RecordSet* records, const QString& sql) {
    records->setSql(sql);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = records->open();
    QApplication::restoreOverrideCursor();
    // The statement itself, not the database's words; the view stays empty.
    // Views are queried from link messages too (after the login answer), so
    // the box must not hold up the link: it is shown without waiting.
    if (!ok)
        Platform::instance().notify(window(), records->sql());
    return ok;
}

void HistoryArea::QueryAll() {
    QueryCalled();
    QueryRing();
    QuerySMS();
}

void HistoryArea::QueryCalled() {
    runView(Q1_Called,
            Statements::calledView(Statements::escaperFor(m_c1), m_session.MyUCode, dpCalledFrom->date(),
                                   dpCalledTo->date(), cbResult_Called->currentIndex(), Key_Called_Sort,
                                   Id_Called_Sort));
}

void HistoryArea::QueryRing() {
    runView(Q1_Ring, Statements::ringView(Statements::escaperFor(m_c1), m_session.MyUCode, dpRingFrom->date(),
                                          dpRingTo->date()));
}

void HistoryArea::QuerySMS() {
    runView(Q1_SMS, Statements::smsView(Statements::escaperFor(m_c1), m_session.MyUCode, dpSMSFrom->date(),
                                        dpSMSTo->date()));
}

void HistoryArea::QueryCurrent() {
    switch (PageControl->currentIndex()) {
    case 0:
        QueryCalled();
        break;
    case 1:
        QueryRing();
        break;
    case 2:
        QuerySMS();
        break;
    default:
        break;
    }
}

void HistoryArea::RefreshCalledOn(const QDate& today) {
    if (dpCalledFrom->date() <= today && today <= dpCalledTo->date())
        QueryCalled();
}

void HistoryArea::cbTermChange(QComboBox* box) {
    SetTerm(box);
}

void HistoryArea::SetTerm(QComboBox* box) {
    const int index = box->currentIndex();
    if (index < 0)
        return;
    const int view = box->property("tag").toInt();
    RunGuarded(window(), [&] {
        // The period comes from the server's clock, not the desktop's.
        Q1_Temp->setSql(Statements::periodPreset(index));
        if (!Q1_Temp->open())
            throw AppError(Q1_Temp->lastError());
        const QDate first = Q1_Temp->dateValue(u"begindate"_s);
        const QDate last = Q1_Temp->dateValue(u"enddate"_s);
        Q1_Temp->close();
        QDateEdit* from = view == 0 ? dpCalledFrom : view == 1 ? dpRingFrom : dpSMSFrom;
        QDateEdit* to = view == 0 ? dpCalledTo : view == 1 ? dpRingTo : dpSMSTo;
        {
            // Setting the boxes must not query by itself: the view runs once, below.
            const QSignalBlocker blockFrom(from);
            const QSignalBlocker blockTo(to);
            from->setDate(first);
            to->setDate(last);
        }
        if (view == 0)
            QueryCalled();
        else if (view == 1)
            QueryRing();
        else
            QuerySMS();
    });
    Q1_Temp->setSql(QString());
}

void HistoryArea::dpChange() {
    // Only the agent's changes count; the dates set while the window is made do not.
    if (!m_windowShown)
        return;
    QueryCalled();
}

void HistoryArea::cbResult_CalledChange() {
    QueryCalled();
}

void HistoryArea::G1_CalledHeaderClick(int column) {
    const std::vector<GridColumn>& columns = historyModel(0)->columns();
    if (column < 0 || column >= static_cast<int>(columns.size()))
        return;
    Key_Called_Sort = column == 0 ? u"Id"_s : columns[static_cast<std::size_t>(column)].field;
    // Alternates on every click, whichever column; only "asc" exactly turns to "desc".
    Id_Called_Sort = Id_Called_Sort == u"asc"_s ? u"desc"_s : u"asc"_s;
    HistoryGrid::showSort(G1_Called, columns, Key_Called_Sort, Id_Called_Sort);
    QueryCalled();
}

void HistoryArea::G1_CalledCellDblClick(int /*column*/, int row) {
    if (m_state.CallStatus != csNone)
        return;
    const int view = G1_Called->property("tag").toInt();
    TPage& page = Page.at(static_cast<std::size_t>(view));
    HistoryModel* model = historyModel(view);
    if (page.Row == row) {
        page.Row = -1;
        model->setMarkedRow(-1);
    } else {
        page.Row = row;
        model->setMarkedRow(row);
        emit numberChosen(Q1_Called->value(u"number"_s));
    }
    // The window's caption stays the product name.
    emit rowMarkChanged();
}

void HistoryArea::S1_CalledDataChange() {
    bnEdit_Called->setEnabled(Q1_Called->recNo() > 0);
}

void HistoryArea::bnEdit_CalledClick() {
    TfmEditCalledData* dialog = m_editDialog;
    if (!dialog || Q1_Called->recNo() <= 0)
        return;
    // The row shown in the dialog is the row written, even if the view is
    // queried again while the dialog is open.
    const int id = Q1_Called->intValue(u"Id"_s);
    dialog->lbNumber->setText(AddToHiphone(Q1_Called->value(u"number"_s)));
    // Memos keep CR LF between lines, as the console sends them; the editor
    // works with LF.
    dialog->mmNote->setPlainText(Q1_Called->value(u"note"_s).replace(u"\r\n"_s, u"\n"_s));
    dialog->SetResultBtn(Q1_Called->intValue(u"result"_s));
    // The update runs while the dialog is still open: when it fails, the
    // dialog stays with everything the agent typed and says why.
    dialog->commit = [this, dialog, id] {
        std::optional<QString> note;
        if (dialog->memoChanged())
            note = dialog->mmNote->toPlainText().replace(u'\n', u"\r\n"_s);
        const QString refused = note ? Statements::refusal({*note}) : QString();
        if (!refused.isEmpty()) {
            Platform::instance().showMessage(dialog, refused);
            return false;
        }
        const std::optional<QString> update =
            Statements::updateCalled(Statements::escaperFor(m_c1), id, dialog->chosenResult(), note);
        if (update && !m_c1.execute(*update)) {
            Platform::instance().showMessage(dialog,
                                             DbFailure::changeFailed(m_c1.lastErrorNumber(), *update));
            return false;
        }
        return true;
    };
    const int answer = dialog->exec();
    if (answer != QDialog::Accepted)
        return;
    dialog->commit = nullptr;

    // The same period, filter and sort again; the agent stays on the row edited.
    const int at = Q1_Called->recNo();
    if (!Q1_Called->refresh()) {
        ReportError(window(), Q1_Called->lastError());
        return;
    }
    Q1_Called->setRecNo(qMin(at, Q1_Called->rowCount()));
}
