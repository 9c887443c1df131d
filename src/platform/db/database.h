#pragma once
// A database connection known by an alias. It either opens its own libpq connection from its
// parameter list or adopts a PGconn* that belongs to somebody else and is never closed here.
// Statements use ":name" parameters; values always travel as bound parameters.

#include "platform/db/error.h"
#include "platform/db/result.h"
#include "platform/db/variant.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <functional>
#include <utility>
#include <libpq-fe.h>
#include <vector>

namespace pcp::db {

struct Param {
    QString name;
    Variant value;
};
using Params = std::vector<Param>;

class Database : public QObject {
    Q_OBJECT
public:
    explicit Database(const QString& alias = QStringLiteral("Data_Base"), QObject* parent = nullptr);
    ~Database() override;

    // The alias by which queries reach this connection, matched without regard to case.
    const QString& alias() const { return alias_; }
    bool hasAlias(const QString& name) const { return alias_.compare(name, Qt::CaseInsensitive) == 0; }
    // The live connection registered under an alias, or null.
    static Database* find(const QString& alias);

    // Parameter list of "NAME=value" lines. On open, "SERVER NAME" is the database (a name or a
    // connection string), "USER NAME" and "PASSWORD" the account; lower-case libpq keywords
    // (host, port, dbname, sslmode, ...) pass through; everything else is ignored.
    const QStringList& params() const { return params_; }
    void setParams(const QStringList& lines) { params_ = lines; }
    // Value of a parameter (name matched without regard to case); empty when absent.
    QString paramValue(const QString& name) const;

    bool isConnected() const { return conn_ != nullptr; }
    bool ownsConnection() const { return owned_; }
    PGconn* handle() const { return conn_; }

    // Opens an own connection from the parameter list and runs the after-connect hook; on a
    // failing hook the connection is closed again and the error raised.
    void open();
    // Tells attached data sets (aboutToClose), then closes an own connection or drops an
    // adopted handle without closing it.
    void close();
    // Uses somebody else's connection; closes the current one first. Runs no after-connect hook.
    void adopt(PGconn* handle);

    // Runs when this object opens the connection itself (never on adopt).
    std::function<void(Database&)> afterConnect;

    // Test seam (fault injection, statement counts): runs with the text of every statement about
    // to be sent on this connection by exec, execScript and the transaction commands. An
    // exception it throws is that statement's failure; the statement is then not sent.
    std::function<void(const QString& sql)> beforeStatement;

    // One statement with ":name" parameters; opens the connection first when closed.
    Result exec(const QString& sql, const Params& params = {});
    // First column of the first row, or null.
    Variant scalar(const QString& sql, const Params& params = {});
    // Several statements without parameters (scripts).
    void execScript(const QString& sql);

    bool inTransaction() const;
    void startTransaction();
    // Commits; a transaction aborted by an earlier error is rolled back and reported as an error.
    void commit();
    void rollback();
    // Rolls the open transaction back, if any; a failure to do so is left to the connection's
    // next statement (used where another error is already on its way).
    void rollbackQuietly() noexcept;
    // Runs `work` in the open transaction, or, when none is open, in one of its own: committed
    // when `work` returns, rolled back when it throws (the exception goes on). A joined
    // transaction is left to its owner either way. True when the transaction was its own.
    template <class Work>
    bool runInTransaction(Work&& work)
    {
        const bool own = !inTransaction();
        if (own) startTransaction();
        try {
            std::forward<Work>(work)();
            if (own) commit();
        } catch (...) {
            if (own) rollbackQuietly();
            throw;
        }
        return own;
    }

Q_SIGNALS:
    void aboutToClose();
    void connected();
    // A transaction on this connection ended: committed, or not (rolled back, a COMMIT of a
    // transaction an error had aborted, a lost connection, or ended outside this object).
    void transactionEnded(bool committed);

private:
    void ensureConnected();
    // Tells transactionEnded when the transaction seen last is over; `command` is the tag of the
    // statement that just ran ("" when none ran).
    void noteTransaction(const char* command);
    [[noreturn]] void raise(PGresult* r);

    QString alias_;
    QStringList params_;
    PGconn* conn_ = nullptr;
    bool owned_ = false;
    bool inTransaction_ = false; // as last seen
};

} // namespace pcp::db
