/*
 * Helpers for statements kept as lists of lines with marker comments: finding a marker line,
 * quoting identifiers, rewriting the ORDER BY tail and naming a grid column's field.
 */
#include "framework/sql_markers.h"

#include <libpq-fe.h>

namespace pcp {

int lastLineContaining(const QStringList& lines, const QString& marker)
{
    for (int i = int(lines.size()) - 1; i >= 0; --i)
        if (lines.at(i).contains(marker)) return i;
    return -1;
}

QString quotedIdentifier(const db::Database* database, const QString& name)
{
    if (database && database->handle()) {
        const QByteArray utf8 = name.toUtf8();
        // PQescapeIdentifier returns null on failure, which falls through to manual quoting; its
        // result must be freed with PQfreemem.
        if (char* q = PQescapeIdentifier(database->handle(), utf8.constData(), size_t(utf8.size()))) {
            QString out = QString::fromUtf8(q);
            PQfreemem(q);
            return out;
        }
    }
    // For example, ab"c becomes "ab""c".
    QString doubled = name;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

void setOrderByLine(QStringList& lines, const QString& quotedColumn, const QString& direction)
{
    const bool hadWhere = lastLineContaining(lines, kClausulaWhere) >= 0;
    const int orderBy = lastLineContaining(lines, kClausulaOrderBy);
    // Index 0 is not erased, so a marker on the first line stays. For example, the lines [SELECT,
    // WHERE marker, ORDER BY marker, ORDER BY a] lose the last two before the new ones are
    // appended.
    if (orderBy > 0) lines.erase(lines.begin() + orderBy, lines.end());
    if (!hadWhere) lines.append(kClausulaWhere);
    lines.append(kClausulaOrderBy);
    lines.append(QStringLiteral("ORDER BY ") + quotedColumn + (direction.isEmpty() ? QString() : u' ' + direction));
}

QString resultFieldName(const db::QueryModel& model, int column)
{
    const db::Field* f = model.fieldOf(column);
    // When the model has no Field for the column, its column's own fieldName is used.
    return f ? f->fieldName() : model.column(column).fieldName;
}

} // namespace pcp
