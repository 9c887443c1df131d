#pragma once
// The raw-material editor ("Detalhes Matéria-Prima"): one row of an order's raw materials, the
// order editor's Q_MateriaPrima, edited through the detail base's entry operations. The order
// editor creates it once (owner: the editor) and opens it from its raw-material commands:
//
//   F_ProgramacaoOrdemProducaoDetalheMateria->vSobra = false;       // true from the leftovers
//   F_ProgramacaoOrdemProducaoDetalheMateria->NovoRegistro(Q_MateriaPrima);
//
// The raw-material checks (they run in Q_MateriaPrima's events, whichever screen posts) read the
// leftover mode, the cost valuation of the row's origin and the row's slaughter-lot and terminal
// lists from here. On a refusal they focus the edit of the origin (DBEdit2), of the reception
// (DBEdit6) or of the slaughter date (AdrockDBDateTimeEdit4) while the editor shows.

#include "framework/TF_DetailGrid5.h"
#include "platform/db/data_source.h"
#include "platform/db/query.h"

namespace pcp {

class TF_ProgramacaoOrdemProducaoDetalheMateria : public TF_DetailGrid5 {
    Q_OBJECT
public:
    // `dsMateriaPrima`: the order editor's data source of its raw materials.
    TF_ProgramacaoOrdemProducaoDetalheMateria(QWidget* owner, db::DataSource* dsMateriaPrima);
    ~TF_ProgramacaoOrdemProducaoDetalheMateria() override;

    db::DataSource* DS_MateriaPrima;
    // Leftover mode: set by the caller before every show (the leftovers tab's commands).
    bool vSobra = false;

    // The cost-valuation text of an origin (:ID_PROCEDENCIA): DESCRITIVO_VALORIZACAO_CUSTO.
    db::Query* Q_DescricaoValorizacaoCusto;
    // Slaughter lots and weighing terminals of a raw material (:ID_ORDEM_PRODUCAO).
    db::Query* Q_LoteAbate;
    db::Query* Q_Terminal;

    // Opens Q_DescricaoValorizacaoCusto for `idProcedencia` and returns its text; empty without
    // an origin or for an unknown one.
    QString DescritivoValorizacaoCusto(const db::Variant& idProcedencia);
    // Opens the slaughter-lot and terminal lists of the raw material `idOrdemProducao`.
    void AbreListas(const db::Variant& idOrdemProducao);
    // Focuses one of the edits named above while the editor shows.
    void Foca(const QString& edit);
};

} // namespace pcp
