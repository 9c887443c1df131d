/*
 * Routes exceptions that escape guarded handlers. One process-wide handler slot, a function-local
 * static, is swapped by setExceptionHandler. exceptionText gets an exception's text by rethrowing
 * it. handleException drops Abort and then tries the installed handler. If that handler throws, it
 * falls back to the default message box, and if even that throws, it writes to stderr.
 */
#include "platform/ui/guard.h"

#include "platform/ui/dialogs.h"

#include <cstdio>

namespace pcp::ui {

const char* Abort::what() const noexcept
{
    return "Operation aborted";
}

namespace {

ExceptionHandler& installedHandler()
{
    static ExceptionHandler handler;
    return handler;
}

void defaultHandler(std::exception_ptr e)
{
    MessageDlg(exceptionText(e), MsgType::Error, Button::Ok);
}

// Last resort when even the message cannot be shown: the error is not lost silently.
void reportToStderr(std::exception_ptr e) noexcept
{
    try {
        std::fprintf(stderr, "unhandled error: %s\n", exceptionText(e).toLocal8Bit().constData());
    } catch (...) {
        std::fprintf(stderr, "unhandled error\n");
    }
}

} // namespace

ExceptionHandler setExceptionHandler(ExceptionHandler handler)
{
    // The old handler is moved out before the new one is stored, so the caller gets it back
    // intact.
    ExceptionHandler previous = std::move(installedHandler());
    installedHandler() = std::move(handler);
    return previous;
}

QString exceptionText(std::exception_ptr e)
{
    if (!e) return {};
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return QString::fromUtf8(x.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

void handleException(std::exception_ptr e) noexcept
{
    if (!e) return;
    try {
        // Rethrown only to test for Abort, which must end quietly before any handler runs.
        std::rethrow_exception(e);
    } catch (const Abort&) {
        return;
    } catch (...) {
    }
    // An Abort thrown by the handler also ends quietly; any other exception from it falls through
    // to the default message.
    try {
        // A copy: the handler may replace itself while it runs.
        const ExceptionHandler handler = installedHandler();
        if (handler) {
            handler(e);
            return;
        }
        defaultHandler(e);
        return;
    } catch (const Abort&) {
        return;
    } catch (...) {
    }
    try {
        defaultHandler(e);
    } catch (...) {
        // Reached only when the message box itself threw.
        reportToStderr(e);
    }
}

} // namespace pcp::ui
