/*
 * Converts query results to nlohmann ordered_json by switching on each column's PostgreSQL type
 * oid. Most values are parsed from the raw text the result exposes, while dates, timestamps and
 * bytea go through the decoded value. rowsToJson and appendMember work together: an empty result
 * yields no value, so the member is left out of the document rather than written as an empty
 * array.
 */
#include "webhooks/json_rows.h"

#include <cmath>
#include <cstdlib>

namespace pcp {

namespace {

// Type oids of the built-in types (pg_type.h).
enum : Oid {
    BYTEAOID = 17, CHAROID = 18, NAMEOID = 19, INT8OID = 20, INT2OID = 21, INT4OID = 23, TEXTOID = 25,
    FLOAT4OID = 700, FLOAT8OID = 701, MONEYOID = 790, BPCHAROID = 1042, VARCHAROID = 1043,
    DATEOID = 1082, TIMEOID = 1083, TIMESTAMPOID = 1114, NUMERICOID = 1700,
};

std::string utf8(const QString& s) { return s.toStdString(); }

double numberFromText(const char* text) { return std::strtod(text, nullptr); }

// PostgreSQL writes money with the server's monetary locale ("$1,234.50", "-$3.00"); keep the
// sign, the digits and the decimal point.
double moneyFromText(const char* text)
{
    QByteArray digits;
    for (const char* p = text; *p; ++p) {
        const char ch = *p;
        // Every digit and '.' is kept, and grouping commas and currency signs are dropped:
        // "-$1,234.50" gives "-1234.50", and "($3.00)" gives "-3.00".
        if ((ch >= '0' && ch <= '9') || ch == '.') digits.append(ch);
        else if (ch == '-' || ch == '(') digits.prepend('-');
    }
    return digits.toDouble();
}

// "0.00##": at least two decimals, at most four.
QString moneyText(double v)
{
    QString s = QString::number(v, 'f', 4);
    while (s.endsWith(u'0') && s.indexOf(u'.') < s.size() - 3) s.chop(1);
    return s;
}

Json cell(const db::Result& r, int row, int col)
{
    const Oid oid = r.columnOid(col);
    const bool null = r.isNull(row, col);
    const char* raw = r.rawValue(row, col);
    switch (oid) {
    case TEXTOID: case VARCHAROID: case BPCHAROID: case CHAROID: case NAMEOID:
        return null ? std::string() : std::string(raw, size_t(r.rawLength(row, col)));
    case INT2OID: case INT4OID: case INT8OID:
        return null ? Json(0) : Json(std::strtoll(raw, nullptr, 10));
    case FLOAT4OID: case FLOAT8OID:
        return null ? Json(0) : jsonNumber(numberFromText(raw));
    case NUMERICOID:
        return null ? Json(nullptr) : jsonNumber(numberFromText(raw));
    case MONEYOID:
        return null ? Json(nullptr) : Json(utf8(moneyText(moneyFromText(raw))));
    case DATEOID:
    case TIMESTAMPOID: {
        if (null) return nullptr;
        const QDateTime t = r.value(row, col).toDateTime();
        return utf8(t.toString(oid == DATEOID ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    case TIMEOID:
        // Only the first eight characters are kept, so "12:34:56.789" is sent as "12:34:56".
        return null ? Json(nullptr) : Json(std::string(raw, std::min<size_t>(8, size_t(r.rawLength(row, col)))));
    case BYTEAOID: {
        Json bytes = Json::array();
        if (!null)
            for (const char b : r.value(row, col).toBytes()) bytes.push_back(int(static_cast<unsigned char>(b)));
        return bytes;
    }
    default:
        throw WebhookError(QStringLiteral("Cannot find type for field \"%1\"").arg(r.columnName(col)));
    }
}

} // namespace

Json jsonNumber(double value)
{
    if (!std::isfinite(value)) return nullptr;
    constexpr double limit = 9007199254740992.0; // 2^53: every whole double below is exact
    // 3.0 becomes the integer 3 and 2.5 stays a double; 1e20 is whole but beyond 2^53, so it stays
    // a double.
    if (value == std::trunc(value) && std::fabs(value) <= limit) return Json(static_cast<qint64>(value));
    return Json(value);
}

Json rowToJson(const db::Result& result, int row)
{
    Json object = Json::object();
    // Column names that differ only in case map to the same key, and the later column's value
    // overwrites the earlier one.
    for (int c = 0; c < result.columnCount(); ++c) object[utf8(result.columnName(c).toLower())] = cell(result, row, c);
    return object;
}

std::optional<Json> rowsToJson(const db::Result& result)
{
    if (result.rowCount() == 0) return std::nullopt;
    Json rows = Json::array();
    for (int r = 0; r < result.rowCount(); ++r) rows.push_back(rowToJson(result, r));
    return rows;
}

void appendMember(Json& object, const std::string& name, const std::optional<Json>& value)
{
    if (value) object[name] = *value;
}

QByteArray jsonText(const Json& document)
{
    // Indent -1 gives compact text and ensure_ascii false keeps UTF-8. Invalid UTF-8 in a string
    // is replaced by U+FFFD instead of throwing.
    const std::string text = document.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace pcp
