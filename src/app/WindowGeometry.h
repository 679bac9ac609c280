#pragma once

#include <QRect>
#include <QSize>

namespace WindowGeometry {

// Height of the outgoing-calls grid: room for 25 rows with their one-pixel grid
// lines, or as many whole rows as fit in 80 % of the screen.
int wantedGridHeight(int screenHeight, int headerHeight, int rowHeight);

// The main window's first geometry: the height grows or shrinks by what the
// grid must change (plus one), the width is 95 % of the screen, and the window
// is centred.
QRect mainWindowGeometry(QSize screen, int windowHeight, int gridHeight, int wantedGrid);

} // namespace WindowGeometry
