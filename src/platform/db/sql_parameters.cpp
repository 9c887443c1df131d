/*
 * Rewrites ":name" and ":1" markers into libpq's "$n" form in one left-to-right pass. Each loop
 * branch recognises one kind of span (quoted text or identifier, comment, dollar-quoted body,
 * colon) and copies it unchanged. The exception is a parameter marker, which is replaced. Plain
 * runs between special characters are copied in one piece.
 */
#include "platform/db/sql_parameters.h"

namespace pcp::db {

namespace {
bool isNameStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }
}

TranslatedSql translateParameters(const QString& sql)
{
    TranslatedSql out;
    QString result;
    result.reserve(sql.size() + 16);
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto copyUntil = [&](qsizetype end) {
        result.append(QStringView(sql).mid(i, end - i));
        i = end;
    };
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"') {
            // quoted text or identifier; doubled quotes stay inside
            qsizetype j = i + 1;
            while (j < n) {
                if (sql.at(j) == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            copyUntil(std::min(j + 1, n));
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            qsizetype j = sql.indexOf(u'\n', i);
            copyUntil(j < 0 ? n : j);
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
            copyUntil(j < 0 ? n : j + 2);
        } else if (c == u'$' && (i == 0 || !isNameChar(sql.at(i - 1)))) {
            // dollar quoting: $$ ... $$ or $tag$ ... $tag$
            qsizetype j = i + 1;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'_')) ++j;
            // A "$" after a name character (as in "a$b") never opens a quote. A tag may not start
            // with a digit, so "$1" stays plain text. Otherwise the body copies up to the same
            // tag, or to the end when the tag is never closed.
            if (j < n && sql.at(j) == u'$' && !(j > i + 1 && sql.at(i + 1).isDigit())) {
                const QString tag = sql.mid(i, j - i + 1);
                qsizetype end = sql.indexOf(tag, j + 1);
                copyUntil(end < 0 ? n : end + tag.size());
            } else {
                copyUntil(j);
            }
        } else if (c == u':') {
            if (i + 1 < n && sql.at(i + 1) == u':') {
                copyUntil(i + 2);          // a cast
            } else if (i + 1 < n && (isNameStart(sql.at(i + 1)) || sql.at(i + 1).isDigit()) &&
                       !(i > 0 && sql.at(i - 1) == u':')) {
                // ":name", or ":1" as some statements are written
                const bool positional = sql.at(i + 1).isDigit();
                qsizetype j = i + 1;
                while (j < n && (positional ? sql.at(j).isDigit() : (sql.at(j).isLetterOrNumber() || sql.at(j) == u'_'))) ++j;
                // Names are upper-cased and looked up, so repeats share one number: "a = :id OR b
                // = :Id AND c = :x" gives $1, $1, $2 with names ID, X.
                const QString name = sql.mid(i + 1, j - i - 1).toUpper();
                qsizetype idx = out.names.indexOf(name);
                if (idx < 0) {
                    out.names.append(name);
                    idx = out.names.size() - 1;
                }
                result.append(u'$').append(QString::number(idx + 1));
                i = j;
            } else {
                copyUntil(i + 1);
            }
        } else {
            qsizetype j = i + 1;
            while (j < n) {
                const QChar d = sql.at(j);
                // Stops at every character that could open a special span, so a plain run never
                // swallows a quote, comment, dollar or colon.
                if (d == u'\'' || d == u'"' || d == u'-' || d == u'/' || d == u'$' || d == u':') break;
                ++j;
            }
            copyUntil(j);
        }
    }
    // Converted to UTF-8 bytes for libpq.
    out.sql = result.toUtf8();
    return out;
}

} // namespace pcp::db
