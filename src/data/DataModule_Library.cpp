/*
 * Builds the module's data module: one database connection under the "Data_Base" alias, whose
 * parameters come from the environment or a per-user settings file, plus the grid localizer loaded
 * from a file beside the executable. The constructor sets the parameters and installs the
 * after-connect hook before DataModuleCreate runs. When the module opens the connection itself,
 * the hook sets the role, the session formats and the company. SetEmpresa later sends a new
 * company over the same connection.
 */
#include "data/DataModule_Library.h"

#include "platform/ui/grid_localizer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace pcp {

TDataModule_Library::TDataModule_Library(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DataModule_Library"));
    Database1 = new db::Database(QStringLiteral("Data_Base"), this);
    Database1->setObjectName(QStringLiteral("Database1"));
    siLangDispatcher_Main = &ui::LanguageDispatcher::global();
    // The parameters are read once, here, so later changes to the environment or the settings file
    // do not reach this instance.
    Database1->setParams(designTimeParams());
    Database1->afterConnect = [this](db::Database& d) { Database1AfterConnect(d); };
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library()
{
    // releases an adopted handle without closing the host's connection
    Database1->close();
}

QStringList TDataModule_Library::designTimeParams()
{
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("pcpprogramacao"),
                             QStringLiteral("pcpprogramacao"));
    // A non-empty environment variable wins. An empty one counts as unset and falls back to the
    // settings key, which gives an empty string when the key is absent.
    auto setting = [&](const char* env, const char* key) {
        const QString fromEnv = qEnvironmentVariable(env);
        return fromEnv.isEmpty() ? settings.value(QLatin1String(key)).toString() : fromEnv;
    };
    // Only the server name, user name and password vary; every other entry is fixed. For example,
    // with PCP_SERVER_NAME unset and no database/serverName key, the first entry is "SERVER
    // NAME=".
    return {QStringLiteral("SERVER NAME=") + setting("PCP_SERVER_NAME", "database/serverName"),
            QStringLiteral("USER NAME=") + setting("PCP_USER_NAME", "database/userName"),
            QStringLiteral("NET PROTOCOL=TNS"),
            QStringLiteral("OPEN MODE=READ/WRITE"),
            QStringLiteral("SCHEMA CACHE SIZE=8"),
            QStringLiteral("LANGDRIVER=BLLT1PT0"),
            QStringLiteral("SQLQRYMODE=SERVER"),
            QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
            QStringLiteral("SCHEMA CACHE TIME=-1"),
            QStringLiteral("MAX ROWS=-1"),
            QStringLiteral("BATCH COUNT=200"),
            QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
            QStringLiteral("SCHEMA CACHE DIR="),
            QStringLiteral("ENABLE BCD=FALSE"),
            QStringLiteral("ENABLE INTEGERS=FALSE"),
            QStringLiteral("LIST SYNONYMS=NONE"),
            QStringLiteral("ROWSET SIZE=20"),
            QStringLiteral("BLOBS TO CACHE=6144"),
            QStringLiteral("BLOB SIZE=8192"),
            QStringLiteral("DEFAULT COMPANY=1"),
            QStringLiteral("PASSWORD=") + setting("PCP_PASSWORD", "database/password")};
}

QString TDataModule_Library::rolePassword()
{
    const QString fromEnv = qEnvironmentVariable("PCP_ROLE_PASSWORD");
    // Same precedence as designTimeParams: a non-empty environment variable first, then the
    // settings key, otherwise an empty string.
    if (!fromEnv.isEmpty()) return fromEnv;
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("pcpprogramacao"),
                             QStringLiteral("pcpprogramacao"));
    return settings.value(QStringLiteral("database/rolePassword")).toString();
}

void TDataModule_Library::Database1AfterConnect(db::Database& database)
{
    // The role is set first, then the session formats, then the company, all on the connection
    // just opened.
    database.exec(QStringLiteral("SET ROLE OLVEN_USER"));
    database.exec(QStringLiteral("SELECT OLVEN.SET_NLS_PARAMETERS()"));
    bool ok = false;
    // The DEFAULT COMPANY parameter is trimmed and parsed. Text that is not a number, including an
    // empty value, falls back to company 1, and the design-time list itself gives 1.
    double empresa = database.paramValue(QStringLiteral("DEFAULT COMPANY")).trimmed().toDouble(&ok);
    if (!ok) empresa = 1;
    database.exec(QStringLiteral("SELECT PKG_OLVEN.SET_EMPRESA(:empresa)"), {{QStringLiteral("empresa"), empresa}});
}

QString TDataModule_Library::translationFilePath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("traducaodevexpress.ini"));
}

void TDataModule_Library::DataModuleCreate()
{
    ui::GridLocalizer& localizer = ui::GridLocalizer::instance();
    const QString path = translationFilePath();
    // If the file is missing or fails to load, the localizer is left as it was, with no language
    // selected and not activated.
    if (!QFileInfo::exists(path) || !localizer.loadFromFile(path)) return;
    localizer.selectLanguage(1);
    localizer.setActive(true);
}

void TDataModule_Library::SetEmpresa(double empresa)
{
    // Runs on whatever connection Database1 holds. Unlike the after-connect hook, the value passed
    // is sent as given, with no fallback.
    Database1->exec(QStringLiteral("SELECT PKG_OLVEN.SET_EMPRESA(:empresa)"), {{QStringLiteral("empresa"), empresa}});
}

} // namespace pcp
