#pragma once
// Pieces the benchmarks share: statements run with raw libpq, a data set's statement with the
// values it bound (to compare a screen's query with the same SQL), every value of a result
// touched, medians, and the side-by-side measure of two ways of doing one thing.

#include "platform/db/query.h"
#include "platform/db/sql_parameters.h"
#include "platform/ui/dialogs.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDialog>
#include <QString>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <libpq-fe.h>
#include <map>
#include <optional>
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

// Makes the session's user a planner of the benchmark plant: a user of company 90, of every line
// of it, and (with `encerra`) an employee allowed to end orders. False after printing the error.
inline bool planejadorDaCarga(PGconn* conn, const char* who, bool encerra = false)
{
    return execOk(conn, "INSERT INTO olven.empresa_usuario (usuario, codigo_empresa) VALUES (session_user, 90) ON CONFLICT DO NOTHING", who)
        && execOk(conn, "INSERT INTO olven_pcp.usuario_linha_producao (usuario, id_linha_producao) SELECT session_user, id_linha_producao"
                        " FROM olven_pcp.linha_producao WHERE codigo_empresa = 90 ON CONFLICT DO NOTHING", who)
        && (!encerra
            || execOk(conn, "INSERT INTO olven_rh.funcionario (id_funcionario, nome, username, encerrar_ordem_producao)"
                            " VALUES (990001, 'Carga', session_user, 1) ON CONFLICT (username) DO UPDATE SET encerrar_ordem_producao = 1",
                      who));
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

// A statement as a screen sent it: its text, the types it declared and the values it bound
// (none for a simple query, which may hold several statements).
struct SentStatement {
    QByteArray sql;
    bool simple = false;
    std::vector<Oid> types;
    std::vector<std::optional<QByteArray>> values;
};

// Records the statements sent on a connection, from libpq's trace of the messages to the server
// (simple queries; parses and the binds that run them), to run them again the same way with raw
// libpq. Bound bytes outside printable ASCII come back from their \xNN form.
class StatementTrace {
public:
    void start(PGconn* conn)
    {
        conn_ = conn;
        buffer_ = nullptr;
        size_ = 0;
        file_ = open_memstream(&buffer_, &size_);
        PQtrace(conn_, file_);
        PQsetTraceFlags(conn_, PQTRACE_SUPPRESS_TIMESTAMPS);
    }
    std::vector<SentStatement> stop()
    {
        PQuntrace(conn_);
        std::fclose(file_);
        const QByteArray text(buffer_, qsizetype(size_));
        std::free(buffer_);
        buffer_ = nullptr;
        return parse(text);
    }

private:
    static long number(const QByteArray& t, qsizetype& pos)
    {
        while (pos < t.size() && t[pos] == ' ') ++pos;
        const qsizetype from = pos;
        if (pos < t.size() && t[pos] == '-') ++pos;
        while (pos < t.size() && t[pos] >= '0' && t[pos] <= '9') ++pos;
        return t.mid(from, pos - from).toLong();
    }
    // A quoted name ("..."), without its quotes.
    static QByteArray name(const QByteArray& t, qsizetype& pos)
    {
        while (pos < t.size() && t[pos] == ' ') ++pos;
        const qsizetype end = t.indexOf('"', pos + 1);
        const QByteArray n = t.mid(pos + 1, end - pos - 1);
        pos = end + 1;
        return n;
    }
    static std::vector<SentStatement> parse(const QByteArray& t)
    {
        std::map<QByteArray, SentStatement> prepared;
        std::vector<SentStatement> sent;
        qsizetype pos = 0;
        while (pos < t.size()) {
            // A message: "F\t<length>\t<type>\t..." at the start of a line.
            if (!(t.mid(pos, 2) == "F\t" && (pos == 0 || t[pos - 1] == '\n'))) {
                const qsizetype next = t.indexOf("\nF\t", pos);
                if (next < 0) break;
                pos = next + 1;
                continue;
            }
            pos += 2;
            const long length = number(t, pos);
            ++pos;
            const qsizetype tab = t.indexOf('\t', pos);
            const qsizetype eol = t.indexOf('\n', pos);
            if (tab < 0 || (eol >= 0 && eol < tab)) { pos = eol < 0 ? t.size() : eol; continue; }
            const QByteArray type = t.mid(pos, tab - pos);
            pos = tab + 1;
            if (type == "Query") {
                while (t[pos] == ' ') ++pos;
                SentStatement s;
                s.simple = true;
                s.sql = t.mid(pos + 1, length - 5);
                pos += 1 + s.sql.size() + 1;
                sent.push_back(s);
            } else if (type == "Parse") {
                const QByteArray statement = name(t, pos);
                while (t[pos] == ' ') ++pos;
                const qsizetype from = pos + 1;
                // The text's length follows from the message's: 4 + name + 1 + text + 1 + 2 + 4 per type.
                for (long n = 0; n < 1000; ++n) {
                    const qsizetype size = length - 4 - statement.size() - 1 - 1 - 2 - 4 * n;
                    if (size < 0) break;
                    qsizetype after = from + size;
                    if (after >= t.size() || t[after] != '"') continue;
                    ++after;
                    if (number(t, after) != n) continue;
                    SentStatement s;
                    s.sql = t.mid(from, size);
                    for (long k = 0; k < n; ++k) s.types.push_back(Oid(number(t, after)));
                    prepared[statement] = s;
                    pos = after;
                    break;
                }
            } else if (type == "Bind") {
                name(t, pos); // the portal
                const QByteArray statement = name(t, pos);
                const long formats = number(t, pos);
                for (long k = 0; k < formats; ++k) number(t, pos);
                const long count = number(t, pos);
                SentStatement s = prepared[statement];
                for (long k = 0; k < count; ++k) {
                    const long size = number(t, pos);
                    if (size < 0) {
                        s.values.emplace_back();
                        continue;
                    }
                    while (t[pos] == ' ') ++pos;
                    ++pos; // '
                    QByteArray v;
                    while (v.size() < size && pos < t.size()) {
                        if (t[pos] == '\\' && pos + 3 < t.size() && t[pos + 1] == 'x') {
                            v.append(char(t.mid(pos + 2, 2).toInt(nullptr, 16)));
                            pos += 4;
                        } else {
                            v.append(t[pos++]);
                        }
                    }
                    ++pos; // '
                    s.values.emplace_back(v);
                }
                sent.push_back(s);
            }
            const qsizetype next = t.indexOf("\nF\t", pos);
            if (next < 0) break;
            pos = next + 1;
        }
        return sent;
    }

    PGconn* conn_ = nullptr;
    FILE* file_ = nullptr;
    char* buffer_ = nullptr;
    size_t size_ = 0;
};

// Runs the recorded statements again with raw libpq, reading every value of every result;
// prints the first error after `who` and answers false on it.
inline bool runAgain(PGconn* conn, const std::vector<SentStatement>& statements, const char* who)
{
    for (const SentStatement& s : statements) {
        PGresult* r;
        if (s.simple) {
            r = PQexec(conn, s.sql.constData());
        } else {
            std::vector<const char*> values;
            std::vector<int> lengths;
            for (const auto& v : s.values) {
                values.push_back(v ? v->constData() : nullptr);
                lengths.push_back(v ? int(v->size()) : 0);
            }
            r = PQexecParams(conn, s.sql.constData(), int(values.size()), s.types.empty() ? nullptr : s.types.data(),
                             values.data(), lengths.data(), nullptr, 0);
        }
        const ExecStatusType st = PQresultStatus(r);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
            std::fprintf(stderr, "%s: %s\n%s\n", who, PQresultErrorMessage(r), s.sql.left(300).constData());
            PQclear(r);
            return false;
        }
        touchAll(r);
        PQclear(r);
    }
    return true;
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

// Messages of a benchmark are counted, printed after `who` (unless expected) and answered OK;
// modal screens are counted and cancelled.
class CountingDialogs : public QuietDialogs {
public:
    explicit CountingDialogs(const char* who) : who_(who) {}
    int vistas = 0;
    bool esperadas = false; // while the set-up expects messages, they are only counted
    int messageDlg(const QString& text, pcp::ui::MsgType, pcp::ui::Buttons) override
    {
        ++vistas;
        if (!esperadas) std::fprintf(stderr, "%s: message: %s\n", who_, qPrintable(text));
        return pcp::ui::mrOk;
    }
    int messageBox(const QString& text, const QString&, pcp::ui::MsgType t, pcp::ui::Buttons b) override
    {
        return messageDlg(text, t, b);
    }
    int showModal(QDialog&) override
    {
        ++vistas;
        return pcp::ui::mrCancel;
    }

private:
    const char* who_;
};

// Modal screens run a script instead of waiting; messages are counted (a check that refuses
// shows one) and answered No, so that leaving an editor discards nothing on the database.
class ScriptedDialogs : public QuietDialogs {
public:
    std::function<void(QDialog&)> script;
    int messages = 0;
    QString lastMessage;

    int messageDlg(const QString& text, pcp::ui::MsgType type, pcp::ui::Buttons buttons) override
    {
        return messageBox(text, {}, type, buttons);
    }
    int messageBox(const QString& text, const QString&, pcp::ui::MsgType, pcp::ui::Buttons buttons) override
    {
        ++messages;
        lastMessage = text;
        return buttons.testFlag(pcp::ui::Button::No) ? pcp::ui::mrNo : pcp::ui::escapeResult(buttons);
    }
    int showModal(QDialog& screen) override
    {
        screen.setResult(pcp::ui::mrNone);
        screen.show();
        QCoreApplication::processEvents();
        if (script) {
            const auto s = std::move(script);
            script = nullptr;
            s(screen);
        }
        screen.hide();
        return screen.result();
    }
};

} // namespace bench
