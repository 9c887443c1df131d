#pragma once
// Pieces the benchmarks share: statements run with raw libpq, a data set's statement with the
// values it bound (to compare a screen's query with the same SQL), every value of a result
// touched, medians, and the side-by-side measure of two ways of doing one thing.

#include "platform/db/query.h"
#include "platform/db/sql_parameters.h"
#include "platform/ui/dialogs.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <libpq-fe.h>
#include <map>
#include <string>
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

// Runs `sql` on `conn`; prints the error after `who` and answers false when it fails.
inline bool execOk(PGconn* conn, const char* sql, const char* who)
{
    PGresult* r = PQexec(conn, sql);
    const ExecStatusType st = PQresultStatus(r);
    const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    if (!ok) std::fprintf(stderr, "%s: %s\n", who, PQresultErrorMessage(r));
    PQclear(r);
    return ok;
}

// Reads every value of a result, as a screen reading all its fields would.
inline void touchAll(const PGresult* r)
{
    const int rows = PQntuples(r), cols = PQnfields(r);
    size_t sum = 0;
    for (int i = 0; i < rows; ++i)
        for (int c = 0; c < cols; ++c) {
            if (PQgetisnull(r, i, c)) continue;
            const char* v = PQgetvalue(r, i, c);
            sum += size_t(PQgetlength(r, i, c)) + size_t(static_cast<unsigned char>(v[0]));
        }
    benchmark::DoNotOptimize(sum);
}

// Runs the statement and touches every value; returns the row count, or -1 after printing the
// error.
inline int readAll(PGconn* conn, const BoundStatement& s, const char* who)
{
    PGresult* r = s.exec(conn);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "%s: %s\n", who, PQresultErrorMessage(r));
        PQclear(r);
        return -1;
    }
    const int rows = PQntuples(r);
    touchAll(r);
    PQclear(r);
    return rows;
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Raw libpq and a screen both in turn within each iteration, so that both meet the same machine
// load (which goes first alternates); the ratio is the median of the pairs' wall-time ratios.
// Sets the counters raw_ms, screen_ms and ratio.
template <class Raw, class Screen>
void sideBySide(benchmark::State& state, Raw raw, Screen screen)
{
    std::vector<double> ratios, raws, screens;
    int pair = 0;
    for (auto _ : state) {
        using clock = std::chrono::steady_clock;
        double rawTime = 0, screenTime = 0;
        for (int side = 0; side < 2; ++side) {
            const bool doRaw = (side == 0) == (pair % 2 == 0);
            const auto t0 = clock::now();
            if (doRaw) raw();
            else screen();
            (doRaw ? rawTime : screenTime) = std::chrono::duration<double>(clock::now() - t0).count();
        }
        ++pair;
        raws.push_back(rawTime);
        screens.push_back(screenTime);
        ratios.push_back(screenTime / rawTime);
        state.SetIterationTime(rawTime + screenTime);
    }
    state.counters["raw_ms"] = median(raws) * 1e3;
    state.counters["screen_ms"] = median(screens) * 1e3;
    state.counters["ratio"] = median(ratios);
}

// The console report, keeping each benchmark's counters for a summary printed after it.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration)
                for (const auto& [name, counter] : r.counters) counters[r.benchmark_name()][name] = counter.value;
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::map<std::string, double>> counters;
};

// Dialogs of a benchmark: no files, printers, clipboard or wait cursor; a benchmark answers the
// messages and modal screens itself.
class QuietDialogs : public pcp::ui::Dialogs {
public:
    QString saveFileName(const pcp::ui::FileChoice&) override { return {}; }
    QString openFileName(const pcp::ui::FileChoice&) override { return {}; }
    bool choosePrinter(QPrinter&) override { return false; }
    pcp::ui::RawPrintOutcome printRaw(const pcp::ui::RawPrintJob&) override
    {
        return {pcp::ui::RawPrintOutcome::Status::NotStarted, 0, QStringLiteral("no printer in a benchmark")};
    }
    void setClipboardText(const QString&) override {}
    QString clipboardText() override { return {}; }
    void beginWaitCursor() override {}
    void endWaitCursor() override {}
};

} // namespace bench
