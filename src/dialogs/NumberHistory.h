#pragma once

#include <QDialog>

class LookupConnection;
class HistoryModel;
class QLabel;
class QTableView;
class RecordSet;

// "번호 이력": every outgoing call, incoming call and message of one number,
// newest first in one list, at most the newest 500 with the count of all. A
// window beside the main window; its statement runs beside the window, and a
// number asked for while one is read replaces it.
class TfmNumberHistory : public QDialog {
    Q_OBJECT

public:
    explicit TfmNumberHistory(LookupConnection& db, QWidget* parent = nullptr);
    ~TfmNumberHistory() override;

    // Shows the window for `number` (digits or as typed) and reads its past
    // with the agent `ucode`. False, and nothing shown, when the text holds no digit.
    bool showNumber(const QString& number, const QString& ucode);
    QString number() const { return m_number; }

    // Rows the window shows at most.
    static constexpr int kLimit = 500;
    // The title for a number: "번호 이력 – 010-1234-5678".
    static QString titleFor(const QString& number);
    // Under the list: "전체 12건", or "전체 1,234건 중 최근 500건" when cut.
    static QString countText(qint64 total, int shown);

    QTableView* G3 = nullptr;
    QLabel* lbCount = nullptr;
    HistoryModel* model() const { return m_model; }
    RecordSet* records() const { return m_records; }

private:
    void answered(bool ok);

    LookupConnection& m_db;
    RecordSet* m_records;
    HistoryModel* m_model;
    QString m_number; // digits
};
