#pragma once
#include <QString>
#include <stdexcept>

namespace pcp::db {

// A failed database call. what() is the raw text as the server reported it (kept for support
// staff); serverMessage() is the primary message alone.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(const QString& sqlState, const QString& serverMessage, const QString& rawText,
                  const QString& detail = {}, const QString& hint = {}, const QString& context = {});

    const QString& sqlState() const { return sqlState_; }
    const QString& serverMessage() const { return serverMessage_; }
    const QString& detail() const { return detail_; }
    const QString& hint() const { return hint_; }
    const QString& context() const { return context_; }
    QString rawText() const { return QString::fromUtf8(what()); }

private:
    QString sqlState_, serverMessage_, detail_, hint_, context_;
};

} // namespace pcp::db
