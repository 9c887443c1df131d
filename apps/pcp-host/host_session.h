#pragma once
// The host's side of the module's database session, as pcp-host does it: preparing the session,
// handing it over through DBSync, and making sure the hand-over rows (which hold the database
// password) never stay in the database, whatever happens to the module or to the call.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <libpq-fe.h>
#include <stdexcept>
#include <vector>

namespace pcphost {

using DBSyncFn = void (*)(std::uint32_t, PGconn*, std::uint32_t);
using OpenFn = void (*)(std::uint32_t, std::uint8_t);
using ExitFn = void (*)();

// A statement of the host that failed; what() is the server's message.
class HostError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One statement with bound parameters ($1, $2...); throws HostError when it fails.
void exec(PGconn* conn, const char* sql, const std::vector<QByteArray>& params = {});

// The session preparation a host does before the module may work on it: the application role,
// the session formats and the current company.
void prepareSession(PGconn* conn, int company);

// Writes the hand-over rows (language, company, server, user, password) and calls DBSync. The
// rows are written in a transaction of their own that is committed only when DBSync consumed
// them; when the module refused the session (rows left, the session's transaction aborted, an
// exception) it is rolled back, so no hand-over row is ever committed, and false is returned.
// The module shows its own errors; the host only learns whether the hand-over went through.
bool handOver(PGconn* conn, DBSyncFn dbSync, int language, int company);

// Deletes every hand-over row of the session (committed ones too), ignoring failures.
void removeHandOverRows(PGconn* conn) noexcept;

} // namespace pcphost
