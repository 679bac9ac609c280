// The history views: outgoing calls, incoming calls, incoming messages; their
// period presets, the sort of the outgoing calls, the row mark and the result edit.
#include "panels/HistoryArea.h"

#include "widgets/ErrorReport.h"
#include "widgets/ExportProgress.h"
#include "link/CallState.h"
#include "widgets/PanelParts.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "records/Connection.h"
#include "records/DbFailure.h"
#include "dialogs/ChangeCommit.h"
#include "dialogs/EditCalledData.h"
#include "widgets/HistoryGrid.h"
#include "widgets/HistoryModel.h"
#include "records/RecordSet.h"
#include "records/Statements.h"
#include "util/AgentSession.h"
#include "util/Develop.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

HistoryArea::HistoryArea(Connection& c1, const AgentSession& session, const CallState& state, QWidget* parent)
    : QWidget(parent), m_c1(c1), m_session(session), m_state(state) {
    setObjectName(QStringLiteral("HistoryArea"));
    Q1_Called = new RecordSet(m_c1);
    Q1_Ring = new RecordSet(m_c1);
    Q1_SMS = new RecordSet(m_c1);
    Q1_Temp = new RecordSet(m_c1);
    Q1_UserData = new RecordSet(m_c1);
    m_term = {Q1_Temp, new RecordSet(m_c1, this), new RecordSet(m_c1, this)};
    for (const HistoryView view : {HistoryView::Called, HistoryView::Ring, HistoryView::SMS}) {
        connect(termRecords(view), &RecordSet::completed, this,
                [this, view](bool ok) { termCompleted(view, ok); });
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->addTab(buildUserDataPage(), QStringLiteral("호출자료"));
    PageControl->addTab(buildHistoryPage(HistoryView::Called), QStringLiteral("통화내역"));
    PageControl->addTab(buildHistoryPage(HistoryView::Ring), QStringLiteral("수신전화"));
    PageControl->addTab(buildHistoryPage(HistoryView::SMS), QStringLiteral("수신문자"));
    layout->addWidget(PageControl, 1);
    m_caption = {QStringLiteral("통화내역"), QStringLiteral("수신전화"), QStringLiteral("수신문자")};
}

HistoryArea::~HistoryArea() {
    // The grids go before their models, which go with their record sets.
    delete PageControl;
    for (RecordSet* rs : {Q1_Called, Q1_Ring, Q1_SMS, Q1_Temp, Q1_UserData, m_term[1], m_term[2]})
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
    HistoryGrid::showSort(G1_Called, historyModel(HistoryView::Called)->columns(), Key_Called_Sort, Id_Called_Sort);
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

HistoryArea::ViewParts HistoryArea::parts(HistoryView view) const {
    switch (view) {
    case HistoryView::Called:
        return {Q1_Called, G1_Called, cbTerm_Called, dpCalledFrom, dpCalledTo};
    case HistoryView::Ring:
        return {Q1_Ring, G1_Ring, cbTerm_Ring, dpRingFrom, dpRingTo};
    case HistoryView::SMS:
        break;
    }
    return {Q1_SMS, G1_SMS, cbTerm_SMS, dpSMSFrom, dpSMSTo};
}

void HistoryArea::wireHistoryView(HistoryView view) {
    const ViewParts parts = this->parts(view);
    std::vector<GridColumn> columns;
    switch (view) {
    case HistoryView::Called:
        columns = HistoryGrid::calledColumns();
        break;
    case HistoryView::Ring:
        columns = HistoryGrid::ringColumns();
        break;
    case HistoryView::SMS:
        columns = HistoryGrid::smsColumns();
        break;
    }
    RecordSet* records = parts.records;
    QTableView* grid = parts.grid;
    // The model belongs to its record set and goes with it.
    auto* model = new HistoryModel(*records, columns, records);
    m_history.at(index(view)) = model;
    HistoryGrid::bind(grid, model);

    QComboBox* term = parts.term;
    connect(term, &QComboBox::activated, this, [this, term] { cbTermChange(term); });

    HistoryGrid::followCurrentRow(grid, model);
    connect(records, &RecordSet::completed, this, [this, records](bool ok) { viewCompleted(records, ok); });
    // A row the agent picks while the rows still come is the one to stay on.
    connect(records, &RecordSet::currentChanged, this, [this, records, view] {
        if (records->isLoading() && records->recNo() > 0)
            m_keepId.at(index(view)) = records->intValue(records->recNo() - 1, records->columnIndex(u"Id"_s));
    });
    connect(parts.from, &QDateEdit::dateChanged, this, [this, view] { datesTyped(view); });
    connect(parts.to, &QDateEdit::dateChanged, this, [this, view] { datesTyped(view); });

    QPushButton* excel = m_excel.at(index(view));
    connect(excel, &QPushButton::clicked, this, [this, view] { bnExcelClick(view); });
    const auto follow = [this, view] { updateExcelButton(view); };
    connect(records, &RecordSet::started, this, follow);
    connect(records, &RecordSet::completed, this, follow);
    connect(records, &RecordSet::changed, this, follow);
    connect(m_exports.at(index(view)), &ExportProgress::runningChanged, this, follow);
    // While an export runs its progress takes the button's place (it could
    // not be pressed then anyway), so the bar stays whole on a narrow screen.
    connect(m_exports.at(index(view)), &ExportProgress::runningChanged, excel,
            [excel](bool running) { excel->setVisible(!running); });
    updateExcelButton(view);

    if (view != HistoryView::Called)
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

HistoryView HistoryArea::viewOf(const RecordSet* records) const {
    return records == Q1_Ring ? HistoryView::Ring : records == Q1_SMS ? HistoryView::SMS : HistoryView::Called;
}

HistoryArea::ViewControls HistoryArea::controlsOf(HistoryView view) const {
    const ViewParts p = parts(view);
    ViewControls c{p.term->currentIndex(), p.from->date(), p.to->date(), -1, QString(), QString()};
    if (view == HistoryView::Called) {
        c.result = cbResult_Called->currentIndex();
        c.sortKey = Key_Called_Sort;
        c.sortDirection = Id_Called_Sort;
    }
    return c;
}

void HistoryArea::applyControls(HistoryView view, const ViewControls& c) {
    const ViewParts p = parts(view);
    const QSignalBlocker blockTerm(p.term);
    const QSignalBlocker blockFrom(p.from);
    const QSignalBlocker blockTo(p.to);
    p.term->setCurrentIndex(c.term);
    p.from->setDate(c.from);
    p.to->setDate(c.to);
    if (view != HistoryView::Called)
        return;
    const QSignalBlocker blockResult(cbResult_Called);
    if (c.result < cbResult_Called->count())
        cbResult_Called->setCurrentIndex(c.result);
    Key_Called_Sort = c.sortKey;
    Id_Called_Sort = c.sortDirection;
    HistoryGrid::showSort(G1_Called, historyModel(HistoryView::Called)->columns(), Key_Called_Sort, Id_Called_Sort);
}

int HistoryArea::rowOfId(const RecordSet* records, qint64 id) {
    const int column = records->columnIndex(u"Id"_s);
    if (id < 0 || column < 0)
        return -1;
    for (int r = 0; r < records->rowCount(); ++r) {
        if (records->intValue(r, column) == id)
            return r;
    }
    return -1;
}

void HistoryArea::runView(RecordSet* records, const QString& sql) {
    // The rows stream in beside the window; viewCompleted() follows. A view
    // asked for anew replaces a re-read after a result edit still under way.
    const HistoryView view = viewOf(records);
    if (records == Q1_Called)
        m_calledReloading = false;
    m_rereading.at(index(view)) = false;
    // The current row stays by its Id; while rows still stream in and none
    // was picked, the one kept for the load being replaced stays wanted.
    if (records->recNo() > 0)
        m_keepId.at(index(view)) = records->intValue(records->recNo() - 1, records->columnIndex(u"Id"_s));
    else if (!records->isLoading())
        m_keepId.at(index(view)) = -1;
    m_asked.at(index(view)) = controlsOf(view);
    records->setSql(sql);
    records->load();
}

void HistoryArea::viewCompleted(RecordSet* records, bool ok) {
    const HistoryView view = viewOf(records);
    if (ok)
        m_shownPeriod.at(index(view)) = m_askedPeriod.at(index(view));
    const bool reloaded = records == Q1_Called && std::exchange(m_calledReloading, false);
    const qint64 keep = std::exchange(m_keepId.at(index(view)), -1);
    const bool unasked = std::exchange(m_rereading.at(index(view)), false);
    if (ok) {
        if (!m_rereadError.at(index(view)).isEmpty()) {
            m_rereadError.at(index(view)).clear();
            updateTab(view);
        }
        m_shown.at(index(view)) = m_asked.at(index(view));
        // The row that was current (or picked meanwhile, or edited) stays
        // current wherever it now is; the first row when it is gone.
        const int row = rowOfId(records, keep);
        if (row >= 0)
            records->setRecNo(row + 1);
        return;
    }
    if (records->wasCancelled()) {
        // The agent stopped it: the previous rows are back, and so are the
        // controls that produced them.
        if (const std::optional<ViewControls>& shown = m_shown.at(index(view)))
            applyControls(view, *shown);
        return;
    }
    if (reloaded) {
        // The same controls as the rows on show, which stay.
        ReportError(window(), records->lastError());
        return;
    }
    if (unasked) {
        // The agent did not ask: no box. The rows on show stay (they still
        // match the controls); the tab says the view may be behind, and why.
        m_rereadError.at(index(view)) = records->lastError();
        updateTab(view);
        emit rereadFailed(m_caption.at(index(view)) + u" 다시 읽기 실패: "_s + records->lastError());
        return;
    }
    // A failed view is empty: rows of an earlier period must never stand
    // under the dates the controls now show. One Korean sentence says so, with
    // the statement under it, not the database's words; views are queried
    // from link messages too (after the login answer), so the box is shown
    // without waiting.
    m_shown.at(index(view)) = m_asked.at(index(view));
    records->close();
    Platform::instance().notify(window(), DbFailure::viewFailed(records->sql()));
}

void HistoryArea::QueryAll() {
    QueryCalled();
    QueryRing();
    QuerySMS();
}

void HistoryArea::QueryCalled() {
    m_askedPeriod.at(index(HistoryView::Called)) = {dpCalledFrom->date(), dpCalledTo->date()};
    runView(Q1_Called,
            Statements::calledView(Statements::escaperFor(m_c1), m_session.MyUCode, dpCalledFrom->date(),
                                   dpCalledTo->date(), cbResult_Called->currentIndex(), Key_Called_Sort,
                                   Id_Called_Sort));
}

void HistoryArea::QueryRing() {
    m_askedPeriod.at(index(HistoryView::Ring)) = {dpRingFrom->date(), dpRingTo->date()};
    runView(Q1_Ring, Statements::ringView(Statements::escaperFor(m_c1), m_session.MyUCode, dpRingFrom->date(),
                                          dpRingTo->date()));
}

void HistoryArea::QuerySMS() {
    m_askedPeriod.at(index(HistoryView::SMS)) = {dpSMSFrom->date(), dpSMSTo->date()};
    runView(Q1_SMS, Statements::smsView(Statements::escaperFor(m_c1), m_session.MyUCode, dpSMSFrom->date(),
                                        dpSMSTo->date()));
}

void HistoryArea::Query(HistoryView view) {
    switch (view) {
    case HistoryView::Called:
        QueryCalled();
        break;
    case HistoryView::Ring:
        QueryRing();
        break;
    case HistoryView::SMS:
        QuerySMS();
        break;
    }
}

std::optional<HistoryView> HistoryArea::currentView() const {
    const QVariant view = PageControl->currentWidget()->property("view");
    if (!view.isValid())
        return std::nullopt;
    return static_cast<HistoryView>(view.toInt());
}

void HistoryArea::QueryCurrent() {
    if (const std::optional<HistoryView> view = currentView())
        Query(*view);
}

void HistoryArea::RefreshCalledOn(const QDate& today) {
    if (dpCalledFrom->date() <= today && today <= dpCalledTo->date())
        Reread(HistoryView::Called);
}

void HistoryArea::Reread(HistoryView view) {
    RecordSet* records = parts(view).records;
    if (records->isLoading() || records->sql().isEmpty())
        return; // being read already, or never read: nothing to read again
    m_rereading.at(index(view)) = true;
    if (records->recNo() > 0)
        m_keepId.at(index(view)) = records->intValue(records->recNo() - 1, records->columnIndex(u"Id"_s));
    records->reload();
}

void HistoryArea::showUnseen(HistoryView view, int unseen) {
    m_unseen.at(index(view)) = unseen;
    updateTab(view);
}

void HistoryArea::updateTab(HistoryView view) {
    for (int i = 0; i < PageControl->count(); ++i) {
        const QVariant tag = PageControl->widget(i)->property("view");
        if (!tag.isValid() || viewOf(tag) != view)
            continue;
        const QString& error = m_rereadError.at(index(view));
        const int unseen = m_unseen.at(index(view));
        QString text = m_caption.at(index(view));
        if (unseen > 0)
            text += u" (%1)"_s.arg(unseen);
        if (!error.isEmpty())
            text += u" (!)"_s;
        PageControl->setTabText(i, text);
        PageControl->setTabToolTip(i, error.isEmpty() ? QString() : u"다시 읽지 못했습니다: "_s + error);
    }
}

void HistoryArea::cbTermChange(QComboBox* box) {
    SetTerm(box);
}

void HistoryArea::SetTerm(QComboBox* box) {
    const int preset = box->currentIndex();
    if (preset < 0)
        return;
    const HistoryView view = viewOf(box->property("view"));
    // The period comes from the server's clock, not the desktop's; the view
    // runs once its answer is in (termCompleted). A later choice on the same
    // view replaces its earlier one still waiting; other views keep theirs.
    RecordSet* term = termRecords(view);
    term->setSql(Statements::periodPreset(preset));
    term->load();
}

void HistoryArea::datesTyped(HistoryView view) {
    // The boxes are set with their signals blocked wherever the program sets
    // them, so this is the agent's own change: it wins over a preset still waiting.
    if (termRecords(view)->isLoading())
        termRecords(view)->cancel();
}

void HistoryArea::termCompleted(HistoryView view, bool ok) {
    RecordSet* term = termRecords(view);
    if (!ok) {
        if (!term->wasCancelled())
            ReportError(window(), term->lastError());
        term->setSql(QString());
        return;
    }
    const QDate first = term->dateValue(u"begindate"_s);
    const QDate last = term->dateValue(u"enddate"_s);
    term->close();
    term->setSql(QString());
    QDateEdit* from = parts(view).from;
    QDateEdit* to = parts(view).to;
    {
        // Setting the boxes must not query by itself: the view runs once, below.
        const QSignalBlocker blockFrom(from);
        const QSignalBlocker blockTo(to);
        from->setDate(first);
        to->setDate(last);
    }
    Query(view);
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
    const std::vector<GridColumn>& columns = historyModel(HistoryView::Called)->columns();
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
    TPage& page = this->page(HistoryView::Called);
    HistoryModel* model = historyModel(HistoryView::Called);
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
    dialog->load(Q1_Called->value(u"number"_s), Q1_Called->intValue(u"result"_s), Q1_Called->value(u"note"_s));
    // The update runs while the dialog is still open: when it fails, the
    // dialog stays with everything the agent typed and says why.
    dialog->commit = [this, dialog, id](const ChangeCommit::Handlers& handlers) -> ChangeCommit::Withdraw {
        std::optional<QString> note;
        if (dialog->memoChanged())
            note = dialog->mmNote->toPlainText().replace(u'\n', u"\r\n"_s);
        const QString refused = note ? Statements::refusal({*note}) : QString();
        if (!refused.isEmpty()) {
            Platform::instance().showMessage(dialog, refused);
            handlers.answered(ChangeCommit::Verdict::Retry, QString());
            return {};
        }
        const int result = dialog->chosenResult();
        if (!Statements::updateCalled(Statements::escaperFor(m_c1), id, result, note)) {
            handlers.answered(ChangeCommit::Verdict::Stored, QString());
            return {};
        }
        // Built when it is sent, escaped for the session that sends it.
        Connection::Build update = [id, result, note](const Connection::Escape& escape) {
            return Statements::updateCalled(escape, id, result, note).value_or(QString());
        };
        return ChangeCommit::run(m_c1, dialog, std::move(update), Statements::calledReadBack(id, result, note),
                                 handlers);
    };
    // The dialog answers once; the window goes on meanwhile.
    connect(
        dialog, &QDialog::finished, this,
        [this, dialog, id](int answer) {
            dialog->commit = nullptr;
            if (answer == QDialog::Accepted)
                refreshCalledKeepingRow(id);
        },
        Qt::SingleShotConnection);
    dialog->open();
}

void HistoryArea::refreshCalledKeepingRow(qint64 id) {
    // The same period, filter and sort again; the rows shown stay until the
    // new ones are complete, and the agent stays on the row edited.
    m_keepId.at(index(HistoryView::Called)) = id;
    m_calledReloading = true;
    Q1_Called->reload();
}

QString HistoryArea::tabName(HistoryView view) {
    switch (view) {
    case HistoryView::Called:
        return u"통화내역"_s;
    case HistoryView::Ring:
        return u"수신전화"_s;
    case HistoryView::SMS:
        break;
    }
    return u"수신문자"_s;
}

QString HistoryArea::exportFileName(const QString& tab, QDate from, QDate to) {
    return u"%1_%2_%3.xlsx"_s.arg(tab, from.toString(Qt::ISODate), to.toString(Qt::ISODate));
}

void HistoryArea::updateExcelButton(HistoryView view) {
    const RecordSet* records = parts(view).records;
    m_excel.at(index(view))
        ->setEnabled(!records->isLoading() && records->rowCount() > 0 && !m_exports.at(index(view))->isRunning());
}

void HistoryArea::bnExcelClick(HistoryView view) {
    const ViewParts parts = this->parts(view);
    if (parts.records->isLoading() || parts.records->rowCount() == 0 || m_exports.at(index(view))->isRunning())
        return;
    const Period period = m_shownPeriod.at(index(view));
    const QString proposed = QDir::toNativeSeparators(
        QDir(m_session.CurDir).filePath(exportFileName(tabName(view), period.from, period.to)));
    QString path = Platform::instance().saveFileName(window(), proposed, u"Excel 통합 문서 (*.xlsx)"_s);
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().compare(u"xlsx"_s, Qt::CaseInsensitive) != 0)
        path += u".xlsx"_s;
    // The rows the view shows as it stands; the view may be read again meanwhile.
    m_exports.at(index(view))->start(*historyModel(view), *parts.grid, tabName(view), path);
}
