/*
 * Installs Qt's Korean translation from the first of two folders where it both loads and installs,
 * and makes Korean (South Korea) the default locale.
 */
#include "app/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool LoadQtKorean(QCoreApplication& app) {
    const QStringList folders = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                 QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"))};
    for (const QString& folder : folders) {
        // Parented to the application; a translator that fails is deleted at once, so only an
        // installed one stays.
        auto* translator = new QTranslator(&app);
        if (translator->load(QStringLiteral("qtbase_ko"), folder) && QCoreApplication::installTranslator(translator))
            return true;
        delete translator;
    }
    return false;
}

void UseKoreanLocale() {
    QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
}
