#pragma once
// The base of the module's band reports: A4 portrait, a page header with the company's logo at the
// left, the title at the right and a line; a page footer with a line, the system's name, the print
// date and time ("Emissão:") and the page number ("Página:").
//
// The logo is read once per report object (LogotipoEmpresa), just before the first page header
// prints; a company without logo prints none.

#include "platform/ui/language.h"
#include "platform/ui/report_bands.h"

#include <QObject>

namespace pcp {

class TF_Relatorio_Default5 : public QObject {
    Q_OBJECT
public:
    explicit TF_Relatorio_Default5(QObject* parent = nullptr);
    ~TF_Relatorio_Default5() override;

    ui::report::Report* QuickRep;
    ui::report::Band* QRBand2;          // page header
    ui::report::Label* QRLabel1;        // title
    ui::report::Image* QRImage1;        // company logo
    ui::report::Shape* QRShape2;
    ui::report::Band* QRBand4;          // page footer
    ui::report::Shape* ShapeRodape;
    ui::report::Label* QRLabel4;        // the system's name
    ui::report::Label* QRLabel5;        // "Emissão:"
    ui::report::SysData* QRSysData1;    // print date and time
    ui::report::Label* QRLabel6;        // "Página:"
    ui::report::SysData* QRSysData2;    // page number
    ui::Translator* siLang_F_Relatorio_Default5;

    // Before the layout: loads the logo (once per report object) and stretches the title and the
    // lines over the band width of the page's orientation.
    void QuickRepBeforePrint();
    void QRBand2BeforePrint();

    // Lays the report out as it prints now.
    ui::report::Document prepare();

    // How many times this report read its logo (0 or 1).
    int logoLoads() const { return logoLoads_; }

protected:
    // Stretches the title and the lines over the band width of the current orientation.
    void fitToWidth();

private:
    void loadLogo();
    int logoLoads_ = 0;
};

} // namespace pcp
