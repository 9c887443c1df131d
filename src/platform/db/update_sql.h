#pragma once
// The statements that write one cached change of a Query back: an insert, a modify and a delete
// text. ":FIELD" binds the row's current value of that field and ":OLD_FIELD" the value as last
// fetched or committed (names without regard to case). A text that is empty or holds only
// comments does nothing, so a data set can keep changes that are never written.
//
// No lost update (the default mode, CheckReadValues): the modify statement's SET list names the
// columns the data set owns. Every modify and delete statement on that table also requires each
// of those columns to still hold the value the data set read (or, after writing the row itself,
// the value its own write left there), compared NULL-safe with typed binds:
//
//   UPDATE T SET DESCRICAO = :DESCRICAO, QTDE = :QTDE WHERE ID = :OLD_ID
//   runs as
//   UPDATE T SET DESCRICAO = $1, QTDE = $2 WHERE (ID = $3)
//      AND (DESCRICAO IS NOT DISTINCT FROM $4 AND QTDE IS NOT DISTINCT FROM $5) RETURNING DESCRICAO, QTDE
//
// A statement that then reaches no row fails with StaleRecordError: another session changed or
// removed the row since it was read, and writing on would silently undo that change. A modify
// whose written values all equal the values read is not sent at all. Insert and modify
// statements read the checked columns back, so that a value the server adjusts (rounding, a
// trigger) is never taken for another session's change at the row's next write; a write inside
// an open transaction counts once that transaction commits, and a second write of the row in
// the same transaction checks against the first one's values. Only plain "UPDATE table SET
// column = expression, ..." statements are understood; a SET list in any other form is refused.
// An assignment whose value uses no field (a server clock, a constant) is not checked.
//
// Code that writes one of the checked columns with its own statement must reopen the data set
// (or let the row be read again) before posting that row, or its own change counts as another
// session's.

#include "platform/db/query.h"

#include <QObject>
#include <QStringList>

namespace pcp::db {

class UpdateSql : public QObject {
    Q_OBJECT
public:
    enum class Kind { Modify, Insert, Delete };
    enum class UpdateMode {
        CheckReadValues, // the default: see above
        AsWritten,       // the statements run exactly as written, every post is sent
    };

    explicit UpdateSql(QObject* parent = nullptr) : QObject(parent) {}

    QStringList& insertSql() { return insert_; }
    QStringList& modifySql() { return modify_; }
    QStringList& deleteSql() { return delete_; }
    const QStringList& insertSql() const { return insert_; }
    const QStringList& modifySql() const { return modify_; }
    const QStringList& deleteSql() const { return delete_; }
    void setInsertSql(const QString& text) { insert_ = text.split(u'\n'); }
    void setModifySql(const QString& text) { modify_ = text.split(u'\n'); }
    void setDeleteSql(const QString& text) { delete_ = text.split(u'\n'); }
    QString sqlText(Kind kind) const;

    UpdateMode updateMode() const { return mode_; }
    void setUpdateMode(UpdateMode mode) { mode_ = mode; }

    // Runs the statement of `kind` for row `row` (0-based) of `query` on the query's database.
    // An UPDATE or DELETE that reaches no row fails with StaleRecordError: the row was changed or
    // removed by someone else since it was read, and writing on would lose that change silently.
    void apply(Kind kind, const Query& query, int row) const;

    // True when the text holds nothing to run (blank or comments only).
    static bool isNoOp(const QString& sql);

private:
    friend class Query;
    struct Written {
        bool sent = false;     // a statement ran
        StoredColumns columns; // the checked columns as the database holds them after it
    };
    // One write ready to send; `send` false when there is nothing to send.
    struct Prepared {
        bool send = false;
        QString text;
        Params params;
        QStringList readBack; // the columns its RETURNING reads back
    };
    // `stored`: what the data set's own last write of the row left in the checked columns.
    Prepared prepare(Kind kind, const Query& query, const std::vector<Variant>& current, const std::vector<Variant>& old,
                     const StoredColumns* stored) const;
    Written run(const Prepared& statement, const Query& query) const;
    Written applyRow(Kind kind, const Query& query, const std::vector<Variant>& current,
                     const std::vector<Variant>& old, const StoredColumns* stored = nullptr) const;

    QStringList insert_, modify_, delete_;
    UpdateMode mode_ = UpdateMode::CheckReadValues;
};

} // namespace pcp::db
