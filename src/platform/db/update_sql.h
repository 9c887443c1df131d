#pragma once
// The statements that write one cached change of a Query back: an insert, a modify and a delete
// text. ":FIELD" binds the row's current value of that field and ":OLD_FIELD" the value as last
// fetched or committed (names without regard to case). A text that is empty or holds only
// comments does nothing, so a data set can keep changes that are never written.

#include "platform/db/query.h"

#include <QObject>
#include <QStringList>

namespace pcp::db {

class UpdateSql : public QObject {
    Q_OBJECT
public:
    enum class Kind { Modify, Insert, Delete };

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

    // Runs the statement of `kind` for row `row` (0-based) of `query` on the query's database.
    // An UPDATE or DELETE that reaches no row fails with StaleRecordError: the row was changed or
    // removed by someone else since it was read, and writing on would lose that change silently.
    void apply(Kind kind, const Query& query, int row) const;

    // True when the text holds nothing to run (blank or comments only).
    static bool isNoOp(const QString& sql);

private:
    friend class Query;
    void applyRow(Kind kind, const Query& query, const std::vector<Variant>& current,
                  const std::vector<Variant>& old) const;

    QStringList insert_, modify_, delete_;
};

} // namespace pcp::db
