#pragma once
// A data set's statement with the values it bound, as libpq parameters of the same types: what a
// benchmark runs with raw libpq to compare a screen's query with the same SQL.

#include "platform/db/query.h"
#include "platform/db/sql_parameters.h"

#include <QByteArray>
#include <QString>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <libpq-fe.h>
#include <vector>

namespace bench {

struct BoundStatement {
    QByteArray sql;
    std::vector<QByteArray> texts;
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<Oid> types;

    // `sql` with the values `q`'s parameters were last bound with.
    static BoundStatement of(const QString& sql, pcp::db::Query& q)
    {
        using pcp::db::Variant;
        BoundStatement b;
        const pcp::db::TranslatedSql t = pcp::db::translateParameters(sql);
        b.sql = t.sql;
        for (const QString& name : t.names) {
            const Variant v = q.paramByName(name).boundValue();
            b.texts.push_back(v.isNull() ? QByteArray() : v.toSqlText());
            switch (v.type()) {
            case Variant::Type::Integer: b.types.push_back(20); break;    // int8
            case Variant::Type::Decimal: b.types.push_back(1700); break;  // numeric
            case Variant::Type::DateTime: b.types.push_back(1114); break; // timestamp
            default: b.types.push_back(0); break;
            }
        }
        for (const QByteArray& text : b.texts) {
            b.values.push_back(text.isNull() ? nullptr : text.constData());
            b.lengths.push_back(int(text.size()));
        }
        return b;
    }

    PGresult* exec(PGconn* conn, const QByteArray& prefix = {}) const
    {
        const QByteArray text = prefix + sql;
        return PQexecParams(conn, text.constData(), int(values.size()), types.data(), values.data(), lengths.data(),
                            nullptr, 0);
    }
};

// Runs the statement and touches every value, as a screen reading all its fields would; returns
// the row count, or -1 after printing the error.
inline int readAll(PGconn* conn, const BoundStatement& s, const char* who)
{
    PGresult* r = s.exec(conn);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "%s: %s\n", who, PQresultErrorMessage(r));
        PQclear(r);
        return -1;
    }
    const int rows = PQntuples(r), cols = PQnfields(r);
    size_t sum = 0;
    for (int i = 0; i < rows; ++i)
        for (int c = 0; c < cols; ++c) {
            if (PQgetisnull(r, i, c)) continue;
            const char* v = PQgetvalue(r, i, c);
            sum += size_t(PQgetlength(r, i, c)) + size_t(static_cast<unsigned char>(v[0]));
        }
    benchmark::DoNotOptimize(sum);
    PQclear(r);
    return rows;
}

} // namespace bench
