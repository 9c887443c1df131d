#include "platform/db/update_sql.h"

#include "platform/db/database.h"
#include "platform/db/sql_parameters.h"

namespace pcp::db {

QString UpdateSql::sqlText(Kind kind) const
{
    switch (kind) {
    case Kind::Insert: return insert_.join(u'\n');
    case Kind::Modify: return modify_.join(u'\n');
    case Kind::Delete: return delete_.join(u'\n');
    }
    return {};
}

bool UpdateSql::isNoOp(const QString& sql)
{
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace() || c == u';') {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            const qsizetype e = sql.indexOf(u'\n', i);
            i = e < 0 ? n : e + 1;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype e = sql.indexOf(QLatin1String("*/"), i + 2);
            i = e < 0 ? n : e + 2;
        } else {
            return false;
        }
    }
    return true;
}

void UpdateSql::apply(Kind kind, const Query& query, int row) const
{
    if (row < 0 || row >= query.rowCount())
        throw DataSetError(QStringLiteral("%1: no row %2 to apply").arg(query.label()).arg(row));
    std::vector<Variant> current(size_t(query.fieldCount())), old(size_t(query.fieldCount()));
    for (int f = 0; f < query.fieldCount(); ++f) {
        current[size_t(f)] = query.valueAt(row, f);
        old[size_t(f)] = query.oldValueAt(row, f);
    }
    applyRow(kind, query, kind == Kind::Delete ? old : current, old);
}

void UpdateSql::applyRow(Kind kind, const Query& query, const std::vector<Variant>& current,
                         const std::vector<Variant>& old) const
{
    const QString text = sqlText(kind);
    if (isNoOp(text)) return;
    const TranslatedSql t = translateParameters(text);
    Params params;
    params.reserve(size_t(t.names.size()));
    for (const QString& name : t.names) {
        int f = -1;
        bool useOld = false;
        if (name.startsWith(QLatin1String("OLD_"))) {
            f = query.fieldIndex(name.mid(4));
            useOld = f >= 0;
        }
        if (f < 0) f = query.fieldIndex(name);
        if (f < 0)
            throw DataSetError(QStringLiteral("%1: the update statement names :%2, which is no field of the data set")
                                   .arg(query.label(), name));
        const std::vector<Variant>& src = useOld ? old : current;
        params.push_back({name, size_t(f) < src.size() ? src[size_t(f)] : Variant()});
    }
    Result r = query.database().exec(text, params);
    const QByteArray command = QByteArray(PQcmdStatus(r.get())).trimmed();
    if ((command.startsWith("UPDATE") || command.startsWith("DELETE")) && r.affectedRows() == 0)
        throw StaleRecordError(query.label());
}

} // namespace pcp::db
