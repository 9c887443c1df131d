/*
 * Keeps one optional library-wide QLocale in a function-local static; formatLocale gives the
 * process default QLocale while none is set or after clearFormatLocale.
 */
#include "platform/format_locale.h"

#include <optional>

namespace pcp {

namespace {
std::optional<QLocale>& current()
{
    static std::optional<QLocale> locale;
    return locale;
}
} // namespace

QLocale formatLocale()
{
    return current() ? *current() : QLocale();
}

bool hasFormatLocale()
{
    return current().has_value();
}

void setFormatLocale(const QLocale& locale)
{
    current() = locale;
}

void clearFormatLocale()
{
    current().reset();
}

} // namespace pcp
