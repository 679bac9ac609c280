/*
 * Pure size arithmetic for the main window, its splitter and the window-size button: sizes go in
 * and rectangles, widths or modes come out, with no widget touched.
 */
#include "app/WindowGeometry.h"

#include <algorithm>

namespace WindowGeometry {

namespace {
const QString kFullCaption = QStringLiteral("최소화면");
const QString kCompactCaption = QStringLiteral("최대화면");
} // namespace

int wantedGridHeight(int screenHeight, int headerHeight, int rowHeight) {
    // Each of the 25 rows takes its height plus a one-pixel line, plus one more pixel: header 20
    // and row 18 give 20 + 25 × 19 + 1 = 496.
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
    // Only a grid that differs from its wanted height changes the window height, and then by the
    // difference plus one.
    if (gridHeight != wantedGrid)
        height += (wantedGrid - gridHeight) + 1;
    const int width = static_cast<int>(0.95 * screen.width());
    const int top = (screen.height() - height) / 2;
    const int left = (screen.width() - width) / 2;
    return {left, top, width, height};
}

QRect fitOnScreen(QRect wanted, QSize screen) {
    const int width = std::clamp(wanted.width(), 0, std::max(screen.width(), 0));
    const int height = std::clamp(wanted.height(), 0, std::max(screen.height(), 0));
    // Clamping left to at most the screen width less the width keeps the right edge on screen:
    // screen 1920, width 800 and left 1500 give 1120.
    const int left = std::clamp(wanted.left(), 0, screen.width() - width);
    const int top = std::clamp(wanted.top(), 0, screen.height() - height);
    return {left, top, width, height};
}

int rightPanelWidth(int stored, int room, int leftMinimum, int rightMinimum) {
    // Stored 470, room 1000 and left minimum 600 give 400; a right minimum of 450 would give 450,
    // even though that takes room the left minimum asks for.
    return std::max(std::min(stored, room - leftMinimum), rightMinimum);
}

int rightPanelWidthToStore(int stored, int shownAtStart, int shownNow) {
    return shownNow == shownAtStart ? stored : shownNow;
}

SizeButtonFace sizeButtonFace(SizeMode mode) {
    return mode == SizeMode::Full ? SizeButtonFace{kFullCaption, 1} : SizeButtonFace{kCompactCaption, 0};
}

SizeMode modeOfCaption(const QString& caption) {
    return caption == kFullCaption ? SizeMode::Full : SizeMode::Compact;
}

SizeChange winSizeChange(const QString& caption, int rightPanelWidth, int screenWidth,
                         std::optional<FullPlace> fullBefore) {
    if (modeOfCaption(caption) == SizeMode::Full) {
        // Right panel 470 on a 1920 screen gives width 490 at left 1430.
        const int width = std::min(rightPanelWidth + 20, screenWidth);
        return {SizeMode::Compact, screenWidth - width, width};
    }
    if (fullBefore && fullBefore->width > 0) {
        const int width = std::min(fullBefore->width, std::max(screenWidth, 0));
        const int left = std::clamp(fullBefore->left, 0, std::max(screenWidth - width, 0));
        return {SizeMode::Full, left, width};
    }
    // Screen 1920 gives width 1820 at left 50; a fullBefore of width zero or less also lands here.
    const int width = std::max(screenWidth - 100, 0);
    return {SizeMode::Full, (screenWidth - width) / 2, width};
}


} // namespace WindowGeometry
