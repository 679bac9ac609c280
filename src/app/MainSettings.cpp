// The right panel's width in the settings file.
#include "app/Main.h"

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
    const int total = splitter->width() - splitter->handleWidth();
    width = qMin(width, qMax(total - 100, pnRight->minimumWidth()));
    splitter->setSizes({total - width, width});
}

bool TfmMain::WriteToIni(QString* error) {
    IniFile ini(settingsPath());
    ini.writeInteger(kSection, kWidth, pnRight->width());
    return ini.save(error);
}
