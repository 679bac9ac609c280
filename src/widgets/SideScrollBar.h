#pragma once

#include <QScrollArea>

// Holds a filter bar so that a narrow window does not cut off its right end:
// while the bar fits it looks and measures exactly as the bar alone; when it
// does not, its contents scroll sideways and the holder grows by a scroll
// bar's height. The holder itself may be made as narrow as its parent needs.
class SideScrollBar : public QScrollArea {
public:
    SideScrollBar(QWidget* bar, QWidget* parent = nullptr);

    // True while the bar is wider than the room it is given.
    bool scrolls() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();
};
