// The right panel's width in the settings file.
#include "app/Main.h"

#include "app/WindowGeometry.h"
#include "util/AgentSession.h"
#include "util/IniFile.h"

#include <QFrame>
#include <QSplitter>

namespace {
const QString kSection = QStringLiteral("RightWin");
const QString kWidth = QStringLiteral("width");
constexpr int kDefaultWidth = 470;
} // namespace

QString TfmMain::settingsPath() const {
    return m_session.settingsFile();
}

void TfmMain::ReadToIni() {
    const IniFile ini(settingsPath());
    int width = ini.readInteger(kSection, kWidth, kDefaultWidth);
    if (width <= 0)
        width = kDefaultWidth;
    // A screen too narrow for the stored width narrows the panel for this run
    // only; the stored width stays unless the agent moves the splitter.
    const int room = splitter->width() - splitter->handleWidth();
    const int shown =
        WindowGeometry::rightPanelWidth(width, room, pnLeft->minimumWidth(), pnRight->minimumWidth());
    splitter->setSizes({room - shown, shown});
    m_storedRightWidth = width;
    m_rightWidthAtStart = splitter->sizes().value(1);
}

bool TfmMain::WriteToIni(QString* error) {
    IniFile ini(settingsPath());
    const int now = splitter->sizes().value(1);
    ini.writeInteger(kSection, kWidth,
                     m_rightWidthAtStart < 0 ? now
                                             : WindowGeometry::rightPanelWidthToStore(
                                                   m_storedRightWidth, m_rightWidthAtStart, now));
    return ini.save(error);
}
