#pragma once
// Release, weighing activation, mother order and inputs commands of the scheduling list:
//   btnLiberarOP   releases (or undoes the release of) every marked order, one confirmation and
//                  one permission login for all, through the order editor's release command;
//   AtivaDesativaEntrada / AtivaDesativaSaida   start or stop the weighing of an order's entries
//                  or exits (Q_ControleProducao's order); a hanging order's two sides together;
//   Q_TabelaMae    the mother order's writes (insert and modify) and defaults;
//   B_Insumos      the checks before the consumption of inputs of the current order;
//   SpeedButton1   the company's theoretical consumption of the base date.
//
// The release walk edits only marked rows and clears every mark, also when it ends with an
// error; a mark's post writes nothing. Each order's release is its own transaction (see
// TLiberacaoProgramacao): orders released before a refusal stay released.

#include "platform/db/query.h"
#include "platform/db/update_sql.h"

#include <QObject>
#include <QString>

namespace pcp {

class TF_ProgramacaoOrdemProducao;

class TLiberacaoAtivacao : public QObject {
    Q_OBJECT
public:
    explicit TLiberacaoAtivacao(TF_ProgramacaoOrdemProducao& lista);

    // One row for the order :id_tabela_pcp when it belongs to line :id_linha_producao, is not
    // cancelled and has an item (or hangs, ORIGEM 'T'): its weighing states SITUACAO_ENTRADA and
    // SITUACAO_SAIDA ('A' awaiting approval, 'I' running, 'F' stopped) and what the toggles read.
    db::Query* Q_ControleProducao;

    void btnLiberarOPClick();
    // Toggle the weighing side of Q_ControleProducao's order; `vValor` is not used.
    void AtivaDesativaEntrada(double vValor, const QString& vMotivo);
    void AtivaDesativaSaida(double vValor, const QString& vMotivo);
    // Opens Q_ControleProducao for `idTabelaPcp` on the list's chosen line.
    void AbreControleProducao(const db::Variant& idTabelaPcp);

    void btnOPMaeClick();
    void Q_TabelaMaeAfterInsert();
    void Q_TabelaMaeAfterPost();
    void B_InsumosClick();
    void SpeedButton1Click();

    static QString sqlControleProducao();

private:
    // ATIVA_DESATIVA for `lado` ('E' or 'S'), and for a hanging order also for the other side,
    // committed together.
    void ativaDesativa(const QString& lado, const QString& motivo);
    TF_ProgramacaoOrdemProducao& lista_;
};

} // namespace pcp
