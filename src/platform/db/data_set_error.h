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

} // namespace pcp::db
