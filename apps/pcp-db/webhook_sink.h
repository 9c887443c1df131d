#pragma once
// A stand-in integration service for the demo and for people wiring the module to their own:
//
//   pcp-db webhook-sink --port N [--status S]
//
// Listens on the loopback interface only (127.0.0.1; port 0 lets the system choose), answers
// every request with status S (default 200) and prints what came in: the method, the path, the
// headers and the JSON body, indented. Credentials never reach the output: the values of
// Authorization, cookie and token-like headers, and of such query parameters, are replaced by
// a mark. Control characters of the peer's text are shown escaped, never sent to the terminal.
//
// The answer carries the service's usual JSON form: {"status":"OK","message":...} for a 2xx
// status, {"status":"Erro","message":...} otherwise. The first line printed is
// "listening on http://127.0.0.1:PORT". Runs until it is stopped (SIGINT or SIGTERM).

#include <QTextStream>

namespace pcp::dbadmin {

// Returns the exit code: 1 when the port cannot be opened.
int runWebhookSink(int port, int status, QTextStream& out, QTextStream& err);

} // namespace pcp::dbadmin
