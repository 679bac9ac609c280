#include "dialogs/ViewPhone.h"

#include "platform/Clock.h"
#include "platform/Platform.h"
#include "dialogs/ChangeCommit.h"
#include "records/Connection.h"
#include "records/DbFailure.h"
#include "widgets/HistoryGrid.h"
#include "widgets/HistoryModel.h"
#include "records/RecordSet.h"
#include "records/Statements.h"
#include "dialogs/ViewPhone_Add.h"
#include "records/XlsxExport.h"
#include "records/ContactSearch.h"
#include "util/AgentSession.h"
#include "widgets/LoadProgress.h"
#include "widgets/ExportProgress.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

TfmViewPhone::TfmViewPhone(Connection& db, QString workDir, QWidget* parent)
    : QDialog(parent), m_db(&db), m_workDir(std::move(workDir)), Q2(new RecordSet(db, this)),
      m_bookCheck(new RecordSet(db, this)),
      m_model(new HistoryModel(*Q2, HistoryGrid::phoneColumns(), Q2)) {
    buildLayout();
}

TfmViewPhone::~TfmViewPhone() = default;

void TfmViewPhone::buildLayout() {
    setObjectName(u"fmViewPhone"_s);
    setWindowTitle(u"내연락처"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(857, 691);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(0);

    pnTool = new QFrame(this);
    pnTool->setObjectName(u"pnTool"_s);
    pnTool->setFixedHeight(40);
    pnTool->setFrameShape(QFrame::StyledPanel);
    auto* tool = new QHBoxLayout(pnTool);
    tool->setContentsMargins(10, 4, 6, 4);
    tool->setSpacing(4);
    auto* title = new QLabel(u"내역"_s, pnTool);
    title->setObjectName(u"lbTitle"_s);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSize(titleFont.pointSize() + 1);
    title->setFont(titleFont);
    tool->addWidget(title);
    tool->addSpacing(12);
    etSearch = new QLineEdit(pnTool);
    etSearch->setObjectName(u"etSearch"_s);
    etSearch->setPlaceholderText(u"검색"_s);
    etSearch->setToolTip(u"번호, 이름, 그룹, 주소, 노트에서 찾습니다"_s);
    etSearch->setClearButtonEnabled(true);
    etSearch->setFixedWidth(200);
    tool->addWidget(etSearch);
    // What the search finds is counted here, apart from the counter at the
    // bottom, which always reads current/all.
    lbSearchCount = new QLabel(pnTool);
    lbSearchCount->setObjectName(u"lbSearchCount"_s);
    lbSearchCount->hide();
    tool->addWidget(lbSearchCount);
    m_progress = new LoadProgress(*Q2, pnTool);
    tool->addWidget(m_progress);
    m_export = new ExportProgress(pnTool);
    tool->addWidget(m_export);
    tool->addStretch(1);
    const auto button = [this, tool](const QString& name, const QString& caption) {
        auto* b = new QPushButton(caption, pnTool);
        b->setObjectName(name);
        b->setFixedSize(80, 30);
        b->setAutoDefault(false);
        tool->addWidget(b);
        return b;
    };
    bnAdd = button(u"bnAdd"_s, u"번호추가"_s);
    bnEdit = button(u"bnEdit"_s, u"내역수정"_s);
    bnDelete = button(u"bnDelete"_s, u"번호삭제"_s);
    pnSaveToExcel = button(u"pnSaveToExcel"_s, u"엑셀출력"_s);
    for (QPushButton* b : {bnEdit, bnDelete, pnSaveToExcel})
        b->setEnabled(false);
    layout->addWidget(pnTool);

    G2 = new QTableView(this);
    G2->setObjectName(u"G2"_s);
    G2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    G2->setSelectionBehavior(QAbstractItemView::SelectRows);
    G2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    G2->setShowGrid(true);
    G2->setWordWrap(false);
    G2->verticalHeader()->setVisible(false);
    G2->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    G2->verticalHeader()->setDefaultSectionSize(22);
    G2->horizontalHeader()->setFixedHeight(24);
    G2->horizontalHeader()->setHighlightSections(false);
    G2->horizontalHeader()->setSectionsClickable(true);
    HistoryGrid::bind(G2, m_model);
    HistoryGrid::followCurrentRow(G2, m_model);
    G2->installEventFilter(this);
    m_progress->stopOnEscape(G2);
    layout->addWidget(G2, 1);

    lbCounter1 = new QLabel(u"-"_s, this);
    lbCounter1->setObjectName(u"lbCounter1"_s);
    lbCounter1->setAlignment(Qt::AlignCenter);
    lbCounter1->setFixedHeight(24);
    layout->addWidget(lbCounter1);

    connect(G2->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfmViewPhone::G2HeaderClick);
    connect(G2, &QTableView::doubleClicked, this, &TfmViewPhone::G2CellDblClick);
    connect(G2->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    G2SelectCell(current.row());
            });
    connect(etSearch, &QLineEdit::textChanged, this, &TfmViewPhone::etSearchChange);
    connect(Q2, &RecordSet::changed, this, &TfmViewPhone::S2DataChange);
    connect(Q2, &RecordSet::completed, this, &TfmViewPhone::Listed);
    connect(m_bookCheck, &RecordSet::completed, this, &TfmViewPhone::BookChecked);
    connect(Q2, &RecordSet::currentChanged, this, &TfmViewPhone::S2DataChange);
    connect(bnAdd, &QPushButton::clicked, this, &TfmViewPhone::bnAddClick);
    connect(bnEdit, &QPushButton::clicked, this, &TfmViewPhone::bnEditClick);
    connect(bnDelete, &QPushButton::clicked, this, &TfmViewPhone::bnDeleteClick);
    connect(pnSaveToExcel, &QPushButton::clicked, this, &TfmViewPhone::pnSaveToExcelClick);
    connect(m_export, &ExportProgress::runningChanged, this, &TfmViewPhone::S2DataChange);
}

void TfmViewPhone::showEvent(QShowEvent* event) {
    // Centred on the screen the window opens on.
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft() + (pos() - frameGeometry().topLeft()));
    }
    QDialog::showEvent(event);
    FormShow();
}

void TfmViewPhone::FormShow() {
    m_sort = ContactRules::Sort{};
    HistoryGrid::showSort(G2, m_model->columns(), m_sort.key, m_sort.direction);
    etSearch->clear();
    Query();
}

void TfmViewPhone::Query() {
    // Whose book to read is asked of the server once per session, from its
    // catalogue (never by trying a statement and seeing it fail).
    if (!m_ownBooks || m_checkedSession != m_db->sessionNumber()) {
        m_bookCheck->setSql(Statements::phoneOwnerColumn());
        m_bookCheck->load();
        S2DataChange();
        return;
    }
    // The list arrives beside the window; Listed() follows.
    Q2->setSql(Statements::phoneList(m_sort.key, m_sort.direction, book()));
    Q2->load();
    S2DataChange();
}

void TfmViewPhone::BookChecked(bool ok) {
    if (!ok) {
        // As a failed list: its statement is shown and the book stays empty.
        if (!m_bookCheck->wasCancelled())
            Platform::instance().showMessage(this, m_bookCheck->sql());
        m_bookCheck->close();
        m_goTo = 0;
        m_goToId = 0;
        S2DataChange();
        return;
    }
    m_ownBooks = m_bookCheck->rowCount() == 1 && m_bookCheck->intValue(0, 0) > 0;
    m_checkedSession = m_db->sessionNumber();
    m_bookCheck->close();
    Query();
}

Statements::ContactBook TfmViewPhone::book() const {
    if (!m_ownBooks.value_or(false))
        return {};
    return Statements::ContactBook::own(Statements::escaperFor(*m_db), m_session ? m_session->MyUCode : QString());
}

void TfmViewPhone::Listed(bool ok) {
    // The statement itself, not the database's words; a cancel says nothing.
    if (!ok && !Q2->wasCancelled())
        Platform::instance().showMessage(this, DbFailure::contactListFailed(Q2->sql()));
    // The contact just added or edited becomes current wherever the sort put
    // it; otherwise the list goes back to the row it stood on.
    const int byId = ok && m_goToId > 0 ? rowOfId(m_goToId) : -1;
    if (byId >= 0)
        Q2->setRecNo(byId + 1);
    else if (ok && m_goTo > 0)
        Q2->setRecNo(qMin(m_goTo, Q2->rowCount()));
    m_goTo = 0;
    m_goToId = 0;
    S2DataChange();
}

void TfmViewPhone::requery(int recNo, qint64 id) {
    m_goTo = recNo;
    m_goToId = id;
    Query();
}

int TfmViewPhone::rowOfId(qint64 id) const {
    const int column = Q2->columnIndex(u"Id"_s);
    if (column < 0)
        return -1;
    for (int row = 0; row < Q2->rowCount(); ++row)
        if (Q2->intValue(row, column) == id)
            return row;
    return -1;
}

void TfmViewPhone::G2HeaderClick(int column) {
    const std::vector<GridColumn>& columns = m_model->columns();
    if (column < 0 || column >= static_cast<int>(columns.size()))
        return;
    m_sort = ContactRules::afterHeaderClick(m_sort, column, columns[static_cast<std::size_t>(column)].field);
    HistoryGrid::showSort(G2, columns, m_sort.key, m_sort.direction);
    Query();
}

void TfmViewPhone::S2DataChange() {
    const int position = Q2->recNo();
    const int total = Q2->rowCount();
    // The counter reads the current row as the "#" column numbers it, over
    // the whole book; a current contact the search hides counts as none.
    const int shownAt = position > 0 ? m_model->modelRow(position - 1) + 1 : 0;
    lbCounter1->setText(ContactRules::counterText(shownAt, total));
    if (m_model->filtering())
        lbSearchCount->setText(ContactRules::searchCountText(m_model->rowCount()));
    lbSearchCount->setVisible(m_model->filtering());
    // Edit and delete act on the current contact, and only on one the grid
    // shows and no DELETE waits for.
    const bool shown = shownAt > 0 && !m_deleting.contains(Q2->intValue(u"Id"_s));
    bnEdit->setEnabled(shown);
    bnDelete->setEnabled(shown);
    pnSaveToExcel->setEnabled(total > 0 && !Q2->isLoading() && !m_export->isRunning());
}

void TfmViewPhone::G2SelectCell(int row) {
    lbCounter1->setText(ContactRules::counterText(row + 1, Q2->rowCount()));
}

void TfmViewPhone::etSearchChange() {
    const QString query = etSearch->text();
    if (query.trimmed().isEmpty()) {
        m_model->setRowFilter(nullptr);
    } else {
        m_model->setRowFilter([this, query](int row) {
            const auto cell = [this, row](const QString& name) { return Q2->text(row, Q2->columnIndex(name)); };
            return ContactSearch::matches(
                {cell(u"number"_s), cell(u"name"_s), cell(u"grname"_s), cell(u"address"_s), cell(u"note"_s)}, query);
        });
    }
    // The current contact stays when it is shown; otherwise the first one shown becomes current.
    const int current = m_model->modelRow(Q2->recNo() - 1);
    if (current >= 0)
        G2->setCurrentIndex(m_model->index(current, 0));
    else if (m_model->rowCount() > 0)
        G2->setCurrentIndex(m_model->index(0, 0));
    S2DataChange();
}

bool TfmViewPhone::eventFilter(QObject* watched, QEvent* event) {
    if (watched == G2 && event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_A && (key->modifiers() & Qt::ControlModifier)) {
            // Selects every row; the current row (what edit, delete and the
            // hand-over act on) stays where it is.
            G2->clearSelection();
            G2->selectAll();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfmViewPhone::G2CellDblClick() {
    if (Q2->recNo() <= 0)
        return;
    emit customerChosen(Q2->value(u"number"_s), Q2->value(u"name"_s), Q2->value(u"grname"_s),
                        Q2->value(u"address"_s), Q2->value(u"note"_s));
}

void TfmViewPhone::bnAddClick() {
    if (!m_editor)
        return;
    m_editor->setWindowTitle(u"번호추가"_s);
    m_editor->setContact({u"010"_s, QString(), QString(), QString(), QString()});
    const int at = Q2->recNo();
    // The new contact's record key, once the insert is answered.
    const auto added = std::make_shared<qint64>(0);
    m_editor->commit = [this, added](const ChangeCommit::Handlers& handlers) {
        const Statements::Contact contact = m_editor->contact();
        // A lost answer is settled by the newest row with exactly these
        // fields among those added after the book was read.
        qint64 newest = 0;
        const int idColumn = Q2->columnIndex(u"Id"_s);
        for (int row = 0; idColumn >= 0 && row < Q2->rowCount(); ++row)
            newest = qMax(newest, Q2->intValue(row, idColumn));
        ChangeCommit::Handlers withId = handlers;
        withId.answered = [this, added, answered = handlers.answered](ChangeCommit::Verdict verdict,
                                                                        const QString& statement) {
            // Only a plainly answered insert leaves its key on the session;
            // after a read-back the list keeps its place instead.
            if (verdict == ChangeCommit::Verdict::Stored)
                *added = static_cast<qint64>(m_db->lastInsertId());
            answered(verdict, statement);
        };
        return ChangeCommit::run(
            *m_db, m_editor,
            [contact, book = book()](const Connection::Escape& escape) {
                return Statements::insertPhone(escape, contact, book);
            },
            Statements::phoneInsertReadBack(newest, contact), withId);
    };
    const int answer = m_editor->exec();
    m_editor->commit = nullptr;
    if (answer == QDialog::Accepted)
        requery(at, *added);
}

void TfmViewPhone::bnEditClick() {
    if (!m_editor || Q2->recNo() <= 0 || m_deleting.contains(Q2->intValue(u"Id"_s)))
        return;
    // The row shown in the editor is the row written.
    const int id = Q2->intValue(u"Id"_s);
    const int at = Q2->recNo();
    m_editor->setWindowTitle(u"내역수정"_s);
    m_editor->setContact({Q2->value(u"number"_s), Q2->value(u"grname"_s), Q2->value(u"name"_s),
                          Q2->value(u"address"_s), Q2->value(u"note"_s)});
    m_editor->commit = [this, id](const ChangeCommit::Handlers& handlers) -> ChangeCommit::Withdraw {
        const Statements::ContactChanges changes = m_editor->changes();
        if (!Statements::updatePhone(Statements::escaperFor(*m_db), id, changes, book())) {
            handlers.answered(ChangeCommit::Verdict::Stored, QString());
            return {};
        }
        return ChangeCommit::run(
            *m_db, m_editor,
            [id, changes, book = book()](const Connection::Escape& escape) {
                return Statements::updatePhone(escape, id, changes, book).value_or(QString());
            },
            Statements::phoneUpdateReadBack(id, changes), handlers);
    };
    const int answer = m_editor->exec();
    m_editor->commit = nullptr;
    if (answer == QDialog::Accepted)
        requery(at, id);
}

namespace {

// What the agent is told about a delete; empty when it was simply done.
QString deleteOutcomeText(const ChangeRun::Answer& answer) {
    switch (answer.outcome) {
    case ChangeRun::Outcome::Saved:
        return {};
    case ChangeRun::Outcome::NotSaved:
        return DbFailure::contactChangeFailed(answer.errorNumber, answer.statement);
    case ChangeRun::Outcome::SavedAfterLoss:
        return u"데이터베이스 서버와의 연결이 끊어져 답을 받지 못했지만, 다시 읽어 확인하니 삭제되었습니다.\n\n"_s +
               answer.statement;
    case ChangeRun::Outcome::NotSavedAfterLoss:
        return u"데이터베이스 서버와의 연결이 끊어졌고, 다시 읽어 확인하니 삭제되지 않았습니다. 다시 삭제할 수 "
               u"있습니다.\n\n"_s +
               answer.statement;
    case ChangeRun::Outcome::Unknown:
        return u"데이터베이스 서버와의 연결이 끊어져 삭제되었는지 확인하지 못했습니다. 목록을 다시 읽은 뒤 확인해 "
               u"주십시오.\n\n"_s +
               answer.statement;
    }
    return {};
}

} // namespace

void TfmViewPhone::bnDeleteClick() {
    if (Q2->recNo() <= 0 || m_deleting.contains(Q2->intValue(u"Id"_s)))
        return;
    const int id = Q2->intValue(u"Id"_s);
    const int at = Q2->recNo();
    const QString question = u"정말로 전화번호[%1]를 삭제하시겠습니까?"_s.arg(Q2->value(u"number"_s));
    if (!Platform::instance().confirm(this, question))
        return;
    // Until its answer the contact cannot be edited or deleted again: its
    // row may be gone by then. A refused (or, after a lost answer, a missing)
    // delete shows what happened and its statement, over the main window once
    // the agent closed this one. The list is read again only while the window
    // is open; the next opening reads it anyway.
    m_deleting.insert(id);
    S2DataChange();
    ChangeRun::start(
        *m_db, [id, book = book()](const Connection::Escape&) { return Statements::deletePhone(id, book); },
        Statements::phoneDeleteReadBack(id), this, [this, id, at](const ChangeRun::Answer& answer) {
            const QString text = deleteOutcomeText(answer);
            if (!text.isEmpty())
                Platform::instance().showMessage(isVisible() || !parentWidget() ? this : parentWidget(), text);
            m_deleting.remove(id);
            if (isVisible())
                requery(at);
            else
                S2DataChange();
        });
}

void TfmViewPhone::pnSaveToExcelClick() {
    if (!Platform::instance().confirm(this, u"전체 자료를 엑셀 저장하시겠습니까?"_s))
        return;
    const QString proposed = QDir::toNativeSeparators(
        QDir(m_workDir).filePath(ContactRules::exportFileName(Clock::instance().now().date())));
    QString path = Platform::instance().saveFileName(this, proposed, u"Excel 통합 문서 (*.xlsx)"_s);
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().compare(u"xlsx"_s, Qt::CaseInsensitive) != 0)
        path += u".xlsx"_s;

    // The whole book, whatever the search box keeps on screen, with the grid's
    // headers, widths and order and the number with hyphens; written beside the
    // window, which says when it is done.
    m_export->start(*m_model, *G2, u"연락처"_s, path);
}

void TfmViewPhone::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    FormClose();
}

void TfmViewPhone::FormClose() {
    // A closed book's export stops with it; the file that was there stays.
    m_export->cancel();
    m_bookCheck->close();
    // A list still coming is stopped with its bar, so neither shows at the next opening.
    Q2->cancel();
    Q2->setSql(QString());
    Q2->close();
}
