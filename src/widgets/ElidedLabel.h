#pragma once

#include <QLabel>

// A one-line label whose text may be longer than its place: what does not fit
// ends in "…", and the whole text shows as the tooltip (unless the label has
// a tooltip of its own). It asks for no more width than a few letters, so a
// long text never pushes its neighbours aside or out of the window.
class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

    // The text as painted at the present width.
    QString shownText() const;
    bool isElided() const { return shownText() != text(); }

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};
