#pragma once
// One statement's result, owned. Values come back typed by their column: integers, decimals
// (numeric and floating point), text, date-times and bytes.

#include "platform/db/variant.h"

#include <libpq-fe.h>
#include <memory>

namespace pcp::db {

Variant::Type typeForOid(Oid oid);
// Decodes one value of a text-format result column.
Variant decodeValue(Variant::Type type, const char* text, int length);

class Result {
public:
    Result() = default;
    explicit Result(PGresult* r) : r_(r, &PQclear) {}

    bool isValid() const { return bool(r_); }
    int rowCount() const { return r_ ? PQntuples(r_.get()) : 0; }
    int columnCount() const { return r_ ? PQnfields(r_.get()) : 0; }
    QString columnName(int c) const { return QString::fromUtf8(PQfname(r_.get(), c)); }
    Oid columnOid(int c) const { return PQftype(r_.get(), c); }
    Variant::Type columnType(int c) const { return typeForOid(columnOid(c)); }
    // Column by name without regard to case; -1 when there is none.
    int columnIndex(const QString& name) const;

    bool isNull(int r, int c) const { return PQgetisnull(r_.get(), r, c); }
    const char* rawValue(int r, int c) const { return PQgetvalue(r_.get(), r, c); }
    int rawLength(int r, int c) const { return PQgetlength(r_.get(), r, c); }
    Variant value(int r, int c) const;
    Variant value(int r, const QString& column) const; // throws when the column is unknown
    qint64 affectedRows() const;

    PGresult* get() const { return r_.get(); }

private:
    std::shared_ptr<PGresult> r_;
};

} // namespace pcp::db
