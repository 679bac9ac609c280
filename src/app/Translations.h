#pragma once

class QCoreApplication;

// Qt's own Korean texts (file dialogs, the buttons of standard boxes, the
// edit boxes' menus), looked up in Qt's translations folder and in
// "translations" beside the executable (where a Windows installation keeps
// them). Loaded whatever the system's language: the console speaks Korean
// only, and an English dialog in it would be the only foreign text the agent
// meets. False when no translation was found (Qt's English texts stay).
bool LoadQtKorean(QCoreApplication& app);

// Makes Korean (South Korea) the default locale of every widget, whatever the
// system's language: the date boxes' calendars name the months and weekdays in
// Korean and start the week on Sunday, and the file dialogs show their dates
// and column texts as a Korean desktop does.
void UseKoreanLocale();
