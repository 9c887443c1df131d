/*
 * Turns libpq text-format result cells into typed Variants. typeForOid maps a column's type oid to
 * one of a few Variant kinds, and decodeValue picks a parser for that kind. Result::value joins
 * the two for each cell and returns NULL cells before any parsing. The parsers read the pointer
 * and length straight from the result.
 */
#include "platform/db/result.h"

#include <stdexcept>

namespace pcp::db {

namespace {
// Type oids of the built-in types (pg_type.h).
enum : Oid {
    BOOLOID = 16, BYTEAOID = 17, INT8OID = 20, INT2OID = 21, INT4OID = 23, OIDOID = 26,
    FLOAT4OID = 700, FLOAT8OID = 701, NUMERICOID = 1700, DATEOID = 1082,
    TIMESTAMPOID = 1114, TIMESTAMPTZOID = 1184,
};

Variant parseTimestamp(const char* s, int len)
{
    // ISO output: "2026-12-15 10:20:30[.ffffff][+tz]", date-only columns "2026-12-15"
    auto digits = [&](int pos, int count) {
        // Reads `count` digits at a fixed position as one number, and gives -1 as soon as the text
        // is too short or a non-digit appears. For example, digits(5, 2) on "2026-12-15" gives 12.
        int v = 0;
        for (int k = 0; k < count; ++k) {
            if (pos + k >= len) return -1;
            const char ch = s[pos + k];
            if (ch < '0' || ch > '9') return -1;
            v = v * 10 + (ch - '0');
        }
        return v;
    };
    // Positions 0, 5 and 8 hold the ISO year, month and day; if any of them fails, the whole text
    // goes to Qt's ISO parser instead.
    const int y = digits(0, 4), mo = digits(5, 2), d = digits(8, 2);
    if (y < 0 || mo < 0 || d < 0)
        return QDateTime::fromString(QString::fromUtf8(s, len), Qt::ISODate);
    int h = 0, mi = 0, se = 0, ms = 0;
    // A text shorter than "YYYY-MM-DD hh:mm:ss" (19 characters), such as a date column, keeps
    // midnight.
    if (len >= 19) {
        h = digits(11, 2); mi = digits(14, 2); se = digits(17, 2);
        if (len > 20 && s[19] == '.') {
            int frac = 0, count = 0, p = 20;
            while (p < len && s[p] >= '0' && s[p] <= '9') {
                // Only the first three fraction digits count, so ".123456" gives 123 ms
                // (truncated).
                if (count < 3) { frac = frac * 10 + (s[p] - '0'); ++count; }
                ++p;
            }
            // Pads a short fraction up to milliseconds: ".5" goes 5, 50, 500.
            while (count < 3) { frac *= 10; ++count; }
            ms = frac;
        }
    }
    return Variant::fromDateTime(QDate(y, mo, d), QTime(h, mi, se, ms));
}

// Server text is UTF-8; plain ASCII (most of it) is widened directly.
QString decodeText(const char* text, int length)
{
    // The string is filled in place while every byte is ASCII; the first byte at 0x80 or above
    // drops it and decodes the whole text as UTF-8.
    QString out(length, Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(out.data());
    for (int i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) return QString::fromUtf8(text, length);
        d[i] = c;
    }
    return out;
}

// Exact powers of ten a double holds without rounding.
constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// numeric and float output: plain decimals take the fast path (at most 15 significant digits:
// the digits and the power of ten are exact doubles, so one division rounds correctly, as strtod
// would); anything else (exponents, NaN, long values) goes to strtod.
double parseDecimal(const char* s, int len)
{
    int i = 0;
    bool negative = false;
    if (i < len && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    quint64 mantissa = 0;
    int digits = 0, fraction = 0;
    bool point = false, any = false;
    for (; i < len; ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            any = true;
            // Leading zeros add no significant digit but still count as places after the point.
            // For "0.05", mantissa ends at 5 with fraction 2, and 5 / 1e2 gives 0.05.
            if (mantissa == 0 && c == '0') {
                if (point) ++fraction;
                continue;
            }
            // A sixteenth significant digit may be past what a double holds exactly, so the text
            // goes to strtod.
            if (++digits > 15) return std::strtod(s, nullptr);
            mantissa = mantissa * 10 + quint64(c - '0');
            if (point) ++fraction;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return std::strtod(s, nullptr);
        }
    }
    // Texts with no digit ("-", ".") or more than 22 places, past kPow10, also go to strtod.
    if (!any || fraction > 22) return std::strtod(s, nullptr);
    const double v = double(mantissa) / kPow10[fraction];
    return negative ? -v : v;
}
} // namespace

Variant::Type typeForOid(Oid oid)
{
    switch (oid) {
    case INT2OID: case INT4OID: case INT8OID: case OIDOID: case BOOLOID:
        return Variant::Type::Integer;
    case NUMERICOID: case FLOAT4OID: case FLOAT8OID:
        return Variant::Type::Decimal;
    case DATEOID: case TIMESTAMPOID: case TIMESTAMPTZOID:
        return Variant::Type::DateTime;
    case BYTEAOID:
        return Variant::Type::Bytes;
    default:
        return Variant::Type::Text;
    }
}

Variant decodeValue(Variant::Type type, const char* text, int length)
{
    switch (type) {
    case Variant::Type::Integer:
        // Boolean columns are typed Integer, so their text "t" or "f" becomes 1 or 0 here.
        if (length > 0 && (text[0] == 't' || text[0] == 'f')) return text[0] == 't' ? 1 : 0;
        return qint64(std::strtoll(text, nullptr, 10));
    case Variant::Type::Decimal:
        return parseDecimal(text, length);
    case Variant::Type::DateTime:
        return parseTimestamp(text, length);
    case Variant::Type::Bytes: {
        size_t n = 0;
        // The unescaped bytes are allocated by libpq; they are copied into the QByteArray and then
        // released.
        unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &n);
        QByteArray b(reinterpret_cast<const char*>(raw), qsizetype(n));
        PQfreemem(raw);
        return b;
    }
    case Variant::Type::Text:
    case Variant::Type::Null:
        break;
    }
    return decodeText(text, length);
}

int Result::columnIndex(const QString& name) const
{
    const int n = columnCount();
    // Linear scan; with duplicate column names the first match wins.
    for (int c = 0; c < n; ++c)
        if (columnName(c).compare(name, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

Variant Result::value(int r, int c) const
{
    // A NULL cell returns a default-constructed Variant without parsing.
    if (isNull(r, c)) return {};
    return decodeValue(columnType(c), rawValue(r, c), rawLength(r, c));
}

Variant Result::value(int r, const QString& column) const
{
    const int c = columnIndex(column);
    if (c < 0) throw std::out_of_range("unknown column " + column.toStdString());
    return value(r, c);
}

qint64 Result::affectedRows() const
{
    if (!r_) return 0;
    // PQcmdTuples gives the count as text, such as "3" after "UPDATE 3", or an empty string when
    // the command has none, which converts to 0.
    return QByteArray(PQcmdTuples(r_.get())).toLongLong();
}

} // namespace pcp::db
