/*
 * Holds the release, weighing, mother-order and input-consumption commands of the scheduling list,
 * all working on the list's queries and editors through the lista_ reference. The release walk
 * takes the marked orders one by one as the list's current row and drives the order editor's own
 * release button on each. The weighing commands work on Q_ControleProducao, which
 * AbreControleProducao must open on one order before either side can be switched. The mother-order
 * code hooks the list's Q_TabelaMae insert and post events, and the input and
 * theoretical-consumption commands run a dialog or a server routine, then reopen or search the
 * list again.
 */
#include "scheduling/TLiberacaoAtivacao.h"

#include "data/app_error.h"
#include "data/utilities.h"
#include "dialogs/TF_ConsumoInsumosOrdemProducao.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheMae.h"
#include "order/TLiberacaoProgramacao.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"
#include "scheduling/TAbaIndustrializados.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"

#include <QAbstractButton>

namespace pcp {

namespace {

const char* const SQL_CONTROLE_PRODUCAO = R"SQL(/*PRG# 7173*/
SELECT X.*,
       CASE WHEN X.SITUACAO_OP = 'W' THEN 'A' WHEN X.SITUACAO_H IN ('A', 'E') THEN 'I' ELSE 'F' END AS SITUACAO_ENTRADA,
       CASE WHEN X.SITUACAO_OP = 'W' THEN 'A' WHEN X.SITUACAO_H IN ('A', 'S') THEN 'I' ELSE 'F' END AS SITUACAO_SAIDA,
       CASE X.SITUACAO_OP WHEN 'W' THEN 'Ag. Aprovação' WHEN 'P' THEN 'Em Pausa' END AS STATUS,
       CASE WHEN COALESCE(X.TOTAL_HORAS, 0) = 0 OR CAST(:pecas AS NUMERIC) = 0 THEN 0
            ELSE ROUND(CAST(:pecas AS NUMERIC) / X.TOTAL_HORAS, 2) END AS TOTAL_PESAS
  FROM (SELECT T.ID_TABELA_PCP, T.ID_TABELA_PCP AS OP,
               CAST(SUBSTR(PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_TABELA_PCP(T.ID_TABELA_PCP), 1, 30) AS VARCHAR(30)) AS DESC_SITUACAO,
               SUBSTR(PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_HISTORICO(T.ID_TABELA_PCP), 1, 1) AS SITUACAO_H,
               T.DESCRICAO, T.PRIORIDADE, T.DATA_FECHAMENTO, T.USUARIO_FECHAMENTO, T.DATA_ENCERRAMENTO, T.ORIGEM,
               DATE_TRUNC('day', T.DATA_PROGRAMACAO) AS DATA_PROGRAMACAO,
               T.SITUACAO AS SITUACAO_OP,
               (SELECT MIN(H.DATA_INICIO) FROM OLVEN_PCP.HISTORICO_HORAS_TABELA_PCP H
                 WHERE H.ID_TABELA_PCP = T.ID_TABELA_PCP) AS INICIO_PRODUCAO,
               PKG_HISTORICO_HORAS_TABELA_PCP.TERMINO_PRODUCAO(T.ID_TABELA_PCP) AS TERMINO_PRODUCAO,
               (SELECT SUM(OLVEN.HORAS(H.DATA_INICIO, H.DATA_FIM)) FROM OLVEN_PCP.HISTORICO_HORAS_TABELA_PCP H
                 WHERE H.ID_TABELA_PCP = T.ID_TABELA_PCP) AS TOTAL_HORAS,
               (SELECT MAX(I.GERA_CONSUMO_AUTO_OP_DESTINO) FROM OLVEN_PCP.ITEM_TABELA_PCP I
                 WHERE I.ID_TABELA_PCP = T.ID_TABELA_PCP AND I.ID_PROCESSO_DESTINO IS NOT NULL
                   AND I.ID_LINHA_PRODUCAO_DESTINO IS NOT NULL) AS GERA_CONSUMO_AUTO_OP_DESTINO,
               (SELECT MAX(I.ID_PROCESSO) FROM OLVEN_PCP.ITEM_TABELA_PCP I
                  JOIN OLVEN_PCP.LINHA_PRODUCAO_PROCESSO LPP
                    ON LPP.ID_LINHA_PRODUCAO = T.ID_LINHA_PRODUCAO AND LPP.ID_PROCESSO = I.ID_PROCESSO
                 WHERE I.ID_TABELA_PCP = T.ID_TABELA_PCP) AS ID_PROCESSO
          FROM OLVEN_PCP.TABELA_PCP T
         WHERE T.ID_TABELA_PCP = :id_tabela_pcp
           AND T.ID_LINHA_PRODUCAO = :id_linha_producao
           AND T.SITUACAO <> 'X'
           AND (T.ORIGEM = 'T' OR EXISTS (SELECT 1 FROM OLVEN_PCP.ITEM_TABELA_PCP I WHERE I.ID_TABELA_PCP = T.ID_TABELA_PCP))
       ) X)SQL";

// Runs the history routine that switches one side of an order's weighing (p_situacao E or S), with
// the stop reason.
const char* const SQL_ATIVA_DESATIVA = "SELECT PKG_HISTORICO_HORAS_TABELA_PCP.ATIVA_DESATIVA(:p_id_tabela_pcp, :p_motivo_parada, :p_situacao)";

const char* const SQL_TABELA_MAE_INSERT = R"SQL(INSERT INTO OLVEN_PCP.TABELA_PCP_MAE
  (ID_TABELA_PCP_MAE, CODIGO_EMPRESA, DESCRICAO, ID_LINHA_PRODUCAO, DATA_PROGRAMACAO, ID_FAMILIA, DATA_CRIACAO,
   USUARIO_CRIACAO)
VALUES (:ID_TABELA_PCP_MAE, :CODIGO_EMPRESA, :DESCRICAO, :ID_LINHA_PRODUCAO, :DATA_PROGRAMACAO, :ID_FAMILIA,
        :DATA_CRIACAO, :USUARIO_CRIACAO))SQL";

// Keyed by OLD_ID_TABELA_PCP_MAE, so the row is found by its stored id even when the id field was
// changed.
const char* const SQL_TABELA_MAE_MODIFY = R"SQL(UPDATE OLVEN_PCP.TABELA_PCP_MAE
   SET ID_TABELA_PCP_MAE = :ID_TABELA_PCP_MAE,
       CODIGO_EMPRESA = :CODIGO_EMPRESA,
       DESCRICAO = :DESCRICAO,
       ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO,
       DATA_PROGRAMACAO = :DATA_PROGRAMACAO,
       ID_FAMILIA = :ID_FAMILIA,
       DATA_CRIACAO = :DATA_CRIACAO,
       USUARIO_CRIACAO = :USUARIO_CRIACAO
 WHERE ID_TABELA_PCP_MAE = :OLD_ID_TABELA_PCP_MAE)SQL";

// Generates the theoretical consumption of one company from a base day; SpeedButton1Click runs it
// inside a transaction.
const char* const SQL_CONSUMO_TEORICO = "SELECT PKG_FICHA_TECNICA.CONSUMO_TEORICO(:P_CODIGO_EMPRESA, :P_DATA_BASE)";

} // namespace

QString TLiberacaoAtivacao::sqlControleProducao()
{
    // Returns the same text the constructor gives Q_ControleProducao.
    return QString::fromUtf8(SQL_CONTROLE_PRODUCAO);
}

TLiberacaoAtivacao::TLiberacaoAtivacao(TF_ProgramacaoOrdemProducao& lista) : QObject(&lista), lista_(lista)
{
    setObjectName(QStringLiteral("LiberacaoAtivacao"));
    // Parented to this object, so it is deleted with it; cached updates keep its edits local until
    // they are applied.
    Q_ControleProducao = new db::Query(this);
    Q_ControleProducao->setObjectName(QStringLiteral("Q_ControleProducao"));
    Q_ControleProducao->setSql(QString::fromUtf8(SQL_CONTROLE_PRODUCAO));
    // With pecas bound to 0, TOTAL_PESAS reads 0.
    Q_ControleProducao->paramByName(QStringLiteral("pecas")).setValue(0);
    Q_ControleProducao->setCachedUpdates(true);

    // The list's mother-order update object gets its statements here, and the list's mother query
    // its event hooks; the lambdas capture this, which lives as long as the list since the list is
    // its QObject parent.
    lista_.UPD_TabelaMae->setInsertSql(QString::fromUtf8(SQL_TABELA_MAE_INSERT));
    lista_.UPD_TabelaMae->setModifySql(QString::fromUtf8(SQL_TABELA_MAE_MODIFY));
    lista_.Q_TabelaMae->afterInsert = [this](db::Query&) { Q_TabelaMaeAfterInsert(); };
    lista_.Q_TabelaMae->afterPost = [this](db::Query&) { Q_TabelaMaeAfterPost(); };

    // Each text is given in Portuguese, Spanish and English, in that order; the commands below
    // fetch them by key and fill %1 with the order id.
    ui::Translator* tr = lista_.siLang_F_EntryGrid5;
    tr->string(QStringLiteral("ConfirmaLiberarTodas"),
               {"Confirma a liberação da Programação de todas as Ordens de Produção selecionadas para iniciar os processos "
                "de produção?",
                "¿Confirma la liberación de la Programación de todas las Órdenes de Producción seleccionadas para iniciar "
                "los procesos de producción?",
                "Confirm releasing the Schedule of all selected Production Orders to start the production processes?"});
    tr->string(QStringLiteral("ConfirmaDesfazerTodas"),
               {"Confirma Desabilitar Programação de todas as Ordens de Produção selecionadas?",
                "¿Confirma Deshabilitar la Programación de todas las Órdenes de Producción seleccionadas?",
                "Confirm Disabling the Schedule of all selected Production Orders?"});
    tr->string(QStringLiteral("OPEncerradaAtivar"),
               {"ATENÇÃO! Não é possível Ativar/Desativar a Ordem de Produção %1 pois ela já foi encerrada. Por favor "
                "verifique.",
                "¡ATENCIÓN! No es posible Activar/Desactivar la Orden de Producción %1 pues ya fue finalizada. Por favor "
                "verifique.",
                "ATTENTION! Production Order %1 cannot be Activated/Deactivated: it has already ended. Please check."});
    tr->string(QStringLiteral("InsumosUmaOP"),
               {"Atenção! Somente é possível finalizar o Consumo de Insumos de uma O.P. por vez!",
                "¡Atención! ¡Solo es posible finalizar el Consumo de Insumos de una O.P. a la vez!",
                "Attention! The Input Consumption can be finished for only one P.O. at a time!"});
    tr->string(QStringLiteral("InsumosNaoEncerrada"),
               {"Atenção! A Ordem de Produção >> %1 << ainda não foi Encerrada!",
                "¡Atención! ¡La Orden de Producción >> %1 << aún no fue Finalizada!",
                "Attention! Production Order >> %1 << has not ended yet!"});
    tr->string(QStringLiteral("InsumosFechada"),
               {"Operação não permitida! A Ordem de Produção >> %1 << está fechada.",
                "¡Operación no permitida! La Orden de Producción >> %1 << está cerrada.",
                "Operation not allowed! Production Order >> %1 << is closed."});
    tr->string(QStringLiteral("InsumosSemEncerramento"),
               {"Atenção! A Ordem de Produção >> %1 << ainda nao foi encerrada.",
                "¡Atención! La Orden de Producción >> %1 << aún no fue finalizada.",
                "Attention! Production Order >> %1 << has not ended yet."});
    tr->string(QStringLiteral("GerarConsumo"), {"Deseja gerar o Consumo Teórico?", "¿Desea generar el Consumo Teórico?",
                                                "Generate the Theoretical Consumption?"});
    tr->string(QStringLiteral("ConsumoGerado"),
               {"Consumo Teórico gerado com sucesso!", "¡Consumo Teórico generado con éxito!",
                "Theoretical Consumption generated successfully!"});
}

// --- release -------------------------------------------------------------------------------------

void TLiberacaoAtivacao::btnLiberarOPClick()
{
    db::Query* q = lista_.MainTable;
    TF_ProgramacaoOrdemProducaoDetalhe* editor = lista_.F_ProgramacaoOrdemProducaoDetalhe;
    // Without an editor nothing runs, since the walk clicks the editor's release button.
    if (!q->active() || q->isEmpty() || !editor) return;
    const int fSel = q->fieldIndex(QStringLiteral("SELECIONADO"));
    const int fMae = q->fieldIndex(QStringLiteral("TABELA_MAE"));
    const int fLib = q->fieldIndex(QStringLiteral("LIBERADO"));
    // 1. The mode is the first marked order's state.
    int primeira = -1;
    // The first order of OPsSelecionadas decides when it is a non-mother row of the list;
    // otherwise the first marked row with TABELA_MAE 0 does.
    if (!lista_.OPsSelecionadas.isEmpty())
        primeira = q->findRow(QStringLiteral("ID_TABELA_PCP;TABELA_MAE"),
                              {db::Variant(lista_.OPsSelecionadas.first()), db::Variant(0)});
    for (int r = 0; primeira < 0 && r < q->rowCount(); ++r)
        if (q->valueAt(r, fSel).toInt() == 1 && q->valueAt(r, fMae).toInt() == 0) primeira = r;
    if (primeira < 0) return;
    // LIBERADO 0 means the walk releases, otherwise it undoes releases. Example: first marked
    // order at LIBERADO 0 and a second at 1 gives liberar true, and the second is only unmarked
    // below.
    const bool liberar = q->valueAt(primeira, fLib).toDouble() == 0;
    ui::Translator* tr = lista_.siLang_F_EntryGrid5;
    TLiberacaoProgramacao* liberacao = editor->LiberacaoProgramacao;
    // 2-4.
    if (ui::MessageDlg(tr->str(liberar ? QStringLiteral("ConfirmaLiberarTodas") : QStringLiteral("ConfirmaDesfazerTodas")),
                       ui::MsgType::Confirmation, ui::Button::Yes | ui::Button::No)
        != ui::mrYes)
        return;
    // The permission for L (release) or D (undo) is checked once for the whole walk, before any
    // row is changed.
    liberacao->ExigePermissao(&lista_, liberar ? QStringLiteral("L") : QStringLiteral("D"),
                              liberacao->texto(liberar ? QStringLiteral("SemPermissaoLiberar")
                                                       : QStringLiteral("SemPermissaoDesfazer")));
    // 5. The marked orders in the state the mode acts on, one by one as the list's current row.
    if (!editor->MainTable) editor->MainTable = q;
    // The current row and its edit state are kept so limpa can put the list back as it was.
    const int volta = q->currentRow();
    const bool emEdicao = q->state() == db::Query::State::Edit;
    auto limpa = [&] {
        // Every mark goes, however the walk ended.
        for (int r = 0; r < q->rowCount(); ++r) {
            if (q->valueAt(r, fSel).toInt() == 0) continue;
            // setRecNo is one-based, hence r + 1.
            q->setRecNo(r + 1);
            if (q->state() != db::Query::State::Edit) q->edit();
            q->fieldByName(QStringLiteral("SELECIONADO")).setAsInteger(0);
            q->post();
        }
        lista_.AbaIndustrializados->LimpaSelecao();
        if (volta >= 0 && volta < q->rowCount()) q->setRecNo(volta + 1);
        // Re-enters edit only when the row was being edited before the walk.
        if (emEdicao && !q->isEmpty()) q->edit();
        q->enableControls();
        lista_.AbaIndustrializados->AtualizaBotaoLiberar();
    };
    // The display stays frozen for the whole walk; only limpa re-enables it, on both the normal
    // and the error path.
    q->disableControls();
    try {
        if (q->state() == db::Query::State::Edit || q->state() == db::Query::State::Insert) q->post();
        for (int r = 0; r < q->rowCount(); ++r) {
            // Unmarked rows and mother rows (TABELA_MAE not 0) are skipped.
            if (q->valueAt(r, fSel).toInt() != 1 || q->valueAt(r, fMae).toInt() != 0) continue;
            q->setRecNo(r + 1);
            q->edit();
            const bool liberado = q->fieldByName(QStringLiteral("LIBERADO")).asFloat() != 0;
            // The editor's button shows this row's state, and is clicked only when that state
            // differs from the walk's mode, so an order already in the mode's state is just
            // unmarked.
            editor->B_LiberarProgramacao->setText(liberacao->Caption(liberado));
            editor->B_LiberarProgramacao->setToolTip(liberacao->Hint(liberado));
            if (liberado != liberar) editor->B_LiberarProgramacaoClick(lista_.btnLiberarOP);
            // The mark is cleared in the same post as the row's other changes.
            q->fieldByName(QStringLiteral("SELECIONADO")).setAsInteger(0);
            q->post();
        }
    } catch (...) {
        // On failure the open edit is dropped and limpa runs; an error from this cleanup is
        // swallowed so the walk's own error is the one rethrown.
        try {
            if (q->state() == db::Query::State::Edit) q->cancel();
            limpa();
        } catch (...) {
        }
        throw;
    }
    limpa();
}

// --- weighing ------------------------------------------------------------------------------------

void TLiberacaoAtivacao::AbreControleProducao(const db::Variant& idTabelaPcp)
{
    // Closed first so the new parameters take effect on open.
    Q_ControleProducao->close();
    Q_ControleProducao->paramByName(QStringLiteral("pecas")).setValue(0);
    // The line comes from Q_Empresa; with that query empty the line is null, and the = comparison
    // in the query then matches no row.
    Q_ControleProducao->paramByName(QStringLiteral("id_linha_producao"))
        .setValue(lista_.Q_Empresa->isEmpty() ? db::Variant()
                                              : lista_.Q_Empresa->fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).value());
    Q_ControleProducao->paramByName(QStringLiteral("id_tabela_pcp")).setValue(idTabelaPcp);
    Q_ControleProducao->open();
}

void TLiberacaoAtivacao::ativaDesativa(const QString& lado, const QString& motivo)
{
    // ORIGEM T marks a hanging order.
    const db::Variant id = Q_ControleProducao->fieldByName(QStringLiteral("ID_TABELA_PCP")).value();
    const bool pendurada = Q_ControleProducao->fieldByName(QStringLiteral("ORIGEM")).asString() == QLatin1String("T");
    db::Database& base = lista_.MainTable->database();
    // A transaction is opened and committed here only when none is open; inside a caller's
    // transaction, the caller commits or rolls back.
    const bool propria = !base.inTransaction();
    if (propria) base.startTransaction();
    try {
        base.exec(QString::fromUtf8(SQL_ATIVA_DESATIVA), {{QStringLiteral("p_id_tabela_pcp"), id},
                                                          {QStringLiteral("p_motivo_parada"), motivo},
                                                          {QStringLiteral("p_situacao"), lado}});
        // A hanging order weighs in and out at once.
        if (pendurada)
            base.exec(QString::fromUtf8(SQL_ATIVA_DESATIVA),
                      {{QStringLiteral("p_id_tabela_pcp"), id},
                       {QStringLiteral("p_motivo_parada"), motivo},
                       {QStringLiteral("p_situacao"), lado == QLatin1String("E") ? QStringLiteral("S") : QStringLiteral("E")}});
        if (propria) base.commit();
    } catch (...) {
        // Rolls back only its own transaction; a rollback failure is swallowed so the routine's
        // error is rethrown.
        if (propria && base.inTransaction()) {
            try {
                base.rollback();
            } catch (...) {
            }
        }
        throw;
    }
}

// The first parameter is unused; the order is the one Q_ControleProducao is open on. An ended
// order stops with a message and ui::Abort before anything is written.
void TLiberacaoAtivacao::AtivaDesativaEntrada(double, const QString& vMotivo)
{
    if (!Q_ControleProducao->active() || Q_ControleProducao->isEmpty()) return;
    const db::Variant id = Q_ControleProducao->fieldByName(QStringLiteral("ID_TABELA_PCP")).value();
    if (lista_.OPEncerrada(id.toDouble())) {
        ui::MessageDlg(lista_.siLang_F_EntryGrid5->str(QStringLiteral("OPEncerradaAtivar")).arg(qint64(id.toDouble())),
                       ui::MsgType::Error, ui::Button::Ok);
        throw ui::Abort();
    }
    // SITUACAO_ENTRADA A means the order awaits approval (situation W); then, or when
    // lista_.AceitaMotivo is false, nothing is written.
    if (Q_ControleProducao->fieldByName(QStringLiteral("SITUACAO_ENTRADA")).asString() != QLatin1String("A")
        && lista_.AceitaMotivo)
        ativaDesativa(QStringLiteral("E"), vMotivo);
}

// Unlike the entry, the exit checks neither the order's end, its approval state nor AceitaMotivo.
void TLiberacaoAtivacao::AtivaDesativaSaida(double, const QString& vMotivo)
{
    if (!Q_ControleProducao->active() || Q_ControleProducao->isEmpty()) return;
    ativaDesativa(QStringLiteral("S"), vMotivo);
}

// --- mother order --------------------------------------------------------------------------------

void TLiberacaoAtivacao::btnOPMaeClick()
{
    db::Query* q = lista_.MainTable;
    // TIPO comes from the list's current row, and is empty when the list is closed or empty.
    const QString tipo = q->active() && !q->isEmpty() ? q->fieldByName(QStringLiteral("TIPO")).asString() : QString();
    try {
        lista_.Q_TabelaMae->close();
        // Opened on id 0 before the editor adds its new record, which Q_TabelaMaeAfterInsert
        // fills.
        lista_.Q_TabelaMae->paramByName(QStringLiteral("ID_TABELA_PCP_MAE")).setValue(0);
        lista_.Q_TabelaMae->open();
        lista_.F_ProgramacaoOrdemProducaoDetalheMae->vTipo = tipo;
        lista_.F_ProgramacaoOrdemProducaoDetalheMae->NovoRegistro(lista_.Q_TabelaMae);
    } catch (...) {
        try {
            // The list is reopened on failure too, with its own error swallowed so the editor's
            // error is rethrown.
            lista_.reabreLista();
        } catch (...) {
        }
        throw;
    }
    lista_.reabreLista();
    // The tree is expanded only after success and only on the industrialized tab.
    if (lista_.abaIndustrializadosAtiva()) lista_.cxGrid2DBBandedTableView1->expandAll();
}

void TLiberacaoAtivacao::Q_TabelaMaeAfterInsert()
{
    db::Query* m = lista_.Q_TabelaMae;
    db::Query* q = lista_.MainTable;
    // The list row's line, else (an empty list) the line chosen in the line selector.
    db::Query* linha = lista_.Q_Empresa;
    // Each value comes from the list's current row; with the list empty or closed, from the line
    // selector, where DESCRICAO_LINHA is named DESCRICAO; with both empty it is null. Example:
    // empty list, line selector open, so DESCRICAO_LINHA takes Q_Empresa's DESCRICAO.
    auto daLista = [&](const char* nome) {
        if (q->active() && !q->isEmpty()) return q->fieldByName(QString::fromLatin1(nome)).value();
        if (!linha->active() || linha->isEmpty()) return db::Variant();
        const QString campo = qstrcmp(nome, "DESCRICAO_LINHA") == 0 ? QStringLiteral("DESCRICAO") : QString::fromLatin1(nome);
        return linha->fieldByName(campo).value();
    };
    // The id is drawn from the mother-order sequence each time a row is inserted.
    m->fieldByName(QStringLiteral("ID_TABELA_PCP_MAE"))
        .setAsInteger(qint64(ProximoSequencial(QStringLiteral("olven_pcp.sq_tabela_pcp_mae"))));
    m->fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).setValue(daLista("ID_LINHA_PRODUCAO"));
    m->fieldByName(QStringLiteral("DESCRICAO_LINHA")).setValue(daLista("DESCRICAO_LINHA"));
    m->fieldByName(QStringLiteral("CODIGO_EMPRESA")).setValue(daLista("CODIGO_EMPRESA"));
    m->fieldByName(QStringLiteral("TIPO_PROCESSO")).setValue(daLista("TIPO_PROCESSO"));
    m->fieldByName(QStringLiteral("DATA_CRIACAO")).setAsDateTime(DataHoraServidor());
    m->fieldByName(QStringLiteral("USUARIO_CRIACAO")).setAsString(UsuarioAtual());
    // Unlike the fields above, this always comes from the line selector, null when it is empty.
    m->fieldByName(QStringLiteral("POSSUI_ETAPAS_PRODUCAO"))
        .setValue(lista_.Q_Empresa->isEmpty() ? db::Variant()
                                              : lista_.Q_Empresa->fieldByName(QStringLiteral("POSSUI_ETAPAS_PRODUCAO")).value());
}

void TLiberacaoAtivacao::Q_TabelaMaeAfterPost()
{
    db::Query* m = lista_.Q_TabelaMae;
    // The editor's save applies and commits its own post, in its transaction.
    TF_ProgramacaoOrdemProducaoDetalheMae* editor = lista_.F_ProgramacaoOrdemProducaoDetalheMae;
    // Outside the editor's save, each post is applied at once.
    if (editor && editor->gravando()) return;
    try {
        // A failed apply drops the cached changes and rethrows; commitUpdates runs only after a
        // successful apply.
        m->applyUpdates();
    } catch (...) {
        m->cancelUpdates();
        throw;
    }
    m->commitUpdates();
}

// --- inputs and theoretical consumption ------------------------------------------------------------

void TLiberacaoAtivacao::B_InsumosClick()
{
    db::Query* q = lista_.MainTable;
    if (!q->active() || q->isEmpty()) return;
    ui::Translator* tr = lista_.siLang_F_EntryGrid5;
    // 1. One order at a time: the marked one, else the current one.
    const int fSel = q->fieldIndex(QStringLiteral("SELECIONADO"));
    int marcadas = 0;
    for (int r = 0; r < q->rowCount(); ++r)
        if (q->valueAt(r, fSel).toInt() == 1) ++marcadas;
    // More than one marked order is refused; with one or none, the order taken is the current
    // row's.
    if (marcadas > 1) {
        ui::MessageDlg(tr->str(QStringLiteral("InsumosUmaOP")), ui::MsgType::Error, ui::Button::Ok);
        return;
    }
    const QString id = QString::number(q->fieldByName(QStringLiteral("ID_TABELA_PCP")).asInteger());
    // elaboracao: the line allows closing orders still in elaboration
    // (PERMITE_FECHAR_OP_ELABORACAO 1), which lifts the end-date check and takes the closing
    // record from Q_StatusEncerramentoParcial.
    const bool elaboracao = !lista_.Q_Empresa->isEmpty()
                            && lista_.Q_Empresa->fieldByName(QStringLiteral("PERMITE_FECHAR_OP_ELABORACAO")).asInteger() == 1;
    // 2-3.
    if (q->fieldByName(QStringLiteral("DATA_ENCERRAMENTO")).value().isNullOrEmpty() && !elaboracao) {
        ui::MessageDlg(tr->str(QStringLiteral("InsumosNaoEncerrada")).arg(id), ui::MsgType::Error, ui::Button::Ok);
        return;
    }
    // A closed order is refused in both modes.
    if (!q->fieldByName(QStringLiteral("DATA_FECHAMENTO")).isNull()) {
        ui::MessageDlg(tr->str(QStringLiteral("InsumosFechada")).arg(id), ui::MsgType::Information, ui::Button::Ok);
        return;
    }
    // 4. The closing record the consumption is for.
    QDate dataEncerramento = q->fieldByName(QStringLiteral("DATA_ENCERRAMENTO")).value().toDateTime().date();
    // Stays 0 outside elaboration mode, where the order's own end date is passed.
    double encerramento = 0;
    if (elaboracao) {
        db::Query* status = lista_.Q_StatusEncerramentoParcial;
        status->close();
        status->paramByName(QStringLiteral("id_tabela_pcp")).setValue(q->fieldByName(QStringLiteral("ID_TABELA_PCP")).value());
        status->open();
        // In elaboration mode an order without a partial closing record is refused.
        if (status->isEmpty()) {
            ui::MessageDlg(tr->str(QStringLiteral("InsumosSemEncerramento")).arg(id), ui::MsgType::Information,
                           ui::Button::Ok);
            return;
        }
        encerramento = status->fieldByName(QStringLiteral("ID_TABELA_PCP_ENCERRAMENTO")).value().toDouble();
        // The partial record's date replaces the order's end date.
        dataEncerramento = status->fieldByName(QStringLiteral("DATA_ENCERRAMENTO")).value().toDateTime().date();
    }
    // 5-6. The consumption screen; the order's stored finalization comes back into the row.
    const db::Variant ordem = q->fieldByName(QStringLiteral("ID_TABELA_PCP")).value();
    try {
        TF_ConsumoInsumosOrdemProducao::ExibeConsumo(&lista_, q, ordem.toDouble(),
                                                     q->fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).value().toDouble(),
                                                     encerramento, dataEncerramento);
    } catch (...) {
        // The list is reopened on the order on both paths so its row shows what was stored; the
        // tree is expanded only after success.
        lista_.reabreLista(ordem);
        throw;
    }
    // 7.
    lista_.reabreLista(ordem);
    lista_.cxGrid2DBBandedTableView1->expandAll();
}

void TLiberacaoAtivacao::SpeedButton1Click()
{
    // Nothing runs while the button is disabled.
    if (!lista_.SpeedButton1->isEnabled()) return;
    ui::Translator* tr = lista_.siLang_F_EntryGrid5;
    if (ui::MessageDlg(tr->str(QStringLiteral("GerarConsumo")), ui::MsgType::Confirmation, ui::Button::Yes | ui::Button::No)
        != ui::mrYes)
        return;
    db::Database& base = lista_.MainTable->database();
    // Same transaction rule as ativaDesativa: opened, committed and rolled back here only when no
    // transaction was already open.
    const bool propria = !base.inTransaction();
    if (propria) base.startTransaction();
    try {
        // Company from the line selector and the period day at midnight; each is null when its
        // control is empty.
        base.exec(QString::fromUtf8(SQL_CONSUMO_TEORICO),
                  {{QStringLiteral("P_CODIGO_EMPRESA"),
                    lista_.Q_Empresa->isEmpty() ? db::Variant()
                                                : lista_.Q_Empresa->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value()},
                   {QStringLiteral("P_DATA_BASE"),
                    lista_.cxDatePeriodo->isEmpty() ? db::Variant()
                                                    : db::Variant(QDateTime(lista_.cxDatePeriodo->value(), QTime(0, 0)))}});
        if (propria) base.commit();
    } catch (...) {
        if (propria && base.inTransaction()) {
            try {
                base.rollback();
            } catch (...) {
            }
        }
        throw;
    }
    ui::MessageDlg(tr->str(QStringLiteral("ConsumoGerado")), ui::MsgType::Information, ui::Button::Ok);
    lista_.B_LocalizaClick();
}

} // namespace pcp
