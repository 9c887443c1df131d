#pragma once
// The order printout of the scheduling list ("Imprime"): the list's current order on a landscape
// A4 sheet headed by the company's logo and "Programação Produção", with the order's line,
// number, family and scheduled date, the raw materials allocated to it (orders of origin "P"
// only) and the products it is to make, grouped by product line and destination, shown in the
// preview window (TF_Preview), from which it prints or goes to PDF through the print dialog.
//
// The list owns one instance for its whole life; the logo is read once per list screen.
//
//   lista.RelatorioProgramacao->B_PrintClick();   // preview of the current order, modal

#include "platform/db/query.h"
#include "platform/ui/report_bands.h"

#include <QObject>

namespace pcp {

namespace ui {
class Translator;
}

class TF_ProgramacaoOrdemProducao;

class TRelatorioProgramacao : public QObject {
    Q_OBJECT
public:
    explicit TRelatorioProgramacao(TF_ProgramacaoOrdemProducao& lista);
    ~TRelatorioProgramacao() override;

    // --- data sets (pipelines Relatorio, RelDesossa, RelItemProducao)
    db::Query* Q_Relatorio;    // the order, its company, line and family
    db::Query* Q_Desossa;      // its raw materials
    db::Query* Q_ItemProducao; // the products it is to make

    // --- the report
    ui::report::Report* ppReport1;
    ui::report::Band* ppHeaderBand1;        // page header
    ui::report::Image* ppImage2;            // company logo (tag 1 once loaded)
    ui::report::Band* ppGroupHeaderBand3;   // group on ORIGEM: the order's header
    ui::report::Band* ppGroupFooterBand3;
    ui::report::SubReport* PedidoDesossa;   // "Matéria-Prima"
    ui::report::SubReport* ItensOrdemProducao; // "Produtos a Produzir"
    ui::report::Band* ppFooterBand2;        // page footer
    ui::report::Label* ppNomeUsuario;
    ui::Translator* siLang_RelatorioProgramacao;

    // --- handlers
    // Previews the current order; the preview is freed and the data sets closed also after an
    // error.
    void B_PrintClick();
    void ppReport1BeforePrint();
    void Q_RelatorioBeforeOpen();
    void Q_DesossaBeforeOpen();
    void Q_ItemProducaoBeforeOpen();
    void ppGroupHeaderBand3BeforePrint(const ui::report::PrintContext& ctx);
    void ppGroupFooterBand3BeforePrint();
    void ppFooterBand2BeforePrint();

    // Lays the report out as the preview does (opening the data sets that are closed).
    ui::report::Document prepare();

    // How many times the logo was read (0 or 1 per list screen).
    int logoLoads() const { return logoLoads_; }

private:
    void criaDados();
    void criaRelatorio();
    void criaMateriaPrima(ui::report::Report& r);
    void criaItens(ui::report::Report& r);
    void abreDados();
    void fechaDados();

    TF_ProgramacaoOrdemProducao& lista_;
    int logoLoads_ = 0;
};

} // namespace pcp
