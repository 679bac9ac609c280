#include "app/WindowGeometry.h"

namespace WindowGeometry {

int wantedGridHeight(int screenHeight, int headerHeight, int rowHeight) {
    int wanted = headerHeight + 25 * (rowHeight + 1) + 1;
    const double limit = 0.8 * screenHeight;
    if (wanted > limit) {
        const int rows = static_cast<int>((limit - headerHeight) / rowHeight);
        wanted = headerHeight + rows * (rowHeight + 1) + 1;
    }
    return wanted;
}

QRect mainWindowGeometry(QSize screen, int windowHeight, int gridHeight, int wantedGrid) {
    int height = windowHeight;
    if (gridHeight != wantedGrid)
        height += (wantedGrid - gridHeight) + 1;
    const int width = static_cast<int>(0.95 * screen.width());
    const int top = (screen.height() - height) / 2;
    const int left = (screen.width() - width) / 2;
    return {left, top, width, height};
}

} // namespace WindowGeometry
