/*
 * Shows a record set's running statement in a bar only after it has run kDelayMs, then refreshes
 * the row count every 100 ms until the record set completes. The started and completed signals
 * drive two timers: m_delay decides whether the bar appears at all, m_tick keeps its text current.
 * When enabled, the visible bar hides the widgets after it in its parent's layout and shows them
 * again when it hides.
 */
#include "widgets/LoadProgress.h"

#include "records/RecordSet.h"
#include "widgets/ElidedLabel.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QPushButton>

#include <utility>

LoadProgress::LoadProgress(RecordSet& records, QWidget* parent) : QWidget(parent), m_records(&records) {
    setObjectName(QStringLiteral("pnLoading"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // The count gives way first where the bar is short; its tooltip keeps it whole.
    m_label = new ElidedLabel(this);
    m_label->setObjectName(QStringLiteral("lbLoading"));
    m_cancel = new QPushButton(QStringLiteral("취소"), this);
    m_cancel->setObjectName(QStringLiteral("bnLoadCancel"));
    m_cancel->setAutoDefault(false);
    m_cancel->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_label);
    layout->addWidget(m_cancel);
    hide();

    m_delay.setSingleShot(true);
    m_delay.setInterval(kDelayMs);
    m_tick.setInterval(100);
    connect(&m_delay, &QTimer::timeout, this, [this] {
        update();
        show();
        m_tick.start();
    });
    connect(&m_tick, &QTimer::timeout, this, &LoadProgress::update);
    connect(m_records, &RecordSet::started, this, [this] {
        // A start while already visible leaves the bar and its tick running.
        if (!isVisible())
            m_delay.start();
    });
    connect(m_records, &RecordSet::completed, this, [this] {
        // Stopping the delay here is what keeps a statement that ends quickly from ever showing
        // the bar.
        m_delay.stop();
        m_tick.stop();
        hide();
    });
    connect(m_cancel, &QPushButton::clicked, m_records, &RecordSet::cancel);
}

void LoadProgress::stopOnEscape(QAbstractItemView* grid) {
    grid->installEventFilter(this);
}

QString LoadProgress::text(int rows) {
    return QStringLiteral("불러오는 중… %1건").arg(QLocale(QLocale::Korean, QLocale::SouthKorea).toString(rows));
}

void LoadProgress::update() {
    m_label->setText(text(m_records->rowsRead()));
}

void LoadProgress::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    QLayout* row = parentWidget() ? parentWidget()->layout() : nullptr;
    // A non-empty m_replaced means the widgets were already taken over, so a repeated show does
    // not collect them again.
    if (!m_replaceRightPart || !row || !m_replaced.isEmpty())
        return;
    for (int i = row->indexOf(this) + 1; i < row->count(); ++i) {
        QWidget* w = row->itemAt(i)->widget();
        if (w && !w->isHidden()) {
            m_replaced.append(w);
            w->hide();
        }
    }
}

void LoadProgress::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // std::exchange empties the list before the widgets are shown, and QPointer skips any deleted
    // meanwhile; widgets already hidden before the bar showed were never listed and stay hidden.
    for (const QPointer<QWidget>& w : std::exchange(m_replaced, {}))
        if (w)
            w->show();
}

bool LoadProgress::eventFilter(QObject* watched, QEvent* event) {
    // Esc is consumed only while loading; otherwise it reaches the grid as usual.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        m_records->isLoading()) {
        m_records->cancel();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
