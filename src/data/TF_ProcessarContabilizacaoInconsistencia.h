#pragma once
// The accounting inconsistencies of a posting the online accounting refused, listed for the user
// with a printable report. Created for each occurrence and released afterwards.

#include "framework/TF_Single_Form5.h"
#include "platform/db/data_source.h"
#include "platform/db/query.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/report_bands.h"

namespace pcp {

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);

    ui::ToolButton* B_Imprime;
    db::Query* Q_Inconsistencia;
    db::DataSource* DS_Inconsistencia;
    ui::GridView* cxGrid1;
    QString sEmpresaContabil;
    QString sPeriodoContabil;
    // The printed list over the same rows.
    ui::report::Report* Relatorio;
    ui::report::Label* pplbEmpresa;
    ui::report::Label* pplbPeriodo;

    void B_ImprimeClick();
    void RelatorioBeforePrint();

private:
    void buildReport();
};

} // namespace pcp
