#pragma once

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QAbstractItemView;
class QLabel;
class QPushButton;
class RecordSet;

// Says that a record set's statement is running once it has taken longer than
// a moment, with the rows read so far ("불러오는 중… 120,000건"), and offers
// "취소" to stop it; Esc in a watched grid stops it too. Hidden otherwise, so
// a quick statement never makes the bar flicker.
class LoadProgress : public QWidget {
    Q_OBJECT
public:
    // How long a statement runs before it is shown as running.
    static constexpr int kDelayMs = 300;

    explicit LoadProgress(RecordSet& records, QWidget* parent = nullptr);

    // Esc pressed while `grid` has the focus stops the running statement.
    void stopOnEscape(QAbstractItemView* grid);

    // In a bar too short for it and everything else: while it shows it takes
    // the place of what follows it in its row (the bar's right part), which
    // comes back as it was once it hides.
    void replaceRightPart(bool on) { m_replaceRightPart = on; }

    // "불러오는 중… 120,000건".
    static QString text(int rows);

    QLabel* label() const { return m_label; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void update();

    RecordSet* m_records;
    QLabel* m_label;
    QPushButton* m_cancel;
    bool m_replaceRightPart = false;
    QList<QPointer<QWidget>> m_replaced; // hidden while the bar shows
    QTimer m_delay;
    QTimer m_tick;
};
