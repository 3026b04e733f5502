#include "window/windowlanguage.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>

QString WindowLanguage::qtCatalogueFolder()
{
    Q_INIT_RESOURCE(translations);
    const QString embedded = QStringLiteral(":/translations");
    return QFile::exists(embedded + QStringLiteral("/qtbase_zh_CN.qm"))
            ? embedded
            : QLibraryInfo::location(QLibraryInfo::TranslationsPath);
}

WindowLanguage::WindowLanguage(const QLocale &locale, const QString &qtCatalogues)
{
    // The catalogues are embedded in the window's library, which must ask for them by name.
    Q_INIT_RESOURCE(translations);
    // Named for the script where one catalogue serves several countries: quorvel_zh_Hans is
    // found for zh_CN, zh_SG and zh, and not for zh_TW or zh_HK.
    if (!own.load(locale, QStringLiteral("quorvel"), QStringLiteral("_"),
                  QStringLiteral(":/translations")))
        return;
    QCoreApplication::installTranslator(&own);
    // Qt's catalogue carries the language our catalogue declares (qtbase_zh_CN). Without
    // qttranslations5-l10n the toolkit's own buttons and questions stay English.
    if (qt.load(QStringLiteral("qtbase_") + own.language(), qtCatalogues))
        QCoreApplication::installTranslator(&qt);
}
