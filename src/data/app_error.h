#pragma once
// An error raised by the module's own code with a message meant for users, as opposed to the
// database errors (db::DatabaseError) the server reports.

#include <QString>
#include <stdexcept>

namespace pcp {

class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace pcp
