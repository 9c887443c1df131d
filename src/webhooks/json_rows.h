#pragma once
// Query rows as JSON documents for the integration service: one member per column in column
// order, named by the column in lower case, valued by the column's kind:
//
//   text                         string; null ""
//   smallint, integer, bigint    number; null 0
//   real, double precision       number; null 0
//   numeric                      number; null stays null
//   money                        string "0.00##"; null stays null
//   date                         string "YYYY-MM-DD"; null stays null
//   timestamp                    string "YYYY-MM-DD hh:mm:ss" (24-hour clock); null stays null
//   time                         string "hh:mm:ss"; null stays null
//   bytea                        array of byte values; null []
//
// Any other kind fails with "Cannot find type for field \"name\"". Numbers are written in their
// shortest form that reads back to the same value; whole values carry no decimal point.

#include "platform/db/result.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

namespace pcp {

using Json = nlohmann::ordered_json;

// A failure of a webhook call; what() is the UTF-8 message shown to the user.
class WebhookError : public std::runtime_error {
public:
    explicit WebhookError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// A number as a JSON value: whole values within 2^53 become integers, others stay doubles;
// a value that is not finite becomes null.
Json jsonNumber(double value);

// One row as an object.
Json rowToJson(const db::Result& result, int row);
// Every row as an array of objects; nothing at all when the result has no row.
std::optional<Json> rowsToJson(const db::Result& result);
// Adds the member only when there is a value.
void appendMember(Json& object, const std::string& name, const std::optional<Json>& value);

// Compact text of a document, members in insertion order, non-ASCII characters as UTF-8.
QByteArray jsonText(const Json& document);

} // namespace pcp
