#pragma once
// A data set used the wrong way: a field that does not exist, a value set outside edit or insert
// state, a bookmark of a row that is gone, an update without update statements. Database
// failures stay DatabaseError.

#include <QString>
#include <stdexcept>

namespace pcp::db {

class DataSetError : public std::runtime_error {
public:
    explicit DataSetError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// An update or delete of a cached change that reached no row: another session changed or removed
// the record since it was read (or the statement's own conditions on the old values no longer
// hold). Nothing was written.
class StaleRecordError : public DataSetError {
public:
    explicit StaleRecordError(const QString& dataSet)
        : DataSetError(QStringLiteral("%1: the record was changed or deleted by another user since it was read; "
                                      "nothing was written")
                           .arg(dataSet))
    {
    }
};

} // namespace pcp::db
