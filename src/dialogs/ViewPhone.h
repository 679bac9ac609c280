#pragma once

#include "records/ContactRules.h"
#include "records/Statements.h"

#include <QDialog>
#include <QSet>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class Connection;
class ExportProgress;
class HistoryModel;
class QLineEdit;
class LoadProgress;
class QFrame;
class QLabel;
class QPushButton;
class QTableView;
class RecordSet;
class TfmViewPhone_Add;
struct AgentSession;

// "내연락처": the agent's contact book. Lists every contact, sorts by a
// clicked column, opens the editor to add or change a contact, deletes one,
// exports the list as a workbook, and hands a contact to the customer panel
// by double click (customerChosen). Created once and shown modally; nothing
// of its state survives a close.
class TfmViewPhone : public QDialog {
    Q_OBJECT

public:
    // `workDir` is the working folder the export proposes.
    TfmViewPhone(Connection& db, QString workDir, QWidget* parent = nullptr);
    ~TfmViewPhone() override;

    // The editor opened by "번호추가" and "내역수정" (created after this window).
    void setEditor(TfmViewPhone_Add* editor) { m_editor = editor; }
    // The signed-in agent, whose code marks an own book's rows.
    void setSession(const AgentSession* session) { m_session = session; }

    // Resets the sort to the record key, ascending, and reads the list.
    void FormShow();
    // Reads the list with the current sort, beside the window.
    void Query();
    void G2HeaderClick(int column);
    void S2DataChange();
    void G2SelectCell(int row);
    void G2CellDblClick();
    void bnAddClick();
    void bnEditClick();
    void bnDeleteClick();
    void pnSaveToExcelClick();
    // Clears the list's statement and releases its rows.
    void FormClose();

    const ContactRules::Sort& sort() const { return m_sort; }
    RecordSet* records() const { return Q2; }
    HistoryModel* model() const { return m_model; }
    // The search box changed: the grid keeps the contacts that match.
    void etSearchChange();

    QFrame* pnTool = nullptr;
    QPushButton* bnAdd = nullptr;
    QPushButton* bnEdit = nullptr;
    QPushButton* bnDelete = nullptr;
    QPushButton* pnSaveToExcel = nullptr;
    QTableView* G2 = nullptr;
    QLabel* lbCounter1 = nullptr;
    // "검색 3건" while the search box holds text, hidden otherwise.
    QLabel* lbSearchCount = nullptr;
    QLineEdit* etSearch = nullptr;
    // "엑셀 저장 중… 45%" with 취소 while the book is written.
    ExportProgress* exportProgress() const { return m_export; }

signals:
    // The current contact, for the customer panel's five fields: the number as
    // stored (digits), the name, the group, the address and the note.
    void customerChosen(const QString& number, const QString& name, const QString& group,
                        const QString& address, const QString& note);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    // Reads the list again and makes the contact `id` current, or, without
    // one (or when it is gone), goes back to row `recNo` (or the last row).
    void requery(int recNo, qint64 id = 0);
    // The row of the contact with record key `id`, -1 when the list has none.
    int rowOfId(qint64 id) const;
    // The list is complete (or failed: its statement is shown).
    void Listed(bool ok);
    // The answer whether phone carries the agent's code; the list follows.
    void BookChecked(bool ok);
    // The book the statements work on, as the server's phone table says.
    Statements::ContactBook book() const;

    Connection* m_db;
    QString m_workDir;
    RecordSet* Q2;
    RecordSet* m_bookCheck; // asks whether agents keep books of their own
    HistoryModel* m_model;
    TfmViewPhone_Add* m_editor = nullptr;
    const AgentSession* m_session = nullptr;
    // Whether the server's phone table has a ucode column, and the session
    // the answer was read on: asked once per session, before its first list.
    std::optional<bool> m_ownBooks;
    std::uint64_t m_checkedSession = 0;
    LoadProgress* m_progress = nullptr;
    ExportProgress* m_export = nullptr;
    int m_goTo = 0; // the row to go back to once the list is read
    qint64 m_goToId = 0; // or the contact to make current
    QSet<qint64> m_deleting; // contacts whose DELETE waits for its answer: not to be edited or deleted
    ContactRules::Sort m_sort;
};
