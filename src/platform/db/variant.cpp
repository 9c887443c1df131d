/*
 * Implements the database Variant, a std::variant whose alternative index is its Type, with
 * conversions to and from QVariant and to numbers, text, dates and bytes. Date-times are stored as
 * a WallClock of Julian day and milliseconds since midnight, so building, comparing and printing
 * them needs no time-zone work; only toDateTime makes a local QDateTime. toString and toSqlText
 * print date-times through toWallClock in one fixed layout, and decimals in shortest round-trip
 * form. Equality compares same-typed values directly, and compares an integer with a decimal as
 * doubles.
 */
#include "platform/db/variant.h"

#include <cmath>
#include <limits>

namespace pcp::db {

namespace {
// The one layout toString and toSqlText print date-times in; toDateTime also tries it first among
// its text layouts.
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

Variant Variant::fromDateTime(const QDate& date, const QTime& time)
{
    Variant v;
    // An invalid time counts as midnight, while an invalid date gives the invalid WallClock
    // whatever the time.
    if (date.isValid()) v.v_ = WallClock{date.toJulianDay(), time.isValid() ? time.msecsSinceStartOfDay() : 0};
    else v.v_ = WallClock{};
    return v;
}

Variant Variant::fromQVariant(const QVariant& v)
{
    // Invalid and null QVariants both become Null, so a typed null does not turn into 0 or empty
    // text.
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        // There is no boolean Type, so booleans are stored as Integer 1 or 0.
        return v.toBool() ? 1 : 0;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Short: case QMetaType::UShort:
        return v.toLongLong();
    case QMetaType::Double: case QMetaType::Float:
        return v.toDouble();
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return v.toDate();
    case QMetaType::QByteArray:
        return v.toByteArray();
    default:
        // A QVariant that converts to Variant, such as one holding a Variant, is unwrapped; every
        // other type falls back to its string form.
        if (v.canConvert<Variant>())
            return v.value<Variant>();
        return v.toString();
    }
}

QVariant Variant::toQVariant() const
{
    switch (type()) {
    case Type::Null: return {};
    case Type::Integer: return std::get<qint64>(v_);
    case Type::Decimal: return std::get<double>(v_);
    case Type::Text: return std::get<QString>(v_);
    // Goes through toDateTime, so the result is a local QDateTime and costs the time-zone lookup.
    case Type::DateTime: return toDateTime();
    case Type::Bytes: return std::get<QByteArray>(v_);
    }
    return {};
}

bool Variant::isNullOrEmpty() const
{
    return isNull() || (type() == Type::Text && std::get<QString>(v_).isEmpty());
}

qint64 Variant::toInt(bool* ok) const
{
    // ok starts true and is cleared only by a failing case.
    if (ok) *ok = true;
    switch (type()) {
    case Type::Integer: return std::get<qint64>(v_);
    case Type::Decimal: {
        double d = std::get<double>(v_);
        // Non-finite decimals, or decimals beyond ±9.2e18, give 0 with ok false; the rest round
        // half away from zero, so 2.5 gives 3 and -2.5 gives -3.
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18) { if (ok) *ok = false; return 0; }
        return qint64(std::llround(d));
    }
    case Type::Text: {
        bool good = false;
        const QString s = std::get<QString>(v_).trimmed();
        // Text tries an integer parse first and then a double parse rounded the same way: " 42 "
        // gives 42, "2.5" gives 3, "abc" gives 0 with ok false.
        qint64 r = s.toLongLong(&good);
        if (!good) {
            double d = s.toDouble(&good);
            r = good ? qint64(std::llround(d)) : 0;
        }
        if (ok) *ok = good;
        return r;
    }
    // Null, DateTime and Bytes have no numeric form.
    default:
        if (ok) *ok = false;
        return 0;
    }
}

double Variant::toDouble(bool* ok) const
{
    if (ok) *ok = true;
    switch (type()) {
    case Type::Integer: return double(std::get<qint64>(v_));
    case Type::Decimal: return std::get<double>(v_);
    case Type::Text: return std::get<QString>(v_).trimmed().toDouble(ok);
    default:
        if (ok) *ok = false;
        return 0.0;
    }
}

QString Variant::toString() const
{
    switch (type()) {
    case Type::Null: return {};
    case Type::Integer: return QString::number(std::get<qint64>(v_));
    // FloatingPointShortest prints the fewest digits that read back as the same double, so 0.1
    // prints as "0.1", not a long expansion.
    case Type::Decimal: return QString::number(std::get<double>(v_), 'g', QLocale::FloatingPointShortest);
    case Type::Text: return std::get<QString>(v_);
    // Printed from the UTC wall clock, so the stored time of day comes out unshifted.
    case Type::DateTime: return toWallClock().toString(kDateTimeFormat);
    case Type::Bytes: return QString::fromUtf8(std::get<QByteArray>(v_));
    }
    return {};
}

QDateTime Variant::toWallClock() const
{
    // Built as UTC straight from the stored day and milliseconds, so the clock reading stays as
    // stored with no local-zone lookup.
    if (type() == Type::DateTime) {
        const WallClock& w = std::get<WallClock>(v_);
        if (!w.isValid()) return {};
        return QDateTime(QDate::fromJulianDay(w.julianDay), QTime::fromMSecsSinceStartOfDay(w.msecs), Qt::UTC);
    }
    // Text goes through toDateTime's parsing and is relabelled UTC keeping the same date and time.
    const QDateTime d = toDateTime();
    return d.isValid() ? QDateTime(d.date(), d.time(), Qt::UTC) : QDateTime();
}

QDate Variant::toDate() const
{
    if (type() == Type::DateTime) {
        const WallClock& w = std::get<WallClock>(v_);
        return w.isValid() ? QDate::fromJulianDay(w.julianDay) : QDate();
    }
    return toDateTime().date();
}

QDateTime Variant::toDateTime() const
{
    switch (type()) {
    case Type::DateTime: {
        const WallClock& w = std::get<WallClock>(v_);
        if (!w.isValid()) return {};
        // No time spec is given, so Qt reads this as local time.
        return QDateTime(QDate::fromJulianDay(w.julianDay), QTime::fromMSecsSinceStartOfDay(w.msecs));
    }
    case Type::Text: {
        const QString s = std::get<QString>(v_).trimmed();
        // Layouts are tried in order and the first valid parse wins; a date-only match such as
        // "yyyy-MM-dd" gives midnight.
        for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd", "dd/MM/yyyy HH:mm:ss",
                              "dd/MM/yyyy HH:mm", "dd/MM/yyyy"}) {
            QDateTime d = QDateTime::fromString(s, QLatin1String(f));
            if (d.isValid()) return d;
        }
        return {};
    }
    default: return {};
    }
}

QByteArray Variant::toBytes() const
{
    if (type() == Type::Bytes) return std::get<QByteArray>(v_);
    // Other types encode their toString form as UTF-8, so Null gives an empty array.
    return toString().toUtf8();
}

bool Variant::operator==(const Variant& o) const
{
    // Same-typed values compare their stored alternatives; WallClock uses its defaulted ==, so two
    // invalid date-times are equal.
    if (type() == o.type()) return v_ == o.v_;
    const bool num = type() == Type::Integer || type() == Type::Decimal;
    const bool onum = o.type() == Type::Integer || o.type() == Type::Decimal;
    // Integer 3 equals Decimal 3.0 through double conversion; any other mix of types is unequal,
    // so Text "3" never equals Integer 3.
    if (num && onum) return toDouble() == o.toDouble();
    return false;
}

QByteArray Variant::toSqlText() const
{
    switch (type()) {
    case Type::Null: return {};
    case Type::Integer: return QByteArray::number(std::get<qint64>(v_));
    // Number text is plain ASCII, so toLatin1 keeps it as printed.
    case Type::Decimal: return QString::number(std::get<double>(v_), 'g', QLocale::FloatingPointShortest).toLatin1();
    case Type::Text: return std::get<QString>(v_).toUtf8();
    case Type::DateTime: return toWallClock().toString(kDateTimeFormat).toUtf8();
    case Type::Bytes: return std::get<QByteArray>(v_);
    }
    return {};
}

const char* typeName(Variant::Type t)
{
    switch (t) {
    case Variant::Type::Null: return "null";
    case Variant::Type::Integer: return "integer";
    case Variant::Type::Decimal: return "decimal";
    case Variant::Type::Text: return "text";
    case Variant::Type::DateTime: return "date-time";
    case Variant::Type::Bytes: return "bytes";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

} // namespace pcp::db
