#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

namespace WindowGeometry {

// Height of the outgoing-calls grid: room for 25 rows with their one-pixel grid
// lines, or as many whole rows as fit in 80 % of the screen.
int wantedGridHeight(int screenHeight, int headerHeight, int rowHeight);

// The main window's first geometry: the height grows or shrinks by what the
// grid must change (plus one), the width is 95 % of the screen, and the window
// is centred.
QRect mainWindowGeometry(QSize screen, int windowHeight, int gridHeight, int wantedGrid);

// A rectangle moved and, where it must be, shrunk so that it lies wholly on
// the screen.
QRect fitOnScreen(QRect wanted, QSize screen);

// The right panel's width in a splitter of the given room (handle excluded):
// the stored width whenever it leaves the left part its minimum; otherwise
// what does, but never less than the panel's own minimum.
int rightPanelWidth(int stored, int room, int leftMinimum, int rightMinimum);

// The width to store at close: the stored width as long as the agent did not
// move the splitter (the screen may have narrowed the panel for this run only),
// otherwise the width the agent chose.
int rightPanelWidthToStore(int stored, int shownAtStart, int shownNow);

// The window-size button switches between the full window and a compact one
// that shows the right panel only. Its caption names what a press will do and
// so records the mode; the mode is never stored.
enum class SizeMode { Full, Compact };

struct SizeButtonFace {
    QString caption;
    int imageIndex;
};
SizeButtonFace sizeButtonFace(SizeMode mode);
// "최소화면" is shown in full mode; any other caption means compact mode.
SizeMode modeOfCaption(const QString& caption);

// Where a press of the button puts the window, horizontally; height and top
// stay. Compact: the right panel plus 20, its right edge on the screen's
// right edge. Full: back to the left edge and width the full window had when
// it went compact (`fullBefore`), so any number of round trips leaves the
// window as it was; without one, the screen less 100, centred. The screen
// wins where it is narrower than that.
struct SizeChange {
    SizeMode mode;
    int left;
    int width;
};
struct FullPlace {
    int left;
    int width;
};
SizeChange winSizeChange(const QString& caption, int rightPanelWidth, int screenWidth,
                         std::optional<FullPlace> fullBefore = std::nullopt);


} // namespace WindowGeometry
