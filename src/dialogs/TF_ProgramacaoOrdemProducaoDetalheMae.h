#pragma once
// The mother-order editor ("Ordem de Produção Mãe"): the header of a mother order (the list's
// Q_TabelaMae), the member orders linked and unlinked on the first tab, and the members' raw
// materials, slaughter schedule, leftovers, items and inputs added up on the others. The list
// creates it once and opens it with NovoRegistro / AlteraRegistro on its Q_TabelaMae, vTipo set.

#include "framework/TF_DetailGrid5.h"
#include "platform/db/data_source.h"
#include "platform/db/update_sql.h"

#include <QLabel>
#include <QTabWidget>

namespace pcp {

namespace ui {
class DBEdit;
class DBDateEdit;
class GridView;
} // namespace ui
class DBText;
class TF_ProgramacaoOrdemProducao;

class TF_ProgramacaoOrdemProducaoDetalheMae : public TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_ProgramacaoOrdemProducaoDetalheMae(TF_ProgramacaoOrdemProducao& lista);

    QString vTipo; // the list kind of the row that opened the editor ("G", "P")

    // --- handlers
    void FormShow() override;
    void habilitaCampos(bool pHabilita);
    void atualizaGrids();
    void btnAddOPClick();
    void btnExcluiOPClick();
    void b_familiaClick();
    void edtFamiliaExit(QWidget* sender);
    void Q_OpRelacionadasAfterPost();

    // The base's save; while it runs, gravando() is true and the list's Q_TabelaMae leaves
    // applying and committing to it.
    void Grava() override;
    bool gravando() const { return gravando_; }

    // --- header
    DBText* txtOpMae;
    DBText* txtDataCriacao;
    DBText* txtUsuarioCriacao;
    DBText* dbtUserFechamento;
    ui::DBEdit* edtLinha;
    DBText* txtLinha;
    ui::ToolButton* b_linha;
    ui::DBEdit* edtDescricao;
    ui::DBDateEdit* edtDataProgramacao;
    ui::DBEdit* edtFamilia;
    ui::ToolButton* b_familia;
    DBText* txtFamilia;

    // --- tabs
    QTabWidget* pgItens;
    QWidget* tabOps;
    QWidget* tabMateriaPrima;
    QWidget* tabEscala;
    QWidget* tabSobras;
    QWidget* tabItensProduzir;
    QWidget* tabOutrosInsumos;
    ui::ToolButton* btnAddOP;
    ui::ToolButton* btnExcluiOP;
    ui::GridView* grdOP;
    ui::GridView* grdMateriaPrima;
    ui::GridView* grdEscala;
    ui::GridView* grdSobras;
    ui::GridView* cxGrid1DBBandedTableView1;
    ui::GridView* cxGridDBTableView1;

    // --- data sets
    db::DataSource* dsTabelaMae;
    db::Query* Q_OpRelacionadas;
    db::UpdateSql* UPD_OpRelacionadas;
    db::Query* Q_MateriaPrima;
    db::Query* Q_Sobras;
    db::Query* Q_ItensOP;
    db::Query* Q_Insumos;
    db::Query* Q_EscalaAbate;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Line values of the mother order.
    QString tipoProcesso() const;
    bool possuiEtapas() const;
    qint64 membros() const; // every member order, also those without a family
    void reabreMembros();
    void depoisDeVincular();
    // Posts the mother order being inserted or edited (its own save when the editor is not saving).
    void gravaMae();
    void traduz();

    TF_ProgramacaoOrdemProducao& lista_;
    bool gravando_ = false;
};

} // namespace pcp
