/*
 * Carries out the end, close and reopen commands of the production list, both on its current row
 * and as toolbar walks over the ticked orders. selecionadas sorts the ticked regular orders into
 * stage groups, and the click handlers check those groups and ask for confirmation. percorre then
 * locates each order in MainTable, runs one step on it, and reopens the list on the remembered row
 * afterwards. Closing and reopening (FecharReabrirOPOriginal) check the stored order, the line's
 * reopening window and the cost day, then call a database routine inside a transaction. Ending
 * (EncerrarReabrirOP, encerrarReatiavarOP, gravaEncerramento) checks the last production day and
 * the lot samples, then updates the items and the row, reading every field through campo from the
 * list's current record.
 */
#include "scheduling/TFechamentoOrdens.h"

#include "data/utilities.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheEncerramento.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoInsumosSemEstoque.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"
#include "webhooks/envia_webhooks.h"

#include <QAbstractButton>
#include <QPointer>
#include <cmath>
#include <memory>

namespace pcp {

namespace {

// Turns the UTF-8 literals, the accented message texts, into QString; Latin-1 conversion would
// garble them.
QString S(const char* s)
{
    return QString::fromUtf8(s);
}

// The form name written with every audit line, so close, reopen, end and reactivation logs all
// point at the list screen.
const char* const kFormulario = "F_ProgramacaoOrdemProducao";

// The order as closing and reopening check it: the reopening days of its line, its stage, the
// days since its closing above them, and what the cost day is taken from.
const char* const SQL_ORDEM_FECHAMENTO = R"SQL(/*PRG# 7173*/
SELECT COALESCE(L.REABERTURA_PRODUCAO, 0) AS REABERTURA_PRODUCAO, T.DATA_FECHAMENTO, T.USUARIO_FECHAMENTO,
       CAST(LOCALTIMESTAMP(0) AS DATE) AS HOJE,
       CASE WHEN T.DATA_FECHAMENTO IS NOT NULL
             AND CAST(CAST(LOCALTIMESTAMP(0) AS DATE) AS TIMESTAMP) - T.DATA_FECHAMENTO
                 > MAKE_INTERVAL(DAYS => CAST(COALESCE(L.REABERTURA_PRODUCAO, 0) AS INTEGER))
            THEN 1 ELSE 0 END AS PRAZO_EXCEDIDO,
       T.SITUACAO, T.OPERACAO, T.CODIGO_EMPRESA, T.DATA_PROGRAMACAO, T.DATA_ENCERRAMENTO
  FROM OLVEN_PCP.LINHA_PRODUCAO L
  JOIN OLVEN_PCP.TABELA_PCP T ON T.ID_LINHA_PRODUCAO = L.ID_LINHA_PRODUCAO
 WHERE T.ID_TABELA_PCP = :P_ID_TABELA_PCP)SQL";

// The cost base in force for the company today (the latest one when several are).
const char* const SQL_CRITERIO_CUSTO = R"SQL(SELECT B.CRITERIO_DATA_OP
  FROM OLVEN_CST.BASE_CUSTO B
 WHERE (B.ID_UNIDADE = :CODIGO_EMPRESA OR B.ID_UNIDADE_ABATE = :CODIGO_EMPRESA)
   AND CAST(LOCALTIMESTAMP(0) AS DATE) BETWEEN B.DATA_INICIAL AND COALESCE(B.DATA_FINAL, CAST(LOCALTIMESTAMP(0) AS DATE))
 ORDER BY B.DATA_INICIAL DESC
 LIMIT 1)SQL";

// A closed cost day of the company.
const char* const SQL_CUSTO_FECHADO = R"SQL(SELECT 1
  FROM (SELECT I.ID_UNIDADE, I.DATA, I.DATA_FECHAMENTO, I.USUARIO_FECHAMENTO FROM OLVEN_CST.INDUSTRIAL I
        UNION ALL
        SELECT A.ID_UNIDADE, A.DATA, A.DATA_FECHAMENTO, A.USUARIO_FECHAMENTO FROM OLVEN_CST.ABATE A) C
 WHERE C.ID_UNIDADE = :CODIGO_EMPRESA
   AND C.DATA >= :DIA AND C.DATA < CAST(:DIA AS TIMESTAMP) + INTERVAL '1 day'
   AND C.DATA_FECHAMENTO IS NOT NULL AND C.USUARIO_FECHAMENTO IS NOT NULL
 LIMIT 1)SQL";

// Both routines take the order and a closing record id; FecharReabrirOPOriginal passes the
// record's id only when the line closes orders in elaboration and a record exists, and 0
// otherwise.
const char* const SQL_FECHAR = "SELECT PKG_TABELA_PCP.FECHAR_ORDEM_PRODUCAO(:id_tabela_pcp, :id_tabela_pcp_encerramento)";
const char* const SQL_REABRIR = "SELECT PKG_TABELA_PCP.REABRIR_ORDEM_PRODUCAO(:id_tabela_pcp, :id_tabela_pcp_encerramento)";

// The last production day of orders: entry lots and deboning weighings, per consumption
// finalization (orders not finalized first).
const char* const SQL_ULTIMA_PRODUCAO = R"SQL(/*PRG# 7173*/
SELECT MAX(X.DIA) AS ULTIMA_PRODUCAO, X.DATA_FINALIZACAO_CONSUMO
  FROM (SELECT T.DATA_FINALIZACAO_CONSUMO, DATE_TRUNC('day', LE.DATA_PRODUCAO) AS DIA
          FROM OLVEN_PCP.TABELA_PCP T
          JOIN OLVEN_PCP.LOTE_ENTRADA LE ON LE.ID_TABELA_PCP = T.ID_TABELA_PCP
         WHERE T.ID_TABELA_PCP = ANY (CAST(:ORDENS AS NUMERIC[]))
           AND LE.CANCELADO = 0
           AND LE.ESPECIE_MOVIMENTO = 'PRD'
        UNION ALL
        SELECT T.DATA_FINALIZACAO_CONSUMO, DATE_TRUNC('day', PD.DATA_MOVIMENTO)
          FROM OLVEN_PCP.TABELA_PCP T
          JOIN OLVEN_PCP.ORDEM_PRODUCAO OP ON OP.ID_TABELA_PCP = T.ID_TABELA_PCP
          JOIN OLVEN_PEC.PESAGEM_DESOSSA PD ON PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO
         WHERE T.ID_TABELA_PCP = ANY (CAST(:ORDENS AS NUMERIC[]))) X
 GROUP BY X.DATA_FINALIZACAO_CONSUMO
 ORDER BY X.DATA_FINALIZACAO_CONSUMO NULLS FIRST)SQL";

// Reads the stored stage of one order at the start of an end step, so a change another session
// made since the list opened is seen before anything is written.
const char* const SQL_ORDEM_ENCERRAMENTO = R"SQL(SELECT T.DATA_FECHAMENTO, T.USUARIO_FECHAMENTO, T.DATA_ENCERRAMENTO, T.SITUACAO,
       T.DATA_FINALIZACAO_CONSUMO
  FROM OLVEN_PCP.TABELA_PCP T
 WHERE T.ID_TABELA_PCP = :ID_TABELA_PCP)SQL";

// The stage columns of a list row as the list query shows them.
const char* const SQL_ETAPA_ORDEM = R"SQL(/*PRG# 7173*/
SELECT T.SITUACAO,
       CAST(CASE T.SITUACAO WHEN 'A' THEN 'Ativa' WHEN 'C' THEN 'Concluída' WHEN 'P' THEN 'Pausa'
                            WHEN 'W' THEN 'Ag.Aprovação' WHEN 'X' THEN 'Cancelada' END AS VARCHAR(20)) AS DESCRICAO_SITUACAO,
       CAST(TO_CHAR(T.DATA_ENCERRAMENTO, 'DD/MM/YYYY HH24:MI:SS') AS VARCHAR(19)) AS DATA_ENCERRAMENTO,
       T.DATA_ENCERRAMENTO AS DT_ENC_EXIBICAO, T.DATA_FECHAMENTO, T.USUARIO_FECHAMENTO, T.DATA_FINALIZACAO_CONSUMO,
       T.LIBERADO,
       CASE WHEN T.ORIGEM = 'I' AND T.DATA_ENCERRAMENTO IS NOT NULL THEN 1 ELSE 0 END AS SITUACAO_ENCERRADO,
       CASE WHEN T.ORIGEM = 'I' AND T.DATA_FECHAMENTO IS NOT NULL AND T.USUARIO_FECHAMENTO IS NOT NULL THEN 1 ELSE 0 END
           AS SITUACAO_FECHAMENTO
  FROM OLVEN_PCP.TABELA_PCP T
 WHERE T.ID_TABELA_PCP = :ID_TABELA_PCP)SQL";

// Pre-labels of the order's products that a sampling destination asks for: the destination of
// the sales order of the order's first item of that product (a product the order makes twice
// counts its labels once), products weighed before labelling, lots with their weight and
// sample counts.
const char* const SQL_VALIDA_DESTINO_PRE_ETIQUETA = R"SQL(/*PRG# 7173*/
SELECT D.COLETA_PRIMEIRA_CAIXA_LOTE, D.COLETA_ALEATORIA_CAIXA_LOTE, D.COLETA_ULTIMA_CAIXA_LOTE,
       D.QTDE_CAIXA_COLETA_LOTE,
       PE.PESO_LIQUIDO, PE.AMOSTRA, PE.AMOSTRA_AUTOMATICA, PE.SEQUENCIA_ETIQUETA, PE.ID_PRE_ETIQUETA,
       PE.DATA_COLETA_AMOSTRA, PE.DATA_SEPARACAO_AMOSTRA, PE.USER_SEPARACAO_AMOSTRA, PE.ULTIMA_ETIQUETA_LOTE,
       PE.AMOSTRA_SETADA_ENC_OP,
       P.CODIGO_PRODUTO,
       LS.ID_LOTE_SEPARACAO, LS.PESO_LIMITE_LOTE,
       SUM(PE.PESO_LIQUIDO) OVER (PARTITION BY LS.ID_LOTE_SEPARACAO) AS PESO_LOTE,
       COUNT(CASE WHEN PE.AMOSTRA = 'S' THEN 1 END) OVER (PARTITION BY LS.ID_LOTE_SEPARACAO) AS QTDE_AMOSTRA_LOTE,
       SUM(PE.AMOSTRA_AUTOMATICA) OVER (PARTITION BY LS.ID_LOTE_SEPARACAO) AS TOTAL_AMOSTRA_AUTOMATICA
  FROM (SELECT DISTINCT ON (I.SEQUENCIAL_PRODUTO) I.ID_TABELA_PCP, I.SEQUENCIAL_PRODUTO, I.ID_ORDEM_VENDA
          FROM OLVEN_PCP.ITEM_TABELA_PCP I
         WHERE I.ID_TABELA_PCP = :ID_TABELA_PCP
           AND I.ID_ORDEM_VENDA IS NOT NULL
         ORDER BY I.SEQUENCIAL_PRODUTO, I.ID_ITEM_TABELA_PCP) I
  JOIN OLVEN_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = I.ID_ORDEM_VENDA
  JOIN OLVEN_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE
  JOIN OLVEN_PCP.PRE_ETIQUETA PE ON PE.ID_TABELA_PCP = I.ID_TABELA_PCP AND PE.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
  JOIN OLVEN_PCP.LOTE_SEPARACAO LS ON LS.ID_LOTE_SEPARACAO = PE.ID_LOTE_SEPARACAO
  JOIN OLVEN_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
 WHERE P.UTILIZA_PRE_PESAGEM = 1
   AND D.UTILIZA_COLETA_LOTE = 1
 ORDER BY LS.ID_LOTE_SEPARACAO, PE.SEQUENCIA_ETIQUETA)SQL";

// Modify SQL of the pre-label query's cached updates; the row is found by its old ID_PRE_ETIQUETA
// value.
const char* const SQL_UPD_PRE_ETIQUETA = R"SQL(UPDATE OLVEN_PCP.PRE_ETIQUETA
   SET AMOSTRA = :AMOSTRA,
       AMOSTRA_AUTOMATICA = :AMOSTRA_AUTOMATICA,
       DATA_SEPARACAO_AMOSTRA = :DATA_SEPARACAO_AMOSTRA,
       USER_SEPARACAO_AMOSTRA = :USER_SEPARACAO_AMOSTRA,
       ULTIMA_ETIQUETA_LOTE = :ULTIMA_ETIQUETA_LOTE,
       AMOSTRA_SETADA_ENC_OP = :AMOSTRA_SETADA_ENC_OP
 WHERE ID_PRE_ETIQUETA = :OLD_ID_PRE_ETIQUETA)SQL";

// Lots of the list's key 11: all finished, or, with samples pending, open unless pending.
const char* const SQL_SITUACAO_LOTES = R"SQL(UPDATE OLVEN_PCP.LOTE_SEPARACAO
   SET SITUACAO = :SITUACAO
 WHERE ID_LOTE_SEPARACAO IN (SELECT C.NUMERO FROM OLVEN.CLAUSULA_IN C WHERE C.CHAVE = 11)
   AND (:SITUACAO = 'F' OR SITUACAO <> 'I'))SQL";

// Joins order numbers for the messages; {"12", "15"} gives "12, 15".
QString listaIds(const QStringList& ids)
{
    return ids.join(QStringLiteral(", "));
}

// Integer text of a numeric id held as a double, rounded first, so 1234.0 shows as "1234".
QString numero(const db::Variant& v)
{
    return QString::number(qint64(std::llround(v.toDouble())));
}

// Half to even, as the lot weights are rounded.
double arredonda(double v)
{
    // Under the default rounding mode nearbyint sends ties to the even neighbour: 2.5 gives 2 and
    // 3.5 gives 4.
    return std::nearbyint(v);
}

// The caption a close button shows and the state behind it, put back after a failure.
struct Legenda {
    // Held as a QPointer, so restaura does nothing when the button was destroyed in the meantime.
    QPointer<QAbstractButton> botao;
    QString texto;
    TF_ProgramacaoOrdemProducao::EstadoFechar estado;
    // Captured before the routine runs; a null button gives an empty text and only the state is
    // read.
    Legenda(TF_ProgramacaoOrdemProducao& lista, QAbstractButton* b)
        : botao(b), texto(b ? b->text() : QString()), estado(lista.estadoFechar(b))
    {
    }
    // The state is set first and the text afterwards, so the remembered text wins even when
    // setEstadoFechar writes its own caption.
    void restaura(TF_ProgramacaoOrdemProducao& lista) const
    {
        if (!botao) return;
        lista.setEstadoFechar(botao, estado);
        botao->setText(texto);
    }
};

// Rolls back only when a transaction is open, and swallows an error of the rollback itself so that
// the caller's original exception is the one that propagates.
void rollbackSilencioso(db::Database& base)
{
    if (!base.inTransaction()) return;
    try {
        base.rollback();
    } catch (...) {
    }
}

} // namespace

// Hands out the SQL text unchanged, for callers that run it outside this class.
QString TFechamentoOrdens::sqlUltimaProducao()
{
    return QString::fromUtf8(SQL_ULTIMA_PRODUCAO);
}

// Hands out the SQL text unchanged, for callers that run it outside this class.
QString TFechamentoOrdens::sqlValidaDestinoPreEtiqueta()
{
    return QString::fromUtf8(SQL_VALIDA_DESTINO_PRE_ETIQUETA);
}

// Thrown inside the close transaction when consumed inputs lack stock; FecharReabrirOPOriginal
// catches it by type to show the shortage list before rolling back.
EEstoqueConsumoNegativo::EEstoqueConsumoNegativo()
    : std::runtime_error("Não possui estoque disponível para alguns insumos consumidos! Por favor, verifique!")
{
}

QString EEstoqueConsumoNegativo::message() const
{
    return QString::fromUtf8(what());
}

// Parented to the list, so the commands and their queries go with it. The pre-label query uses
// cached updates written through Upd_ValidaDestinoPreEtiqueta, and afterPost applies them at every
// post.
TFechamentoOrdens::TFechamentoOrdens(TF_ProgramacaoOrdemProducao& lista) : QObject(&lista), lista_(lista)
{
    setObjectName(QStringLiteral("FechamentoOrdens"));
    Q_ValidaDestinoPreEtiqueta = new db::Query(this);
    Q_ValidaDestinoPreEtiqueta->setObjectName(QStringLiteral("Q_ValidaDestinoPreEtiqueta"));
    Q_ValidaDestinoPreEtiqueta->setSql(QString::fromUtf8(SQL_VALIDA_DESTINO_PRE_ETIQUETA));
    Q_ValidaDestinoPreEtiqueta->setCachedUpdates(true);
    Upd_ValidaDestinoPreEtiqueta = new db::UpdateSql(this);
    Upd_ValidaDestinoPreEtiqueta->setObjectName(QStringLiteral("Upd_ValidaDestinoPreEtiqueta"));
    Upd_ValidaDestinoPreEtiqueta->setModifySql(QString::fromUtf8(SQL_UPD_PRE_ETIQUETA));
    Q_ValidaDestinoPreEtiqueta->setUpdateObject(Upd_ValidaDestinoPreEtiqueta);
    Q_ValidaDestinoPreEtiqueta->afterPost = [this](db::Query&) { onPreEtiquetaAfterPost(); };
}

// Every field this class reads comes from MainTable's current record, so each step works on
// whatever row locate or the user left current.
db::Field& TFechamentoOrdens::campo(const char* nome) const
{
    return lista_.MainTable->fieldByName(QString::fromLatin1(nome));
}

// Writes each posted pre-label at once and clears the cache, so the second open in
// validaColetaAmostras sees the marks just stored.
void TFechamentoOrdens::onPreEtiquetaAfterPost()
{
    Q_ValidaDestinoPreEtiqueta->applyUpdates();
    Q_ValidaDestinoPreEtiqueta->commitUpdates();
}

// --- walks ---------------------------------------------------------------------------------------

TFechamentoOrdens::Selecao TFechamentoOrdens::selecionadas() const
{
    Selecao s;
    db::Query* q = lista_.MainTable;
    // With the list closed all groups stay empty; the click handlers then return quietly at their
    // own active check.
    if (!q->active()) return s;
    const int fSel = q->fieldIndex(QStringLiteral("SELECIONADO"));
    const int fId = q->fieldIndex(QStringLiteral("ID_TABELA_PCP"));
    const int fMae = q->fieldIndex(QStringLiteral("TABELA_MAE"));
    const int fEnc = q->fieldIndex(QStringLiteral("DATA_ENCERRAMENTO"));
    const int fFech = q->fieldIndex(QStringLiteral("DATA_FECHAMENTO"));
    for (int r = 0; r < q->rowCount(); ++r) {
        // Only ticked rows (SELECIONADO 1) that are not mother-order rows (TABELA_MAE 0) count; a
        // ticked mother row is ignored.
        if (q->valueAt(r, fSel).toInt() != 1 || q->valueAt(r, fMae).toInt() != 0) continue;
        const db::Variant id = q->valueAt(r, fId);
        const QString texto = numero(id);
        // Each order lands in ordens and in one end group and one close group. An empty or null
        // DATA_ENCERRAMENTO counts as not ended, while for DATA_FECHAMENTO only null counts as not
        // closed.
        s.ordens << id.toInt();
        (q->valueAt(r, fEnc).isNullOrEmpty() ? s.semEncerramento : s.comEncerramento) << texto;
        (q->valueAt(r, fFech).isNull() ? s.semFechamento : s.comFechamento) << texto;
    }
    return s;
}

void TFechamentoOrdens::percorre(const QList<qint64>& ordens, const std::function<bool()>& passo)
{
    db::Query* q = lista_.MainTable;
    // The current order is remembered only on a regular order row, so the list comes back to it;
    // an empty list or a mother-order row remembers nothing.
    const db::Variant lembrada = q->isEmpty() || q->fieldByName(QStringLiteral("TABELA_MAE")).asInteger() != 0
                                     ? db::Variant()
                                     : q->fieldByName(QStringLiteral("ID_TABELA_PCP")).value();
    // What was ticked is known; a pending edit of the row (the ticks) goes with the list.
    if (q->state() == db::Query::State::Edit || q->state() == db::Query::State::Insert) q->cancel();
    // Turns the controls back on, reopens the list on the remembered order and refreshes
    // b_fechar's caption; runs on normal and on exceptional exit.
    auto volta = [&] {
        q->enableControls();
        lista_.reabreLista(lembrada);
        lista_.setarCaptionBotaoFechar(lista_.b_fechar);
    };
    // The controls are off while locate moves from order to order, so grids and planner do not
    // follow each step.
    q->disableControls();
    try {
        for (const qint64 id : ordens) {
            // The locate matches the id together with TABELA_MAE 0, so a mother-order row is never
            // taken; an order no longer in the list is skipped without a message. A step returning
            // false ends the walk, leaving the later orders untouched.
            if (!q->locate(QStringLiteral("ID_TABELA_PCP;TABELA_MAE"), {db::Variant(id), db::Variant(0)})) continue;
            if (!passo()) break;
        }
    } catch (...) {
        // A failure inside volta is swallowed, so the step's exception rather than the reopen's
        // reaches the caller.
        try {
            volta();
        } catch (...) {
        }
        throw;
    }
    volta();
}

// Checks in this order: every ticked order must be ended, then all open when closing or all closed
// when reopening, then the list must have rows and an order must be ticked. Ticks on 10 (ended,
// open) and 11 (not ended) stop at the first message, naming 11.
void TFechamentoOrdens::b_fecharClick()
{
    const Selecao s = selecionadas();
    if (!s.semEncerramento.isEmpty()) {
        ui::MessageDlg(S("Atenção! A(s) Ordem(ns) de Produção ") + listaIds(s.semEncerramento)
                           + S(" não esta(ão) encerrada(s). Por favor, verifique!"),
                       ui::MsgType::Error, ui::Button::Ok);
        return;
    }
    // The mode is the stage behind the caption, whatever language the caption is in.
    const TF_ProgramacaoOrdemProducao::EstadoFechar estado = lista_.estadoFechar(lista_.b_fechar);
    // estadoFechar reads the state stored for b_fechar, not its translated text, so the mode is
    // right in any language; the partial states count like their full forms.
    const bool fechar = estado == TF_ProgramacaoOrdemProducao::EstadoFechar::Fechar
                        || estado == TF_ProgramacaoOrdemProducao::EstadoFechar::FecharParcial;
    if (fechar && !s.comFechamento.isEmpty()) {
        ui::MessageDlg(S("Atenção! A(s) Ordem(ns) de Produção ") + listaIds(s.comFechamento)
                           + S(" selecionadas já estão fechadas. Por favor, verifique!"),
                       ui::MsgType::Error, ui::Button::Ok);
        return;
    }
    if (!fechar && !s.semFechamento.isEmpty()) {
        ui::MessageDlg(S("Atenção! A(s) Ordem(ns) de Produção ") + listaIds(s.semFechamento)
                           + S(" selecionadas já estão abertas. Por favor, verifique!"),
                       ui::MsgType::Error, ui::Button::Ok);
        return;
    }
    if (!lista_.MainTable->active() || lista_.MainTable->isEmpty()) return;
    if (s.ordens.isEmpty()) {
        ui::MessageDlg(S("Atenção! É necessário selecionar ao menos uma O.P. para Fechar!"), ui::MsgType::Error,
                       ui::Button::Ok);
        return;
    }
    const QString pergunta = fechar ? S("Deseja Fechar a(s) Ordem(ns) de Produção selecionada(s) ?")
                                    : S("Deseja Reabrir a(s) Ordem(ns) de Produção selecionada(s) ?");
    if (ui::MessageDlg(pergunta, ui::MsgType::Confirmation, ui::Button::Yes | ui::Button::No) != ui::mrYes) return;
    const QString operacao = fechar ? QStringLiteral("F") : QStringLiteral("R");
    // Each step returns true, so a refused order shows its message and the walk goes on; only an
    // exception, passed on by percorre, stops it.
    percorre(s.ordens, [&] {
        FecharReabrirOP(operacao, lista_.b_fechar);
        return true;
    });
}

void TFechamentoOrdens::B_EncerrarClick()
{
    const Selecao s = selecionadas();
    // Closed orders are reported before already ended ones; either group refuses the whole
    // selection.
    if (!s.comFechamento.isEmpty()) {
        ui::MessageDlg(S("Atenção! A(s) Ordem(ns) de Produção ") + listaIds(s.comFechamento)
                           + S(" já esta(ão) fechada(s). Por favor, verifique!"),
                       ui::MsgType::Error, ui::Button::Ok);
        return;
    }
    if (!s.comEncerramento.isEmpty()) {
        ui::MessageDlg(S("Atenção! A(s) Ordem(ns) de Produção ") + listaIds(s.comEncerramento)
                           + S(" já esta(ão) encerrada(s). Por favor, verifique!"),
                       ui::MsgType::Error, ui::Button::Ok);
        return;
    }
    if (!lista_.MainTable->active() || lista_.MainTable->isEmpty()) return;
    if (s.ordens.isEmpty()) {
        ui::MessageDlg(S("Atenção! É necessário selecionar ao menos uma O.P. para Encerrar!"), ui::MsgType::Error,
                       ui::Button::Ok);
        return;
    }
    if (ui::MessageDlg(S("Deseja Encerrar a(s) Ordem(ns) de Produção? "), ui::MsgType::Confirmation,
                       ui::Button::Yes | ui::Button::No)
        != ui::mrYes)
        return;

    // The last production day is taken over all ticked orders at once. With several finalization
    // groups the first row decides, which is the orders without consumption finalization when
    // there are any.
    const UltimaProducao ultima = ultimaProducao(s.ordens);
    // The proposal follows the current row's line.
    QDate proposta;
    // When the current row's line makes the production day equal to the schedule, the proposal is
    // that row's scheduled date and the dialog field is locked.
    const bool igualProgramacao = campo("DATA_PRODUCAO_IGUAL_PROGRAM").asInteger() == 1;
    if (igualProgramacao) proposta = campo("DATA_PROGRAMACAO").value().toDateTime().date();
    else proposta = ultima.dia;
    // With neither a production day nor a schedule date, the proposal is the server's current
    // date.
    if (!proposta.isValid()) proposta = DataHoraServidor().date();
    QDate dia;
    {
        // The dialog lives in its own block, so it is gone before the walk starts; cancelling
        // leaves dia invalid, and nothing is done.
        TF_ProgramacaoOrdemProducaoDetalheEncerramento dialogo(&lista_);
        dialogo.edtDataEncerramento->setValue(proposta);
        // The date can be edited only when the line's rule is "M" (not before the last
        // production); under any other rule the proposal stands.
        dialogo.edtDataEncerramento->setEnabled(!igualProgramacao
                                                && campo("VALIDA_DATA_ENCERRAMENTO_OP").asString() == QLatin1String("M"));
        dialogo.showModal();
        if (dialogo.vConfirma) dia = dialogo.edtDataEncerramento->value();
    }
    if (!dia.isValid()) return;
    // The same day goes to every ticked order; each step reads its id from the row percorre has
    // just located.
    percorre(s.ordens, [&] { return EncerrarReabrirOP(campo("ID_TABELA_PCP").asFloat(), dia); });
}

// --- closing and reopening -----------------------------------------------------------------------

void TFechamentoOrdens::FecharReabrirOP(const QString& operacao, QAbstractButton* btnFechar)
{
    // The ERP's resource for the order.
    const QString operacaoOrdem = campo("OPERACAO").asString();
    // The resource is picked by operation first (C gives riRECLASSIFICACAO with extra "OP", R
    // gives riREPROCESSO), then by process type (D riDESOSSA, T riQUARTEIO), and riABATE
    // otherwise.
    const QString tipo = campo("TIPO_PROCESSO").asString();
    TRecursoIntegracaoProtheus recurso = TRecursoIntegracaoProtheus::riABATE;
    QString extra;
    if (operacaoOrdem == QLatin1String("C")) {
        recurso = TRecursoIntegracaoProtheus::riRECLASSIFICACAO;
        extra = QStringLiteral("OP");
    } else if (operacaoOrdem == QLatin1String("R")) {
        recurso = TRecursoIntegracaoProtheus::riREPROCESSO;
    } else if (tipo == QLatin1String("D")) {
        recurso = TRecursoIntegracaoProtheus::riDESOSSA;
    } else if (tipo == QLatin1String("T")) {
        recurso = TRecursoIntegracaoProtheus::riQUARTEIO;
    }
    // The key is the order's integer id as text; an id of 1234.0 gives "1234".
    const QString chave = numero(campo("ID_TABELA_PCP").value());
    const bool fechar = operacao == QLatin1String("F");

    // A refused operation stops here and the integration is not called; with the integration
    // inactive, the local change stands alone.
    if (!FecharReabrirOPOriginal(operacao, btnFechar)) return;
    if (!IntegracaoProtheusAtiva()) return;
    // The third argument is 0 for a close and 2 for a reopen. When the integration call reports
    // failure, the opposite local operation runs with the same button, returning the order to its
    // earlier stage.
    if (!ExecutaRecursoIntegracao(recurso, chave, fechar ? 0 : 2, extra))
        FecharReabrirOPOriginal(fechar ? QStringLiteral("R") : QStringLiteral("F"), btnFechar);
}

// Returns true when the operation was stored, false after a refusal message or a stock shortage;
// it throws when the order is missing or anything inside the transaction fails.
bool TFechamentoOrdens::FecharReabrirOPOriginal(const QString& operacao, QAbstractButton* btnFechar)
{
    db::Database& base = lista_.MainTable->database();
    const db::Variant id = campo("ID_TABELA_PCP").value();
    const QString idTexto = numero(id);
    const bool fechar = operacao == QLatin1String("F");

    // 1. The order and its line as they are stored.
    const db::Result ordem = base.exec(QString::fromUtf8(SQL_ORDEM_FECHAMENTO), {{QStringLiteral("P_ID_TABELA_PCP"), id}});
    // An order deleted since the list was read is an error rather than a refusal, so a walk stops
    // on it.
    if (ordem.rowCount() == 0) throw AppError(S("Ordem de Produção %1 não encontrada.").arg(idTexto));
    auto valor = [&](const char* coluna) { return ordem.value(0, QString::fromLatin1(coluna)); };
    const bool fechada = !valor("DATA_FECHAMENTO").isNull();

    // 2. Reopening window of the line.
    if (fechada && valor("PRAZO_EXCEDIDO").toInt() == 1) {
        // Refuses close and reopen alike for an order closed longer than its line allows. With
        // REABERTURA_PRODUCAO 3, a closing four days earlier at 10:00 lies 3 days 14 hours before
        // today's midnight, above 3 days, so PRAZO_EXCEDIDO is 1; three days earlier at 10:00
        // gives 2 days 14 hours, so 0.
        ui::MessageDlg(S("Não é possível Reativar a Produção, pois só é permitido reativar produções encerradas a menos de ")
                           + numero(valor("REABERTURA_PRODUCAO"))
                           + S(" dias! Verifique no cadastro de Linha de Produção!"),
                       ui::MsgType::Error, ui::Button::Ok);
        return false;
    }
    // 3. Closed already.
    if (fechar && fechada && !valor("USUARIO_FECHAMENTO").isNullOrEmpty()) {
        ui::MessageDlg(S("Operação não permitida! A Ordem de Produção >> ") + idTexto
                           + S(" << ja está fechada. Por favor, verifique!"),
                       ui::MsgType::Information, ui::Button::Ok);
        // The stored order is closed though the button offered a close, so the button is switched
        // to Reabrir and the next click reopens it.
        lista_.setEstadoFechar(btnFechar, TF_ProgramacaoOrdemProducao::EstadoFechar::Reabrir);
        return false;
    }
    // 4. Production ended (or, closing while in elaboration, a closing record there).
    db::Query* status = lista_.Q_StatusEncerramentoParcial;
    // Reloads the order's latest closing record; temRegistro tells whether a partial closing
    // exists for it.
    status->close();
    status->paramByName(QStringLiteral("id_tabela_pcp")).setValue(id);
    status->open();
    const bool temRegistro = !status->isEmpty();
    // PERMITE_FECHAR_OP_ELABORACAO of the selected line, or 0 when no line is current.
    const int permite = lista_.Q_Empresa->active() && !lista_.Q_Empresa->isEmpty()
                            ? int(lista_.Q_Empresa->fieldByName(QStringLiteral("PERMITE_FECHAR_OP_ELABORACAO")).asInteger())
                            : 0;
    // With permite 0 the order must be concluded (C); with permite 1 it needs a closing record
    // instead, whatever its situation. Any other value of permite passes this check.
    if ((valor("SITUACAO").toString() != QLatin1String("C") && permite == 0) || (permite == 1 && !temRegistro)) {
        ui::MessageDlg(S("É Necessário Encerrar a Ordem de Produção!"), ui::MsgType::Warning, ui::Button::Ok);
        return false;
    }
    // 5-7. The cost day the order falls on may not be closed.
    const db::Variant empresa = valor("CODIGO_EMPRESA");
    // The criterion of the company's cost base in force today; an empty value when there is none.
    const QString criterio =
        base.scalar(QString::fromUtf8(SQL_CRITERIO_CUSTO), {{QStringLiteral("CODIGO_EMPRESA"), empresa}}).toString();
    db::Variant referencia;
    // The cost day is the schedule date under criterion P. Otherwise it is the end date when the
    // line does not close in elaboration, or the closing record's end date when it does and one
    // exists; in any other case there is no day and the cost check is skipped.
    if (criterio == QLatin1String("P")) referencia = valor("DATA_PROGRAMACAO");
    else if (permite == 0) referencia = valor("DATA_ENCERRAMENTO");
    else if (temRegistro) referencia = status->fieldByName(QStringLiteral("DATA_ENCERRAMENTO")).value();
    const QDate dia = referencia.toDateTime().date();
    // The test covers the whole day from midnight, in the industrial and the slaughter cost tables
    // alike.
    if (dia.isValid()
        && base.exec(QString::fromUtf8(SQL_CUSTO_FECHADO),
                     {{QStringLiteral("CODIGO_EMPRESA"), empresa}, {QStringLiteral("DIA"), QDateTime(dia, QTime(0, 0))}})
                   .rowCount()
               > 0) {
        ui::MessageDlg((fechar ? S("A Ordem de Produção não pode ser finalizada pois o custo do dia ")
                               : S("A Ordem de Produção não pode ser reaberta pois o custo do dia "))
                           + dia.toString(QStringLiteral("dd/MM/yyyy"))
                           + S(" foi fechado. Entre em contato com a área de custos!"),
                       ui::MsgType::Error, ui::Button::Ok);
        return false;
    }

    // 8-10. The audit line on its own; then the routine, the shortage check and the documents in
    // one transaction.
    const Legenda legenda(lista_, btnFechar);
    // The button's caption and state are captured before anything changes them, for restaura on
    // every failure path; the audit line is written before the transaction begins.
    GravaLogAuditoria((fechar ? S("(Fechamento) - Ordem de Produção: ") : S("(Reabertura) - Ordem de Produção: ")) + idTexto,
                      QStringLiteral("UPDATE"), QString::fromLatin1(kFormulario));
    // A closing record id is passed only when the line closes in elaboration and a record exists;
    // otherwise the routine gets 0.0.
    const db::Variant encerramento =
        permite != 0 && temRegistro ? db::Variant(status->fieldByName(QStringLiteral("ID_TABELA_PCP_ENCERRAMENTO")).asFloat())
                                    : db::Variant(0.0);
    const QString operacaoOrdem = valor("OPERACAO").toString();
    // With a caller's transaction already open, this method neither starts nor commits one, so the
    // caller decides the commit; rollbackSilencioso still rolls back whatever transaction is open
    // when something fails.
    const bool propria = !base.inTransaction();
    if (propria) base.startTransaction();
    std::unique_ptr<TF_ProgramacaoOrdemProducaoInsumosSemEstoque> semEstoque;
    try {
        const db::Params params{{QStringLiteral("id_tabela_pcp"), id}, {QStringLiteral("id_tabela_pcp_encerramento"), encerramento}};
        if (!fechar) {
            base.exec(QString::fromLatin1(SQL_REABRIR), params);
            // The webhook runs inside the transaction, so its failure undoes the reopen as well.
            EnviaWebhooksOP(base, idTexto, QStringLiteral("D"), operacaoOrdem, id.toInt());
        } else {
            base.exec(QString::fromLatin1(SQL_FECHAR), params);
            // The shortage check runs after the close routine, in the same transaction, so it sees
            // the closing's consumption; a shortage throws and undoes the close.
            semEstoque = std::make_unique<TF_ProgramacaoOrdemProducaoInsumosSemEstoque>(&lista_);
            if (semEstoque->VerificaInsumosSemEstoque()) throw EEstoqueConsumoNegativo();
            // Released once nothing lacks stock, before the webhook runs.
            semEstoque.reset();
            EnviaWebhooksOP(base, idTexto, QStringLiteral("I"), operacaoOrdem, id.toInt());
        }
        if (propria) base.commit();
    } catch (const EEstoqueConsumoNegativo& e) {
        // The list lives in the transaction: it is shown before the rollback.
        try {
            // After the user dismisses the shortage list, the caption is restored and the
            // transaction rolled back; false tells FecharReabrirOP to skip the integration while a
            // walk goes on.
            ui::MessageDlg(e.message(), ui::MsgType::Error, ui::Button::Ok);
            semEstoque->showModal();
        } catch (...) {
            // An error while showing the shortage gets the same cleanup and is then passed on.
            semEstoque.reset();
            legenda.restaura(lista_);
            rollbackSilencioso(base);
            throw;
        }
        semEstoque.reset();
        legenda.restaura(lista_);
        rollbackSilencioso(base);
        return false;
    } catch (...) {
        // A refusal of the service, of the routine or of the commit: nothing of it stays.
        semEstoque.reset();
        legenda.restaura(lista_);
        rollbackSilencioso(base);
        throw;
    }

    // 11. The row as stored now, and the caption for it.
    releEtapaOrdem();
    // releEtapaOrdem has just refreshed the row's stage columns from the database, so the caption
    // is set from the new stage.
    lista_.setarCaptionBotaoFechar(btnFechar);
    return true;
}

void TFechamentoOrdens::releEtapaOrdem()
{
    db::Query* q = lista_.MainTable;
    // Nothing is read for a closed or empty list, or for a row being inserted, which has no stored
    // order yet.
    if (!q->active() || q->isEmpty() || q->state() == db::Query::State::Insert) return;
    const db::Result r = q->database().exec(QString::fromUtf8(SQL_ETAPA_ORDEM),
                                            {{QStringLiteral("ID_TABELA_PCP"), campo("ID_TABELA_PCP").value()}});
    if (r.rowCount() == 0) return;
    std::vector<std::pair<QString, db::Variant>> valores;
    for (int c = 0; c < r.columnCount(); ++c) {
        // Only columns that exist in MainTable are taken, upper-cased to match its field names,
        // then handed to takeStoredValues as the row's stored values.
        const QString nome = r.columnName(c).toUpper();
        if (q->findField(nome)) valores.emplace_back(nome, r.value(0, c));
    }
    q->takeStoredValues(valores);
}

// --- end of production ---------------------------------------------------------------------------

TFechamentoOrdens::UltimaProducao TFechamentoOrdens::ultimaProducao(const QList<qint64>& ordens)
{
    QStringList ids;
    // Builds an array literal for the NUMERIC[] cast; orders 10 and 11 give "{10,11}", and no
    // orders give "{}" and no rows.
    for (const qint64 id : ordens) ids << QString::number(id);
    const db::Result r = lista_.MainTable->database().exec(
        QString::fromUtf8(SQL_ULTIMA_PRODUCAO),
        {{QStringLiteral("ORDENS"), QStringLiteral("{") + ids.join(u',') + QStringLiteral("}")}});
    UltimaProducao u;
    // With no production rows the day stays invalid and the finalization null, and callers then
    // skip their date checks.
    if (r.rowCount() == 0) return u;
    // Only the first row counts: the group of orders without consumption finalization when there
    // is one, otherwise the earliest finalization.
    u.dia = r.value(0, 0).toDateTime().date();
    u.finalizacaoConsumo = r.value(0, 1);
    return u;
}

// Its return value steers percorre's walk: true moves to the next order, false ends the walk.
bool TFechamentoOrdens::EncerrarReabrirOP(double vId_Tabela_PCP, const QDate& vDataEncerramentoOP)
{
    db::Query* q = lista_.MainTable;
    db::Database& base = q->database();
    // The id arrives as a double and is rounded to an integer for the queries and messages.
    const qint64 id = std::llround(vId_Tabela_PCP);
    const QString idTexto = QString::number(id);

    // 1-3. As stored: ended or closed meanwhile.
    const db::Result ordem = base.exec(QString::fromUtf8(SQL_ORDEM_ENCERRAMENTO), {{QStringLiteral("ID_TABELA_PCP"), id}});
    if (ordem.rowCount() == 0) throw AppError(S("Ordem de Produção %1 não encontrada.").arg(idTexto));
    // Ended meanwhile: the message shows, the row is refreshed, and true lets the walk move to the
    // next order.
    if (ordem.value(0, QStringLiteral("SITUACAO")).toString() == QLatin1String("C")) {
        ui::MessageDlg(S("Operação não permitida! A Ordem de Produção >> ") + idTexto
                           + S(" << ja está encerrada. Por favor, verifique!"),
                       ui::MsgType::Information, ui::Button::Ok);
        // The row shows what another session stored.
        releEtapaOrdem();
        return true;
    }
    // Closed meanwhile: only a message, and the walk goes on.
    if (!ordem.value(0, QStringLiteral("USUARIO_FECHAMENTO")).isNullOrEmpty()) {
        ui::MessageDlg(S("Operação não permitida! A Ordem de Produção >> ") + idTexto + S(" << está fechada."),
                       ui::MsgType::Information, ui::Button::Ok);
        return true;
    }

    // 4-5. The end day against the order's last production, by the line's rule.
    const UltimaProducao ultima = ultimaProducao({id});
    // With no production recorded, neither date rule is checked.
    if (ultima.dia.isValid()) {
        // Rule "M" only forbids an end day before the last production; rule "I" demands exactly
        // that day; any other rule checks nothing. With last production on the 12th, "M" accepts
        // the 12th or later and "I" only the 12th.
        const QString regra = campo("VALIDA_DATA_ENCERRAMENTO_OP").asString();
        const QString dia = ultima.dia.toString(QStringLiteral("dd/MM/yyyy"));
        if (regra == QLatin1String("M") && vDataEncerramentoOP < ultima.dia) {
            ui::MessageDlg(S("A Data de Encerramento não pode ser Menor que a Última Produção desta Ordem de Produção --> ") + dia,
                           ui::MsgType::Error, ui::Button::Ok);
            return true;
        }
        if (regra == QLatin1String("I") && vDataEncerramentoOP != ultima.dia) {
            ui::MessageDlg(S("A Data de Encerramento não pode ser Diferente da Última Produção desta Ordem de Produção --> ")
                               + dia,
                           ui::MsgType::Error, ui::Button::Ok);
            return true;
        }
    }

    // 6-8. The row takes the end day and the consumption finalization as stored; the step
    // stores it.
    if (q->state() != db::Query::State::Edit) q->edit();
    // The end day is stored as midnight of the chosen date, written as text. The consumption
    // finalization comes from the database, so verificaEncerramento tests the stored value rather
    // than the list's.
    campo("DATA_ENCERRAMENTO").setAsString(QDateTime(vDataEncerramentoOP, QTime(0, 0)).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    campo("DATA_FINALIZACAO_CONSUMO").setValue(ordem.value(0, QStringLiteral("DATA_FINALIZACAO_CONSUMO")));
    // gravaEncerramento writes a reactivation caption onto B_Encerrar, so its caption is saved and
    // put back in every case.
    const QString legenda = lista_.B_Encerrar->text();
    Passo passo = Passo::Recusado;
    try {
        passo = encerrarReatiavarOP(QStringLiteral("E"), lista_.B_Encerrar);
    } catch (...) {
        lista_.B_Encerrar->setText(legenda);
        throw;
    }
    lista_.B_Encerrar->setText(legenda);
    // Pending samples (Interrompido) return false and end the walk; a refusal returns true so the
    // next order is tried; either way the row's edit is cancelled.
    if (passo != Passo::Feito) {
        // Refused or stopped: no end day is kept.
        if (q->state() == db::Query::State::Edit || q->state() == db::Query::State::Insert) q->cancel();
        return passo == Passo::Recusado;
    }
    // encerrarReatiavarOP leaves the row in edit; anything changed on it since is posted, and edit
    // resumes.
    if ((q->state() == db::Query::State::Edit || q->state() == db::Query::State::Insert) && q->modified()) {
        q->post();
        q->edit();
    }
    return true;
}

TFechamentoOrdens::Passo TFechamentoOrdens::verificaEncerramento(const QString& operacao)
{
    // Opened once and kept; an empty result, with no row for the session user, counts as no
    // permission.
    db::Query* f = lista_.Q_Funcionario;
    if (!f->active()) f->open();
    const qint64 permissao = f->isEmpty() ? 0 : f->fieldByName(QStringLiteral("ENCERRAR_ORDEM_PRODUCAO")).asInteger();
    if (permissao == 0) {
        ui::MessageDlg(S("Não é possivel Encerrar/Reativar esta Ordem de Produção! Funcionário sem permissão, verifique o "
                         "Cadastro do Funcionário."),
                       ui::MsgType::Warning, ui::Button::Ok);
        return Passo::Recusado;
    }
    // W marks an order awaiting approval, which may be neither ended nor reactivated.
    if (campo("SITUACAO").asString() == QLatin1String("W")) {
        ui::MessageBox(S("Não é possivel Encerrar/Reativar esta Ordem de Produção!\nO.P ") + numero(campo("ID_TABELA_PCP").value())
                           + S(" aguardando aprovação!"),
                       S("Atenção"), ui::MsgType::Warning, ui::Button::Ok);
        return Passo::Recusado;
    }
    // A consumption finalization on the row blocks both operations until the consumption entry is
    // reopened.
    if (!campo("DATA_FINALIZACAO_CONSUMO").value().isNullOrEmpty()) {
        ui::MessageBox(S("Não é possivel Encerrar/Reativar esta Ordem de Produção!\nÉ Necessário Reabrir a Digitação dos "
                         "Consumos!"),
                       S("Atenção"), ui::MsgType::Warning, ui::Button::Ok);
        return Passo::Recusado;
    }
    // Samples are checked only when ending; this runs before encerrarReatiavarOP opens its
    // transaction.
    if (operacao == QLatin1String("E") && !validaColetaAmostras(campo("ID_TABELA_PCP").value())) return Passo::Interrompido;
    return Passo::Feito;
}

void TFechamentoOrdens::gravaLogEncerramento(const QString& operacao)
{
    // The audit text names the operation: E is an end, and anything else is logged as a
    // reactivation.
    GravaLogAuditoria((operacao == QLatin1String("E") ? S("(Encerramento) - Ordem de Produção: ")
                                                      : S("(Reativação) - Ordem de Produção: "))
                          + numero(campo("ID_TABELA_PCP").value()),
                      QStringLiteral("UPDATE"), QString::fromLatin1(kFormulario));
}

void TFechamentoOrdens::gravaEncerramento(const QString& operacao, QAbstractButton* btnFechar)
{
    // Runs inside encerrarReatiavarOP's transaction: items first, then, when ending, the open hour
    // period and the weighing flags, and finally the row itself.
    db::Query* q = lista_.MainTable;
    db::Database& base = q->database();
    const db::Variant id = campo("ID_TABELA_PCP").value();
    const db::Params ordem{{QStringLiteral("ID_TABELA_PCP"), id}};
    const bool encerrar = operacao == QLatin1String("E");

    // Items: concluded with the order, active again with it.
    base.exec(encerrar ? QStringLiteral("UPDATE OLVEN_PCP.ITEM_TABELA_PCP SET SITUACAO = 'C' "
                                        "WHERE ID_TABELA_PCP = :ID_TABELA_PCP AND SITUACAO <> 'C'")
                       : QStringLiteral("UPDATE OLVEN_PCP.ITEM_TABELA_PCP SET SITUACAO = 'A' "
                                        "WHERE ID_TABELA_PCP = :ID_TABELA_PCP AND SITUACAO = 'C'"),
              ordem);
    // Only a period with neither an end date nor an end user counts as running; the flags are
    // reset only on orders where one of them is set.
    if (encerrar) {
        // Production stops: the running period closes as a stop does, weighing off.
        base.exec(QStringLiteral("UPDATE OLVEN_PCP.HISTORICO_HORAS_TABELA_PCP "
                                 "   SET DATA_FIM = LOCALTIMESTAMP(0), USUARIO_FIM = TRIM(SESSION_USER), SITUACAO = 'P' "
                                 " WHERE ID_TABELA_PCP = :ID_TABELA_PCP AND DATA_FIM IS NULL AND USUARIO_FIM IS NULL"),
                  ordem);
        base.exec(QStringLiteral("UPDATE OLVEN_PCP.TABELA_PCP SET ATIVA_ENTRADA = 0, ATIVA_SAIDA = 0 "
                                 " WHERE ID_TABELA_PCP = :ID_TABELA_PCP "
                                 "   AND (COALESCE(ATIVA_ENTRADA, 0) <> 0 OR COALESCE(ATIVA_SAIDA, 0) <> 0)"),
                  ordem);
    }

    // The row may already be in edit, as EncerrarReabrirOP leaves it with the end date set; edit
    // is entered only otherwise.
    if (q->state() != db::Query::State::Edit && q->state() != db::Query::State::Insert) q->edit();
    // Captions come from the list's translator by key, so they follow the current language.
    ui::Translator* tr = lista_.siLang_F_EntryGrid5;
    if (encerrar) {
        campo("SITUACAO").setAsString(QStringLiteral("C"));
        campo("ATIVA_ENTRADA").setAsInteger(0);
        campo("ATIVA_SAIDA").setAsInteger(0);
        // btnFechar may be null, and then no caption is touched.
        if (btnFechar) btnFechar->setText(tr->str(QStringLiteral("REATIVAR_PRODUCAO")));
        // The technical sheet of what was consumed.
        if (campo("OPERACAO").asString() == QLatin1String("C")) {
            // Operation C recalculates the full consumed sheet. Otherwise, on a line closing in
            // elaboration with a closing record, the partial sheet runs with encerrando 0 and that
            // record's id; otherwise there is no recalculation.
            base.exec(QStringLiteral("SELECT PKG_TABELA_PCP.CALC_FICHA_TECNICA_CONSUMIDO(:ID_TABELA_PCP)"), ordem);
        } else if (lista_.Q_Empresa->active() && !lista_.Q_Empresa->isEmpty()
                   && lista_.Q_Empresa->fieldByName(QStringLiteral("PERMITE_FECHAR_OP_ELABORACAO")).asInteger() == 1) {
            db::Query* status = lista_.Q_StatusEncerramentoParcial;
            status->close();
            status->paramByName(QStringLiteral("id_tabela_pcp")).setValue(id);
            status->open();
            if (!status->isEmpty())
                base.exec(QStringLiteral("SELECT PKG_TABELA_PCP.CALC_FICHA_TECNICA_CONSUM_PARC(:id_tabela_pcp, :encerrando, :id_encerramento)"),
                          {{QStringLiteral("id_tabela_pcp"), id},
                           {QStringLiteral("encerrando"), 0},
                           {QStringLiteral("id_encerramento"), status->fieldByName(QStringLiteral("ID_TABELA_PCP_ENCERRAMENTO")).value()}});
        }
    } else {
        // Reactivation clears the end date and makes the order active; its items returned to A
        // above.
        campo("DATA_ENCERRAMENTO").clear();
        campo("SITUACAO").setAsString(QStringLiteral("A"));
        if (btnFechar) btnFechar->setText(tr->str(QStringLiteral("ENCERRAR_PRODUCAO")));
    }
    // The post runs the list's own post handlers, whose write then falls inside this transaction.
    q->post();
}

TFechamentoOrdens::Passo TFechamentoOrdens::encerrarReatiavarOP(const QString& operacao, QAbstractButton* btnFechar)
{
    // The caption is saved before any check, so a failure can put it back after gravaEncerramento
    // has rewritten it.
    const QString legenda = btnFechar ? btnFechar->text() : QString();
    const Passo verificacao = verificaEncerramento(operacao);
    // A refusal or a stop for pending samples returns before the audit line and before any write.
    if (verificacao != Passo::Feito) return verificacao;

    db::Query* q = lista_.MainTable;
    db::Database& base = q->database();
    const db::Variant id = campo("ID_TABELA_PCP").value();
    gravaLogEncerramento(operacao);
    const bool propria = !base.inTransaction();
    // A transaction is started only when none is open; with one open, the caller commits.
    if (propria) base.startTransaction();
    try {
        gravaEncerramento(operacao, btnFechar);
        if (propria) base.commit();
    } catch (...) {
        // Only a transaction this method started is rolled back. The row's edit is then cancelled
        // and the list reopened on the order; errors of that cleanup are swallowed so the first
        // error is the one thrown.
        if (propria) rollbackSilencioso(base);
        if (btnFechar) btnFechar->setText(legenda);
        try {
            if (q->state() == db::Query::State::Edit || q->state() == db::Query::State::Insert) q->cancel();
            lista_.reabreLista(id);
        } catch (...) {
        }
        throw;
    }
    // After success the row is left in edit again following gravaEncerramento's post.
    if (q->state() == db::Query::State::Browse) q->edit();
    return Passo::Feito;
}

// --- lot samples ---------------------------------------------------------------------------------

bool TFechamentoOrdens::validaColetaAmostras(const db::Variant& idTabelaPcp)
{
    // The query returns only labels of pre-weighed products whose sales destination uses lot
    // sampling; with none, the check passes without writing anything.
    db::Query* q = Q_ValidaDestinoPreEtiqueta;
    db::Database& base = lista_.MainTable->database();
    q->close();
    q->paramByName(QStringLiteral("ID_TABELA_PCP")).setValue(idTabelaPcp);
    q->open();
    if (q->isEmpty()) return true;

    auto f = [q](const char* nome) -> db::Field& { return q->fieldByName(QString::fromLatin1(nome)); };
    const QString usuario = UsuarioAtual();
    db::Variant lote = 0;
    double soma = 0;
    qint64 amostras = 0;
    // Rows come ordered by lot and then by label sequence; the running weight and sample count
    // restart at each change of ID_LOTE_SEPARACAO.
    for (q->first(); !q->eof(); q->next()) {
        if (f("ID_LOTE_SEPARACAO").value() != lote) {
            lote = f("ID_LOTE_SEPARACAO").value();
            soma = 0;
            amostras = 0;
        }
        // Each net weight is rounded half to even before it is added, so 10.5 adds 10 and 11.5
        // adds 12.
        soma += arredonda(f("PESO_LIQUIDO").asFloat());
        const qint64 sequencia = f("SEQUENCIA_ETIQUETA").asInteger();
        const qint64 ultima = f("ULTIMA_ETIQUETA_LOTE").asInteger();
        // Labels already marked as samples only count toward the lot's samples.
        if (f("AMOSTRA").asString() == QLatin1String("S")) {
            ++amostras;
        } else {
            const qint64 primeira = f("COLETA_PRIMEIRA_CAIXA_LOTE").asInteger();
            const qint64 ultimaCaixa = f("COLETA_ULTIMA_CAIXA_LOTE").asInteger();
            // A first box is sequence 1 when the destination collects the first box; a last box is
            // the label recorded as ULTIMA_ETIQUETA_LOTE when it collects the last.
            bool amostra = (primeira == 1 && sequencia == 1) || (ultimaCaixa == 1 && !f("ULTIMA_ETIQUETA_LOTE").isNull()
                                                                 && ultima == sequencia);
            if (!amostra && f("COLETA_ALEATORIA_CAIXA_LOTE").asInteger() == 1) {
                // One random box alone (no first, no last box) divides by 1.
                const qint64 divisor = std::max<qint64>(1, primeira + ultimaCaixa + f("QTDE_CAIXA_COLETA_LOTE").asInteger() - 1);
                const double passo = arredonda(f("PESO_LIMITE_LOTE").asFloat() / double(divisor));
                // Each random sample is due every lot-limit share. With limit 1000, first and last
                // collected and two boxes, the divisor is 3 and the step 333; after the first-box
                // sample k is 1 and the limit 333, and once that is met k becomes 2 and the limit
                // 666.
                const qint64 k = amostras - primeira + 1;
                const double limite = k > 1 ? double(k) * passo : passo;
                amostra = soma >= limite;
            }
            if (amostra) {
                // Each new sample is posted at once, and afterPost writes it immediately.
                q->edit();
                f("AMOSTRA").setAsString(QStringLiteral("S"));
                f("AMOSTRA_AUTOMATICA").setAsInteger(1);
                f("DATA_SEPARACAO_AMOSTRA").setAsDateTime(DataHoraServidor());
                f("USER_SEPARACAO_AMOSTRA").setAsString(usuario);
                f("AMOSTRA_SETADA_ENC_OP").setAsInteger(1);
                q->post();
                // Counting the new sample moves the next random threshold up.
                ++amostras;
            }
        }
        // The lot's last label gets ULTIMA_ETIQUETA_LOTE set to 1 in place of its sequence number;
        // a last label already at sequence 1 is left as it is.
        if (!f("ULTIMA_ETIQUETA_LOTE").isNull() && ultima == sequencia && ultima != 1) {
            q->edit();
            f("ULTIMA_ETIQUETA_LOTE").setAsInteger(1);
            q->post();
        }
    }

    // Samples still to collect: the lot waits for them.
    q->close();
    // Reopening reads back the marks just stored, including those made by this pass.
    q->open();
    // Key 11 of the IN-list is emptied before this order's lots are put into it.
    LimpaClausulaIn(11);
    QList<db::Variant> lotes;
    QList<db::Variant> pendentes;
    for (q->first(); !q->eof(); q->next()) {
        const db::Variant l = f("ID_LOTE_SEPARACAO").value();
        if (f("AMOSTRA").asString() == QLatin1String("S") && f("DATA_COLETA_AMOSTRA").isNull() && !pendentes.contains(l)) {
            if (pendentes.isEmpty())
                ui::MessageDlg(S("ATENÇÃO! Operação não permitida! Coleta de Amostras pendentes, verifique o cadastro de Lotes "
                                 "de Separação"),
                               ui::MsgType::Error, ui::Button::Ok);
            pendentes << l;
            base.exec(QStringLiteral("UPDATE OLVEN_PCP.LOTE_SEPARACAO SET SITUACAO = 'I' WHERE ID_LOTE_SEPARACAO = :ID_LOTE_SEPARACAO"),
                      {{QStringLiteral("ID_LOTE_SEPARACAO"), l}});
        }
        // Every lot met is kept once, in the order first met.
        if (!lotes.contains(l)) lotes << l;
    }
    // Each lot met, once, under key 11 of the IN-list (in one statement).
    QStringList ids;
    // The lots go in as SQL text inside an array literal; WITH ORDINALITY keeps that order in the
    // inserts.
    for (const db::Variant& l : lotes) ids << QString::fromLatin1(l.toSqlText());
    base.exec(QStringLiteral("INSERT INTO OLVEN.CLAUSULA_IN (CHAVE, NUMERO) "
                             "SELECT 11, L.ID FROM UNNEST(CAST(:LOTES AS NUMERIC[])) WITH ORDINALITY AS L (ID, ORDEM) "
                             "ORDER BY L.ORDEM"),
              {{QStringLiteral("LOTES"), QStringLiteral("{") + ids.join(u',') + QStringLiteral("}")}});
    base.exec(QString::fromUtf8(SQL_SITUACAO_LOTES),
              {{QStringLiteral("SITUACAO"), pendentes.isEmpty() ? QStringLiteral("F") : QStringLiteral("A")}});
    // False stops the end as Interrompido, ending a walk.
    return pendentes.isEmpty();
}

bool TFechamentoOrdens::OPEncerrada(double vIdTabelaPCP)
{
    // True when the stored order is concluded or has an end date; a failing query, or any
    // std::exception, counts as not ended.
    try {
        db::Database& base = lista_.MainTable->database();
        return base.exec(QStringLiteral("SELECT 1 FROM OLVEN_PCP.TABELA_PCP WHERE ID_TABELA_PCP = :ID_TABELA_PCP "
                                        "AND (SITUACAO = 'C' OR DATA_ENCERRAMENTO IS NOT NULL)"),
                         {{QStringLiteral("ID_TABELA_PCP"), vIdTabelaPCP}})
                   .rowCount()
               > 0;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace pcp
