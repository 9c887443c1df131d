#pragma once
// Ending and reactivating the production of the order the editor shows, and its closing records
// (OLVEN_PCP.TABELA_PCP_ENCERRAMENTO: E, a month-end closing while production goes on; F,
// production finished), used when the line closes orders while in elaboration.
//
// Every command runs all of its refusals first (its own, then the list's step with its lot
// sample pass), writes the audit line, and only then opens one transaction for all its writes,
// committed once; a failure rolls all of it back and the order row is read back as stored. Only
// the audit line and the lot sample marks stay.
//   end           [the F record and the weighings bound to it], the end date, the list's end
//                 writes, the inputs of the end, the yield rows (each under a savepoint: one that
//                 fails is skipped)
//   reactivation  the history resumed, the yield rows deleted, the list's reactivation writes
//   E record      the record and the weighings bound to it
//   deletion      (an F record of an ended order: the reactivation's writes) the record's
//                 computed inputs deleted, its typed inputs and weighings unbound, the record
//
// The closings dialog works on Q_Encerramento (shown through dsEncerramento) and calls
// inserirEncerramentoParcial, encerrarReabrirOP and excluiEncerramento.

#include "order/TAbaFechamento.h"
#include "platform/db/data_source.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"

#include <QDate>
#include <QObject>

class QAbstractButton;

namespace pcp {

class TF_ProgramacaoOrdemProducaoDetalhe;

class TEncerramentoParcial : public QObject {
    Q_OBJECT
public:
    TEncerramentoParcial(TF_ProgramacaoOrdemProducaoDetalhe& editor, TAbaFechamento& aba);

    // --- data sets
    db::Query* Q_Encerramento;
    db::UpdateSql* updEncerramento;
    db::DataSource* dsEncerramento;
    db::Query* Q_TabelaPcpEncerramento;
    db::DataSource* dsTabelaPCPEncerramento;
    db::Query* Q_ValidaEncerramento;
    db::Query* Q_ValidaProducao;
    db::Query* Q_ValidaEntradaProducao;
    db::Query* Q_UltimoHistorico;

    // --- commands
    void b_EncerrarFechamentoClick();
    void b_encerrarOpTendalClick();
    // Consumption of inputs of the order (or of its newest closing record).
    void SpeedButton2Click();

    // Ends production when the end command reads "end", reactivates it otherwise. False when
    // refused (or failed). `dataEncerramento` is the closings dialog's date, taken instead of the
    // date dialog's when the line closes orders while in elaboration.
    bool encerrarReabrirOP(const QDate& dataEncerramento = {});
    // A closing record of type `pTipoEncerramento` (E or F) at `pData`, after its checks, with
    // the order's weighings not yet bound bound to it, in a transaction of its own (or the one
    // open). False when refused.
    bool inserirEncerramentoParcial(const QString& pTipoEncerramento, const QDate& pData);
    // Deletes the current row of Q_Encerramento after its checks, at once. False when refused.
    bool excluiEncerramento();
    // The balance of a reclassification order: false (after the warning) when what was taken from
    // the origin products differs from what the destination products made.
    bool VerificaItensClassificar();
    // The return items of external processing all have their consumption type.
    bool VerificaTipoConsumoRetorno();

    // Opens the order's closing records (Q_Encerramento), newest first.
    void AbreEncerramentos();
    // Opens the closing choices of the inputs tabs and resets both selectors to "<Todos>".
    void AbreEscolhaEncerramento();

    // The end command's caption and mode: reactivate (or end) production.
    void setReativar(bool reativar);
    bool reativar() const { return reativar_; }

    // --- events of Q_Encerramento
    void Q_EncerramentoBeforeDelete();

private:
    enum class Etapa { Feito, Recusado, Cancelado };
    Etapa encerra(const db::Result& ordem, const QDate& ultimaProducao, const QDate& dataEncerramento);
    Etapa reativa(const db::Result& ordem);
    // The refusals of a closing record, in order; false after the message.
    bool verificaEncerramentoParcial(const QString& tipo, const QDate& data);
    // The record and the weighings' binding, inside the open transaction.
    void gravaEncerramentoParcial(const QString& tipo, const QDate& data);
    // The reactivation's writes inside the open transaction.
    void gravaReativacao();
    // The yield rows of the closing tab, each under a savepoint.
    void gravaRendimentos();
    // After a failed transaction: the order row as stored, the closing records as stored.
    void restauraOrdem();
    void expandeGrades();
    bool elaboracao() const;
    db::Field& campo(const char* name) const;
    db::Variant valor(const char* name) const;
    QString idTexto() const;
    void escolheEncerramento(const db::Variant& id, bool ambos);

    TF_ProgramacaoOrdemProducaoDetalhe& editor_;
    TAbaFechamento& aba_;
    bool reativar_ = false;
    // A deletion of an F record that reactivates the order: the list's checks already ran.
    bool excluindo_ = false;
};

} // namespace pcp
