/*
 * Implements Field: reading and writing one column of the owning Query's current row, converting
 * values to the field's declared type, and rendering them as display text. setValue converts the
 * value and writes it into the query's edit buffer. It runs onValidate, undoing the write if that
 * throws, then onChange, and finally marks the record modified and notifies the query. When a
 * format string is set, numbers follow a positive;negative;zero section syntax built from 0, #,
 * ',' and '.', and date letters are translated into Qt's date format. Without a format, plainText
 * gives a fixed rendering per type.
 */
#include "platform/db/field.h"

#include "platform/db/query.h"

#include <cmath>

namespace pcp::db {

namespace {

// Shortest decimal text of a double without exponent, "." as decimal point.
QString decimalText(double d)
{
    // Whole values below 1e15 print through qint64, so no ".0" or exponent appears: 42.0 gives
    // "42".
    if (std::isfinite(d) && std::fabs(d) < 1e15 && d == std::trunc(d))
        return QString::number(qint64(d));
    return QString::number(d, 'f', QLocale::FloatingPointShortest);
}

struct NumberSection {
    QString prefix, suffix;
    int minInt = 1, minDec = 0, maxDec = 0;
    bool grouping = false;
    bool hasNumber = false;
};

// Parses one format section. Quoted text and other characters before the number part become the
// prefix; those after it become the suffix. For example, "R$ #,##0.00" gives prefix "R$ ",
// grouping on, minInt 1, and minDec and maxDec both 2.
NumberSection parseSection(const QString& s)
{
    NumberSection out;
    QString lit;
    bool inNumber = false, afterNumber = false, afterPoint = false;
    int zerosInt = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if ((c == u'"' || c == u'\'')) {
            const qsizetype end = s.indexOf(c, i + 1);
            const QString text = s.mid(i + 1, (end < 0 ? s.size() : end) - i - 1);
            (afterNumber || inNumber ? out.suffix : out.prefix) += text;
            if (inNumber) { inNumber = false; afterNumber = true; }
            i = end < 0 ? s.size() : end;
            continue;
        }
        // A '.' after the number part has ended is a literal, so only one number part is read per
        // section.
        const bool numeric = c == u'0' || c == u'#' || c == u',' || (c == u'.' && !afterNumber);
        if (numeric && !afterNumber) {
            inNumber = true;
            out.hasNumber = true;
            if (c == u'.') afterPoint = true;
            else if (c == u',') { if (!afterPoint) out.grouping = true; }
            else if (afterPoint) {
                ++out.maxDec;
                // minDec is the position of the last '0' after the point: "0.0#" gives minDec 1
                // and maxDec 2.
                if (c == u'0') out.minDec = out.maxDec;
            } else if (c == u'0') ++zerosInt;
            continue;
        }
        if (inNumber) { inNumber = false; afterNumber = true; }
        (afterNumber ? out.suffix : out.prefix) += c;
    }
    // minInt counts only '0's. With none, as in "#.##", a zero integer part is dropped, so 0.5
    // prints as ".5".
    out.minInt = zerosInt;
    return out;
}

QString applySection(double v, const NumberSection& sec, const QLocale& locale)
{
    if (!sec.hasNumber) return sec.prefix + sec.suffix;
    // Rounding to maxDec happens here; the sign is left to formatNumber.
    QString digits = QString::number(std::fabs(v), 'f', sec.maxDec);
    QString intPart = digits, decPart;
    const qsizetype dot = digits.indexOf(u'.');
    if (dot >= 0) { intPart = digits.left(dot); decPart = digits.mid(dot + 1); }
    while (decPart.size() > sec.minDec && decPart.endsWith(u'0')) decPart.chop(1);
    if (intPart == QLatin1String("0") && sec.minInt == 0) intPart.clear();
    while (intPart.size() < sec.minInt) intPart.prepend(u'0');
    // Digits are grouped in threes from the right with the locale's separator: 1234567 becomes
    // "1,234,567" in an English locale.
    if (sec.grouping && intPart.size() > 3) {
        const QString sep = locale.groupSeparator();
        QString g;
        const qsizetype n = intPart.size();
        for (qsizetype i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0) g += sep;
            g += intPart.at(i);
        }
        intPart = g;
    }
    QString out = intPart;
    if (!decPart.isEmpty()) out += locale.decimalPoint() + decPart;
    // A value that leaves nothing, such as 0 under "#", is shown as "0".
    if (out.isEmpty()) out = QStringLiteral("0");
    return sec.prefix + out + sec.suffix;
}

} // namespace

QString Field::formatNumber(double v, const QString& format, const QLocale& locale)
{
    // Sections are positive;negative;zero. A missing or empty negative or zero section falls back
    // to the positive one.
    const QStringList sections = format.split(u';');
    const NumberSection pos = parseSection(sections.value(0));
    // a value that rounds to zero under the positive section uses the zero section
    const double rounded = std::round(std::fabs(v) * std::pow(10.0, pos.maxDec));
    if (rounded == 0 && sections.size() > 2 && !sections.at(2).isEmpty())
        return applySection(0, parseSection(sections.at(2)), locale);
    // A negative section is used as written, with no minus added; without one, '-' goes before the
    // whole positive rendering, prefix included.
    if (v < 0 && rounded != 0) {
        if (sections.size() > 1 && !sections.at(1).isEmpty()) return applySection(v, parseSection(sections.at(1)), locale);
        return u'-' + applySection(v, pos, locale);
    }
    return applySection(v, pos, locale);
}

QString Field::formatDateTime(const QDateTime& v, const QString& format, const QLocale& locale)
{
    // Translates the classic letters into Qt's: d dd ddd dddd, m mm mmm mmmm (minutes right
    // after an hour), yy yyyy, h hh, n nn, s ss, z zzz, am/pm, quoted literals.
    QString qt;
    // lastWasHour makes an m or mm right after an hour mean minutes, as in "hh:mm". d, m, y and n
    // clear it, while s, z and literals such as ':' leave it set.
    bool lastWasHour = false;
    const QString f = format;
    qsizetype i = 0;
    auto run = [&](QChar c) {
        qsizetype j = i;
        while (j < f.size() && f.at(j).toLower() == c) ++j;
        return j - i;
    };
    while (i < f.size()) {
        const QChar c = f.at(i);
        const QChar lc = c.toLower();
        if (c == u'"' || c == u'\'') {
            const qsizetype end = f.indexOf(c, i + 1);
            const QString text = f.mid(i + 1, (end < 0 ? f.size() : end) - i - 1);
            qt += u'\'' + QString(text).replace(u'\'', QLatin1String("''")) + u'\'';
            i = end < 0 ? f.size() : end + 1;
            continue;
        }
        // am/pm is matched before the letter rules, so its 'a', 'm' and 'p' are not read one by
        // one.
        if (f.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            qt += QStringLiteral("AP");
            i += 5;
            continue;
        }
        const qsizetype n = run(lc);
        if (lc == u'd') { qt += QString(std::min<qsizetype>(n, 4), u'd'); lastWasHour = false; }
        else if (lc == u'm') {
            if (lastWasHour && n <= 2) qt += QString(n, u'm');
            else qt += QString(std::min<qsizetype>(n, 4), u'M');
            lastWasHour = false;
        } else if (lc == u'y') { qt += n <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy"); lastWasHour = false; }
        else if (lc == u'h') { qt += n >= 2 ? QStringLiteral("HH") : QStringLiteral("H"); lastWasHour = true; }
        else if (lc == u'n') { qt += n >= 2 ? QStringLiteral("mm") : QStringLiteral("m"); lastWasHour = false; }
        else if (lc == u's') { qt += n >= 2 ? QStringLiteral("ss") : QStringLiteral("s"); }
        else if (lc == u'z') { qt += n >= 3 ? QStringLiteral("zzz") : QStringLiteral("z"); }
        else {
            // Other letters are quoted so Qt does not read them as format letters; other
            // characters such as '/' and ':' pass through unchanged.
            if (c.isLetter()) qt += u'\'' + QString(n, c) + u'\'';
            else qt += QString(n, c);
        }
        i += n;
    }
    // The locale supplies month and day names.
    return locale.toString(v, qt);
}

QString Field::plainText(const Variant& v)
{
    switch (v.type()) {
    case Variant::Type::Null: return {};
    case Variant::Type::Integer: return QString::number(v.toInt());
    case Variant::Type::Decimal: {
        QString s = decimalText(v.toDouble());
        // The format locale's decimal point is used, so 1.5 shows as "1,5" where that point is a
        // comma.
        const QString point = formatLocale().decimalPoint();
        if (point != QLatin1String(".")) s.replace(u'.', point);
        return s;
    }
    case Variant::Type::DateTime: {
        const QDateTime d = v.toWallClock();
        if (!d.isValid()) return {};
        // A time of exactly midnight is shown as a date alone.
        return d.time() == QTime(0, 0) ? d.toString(QStringLiteral("dd/MM/yyyy"))
                                       : d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case Variant::Type::Text:
    case Variant::Type::Bytes:
        break;
    }
    return v.toString();
}

QString Field::formatValue(const Variant& v) const
{
    // A null value is empty text whatever the format.
    if (v.isNull()) return {};
    if (!format_.isEmpty()) {
        if (v.type() == Variant::Type::Integer || v.type() == Variant::Type::Decimal)
            return formatNumber(v.toDouble(), format_);
        if (v.type() == Variant::Type::DateTime) return formatDateTime(v.toWallClock(), format_);
        // Text in a numeric field is formatted when it parses as a number; otherwise it falls
        // through to plain text.
        if ((type_ == Variant::Type::Integer || type_ == Variant::Type::Decimal) && v.type() == Variant::Type::Text) {
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (ok) return formatNumber(d, format_);
        }
    }
    return plainText(v);
}

Variant Field::convert(const Variant& v, Variant::Type to, const QString& fieldName)
{
    // Null stays null for any target. A Null target or an unchanged type returns the value as it
    // is.
    if (v.isNull()) return v;
    if (to == Variant::Type::Null || v.type() == to) return v;
    auto invalid = [&]() {
        return DataSetError(QStringLiteral("'%1' is not a valid value for field '%2'").arg(v.toString(), fieldName));
    };
    const bool text = v.type() == Variant::Type::Text;
    // Blank text given to a numeric or date field becomes null rather than an error.
    if (text && to != Variant::Type::Text && to != Variant::Type::Bytes && v.toString().trimmed().isEmpty())
        return {};
    switch (to) {
    case Variant::Type::Text:
        if (v.type() == Variant::Type::Decimal) return decimalText(v.toDouble());
        return v.toString();
    case Variant::Type::Bytes:
        return v.toBytes();
    case Variant::Type::Integer:
    case Variant::Type::Decimal: {
        if (v.type() == Variant::Type::Integer) return v; // an integer fits a decimal field as it is
        if (v.type() == Variant::Type::Decimal) {
            // Decimals stored into an integer field are rounded half away from zero: 2.5 becomes
            // 3, and -2.5 becomes -3.
            if (to == Variant::Type::Integer) return Variant(static_cast<long long>(std::llround(v.toDouble())));
            return v;
        }
        if (!text) throw invalid();
        const QString s = v.toString().trimmed();
        bool ok = false;
        // The C locale is tried first, then the format locale, so "1.5" and "1,5" both parse where
        // the locale uses a comma.
        double d = s.toDouble(&ok);
        if (!ok) d = formatLocale().toDouble(s, &ok);
        if (!ok) throw invalid();
        if (to == Variant::Type::Integer) return Variant(static_cast<long long>(std::llround(d)));
        // In a decimal field, text written as a plain whole number keeps the integer type: "12"
        // stays an integer, while "12.0" and "1e3" become doubles.
        if (d == std::trunc(d) && std::fabs(d) < 9e15 && !s.contains(u'.') && !s.contains(u',') && !s.contains(u'e', Qt::CaseInsensitive))
            return Variant(static_cast<long long>(d));
        return d;
    }
    case Variant::Type::DateTime: {
        const QDateTime d = v.toWallClock();
        // Any value that toWallClock cannot turn into a valid date-time is rejected.
        if (!d.isValid()) throw invalid();
        return d;
    }
    case Variant::Type::Null:
        break;
    }
    return v;
}

Variant Field::value() const
{
    if (index_ < 0) return {};
    return query_->currentValue(index_);
}

Variant Field::oldValue() const
{
    // Empty when the data set is closed or has no rows; otherwise this is the old value of the
    // current row.
    if (index_ < 0 || !query_->active() || query_->rows_.empty()) return {};
    return query_->oldValueAt(query_->cur_, index_);
}

void Field::setValue(const Variant& v)
{
    Query& q = *query_;
    // Checks run in this order: field in the open data set, edit or insert state, not read-only.
    // Conversion errors come after them.
    if (index_ < 0) throw DataSetError(QStringLiteral("Field '%1' is not part of the open data set").arg(name_));
    if (q.state_ != Query::State::Edit && q.state_ != Query::State::Insert)
        throw DataSetError(QStringLiteral("%1: not in edit or insert mode").arg(q.label()));
    if (isReadOnly()) throw DataSetError(QStringLiteral("Field '%1' cannot be modified").arg(name_));
    Variant nv = convert(v, type_, name_);
    // The converted value goes into the query's edit buffer, not into the row.
    Variant& slot = q.buffer_[size_t(index_)];
    // onValidate runs with the new value already in the buffer. If it throws, the previous value
    // is restored and the exception goes on, with modified_ untouched and no notification sent.
    if (onValidate) {
        Variant previous = slot;
        slot = nv;
        try {
            onValidate(*this);
        } catch (...) {
            q.buffer_[size_t(index_)] = std::move(previous);
            throw;
        }
    } else {
        slot = std::move(nv);
    }
    // The record is marked modified even when the new value equals the old one.
    q.modified_ = true;
    if (onChange) onChange(*this);
    q.notifyField(this);
}

QString Field::asString() const { return plainText(value()); }
qint64 Field::asInteger() const { return value().toInt(); }
double Field::asFloat() const { return value().toDouble(); }
QDateTime Field::asDateTime() const { return value().toDateTime(); }

} // namespace pcp::db
