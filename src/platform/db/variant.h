#pragma once
// A database value as the screens see it: null, integer, decimal, text, date-time or bytes.
// Oracle knows no empty text: an empty Text value binds as NULL.
// Date-times are wall-clock values as the database keeps them (timestamp without time zone):
// the value holds the calendar day and the time of day, and a QDateTime in local time is made
// only when asked for (making one costs a time-zone lookup).

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <limits>
#include <variant>

namespace pcp::db {

class Variant {
public:
    enum class Type { Null, Integer, Decimal, Text, DateTime, Bytes };

    Variant() = default;
    Variant(std::nullptr_t) {}
    Variant(int v) : v_(qint64(v)) {}
    Variant(long v) : v_(qint64(v)) {}
    Variant(long long v) : v_(qint64(v)) {}
    Variant(unsigned v) : v_(qint64(v)) {}
    Variant(double v) : v_(v) {}
    Variant(const QString& v) : v_(v) {}
    Variant(QString&& v) : v_(std::move(v)) {}
    Variant(const char* v) : v_(QString::fromUtf8(v)) {}
    Variant(const QDateTime& v) : v_(v.isValid() ? WallClock{v.date().toJulianDay(), v.time().msecsSinceStartOfDay()} : WallClock{}) {}
    Variant(const QDate& v) : v_(v.isValid() ? WallClock{v.toJulianDay(), 0} : WallClock{}) {}
    // A date-time from its parts, without a time-zone lookup.
    static Variant fromDateTime(const QDate& date, const QTime& time);
    Variant(const QByteArray& v) : v_(v) {}
    Variant(QByteArray&& v) : v_(std::move(v)) {}

    static Variant fromQVariant(const QVariant& v);
    QVariant toQVariant() const;

    Type type() const { return Type(v_.index()); }
    bool isNull() const { return type() == Type::Null; }
    // Null, or empty text: what the database stores as NULL.
    bool isNullOrEmpty() const;

    qint64 toInt(bool* ok = nullptr) const;
    double toDouble(bool* ok = nullptr) const;
    QString toString() const;          // null gives an empty text
    QDateTime toDateTime() const;      // local time; invalid when not convertible
    // The same calendar day and time of day as a UTC QDateTime: cheap, for formatting and
    // comparing wall-clock values. Invalid when not convertible.
    QDateTime toWallClock() const;
    // The calendar day of a date-time, without a time-zone lookup. Invalid when not convertible.
    QDate toDate() const;
    QByteArray toBytes() const;

    bool operator==(const Variant& o) const;
    bool operator!=(const Variant& o) const { return !(*this == o); }

    // Text form used to bind the value; numbers in C locale, dates ISO.
    QByteArray toSqlText() const;

private:
    struct WallClock {
        qint64 julianDay = std::numeric_limits<qint64>::min(); // min: invalid
        int msecs = 0;
        bool operator==(const WallClock&) const = default;
        bool isValid() const { return julianDay != std::numeric_limits<qint64>::min(); }
    };
    std::variant<std::monostate, qint64, double, QString, WallClock, QByteArray> v_;
};

const char* typeName(Variant::Type t);

} // namespace pcp::db

Q_DECLARE_METATYPE(pcp::db::Variant)
