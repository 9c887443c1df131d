/*
 * Rewrites and runs an UpdateSql's insert, modify and delete texts for one row. apply gathers the
 * row's current and old values and calls applyRow, which runs prepare and then run. In the
 * CheckReadValues mode, prepare tokenizes and parses both the statement of the requested kind and
 * the modify statement. The modify statement's SET list picks the checked columns, and prepare
 * splices a guard condition and a RETURNING clause into the text, then binds every ":name". run
 * executes the text, raises StaleRecordError for an UPDATE or DELETE that reached no row, and
 * returns the columns read back.
 */
#include "platform/db/update_sql.h"

#include "platform/db/database.h"
#include "platform/db/sql_parameters.h"

#include <algorithm>

namespace pcp::db {

namespace {

// ---- the top level of a write statement -------------------------------------------------------

struct Token {
    enum Type { Word, Param, Punct, Other };
    Type type;
    qsizetype begin, end;
    int depth;    // parentheses around the token
    QString text; // Word: upper case; Param: the name in upper case; Punct: the characters
};

bool nameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool wordChar(QChar c)
{
    // The dot makes a qualified name such as "t.col" one word, which parse uses to refuse
    // qualified SET targets.
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#' || c == u'.';
}

// Where a comment that starts at `i` ("--" to the line's end, "/*" to "*/") ends; `i` when none
// starts there.
qsizetype commentEnd(const QString& sql, qsizetype i)
{
    const qsizetype n = sql.size();
    if (i + 1 >= n) return i;
    if (sql.at(i) == u'-' && sql.at(i + 1) == u'-') {
        const qsizetype e = sql.indexOf(u'\n', i);
        // A line comment ends after its newline; an unclosed block comment runs to the end of the
        // text.
        return e < 0 ? n : e + 1;
    }
    if (sql.at(i) == u'/' && sql.at(i + 1) == u'*') {
        const qsizetype e = sql.indexOf(QLatin1String("*/"), i + 2);
        return e < 0 ? n : e + 2;
    }
    return i;
}

// Words, ":name" parameters and punctuation with their places; quoted texts, dollar-quoted
// bodies and comments are skipped the way translateParameters skips them.
std::vector<Token> tokenize(const QString& sql)
{
    std::vector<Token> out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    int depth = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        const qsizetype start = i;
        if (c.isSpace()) {
            ++i;
        } else if (const qsizetype after = commentEnd(sql, i); after > i) {
            i = after;
        } else if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            while (j < n) {
                if (sql.at(j) == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // Single-quoted text becomes an Other token. A double-quoted identifier becomes a Word
            // whose text keeps its quotes and case.
            i = std::min(j + 1, n);
            // a quoted identifier is a word as written
            out.push_back({c == u'"' ? Token::Word : Token::Other, start, i, depth, sql.mid(start, i - start)});
        } else if (c == u'$') {
            qsizetype j = i + 1;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'_')) ++j;
            if (j < n && sql.at(j) == u'$' && !(j > i + 1 && sql.at(i + 1).isDigit())) {
                const QString tag = sql.mid(i, j - i + 1);
                const qsizetype e = sql.indexOf(tag, j + 1);
                i = e < 0 ? n : e + tag.size();
            } else {
                i = j;
            }
            // Dollar-quoted bodies and stray "$" or "$1" runs all become one Other token, which
            // parse never matches.
            out.push_back({Token::Other, start, i, depth, {}});
        } else if (c == u':' && i + 1 < n && sql.at(i + 1) == u':') {
            i += 2;
            // This is tested before the parameter case, so a type name after "::" is never read as
            // a parameter.
            out.push_back({Token::Punct, start, i, depth, QStringLiteral("::")});
        } else if (c == u':' && i + 1 < n && (nameStart(sql.at(i + 1)) || sql.at(i + 1).isDigit())) {
            const bool positional = sql.at(i + 1).isDigit();
            qsizetype j = i + 1;
            while (j < n && (positional ? sql.at(j).isDigit() : (sql.at(j).isLetterOrNumber() || sql.at(j) == u'_'))) ++j;
            out.push_back({Token::Param, start, j, depth, sql.mid(i + 1, j - i - 1).toUpper()});
            i = j;
        } else if (nameStart(c)) {
            qsizetype j = i + 1;
            while (j < n && wordChar(sql.at(j))) ++j;
            out.push_back({Token::Word, start, j, depth, sql.mid(start, j - start).toUpper()});
            i = j;
        } else if (c.isDigit()) {
            qsizetype j = i + 1;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'.')) ++j;
            out.push_back({Token::Other, start, j, depth, {}});
            i = j;
        } else {
            // ")" lowers the depth before it is recorded and "(" raises it after, so both
            // parentheses carry the outer depth: in "f(a)" the parentheses are at 0 and a is at 1.
            if (c == u')') depth = std::max(0, depth - 1);
            out.push_back({Token::Punct, start, i + 1, depth, QString(c)});
            if (c == u'(') ++depth;
            ++i;
        }
    }
    return out;
}

struct Assignment {
    QString column;                 // as written
    std::vector<Token> params;      // the parameters of its value, in order
    // Offsets into the modify text: where the value's first token starts and where its last token
    // ends.
    qsizetype valueBegin = 0, valueEnd = 0;
    bool singleParam = false;       // the value is one parameter and nothing else
};

// What the checks need of an INSERT, UPDATE or DELETE statement.
struct Statement {
    enum Verb { Other, Insert, Update, Delete };
    Verb verb = Other;
    QString table;                  // upper case, as written
    std::vector<Assignment> set;    // UPDATE: the SET list
    bool setUnderstood = true;      // every SET item is "column = value"
    qsizetype condition = -1;       // just after the top-level WHERE
    qsizetype conditionEnd = -1;    // end of the condition's last token
    qsizetype returning = -1;       // start of a top-level RETURNING
    qsizetype end = 0;              // end of the statement's last token (a closing ';' left out)
};

Statement parse(const QString& sql)
{
    Statement s;
    const std::vector<Token> t = tokenize(sql);
    size_t last = t.size();
    while (last > 0 && t[last - 1].type == Token::Punct && t[last - 1].text == QLatin1String(";")) --last;
    if (last == 0) return s;
    s.end = t[last - 1].end;
    // Only depth-0 words count as clauses, so a WHERE inside a subquery is ignored.
    auto top = [&](size_t i, const char* word) {
        return i < last && t[i].depth == 0 && t[i].type == Token::Word && t[i].text == QLatin1String(word);
    };
    if (top(0, "UPDATE")) s.verb = Statement::Update;
    else if (top(0, "DELETE")) s.verb = Statement::Delete;
    else if (top(0, "INSERT")) s.verb = Statement::Insert;
    else return s;

    size_t i = 1;
    // Skips FROM, INTO and an optional ONLY to reach the table name.
    if (s.verb != Statement::Update && (top(i, "FROM") || top(i, "INTO"))) ++i;
    if (top(i, "ONLY")) ++i;
    if (i < last && t[i].type == Token::Word) s.table = t[i].text;

    size_t clauses = i + 1;
    if (s.verb == Statement::Update) {
        size_t set = i + 1;
        while (set < last && !top(set, "SET")) ++set;
        // The SET list runs up to the first top-level FROM, WHERE or RETURNING.
        size_t listEnd = set + 1;
        while (listEnd < last && !top(listEnd, "FROM") && !top(listEnd, "WHERE") && !top(listEnd, "RETURNING")) ++listEnd;
        size_t a = set + 1;
        while (a < listEnd) {
            size_t b = a;
            while (b < listEnd && !(t[b].depth == 0 && t[b].type == Token::Punct && t[b].text == QLatin1String(","))) ++b;
            // An item needs an unqualified column word, "=" and at least one value token. "QTDE =
            // :QTDE + 1" gives tokens QTDE, =, :QTDE, +, 1, so params holds QTDE and singleParam
            // is false. A tuple or a qualified target marks the list not understood.
            if (b - a >= 3 && t[a].type == Token::Word && !t[a].text.contains(u'.') && t[a + 1].type == Token::Punct
                && t[a + 1].text == QLatin1String("=")) {
                Assignment as;
                as.column = sql.mid(t[a].begin, t[a].end - t[a].begin);
                as.valueBegin = t[a + 2].begin;
                as.valueEnd = t[b - 1].end;
                for (size_t k = a + 2; k < b; ++k)
                    if (t[k].type == Token::Param) as.params.push_back(t[k]);
                as.singleParam = b - a == 3 && t[a + 2].type == Token::Param;
                s.set.push_back(std::move(as));
            } else {
                s.setUnderstood = false;
            }
            a = b + 1;
        }
        // No top-level SET also counts as not understood.
        if (set >= last) s.setUnderstood = false;
        clauses = listEnd;
    }
    if (s.verb == Statement::Insert) {
        // An insert has no condition; only its top-level RETURNING is looked for.
        for (size_t k = clauses; k < last; ++k)
            if (top(k, "RETURNING")) {
                s.returning = t[k].begin;
                break;
            }
        return s;
    }
    for (size_t k = clauses; k < last; ++k) {
        // The first top-level WHERE opens the condition, which ends at the token before RETURNING
        // or at the statement end.
        if (top(k, "WHERE") && s.condition < 0) {
            s.condition = t[k].end;
        } else if (top(k, "RETURNING")) {
            s.returning = t[k].begin;
            if (s.condition >= 0 && k > 0) s.conditionEnd = t[k - 1].end;
            break;
        }
    }
    if (s.condition >= 0 && s.conditionEnd < 0) s.conditionEnd = s.end;
    return s;
}

bool isOld(const QString& param)
{
    // Names arrive upper-cased, so only the upper-case prefix is tested.
    return param.startsWith(QLatin1String("OLD_"));
}

} // namespace

// ---- UpdateSql -------------------------------------------------------------------------------------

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
        // Semicolons count as empty statements, so ";" or "-- nothing" alone does nothing.
        if (c.isSpace() || c == u';') {
            ++i;
        } else if (const qsizetype after = commentEnd(sql, i); after > i) {
            i = after;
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
    // For a delete both vectors hold the old values, so ":FIELD" and ":OLD_FIELD" bind the values
    // as read. No stored columns are passed, and whatever is read back is dropped.
    applyRow(kind, query, kind == Kind::Delete ? old : current, old);
}

UpdateSql::Written UpdateSql::applyRow(Kind kind, const Query& query, const std::vector<Variant>& current,
                                       const std::vector<Variant>& old, const StoredColumns* stored) const
{
    return run(prepare(kind, query, current, old, stored), query);
}

UpdateSql::Prepared UpdateSql::prepare(Kind kind, const Query& query, const std::vector<Variant>& current,
                                       const std::vector<Variant>& old, const StoredColumns* stored) const
{
    Prepared out;
    QString text = sqlText(kind);
    if (isNoOp(text)) return out;

    // A field past the end of a short vector reads as a default Variant.
    auto valueOf = [&](const std::vector<Variant>& src, int f) { return size_t(f) < src.size() ? src[size_t(f)] : Variant(); };
    // Values of the parameters the checks add, by name.
    std::vector<Param> added;
    // Each value a check adds gets a fresh numbered name and is written into the text as ":name".
    // It is then bound by the same translateParameters pass as the statement's own parameters.
    auto bind = [&](const Variant& v) {
        const QString name = QStringLiteral("_LIDO_%1").arg(added.size() + 1);
        added.push_back({name, v});
        return QLatin1Char(':') + name;
    };
    QStringList& readBack = out.readBack;

    if (mode_ == UpdateMode::CheckReadValues) {
        // The modify statement is the model for every kind: its SET list decides the checked
        // columns, even for an insert or a delete.
        const QString modelText = kind == Kind::Modify ? text : sqlText(Kind::Modify);
        const Statement own = parse(text);
        const Statement model = kind == Kind::Modify ? own : parse(modelText);
        if (model.verb == Statement::Update && !model.setUnderstood)
            throw DataSetError(QStringLiteral("%1: the modify statement's SET list cannot be checked against the values "
                                              "read; write it as \"column = value, ...\" or use the as-written mode")
                                   .arg(query.label()));
        // An insert or delete is checked only when it writes the same table as the model UPDATE,
        // compared by parsed upper-case name; otherwise checked stays empty and only the binds
        // happen.
        const bool sameTable = model.verb == Statement::Update
                               && (kind == Kind::Modify
                                   || (own.verb == (kind == Kind::Insert ? Statement::Insert : Statement::Delete)
                                       && !own.table.isEmpty() && own.table == model.table));
        // The columns written from the row's fields are the ones checked.
        std::vector<const Assignment*> checked;
        // Assignments whose value uses only OLD_ parameters or none, such as constants and server
        // functions, are left unchecked.
        if (sameTable)
            for (const Assignment& a : model.set)
                if (std::any_of(a.params.begin(), a.params.end(), [](const Token& p) { return !isOld(p.text); }))
                    checked.push_back(&a);

        if (kind == Kind::Modify && !checked.empty()) {
            bool changed = false;
            for (const Assignment* a : checked)
                for (const Token& p : a->params) {
                    if (isOld(p.text)) continue;
                    const int f = query.fieldIndex(p.text);
                    // A checked name that is no field counts as changed, so preparing goes on and
                    // fails with DataSetError further down.
                    if (f < 0 || valueOf(current, f) != valueOf(old, f)) changed = true;
                }
            if (!changed) return out; // the row's written values are the ones read: nothing to write
        }

        struct Insertion {
            qsizetype at;
            QString text;
        };
        std::vector<Insertion> insertions; // applied from the last place to the first
        if (kind != Kind::Insert && !checked.empty()) {
            QStringList terms;
            for (const Assignment* a : checked) {
                const QString upper = a->column.toUpper();
                const StoredColumn* known = nullptr;
                if (stored)
                    for (const StoredColumn& c : *stored)
                        if (c.name == upper) known = &c;
                // A value that is exactly one field parameter compares the column with that
                // field's old value directly; anything else is rebuilt as an expression below.
                const int single = a->singleParam && !isOld(a->params.front().text) ? query.fieldIndex(a->params.front().text) : -1;
                if (known || single >= 0) {
                    // A value left by the data set's own last write takes precedence over the old
                    // value, so a second write checks against what the first one stored.
                    const Variant v = known ? known->value : valueOf(old, single);
                    // Oracle knows no empty text: an empty text the server holds counts as NULL.
                    terms << (v.isNullOrEmpty() ? QStringLiteral("(%1 IS NULL OR %1::text = '')").arg(a->column)
                                                : QStringLiteral("%1 IS NOT DISTINCT FROM %2").arg(a->column, bind(v)));
                    continue;
                }
                // The value is an expression of fields: the same expression of the values read.
                QString value;
                // The expression is copied from the modify text, where the offsets were taken.
                // Field parameters are replaced by bound old values, and OLD_ parameters stay in
                // place to bind later.
                qsizetype from = a->valueBegin;
                const QString& source = modelText;
                for (const Token& p : a->params) {
                    value += source.mid(from, p.begin - from);
                    if (isOld(p.text)) {
                        value += source.mid(p.begin, p.end - p.begin);
                    } else {
                        const int f = query.fieldIndex(p.text);
                        if (f < 0)
                            throw DataSetError(QStringLiteral("%1: the update statement names :%2, which is no field of the "
                                                              "data set")
                                                   .arg(query.label(), p.text));
                        value += bind(valueOf(old, f));
                    }
                    from = p.end;
                }
                value += source.mid(from, a->valueEnd - from);
                terms << QStringLiteral("%1 IS NOT DISTINCT FROM (%2)").arg(a->column, value);
            }
            const QString guard = QStringLiteral("(") + terms.join(QStringLiteral("\n        AND ")) + QStringLiteral(")");
            // The existing condition is wrapped in parentheses before the guard is ANDed on, so an
            // OR inside it cannot bypass the guard.
            if (own.condition >= 0) {
                insertions.push_back({own.conditionEnd, QStringLiteral(")\n   AND ") + guard});
                insertions.push_back({own.condition, QStringLiteral(" (")});
            } else {
                // Without a WHERE, the guard becomes the condition, placed before an existing
                // RETURNING or at the statement end.
                insertions.push_back({own.returning >= 0 ? own.returning : own.end, QStringLiteral("\n WHERE ") + guard + u' '});
            }
        }
        // The read-back is added only when the statement has no RETURNING, so the result columns
        // are exactly the checked ones, in order. A delete reads nothing back.
        if (kind != Kind::Delete && own.returning < 0 && !checked.empty()) {
            for (const Assignment* a : checked) readBack << a->column;
            // after the condition's closing: same place, inserted first so that it stays behind
            insertions.insert(insertions.begin(), {own.end, QStringLiteral(" RETURNING ") + readBack.join(QStringLiteral(", "))});
        }
        // Inserting from the last position to the first keeps earlier offsets valid. Where the
        // condition ends at own.end, the RETURNING text goes in first and the guard text lands in
        // front of it: "... ID = $3" becomes "... ID = $3) AND (...) RETURNING ...".
        std::stable_sort(insertions.begin(), insertions.end(), [](const Insertion& x, const Insertion& y) { return x.at > y.at; });
        for (const Insertion& ins : insertions) text.insert(ins.at, ins.text);
    }

    const TranslatedSql t = translateParameters(text);
    Params& params = out.params;
    params.reserve(size_t(t.names.size()));
    for (const QString& name : t.names) {
        // Names added by the checks are matched first, case-insensitively, so they never resolve
        // to a field.
        auto extra = std::find_if(added.begin(), added.end(), [&](const Param& p) { return p.name.compare(name, Qt::CaseInsensitive) == 0; });
        if (extra != added.end()) {
            params.push_back(*extra);
            continue;
        }
        int f = -1;
        bool useOld = false;
        // ":OLD_ID" binds field ID's old value. When no field matches the rest, a field literally
        // named OLD_ID is tried with its current value.
        if (isOld(name)) {
            f = query.fieldIndex(name.mid(4));
            useOld = f >= 0;
        }
        if (f < 0) f = query.fieldIndex(name);
        if (f < 0)
            throw DataSetError(QStringLiteral("%1: the update statement names :%2, which is no field of the data set")
                                   .arg(query.label(), name));
        params.push_back({name, valueOf(useOld ? old : current, f)});
    }
    out.text = std::move(text);
    out.send = true;
    return out;
}

UpdateSql::Written UpdateSql::run(const Prepared& statement, const Query& query) const
{
    Written out;
    // When nothing was prepared, `sent` stays false and no columns come back.
    if (!statement.send) return out;
    Result r = query.database().exec(statement.text, statement.params);
    out.sent = true;
    // The command tag, such as "UPDATE 0", decides staleness in either mode; an INSERT is never
    // treated as stale.
    const QByteArray command = QByteArray(PQcmdStatus(r.get())).trimmed();
    if ((command.startsWith("UPDATE") || command.startsWith("DELETE")) && r.affectedRows() == 0)
        throw StaleRecordError(query.label());
    // Returned columns are read from the first row by position, in readBack's order, and kept
    // under upper-case names.
    if (!statement.readBack.isEmpty() && r.rowCount() > 0)
        for (int c = 0; c < statement.readBack.size(); ++c)
            out.columns.push_back({statement.readBack[c].toUpper(), r.value(0, c)});
    return out;
}

} // namespace pcp::db
