#pragma once
// A database value as the screens see it: null, integer, decimal, text, date-time or bytes.
// Oracle knows no empty text: an empty Text value binds as NULL.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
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
    Variant(const char* v) : v_(QString::fromUtf8(v)) {}
    Variant(const QDateTime& v) : v_(v) {}
    Variant(const QDate& v) : v_(QDateTime(v, QTime(0, 0))) {}
    Variant(const QByteArray& v) : v_(v) {}

    static Variant fromQVariant(const QVariant& v);
    QVariant toQVariant() const;

    Type type() const { return Type(v_.index()); }
    bool isNull() const { return type() == Type::Null; }
    // Null, or empty text: what the database stores as NULL.
    bool isNullOrEmpty() const;

    qint64 toInt(bool* ok = nullptr) const;
    double toDouble(bool* ok = nullptr) const;
    QString toString() const;          // null gives an empty text
    QDateTime toDateTime() const;      // invalid when not convertible
    QByteArray toBytes() const;

    bool operator==(const Variant& o) const;
    bool operator!=(const Variant& o) const { return !(*this == o); }

    // Text form used to bind the value; numbers in C locale, dates ISO.
    QByteArray toSqlText() const;

private:
    std::variant<std::monostate, qint64, double, QString, QDateTime, QByteArray> v_;
};

const char* typeName(Variant::Type t);

} // namespace pcp::db

Q_DECLARE_METATYPE(pcp::db::Variant)
