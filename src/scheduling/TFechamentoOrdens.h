#pragma once
// The end, close and reopen commands of the scheduling list, over the orders ticked on the
// industrialized tab (SELECIONADO = 1), and the per-order steps the order editor calls too.
//
// Each walk collects the ticked orders first, then takes them one by one as the list's current
// row (the display frozen) and, however it ends, unfreezes and reopens the list on the order it
// started from.
//
// Transactions of one order:
//   closing / reopening  checks; the audit line (committed on its own); then one transaction:
//                        the server routine, the shortage check (closing), the webhook documents,
//                        commit. Stock falling short: message, the list of inputs, rollback, the
//                        walk goes on. Any other failure: rollback, the error goes on, the walk
//                        ends (the integration log keeps its rows).
//   end of production    refusals and the lot sample pass (sample marks and lot situations
//                        committed as written); the audit line; then one transaction: items,
//                        history, the list row, the technical sheet, commit.
// After a close or reopen the current row's stage columns are read back from the database, so
// that the row (and a save of the order editor working on it) matches what was stored.

#include "platform/db/query.h"
#include "platform/db/update_sql.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <functional>
#include <stdexcept>

class QAbstractButton;

namespace pcp {

class TF_ProgramacaoOrdemProducao;

// The closing left inputs without stock. Raised by the closing step right after the server's
// closing routine; it never leaves that step.
class EEstoqueConsumoNegativo : public std::runtime_error {
public:
    EEstoqueConsumoNegativo();
    QString message() const;
};

class TFechamentoOrdens : public QObject {
    Q_OBJECT
public:
    explicit TFechamentoOrdens(TF_ProgramacaoOrdemProducao& lista);

    // Pre-labels of an order that take part in lot sample collection, by separation lot and
    // label sequence; each changed row is written (and committed) at once.
    db::Query* Q_ValidaDestinoPreEtiqueta;
    db::UpdateSql* Upd_ValidaDestinoPreEtiqueta;

    // How an end or reactivation step of one order ended.
    enum class Passo {
        Feito,       // stored and committed
        Recusado,    // refused with a message; a walk goes on with the next order
        Interrompido // samples pending; a walk ends
    };

    // --- toolbar walks
    void b_fecharClick();
    void B_EncerrarClick();

    // --- per order (the list's current row)
    // Closes ("F") or reopens ("R") the order, then tells the ERP; when the ERP refuses, the
    // opposite operation undoes it (with all its checks).
    void FecharReabrirOP(const QString& operacao, QAbstractButton* btnFechar);
    // The checks and the server call; true only when the order was closed or reopened and
    // committed.
    bool FecharReabrirOPOriginal(const QString& operacao, QAbstractButton* btnFechar);
    // Ends the order's production at the given day. False when the walk is to end here.
    bool EncerrarReabrirOP(double vId_Tabela_PCP, const QDate& vDataEncerramentoOP);
    // The end ("E") or reactivation ("R") step of the current row: verificaEncerramento, the
    // audit line, then gravaEncerramento in a transaction of its own, committed.
    Passo encerrarReatiavarOP(const QString& operacao, QAbstractButton* btnFechar);
    // The step's refusals and, for an end, the lot sample pass: Feito when it may go on.
    Passo verificaEncerramento(const QString& operacao);
    // The step's audit line, committed on its own: written before its transaction opens.
    void gravaLogEncerramento(const QString& operacao);
    // The step's writes (items, history, the row, the technical sheet) inside the transaction
    // open on the shared connection; nothing is committed here.
    void gravaEncerramento(const QString& operacao, QAbstractButton* btnFechar);
    // The order's production was ended: situation C or an end date. False when the order does
    // not exist or cannot be read.
    bool OPEncerrada(double vIdTabelaPCP);

    // The lot sample pass of an order: marks the samples its separation lots still need and
    // tells the lots whether their samples were collected. False (after the message) when
    // samples are pending.
    bool validaColetaAmostras(const db::Variant& idTabelaPcp);

    // The last production day of orders (entry lots and deboning weighings) and their
    // consumption finalization; no production: an invalid day.
    struct UltimaProducao {
        QDate dia;
        db::Variant finalizacaoConsumo;
    };
    UltimaProducao ultimaProducao(const QList<qint64>& ordens);

    // Reads the current row's stage columns back from the database (see the head comment).
    void releEtapaOrdem();

    // The end step's reads as they are sent (the benchmark runs them raw).
    static QString sqlUltimaProducao();
    static QString sqlValidaDestinoPreEtiqueta();

private:
    struct Selecao {
        QList<qint64> ordens;
        QStringList semEncerramento, comEncerramento, comFechamento, semFechamento;
    };
    // The ticked orders of the list, in list order, read without moving.
    Selecao selecionadas() const;
    // Takes each order as the current row and runs `passo` on it while it says to go on; the
    // list comes back on the order it was on, also after an error.
    void percorre(const QList<qint64>& ordens, const std::function<bool()>& passo);
    void onPreEtiquetaAfterPost();
    db::Field& campo(const char* nome) const;

    TF_ProgramacaoOrdemProducao& lista_;
};

} // namespace pcp
