#pragma once
// Named parameters in SQL texts: ":name" becomes "$n" for libpq. Names inside quoted texts,
// quoted identifiers, comments, dollar-quoted bodies and "::" casts are left alone; a name used
// more than once binds once. Names are matched without regard to case.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace pcp::db {

struct TranslatedSql {
    QByteArray sql;       // the statement with $1..$n
    QStringList names;    // parameter names in $n order, upper case
};

TranslatedSql translateParameters(const QString& sql);

} // namespace pcp::db
