#pragma once
// Marker lines in the statements of grids that the user can sort and search, and the quoting of
// column names taken from a result's own column list.

#include "platform/db/database.h"
#include "platform/db/query_model.h"

#include <QString>
#include <QStringList>

namespace pcp {

inline const QString kClausulaWhere = QStringLiteral("/* Clausula WHERE */");
inline const QString kClausulaOrderBy = QStringLiteral("/* Clausula ORDER BY */");

// Index of the last line containing `marker`, -1 when none does.
int lastLineContaining(const QStringList& lines, const QString& marker);

// A column name as a double-quoted identifier (PQescapeIdentifier on the database's connection;
// the same doubling of quotes when it is not connected).
QString quotedIdentifier(const db::Database* database, const QString& name);

// The field a grid column shows, named as the query's result names it (grid columns may name
// their fields in any case; PostgreSQL folds unquoted names to lower case).
QString resultFieldName(const db::QueryModel& model, int column);

// Sorting by a grid title: the lines from the last ORDER BY marker on (unless it is the first
// line) are dropped, the WHERE marker is added when the statement has none, then the ORDER BY
// marker and "ORDER BY <column>" with an optional direction.
void setOrderByLine(QStringList& lines, const QString& quotedColumn, const QString& direction = {});

} // namespace pcp
