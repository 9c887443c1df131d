#pragma once
// Settings of the product labels printed from an order's items. They are read from the
// environment each time a label prints, so an operator can change them without restarting the
// host:
//
//   PCP_LABEL_PRINTER_COMMAND  the program (and its arguments) that sends a label file raw to the
//                              workstation's printer; it runs without a shell and gets the file
//                              as its last argument (default "lp -o raw"); double quotes group an
//                              argument holding blanks
//   PCP_LABEL_PRINTER_TIMEOUT  seconds the printer command may take before it is stopped and the
//                              label counts as failed (default 60)
//   PCP_LABEL_DIR              the folder where the label file is written; it should be private
//                              to the user (default: "pcpprogramacao/etiquetas" in the user's
//                              cache folder, created readable by the user only)
//   PCP_LABEL_ENCODING         the character set of the label file (default "windows-1252")
//
// A timeout that is not a positive whole number leaves the default in place.

#include <QString>

namespace pcp {

struct LabelSettings {
    QString printerCommand = QStringLiteral("lp -o raw");
    int printerTimeoutSeconds = 60;
    QString directory;
    QString encoding = QStringLiteral("windows-1252");
};

LabelSettings labelSettings();

} // namespace pcp
