#pragma once
// One field of a Query: a column of its result, or a field the screen adds itself (an extra field
// holding a value per row in memory, or a calculated field derived from the other fields of the
// row). Reading gives the current record's value (the edit buffer while editing or inserting);
// writing needs edit or insert state. Display settings (label, format, visible, read-only) belong
// to the field and survive a reopen of the query.

#include "platform/db/data_set_error.h"
#include "platform/db/variant.h"
#include "platform/format_locale.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <functional>

namespace pcp::db {

class Query;
class RowView;

class Field {
public:
    enum class Kind {
        Data,       // a column of the query's result
        Extra,      // added by the screen; a value per row, kept in memory only
        Calculated, // added by the screen; computed from the row whenever it is read
    };
    // Computes a calculated field's value for any row of the data set.
    using Calculation = std::function<Variant(const RowView& row)>;

    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    Query& dataSet() const { return *query_; }
    const QString& fieldName() const { return name_; }
    // Position among the data set's fields; -1 while the field is not part of the open result.
    int index() const { return index_; }
    Kind kind() const { return kind_; }
    bool isCalculated() const { return kind_ == Kind::Calculated; }
    Variant::Type dataType() const { return type_; }
    // Declared length of a character column, 0 when unknown or not a character column.
    int size() const { return size_; }

    // The current record's value: the edit buffer in edit or insert state.
    Variant value() const;
    // The value as last fetched or committed (null for a row inserted since).
    Variant oldValue() const;
    bool isNull() const { return value().isNull(); }

    // Converts the value to the field's type (text to number or date-time, empty text to null)
    // and stores it in the edit buffer; runs onValidate (which may throw to refuse the value; the
    // previous value then stays) and then onChange. Throws DataSetError outside edit or insert
    // state, for a read-only or calculated field, and for a value that does not convert.
    void setValue(const Variant& v);
    void clear() { setValue(Variant()); }

    // Text as the screens read it: numbers without grouping and with the locale's decimal
    // point, date-times as "dd/MM/yyyy" plus " HH:mm:ss" when the time is not midnight.
    QString asString() const;
    qint64 asInteger() const;
    double asFloat() const;
    QDateTime asDateTime() const;
    void setAsString(const QString& v) { setValue(v); }
    void setAsInteger(qint64 v) { setValue(Variant(static_cast<long long>(v))); }
    void setAsFloat(double v) { setValue(v); }
    void setAsDateTime(const QDateTime& v) { setValue(v); }

    // The current value formatted with the display format.
    QString displayText() const { return formatValue(value()); }
    // Any value of this field formatted with its display format (the grid formats other rows).
    QString formatValue(const Variant& v) const;
    // Text of a value the way asString gives it, without display format.
    static QString plainText(const Variant& v);

    // Column caption for grids; the field name when not set.
    QString displayLabel() const { return label_.isEmpty() ? name_ : label_; }
    void setDisplayLabel(const QString& label) { label_ = label; }
    // Numeric formats ",0", ",0.000", "#,0.000", "#,0;-#,0" (sections positive;negative;zero,
    // "0" a required digit, "#" an optional one, "," anywhere in the integer part groups
    // thousands, "." the decimal point, anything else literal); date-time formats such as
    // "dd/mm/yyyy hh:nn" ("m" after "h" and "n" are minutes).
    const QString& displayFormat() const { return format_; }
    void setDisplayFormat(const QString& format) { format_ = format; }
    bool isVisible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }
    bool isReadOnly() const { return readOnly_ || kind_ == Kind::Calculated; }
    void setReadOnly(bool v) { readOnly_ = v; }

    // Runs after a new value was stored.
    std::function<void(Field&)> onChange;
    // Runs while a new value is being stored; value() already gives the new value. Throwing
    // refuses it and restores the previous value.
    std::function<void(Field&)> onValidate;

    const Calculation& calculation() const { return calc_; }

    // Formatting helpers, usable on their own.
    static QString formatNumber(double v, const QString& format, const QLocale& locale = formatLocale());
    static QString formatDateTime(const QDateTime& v, const QString& format, const QLocale& locale = formatLocale());
    // Converts a value to a type the way setValue does; throws DataSetError naming the field.
    static Variant convert(const Variant& v, Variant::Type to, const QString& fieldName);

private:
    friend class Query;
    Field(Query* q, QString name, Kind kind, Variant::Type type) : query_(q), name_(std::move(name)), kind_(kind), type_(type) {}

    Query* query_;
    QString name_;
    Kind kind_;
    Variant::Type type_;
    int size_ = 0;
    int index_ = -1;
    int column_ = -1; // result column, Data fields only
    QString label_, format_;
    bool visible_ = true;
    bool readOnly_ = false;
    Calculation calc_;
};

} // namespace pcp::db

Q_DECLARE_METATYPE(pcp::db::Field*)
