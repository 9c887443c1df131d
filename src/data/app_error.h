#pragma once
// An error raised by the module's own code with a message meant for users, as opposed to the
// database errors (db::DatabaseError) the server reports. It may carry technical information
// (the failure behind the message, for support staff), which the error screen keeps instead of
// the message itself.

#include <QString>
#include <stdexcept>

namespace pcp {

class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message, const QString& technical = {})
        : std::runtime_error(message.toStdString()), message_(message), technical_(technical)
    {
    }
    const QString& message() const { return message_; }
    const QString& technical() const { return technical_; }

private:
    QString message_;
    QString technical_;
};

} // namespace pcp
