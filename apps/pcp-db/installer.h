#pragma once
// Creates or upgrades the stand-in host database from the SQL files compiled into pcp-db.

#include "platform/db/database.h"

#include <QString>
#include <QStringList>

namespace pcp::dbadmin {

struct SchemaFiles {
    QStringList paths;   // resource paths in the order they run
    int version = 0;
    QString hash;        // SHA-256 over the names and texts of the files
};

SchemaFiles schemaFiles();

// Applies every schema and routine file in one transaction unless the database already holds
// this exact version. Returns true when something was applied.
bool install(db::Database& db, QTextStream& out);

// Runs one seed file in one transaction; `settings` are set for the transaction first
// (set_config(name, value, true)).
void runSeed(db::Database& db, const QString& resourcePath, const QList<QPair<QString, QString>>& settings);

} // namespace pcp::dbadmin
