#pragma once
// The locale a library built on this layer formats and parses numbers and dates with, and gives
// its screens. It is the library's own: the process's default QLocale belongs to the program
// that loaded the library and is never changed here.
//
//   setFormatLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));  // at the library's start
//   formatLocale().toString(1234.5, 'f', 2);                          // "1.234,50"
//   clearFormatLocale();                                               // at its release
//
// While none is set, formatLocale() is the process's default QLocale.

#include <QLocale>

namespace pcp {

QLocale formatLocale();
bool hasFormatLocale();
void setFormatLocale(const QLocale& locale);
void clearFormatLocale();

} // namespace pcp
