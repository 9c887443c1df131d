/*
 * Reads the label settings from the environment on each call, starting from the struct's defaults
 * and replacing a value only when its variable is set.
 */
#include "order/label_settings.h"

#include <QDir>
#include <QStandardPaths>
#include <QtGlobal>

namespace pcp {

LabelSettings labelSettings()
{
    LabelSettings s;
    const QString command = qEnvironmentVariable("PCP_LABEL_PRINTER_COMMAND").trimmed();
    if (!command.isEmpty()) s.printerCommand = command;
    bool ok = false;
    const int timeout = qEnvironmentVariable("PCP_LABEL_PRINTER_TIMEOUT").trimmed().toInt(&ok);
    // A timeout of "abc", "0" or "-5" keeps the default of 60.
    if (ok && timeout > 0) s.printerTimeoutSeconds = timeout;
    s.directory = qEnvironmentVariable("PCP_LABEL_DIR").trimmed();
    // A blank or unset folder falls back to the user's cache location.
    if (s.directory.isEmpty())
        s.directory = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
                          .filePath(QStringLiteral("pcpprogramacao/etiquetas"));
    const QString encoding = qEnvironmentVariable("PCP_LABEL_ENCODING").trimmed();
    if (!encoding.isEmpty()) s.encoding = encoding;
    return s;
}

} // namespace pcp
