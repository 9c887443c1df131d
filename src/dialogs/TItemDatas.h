#pragma once
// The item editor's dates on "&Detalhes": the validity date (from the label date, or from the
// slaughter date when the product counts validity from slaughter), the order's slaughter dates
// (Q_DataAbateLote) and the traceability code (Q_Rastreabilidade, the server's
// PKG_PARAMETROS.FORMATA_COD_RASTREABILIDADE), and the slaughter-date print choice of
// reprocessing orders.

#include "platform/db/variant.h"

namespace pcp {

namespace db {
class Query;
}
class TF_ProgramacaoOrdemProducaoDetalheItem;

class TItemDatas {
public:
    explicit TItemDatas(TF_ProgramacaoOrdemProducaoDetalheItem& dialogo);

    db::Query* Q_Rastreabilidade;
    db::Query* Q_DataAbateLote;

    void MostraDataValidade();
    void AdrockDBDateTimeEdit3Exit();
    void AdrockDBDateTimeEdit4Exit();
    void spnDiasValidadeExit();
    void AbreDatasAbateOrdem();
    void AtualizaDataAbateItem();
    void CalculaRastreabilidade();
    void cbIMPRIME_RASTREABILIDADEClick();
    void DBCheckDataAbateProducaoClick();
    // The order's slaughter dates lock the slaughter date and the traceability code.
    bool possuiDatasAbate() const;

private:
    // Validity from slaughter (A) or from the label date.
    bool validadeSobreAbate() const;
    db::Variant dataBase() const;
    // Shows the validity date computed from `base`, or hides it (its text emptied).
    void exibeValidade(const db::Variant& base);

    TF_ProgramacaoOrdemProducaoDetalheItem& d_;
};

} // namespace pcp
