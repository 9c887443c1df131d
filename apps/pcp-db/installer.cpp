/*
 * Finds the SQL resources, fingerprints them, and applies them to the database. schemaFiles lists
 * the files under :/db/schema and then :/db/routines, reads the version number and hashes every
 * path and text. install compares that hash with the one row in olven.schema_version. It returns
 * early when they match; otherwise it runs every file and rewrites the row, all in one
 * transaction. runSeed sets transaction-local settings and then runs one seed script in the same
 * transaction.
 */
#include "installer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTextStream>

namespace pcp::dbadmin {

namespace {
// Throws std::runtime_error when the resource is missing; callers in main catch std::exception and
// report it.
QString readResource(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
    return QString::fromUtf8(f.readAll());
}

QStringList sqlFilesIn(const QString& dir)
{
    QStringList out;
    // Sorted by name, so file names decide the run order within a directory; every schema file
    // still runs before every routine file.
    const QStringList names = QDir(dir).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString& n : names) out << dir + u'/' + n;
    return out;
}

// Runs `work` inside one transaction; rolls back and rethrows on any error.
template <typename Fn>
void inTransaction(db::Database& db, Fn&& work)
{
    db.startTransaction();
    try {
        work();
        db.commit();
    } catch (...) {
        db.rollback();
        throw;
    }
}
} // namespace

SchemaFiles schemaFiles()
{
    SchemaFiles s;
    s.paths = sqlFilesIn(QStringLiteral(":/db/schema")) + sqlFilesIn(QStringLiteral(":/db/routines"));
    // toInt yields 0 when the text is not a number.
    s.version = readResource(QStringLiteral(":/db/VERSION")).trimmed().toInt();
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const QString& p : s.paths) {
        h.addData(p.toUtf8());
        // The NUL separator keeps the boundary between name and text in the hash, so path "a" with
        // text "bc" differs from path "ab" with text "c".
        h.addData(QByteArrayView("\0", 1));
        h.addData(readResource(p).toUtf8());
    }
    s.hash = QString::fromLatin1(h.result().toHex());
    return s;
}

bool install(db::Database& db, QTextStream& out)
{
    const SchemaFiles files = schemaFiles();
    // to_regclass gives NULL when the table does not exist, so a fresh database skips the
    // comparison and installs everything.
    const bool hasVersion = !db.scalar(QStringLiteral("SELECT to_regclass('olven.schema_version')::text")).isNull();
    if (hasVersion) {
        db::Result r = db.exec(QStringLiteral("SELECT version, hash FROM olven.schema_version"));
        // Only the hash decides; the stored version is not compared, and any row count other than
        // one forces a reinstall.
        if (r.rowCount() == 1 && r.value(0, 1).toString() == files.hash) {
            out << "schema is up to date (version " << files.version << ")\n";
            return false;
        }
    }
    inTransaction(db, [&] {
        for (const QString& p : files.paths) {
            try {
                db.execScript(readResource(p));
            } catch (const db::DatabaseError& e) {
                // Puts the failing file in the message, for example ":/db/schema/010.sql" becomes
                // "db/schema/010.sql: " ahead of the server text; the rethrow also rolls the
                // transaction back.
                throw db::DatabaseError(e.sqlState(), e.serverMessage(),
                                        QString(p).remove(QStringLiteral(":/")) + QStringLiteral(": ") + e.rawText());
            }
        }
        // Delete then insert leaves exactly one row, which is the shape the up-to-date check
        // expects.
        db.exec(QStringLiteral("DELETE FROM olven.schema_version"));
        db.exec(QStringLiteral("INSERT INTO olven.schema_version (version, hash) VALUES (:version, :hash)"),
                {{QStringLiteral("version"), files.version}, {QStringLiteral("hash"), files.hash}});
    });
    out << "schema installed (version " << files.version << ", " << files.paths.size() << " files)\n";
    return true;
}

void runSeed(db::Database& db, const QString& resourcePath, const QList<QPair<QString, QString>>& settings)
{
    // Read before the transaction starts, so a missing resource fails without opening one.
    const QString sql = readResource(resourcePath);
    inTransaction(db, [&] {
        // With is_local true, set_config lasts only until the transaction ends, so the settings
        // must be made inside it and before the script runs.
        for (const auto& [name, value] : settings)
            db.exec(QStringLiteral("SELECT set_config(:name, :value, true)"),
                    {{QStringLiteral("name"), name}, {QStringLiteral("value"), value}});
        db.execScript(sql);
    });
}

} // namespace pcp::dbadmin
