#pragma once
// The item editor's "&Parâmetros Adicionais" tab: storage chamber and address in the production
// warehouse of the line chosen on the scheduling list, the pallet label and its quantity, the
// tare override, and the destination line and process of automatic consumption in another order
// (Q_LinhaProducaoDestino, Q_ProcessoDestino, open only while that consumption is ticked).

namespace pcp {

namespace db {
class DataSource;
class Query;
class Variant;
} // namespace db
class TF_ProgramacaoOrdemProducaoDetalheItem;

class TItemParametros {
public:
    explicit TItemParametros(TF_ProgramacaoOrdemProducaoDetalheItem& dialogo);

    db::Query* Q_LinhaProducaoDestino;
    db::Query* Q_ProcessoDestino;
    db::DataSource* DS_LinhaProducaoDestino;
    db::DataSource* DS_ProcessoDestino;

    void B_CamaraClick();
    void DBEdit_CamaraExit();
    void B_EnderecoClick();
    void DBEdit_EnderecoExit();
    void HabilitaPallet(bool habilitar);
    void DBchkEtiquetaPalletClick();
    void cxDBRdUnidadePalletClick();
    void AjustaQuantidadePallet(bool forcar);
    void chkModificarTaraClick();
    void habilitaGeraConsumoAutomaticoOutraOP(bool status);
    void ckbGeraConsumoAutomaticoOutraOPClick();
    void cmbLinhaProducaoDestinoCloseUp();

private:
    // The production warehouse of the line chosen on the list.
    db::Variant almoxarifadoProducao() const;
    void abreProcessoDestino(const db::Variant& linha);

    TF_ProgramacaoOrdemProducaoDetalheItem& d_;
};

} // namespace pcp
