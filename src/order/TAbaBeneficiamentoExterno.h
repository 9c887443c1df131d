#pragma once
// The order editor's tab "Beneficiamento Externo" (shown for orders of external-processing origin):
// the outside firm that does the order's work, the exit documents that ship the material to it
// and the entry documents that bring it back.
//
// Layout: the firm's panel on top (code, search, name), group "Remessa" with the order's shipment
// links (Q_Remessa, rows of OLVEN_PCP.TABELA_PCP_REM_BENEFICIAMENTO with their exit documents) and
// the items of each shipment, a splitter, group "Retorno" with the return links (Q_Retorno,
// OLVEN_PCP.TABELA_PCP_RET_BENEFICIAMENTO with their entry documents) and the returned items
// (Q_RetornoItens), whose cost type ("Tipo Custo") the user classifies.
//
// Links are written one by one as they are posted or deleted, independently of saving the order
// row. Storing a return classifies its unclassified items as raw material ('MP') in the same
// transaction as the link. While the order has a shipment its firm is fixed.
//
// The end of production asks TipoCustoRetornoPreenchido() whether every returned item has its
// cost type (when this tab is shown).

#include "order/TAba.h"
#include "platform/db/data_source.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"
#include "platform/ui/data_controls.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/toolbar.h"

#include <QLabel>

class QGroupBox;
class QSplitter;

namespace pcp {

class DBText;

namespace ui {
class Translator;
}

class TAbaBeneficiamentoExterno : public TAba {
    Q_OBJECT
public:
    explicit TAbaBeneficiamentoExterno(TF_ProgramacaoOrdemProducaoDetalhe& editor);
    ~TAbaBeneficiamentoExterno() override;

    // --- data sets (alias "Data_Base"; parameters the order and, for the two headers, its company)
    db::Query* Q_Remessa;
    db::UpdateSql* upd_Remessa;
    db::DataSource* DS_Remessa;
    db::Query* Q_RemessaItens;
    db::DataSource* DS_RemessaItens;
    db::Query* Q_Retorno;
    db::UpdateSql* upd_Retorno;
    db::DataSource* DS_Retorno;
    db::Query* Q_RetornoItens;
    db::UpdateSql* upd_RetornoItens;
    db::DataSource* DS_RetornoItens;

    // --- controls
    QWidget* pnlEntidadeTerceira;
    QLabel* lblEntidadeTerceira;
    ui::DBEdit* edtEntidadeTerceira;
    ui::ToolButton* btnEntidadeTerceira;
    DBText* txtEntidadeTerceira;
    QSplitter* splBeneficiamento;
    QGroupBox* gbRemessa;
    ui::GridView* cxGridRemessa;
    ui::GridView* cxGridRemessaItens;
    ui::ToolButton* btnAdicionaRemessa;   // "Inclui Item"
    ui::ToolButton* btnExcluiRemessa;     // "Exclui Item"
    QGroupBox* gbRetorno;
    ui::GridView* cxGridRetorno;
    ui::GridView* cxGridRetornoItens;
    ui::ToolButton* btnAdicionaRetorno;
    ui::ToolButton* btnExcluiRetorno;
    ui::Translator* siLang_TabBeneficiamento;

    // --- the outside firm
    void edtEntidadeTerceiraExit();
    void btnEntidadeTerceiraClick();
    // With a shipment the firm's code is read only (button-face colour) and its search disabled;
    // without one both are free again.
    void AplicaTravaEntidade();

    // --- shipments
    void btnAdicionaRemessaClick();
    void btnExcluiRemessaClick();
    // The "Documento" button of a shipment: the search, then NotaSaidaEscolhida with the choice.
    void btnDocumentoRemessaClick();
    // The exit document `chave` chosen for the current shipment: copied into it and posted.
    void NotaSaidaEscolhida(const db::Variant& chave);

    // --- returns
    void btnAdicionaRetornoClick();
    void btnExcluiRetornoClick();
    // The "Documento" button of a return: the search, then NotaEntradaEscolhida with the choice.
    void btnDocumentoRetornoClick();
    // The entry document `chave` chosen for the current return: copied into it, which stays in
    // edit until its return type is chosen.
    void NotaEntradaEscolhida(const db::Variant& chave);

    // --- the editor's save and close
    // Posts pending edits of shipments, returns and returned items (each written at once).
    void PostaPendentes();
    // For the end of production: posts a pending edit of the returned items and walks them; false
    // at the first without a cost type ("Tipo Custo"), which becomes the current item. The caller
    // shows its refusal.
    bool TipoCustoRetornoPreenchido();

    // --- hooks
    void Criada() override;
    void AbreDados() override;
    void SituacaoAplicada(bool livre) override;
    void Fechando() override;

private:
    void criaDados();
    void criaControles();
    void traduz();
    void Q_RemessaBeforeInsert();
    void Q_RemessaNewRecord();
    void Q_RemessaBeforePost();
    void Q_RemessaAfterPost();
    void Q_RemessaAfterOpen();
    void Q_RetornoNewRecord();
    void Q_RetornoBeforePost();
    void Q_RetornoAfterOpen();
    void Q_RetornoItensAfterPost();
    // Writes the return links' pending change and classifies the order's unclassified returned
    // items in one transaction; then reads the returned items again. A failure writes neither and
    // leaves a return just posted (`postado`) in edit.
    void gravaRetorno(bool postado);
    // Puts the order row, when it is being typed, into the database and back into edit.
    void gravaOrdem();
    // Posts a pending edit of `q`.
    static bool posta(db::Query* q);
    static bool editando(const db::Query* q);
    void abreItens(db::Query* q);
    [[noreturn]] void erro(const QString& texto);
};

} // namespace pcp
