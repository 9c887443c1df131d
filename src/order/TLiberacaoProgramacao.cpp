/*
 * Carries out the release command and its undo on the order held in the editor's MainTable.
 * B_LiberarProgramacaoClick picks liberar or desfazer from the row. Each runs its checks, and any
 * check can stop the command through recusa, which shows a message and throws ui::Abort. Then
 * grava writes the change under a row lock. The two queries and the translator are children of
 * this object, which is itself a child of the editor. texto finds the translator by its object
 * name, so the constructor must run before any text is needed.
 */
#include "order/TLiberacaoProgramacao.h"

#include "data/app_error.h"
#include "data/utilities.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalhePermissaoLiberacao.h"
#include "order/TF_ProgramacaoOrdemProducaoDetalhe.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"

#include <QAbstractButton>
#include <cmath>
#include <memory>

namespace pcp {

namespace {

// 'A' in the IN list grants every kind of permission, and PermissaoUsuario only asks whether any
// row came back.
const char* const SQL_PERMISSAO_USUARIO = R"SQL(/*PRG# 7174*/
SELECT USUARIO
  FROM OLVEN_PCP.PARAMETRO_USUARIO_LIBERACAO
 WHERE USUARIO = :USUARIO
   AND TIPO_PERMISSAO IN (:TIPO_PERMISSAO, 'A'))SQL";

// Only items of export lines appear. COALESCE turns a missing sales order into 0, which
// ValidaOrdemVendaExportacao reads as absent. Ordering by item makes the first such item in item
// order the one named.
const char* const SQL_VALIDA_OV_OP = R"SQL(/*PRG# 7174*/
SELECT P.CODIGO_PRODUTO, COALESCE(I.ID_ORDEM_VENDA, T.ID_ORDEM_VENDA, 0) AS ID_ORDEM_VENDA,
       L.DESCRICAO AS DESCRICAO_LINHA, L.PRODUTO_EXPORTACAO
  FROM OLVEN_PCP.ITEM_TABELA_PCP I
  JOIN OLVEN_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = I.ID_TABELA_PCP
  JOIN OLVEN_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
  JOIN OLVEN_VEN.LINHA L ON L.SEQUENCIAL_LINHA = P.SEQUENCIAL_LINHA
 WHERE I.ID_TABELA_PCP = :ID_TABELA_PCP
   AND L.PRODUTO_EXPORTACAO = 1
 ORDER BY I.ID_ITEM_TABELA_PCP)SQL";

// The order's stage, locked until the release's transaction ends.
const char* const SQL_ETAPA_BLOQUEADA = R"SQL(/*PRG# 7174*/
SELECT COALESCE(LIBERADO, 0) AS LIBERADO, SITUACAO, DATA_FECHAMENTO
  FROM OLVEN_PCP.TABELA_PCP
 WHERE ID_TABELA_PCP = :ID_TABELA_PCP
   FOR UPDATE)SQL";

// RETURNING hands back the values the server wrote, including its own timestamp and session user,
// for grava to copy into the row.
const char* const SQL_LIBERA = R"SQL(/*PRG# 7174*/
UPDATE OLVEN_PCP.TABELA_PCP
   SET LIBERADO = 1, DATA_LIBERADO = LOCALTIMESTAMP(0), USUARIO_LIBERADO = SESSION_USER
 WHERE ID_TABELA_PCP = :ID_TABELA_PCP
RETURNING LIBERADO, DATA_LIBERADO, USUARIO_LIBERADO)SQL";

// The undo clears the release date and user as well as the flag, and returns them like the release
// does.
const char* const SQL_DESFAZ = R"SQL(/*PRG# 7174*/
UPDATE OLVEN_PCP.TABELA_PCP
   SET LIBERADO = 0, DATA_LIBERADO = NULL, USUARIO_LIBERADO = NULL
 WHERE ID_TABELA_PCP = :ID_TABELA_PCP
RETURNING LIBERADO, DATA_LIBERADO, USUARIO_LIBERADO)SQL";

// LIBERADO is the state just written, 1 for a release and 0 for an undo.
const char* const SQL_REGISTRA_LIBERACAO = R"SQL(/*PRG# 7174*/
INSERT INTO OLVEN_PCP.TABELA_PCP_LIBERACAO
  (ID_TABELA_PCP_LIBERACAO, ID_TABELA_PCP, DATA, USUARIO, ESTACAO_TRABALHO, LIBERADO)
VALUES (NEXTVAL('OLVEN_PCP.SQ_TABELA_PCP_LIBERACAO'), :ID_TABELA_PCP, LOCALTIMESTAMP(0), SESSION_USER,
        :ESTACAO_TRABALHO, :LIBERADO))SQL";

// The package function is called through a SELECT with the order id as its only argument.
const char* const SQL_CERTIFICADO = "SELECT PKG_TABELA_PCP.ATUALIZAR_CERTIFICADO_RECEPCAO(:p_id_tabela_pcp)";

// A refusal: its message, then a silent abort.
[[noreturn]] void recusa(const QString& texto, ui::MsgType tipo)
{
    // The message is shown before the throw, so the user sees the reason even though the Abort
    // itself is silent.
    ui::MessageDlg(texto, tipo, ui::Button::Ok);
    throw ui::Abort();
}

}  // namespace

// Being a child of the editor, this object and its queries go away with the editor.
TLiberacaoProgramacao::TLiberacaoProgramacao(TF_ProgramacaoOrdemProducaoDetalhe& editor)
    : QObject(&editor), editor_(editor)
{
    setObjectName(QStringLiteral("LiberacaoProgramacao"));
    Q_PermissaoUsuario = new db::Query(this);
    Q_PermissaoUsuario->setObjectName(QStringLiteral("Q_PermissaoUsuario"));
    Q_PermissaoUsuario->setSql(QString::fromUtf8(SQL_PERMISSAO_USUARIO));
    Q_PermissaoUsuario->paramByName(QStringLiteral("USUARIO")).setDataType(db::Variant::Type::Text);
    Q_PermissaoUsuario->paramByName(QStringLiteral("TIPO_PERMISSAO")).setDataType(db::Variant::Type::Text);
    Q_ValidaOV_OP = new db::Query(this);
    Q_ValidaOV_OP->setObjectName(QStringLiteral("Q_ValidaOV_OP"));
    Q_ValidaOV_OP->setSql(QString::fromUtf8(SQL_VALIDA_OV_OP));

    // texto looks the translator up by this object name, so the name set here and the one in texto
    // must match.
    auto* tr = new ui::Translator(this);
    tr->setObjectName(QStringLiteral("siLang_LiberacaoProgramacao"));
    tr->string(QStringLiteral("LiberarOP"), {"&Liberar OP", "&Liberar OP", "&Release PO"});
    tr->string(QStringLiteral("DesfazerLiberacao"), {"&Desfazer Liberação", "&Deshacer Liberación", "&Undo Release"});
    tr->string(QStringLiteral("HintLiberar"), {"Liberar a OP para a Produção", "Liberar la OP para la Producción",
                                               "Release the PO for Production"});
    tr->string(QStringLiteral("HintDesfazer"), {"Voltar OP para Digitação", "Volver OP a Digitación", "Return the PO to Typing"});
    // The trailing blank matters because desfazer appends "Fechada" or "Encerrada" directly to
    // this text.
    tr->string(QStringLiteral("NaoPermitida"), {"Atenção! Operação não permitida a Ordem de Produção está ",
                                                "¡Atención! Operación no permitida, la Orden de Producción está ",
                                                "Attention! Operation not allowed, the Production Order is "});
    tr->string(QStringLiteral("Fechada"), {"Fechada", "Cerrada", "Closed"});
    tr->string(QStringLiteral("Encerrada"), {"Encerrada", "Finalizada", "Ended"});
    tr->string(QStringLiteral("ConfirmaDesfazer"), {"Confirma Desabilitar Programação dessa Ordem Produção?",
                                                    "¿Confirma Deshabilitar la Programación de esta Orden de Producción?",
                                                    "Confirm Disabling the Schedule of this Production Order?"});
    tr->string(QStringLiteral("ConfirmaLiberar"),
               {"Confirma a liberação da Programação dessa Ordem Produção para iniciar os processos de produção?",
                "¿Confirma la liberación de la Programación de esta Orden de Producción para iniciar los procesos de "
                "producción?",
                "Confirm releasing the Schedule of this Production Order to start the production processes?"});
    tr->string(QStringLiteral("InformeSenha"), {"ATENÇÃO! Informe usuário e senha corretamente!",
                                                "¡ATENCIÓN! ¡Informe usuario y contraseña correctamente!",
                                                "ATTENTION! Enter user and password correctly!"});
    tr->string(QStringLiteral("SemPermissaoDesfazer"), {"Usuário sem permissão para Desabilitar a Programação!",
                                                        "¡Usuario sin permiso para Deshabilitar la Programación!",
                                                        "User without permission to Disable the Schedule!"});
    tr->string(QStringLiteral("SemPermissaoLiberar"), {"Usuário sem permissão para realizar a Liberação da Programação!",
                                                       "¡Usuario sin permiso para realizar la Liberación de la Programación!",
                                                       "User without permission to Release the Schedule!"});
    tr->string(QStringLiteral("OrdemRecebimento"),
               {"Operação não Permitida! É Necessário informar o campo Ordem de Recebimento para a Matéria-Prima!",
                "¡Operación no Permitida! ¡Es Necesario informar el campo Orden de Recepción para la Materia Prima!",
                "Operation not Allowed! The Receiving Order must be entered for the Raw Material!"});
    tr->string(QStringLiteral("DataAbate"),
               {"Operação não realizada! Data Abate não foi informada na Matéria Prima. Por favor Verifique!",
                "¡Operación no realizada! Fecha Faena no fue informada en la Materia Prima. ¡Por favor Verifique!",
                "Operation not done! The Slaughter Date was not entered on the Raw Material. Please Check!"});
    tr->string(QStringLiteral("Exportacao1"), {"O Produto ", "El Producto ", "The Product "});
    tr->string(QStringLiteral("Exportacao2"),
               {" pertence a uma linha de exportação, sendo obrigatório informar a Ordem de Venda para produção!",
                " pertenece a una línea de exportación, siendo obligatorio informar la Orden de Venta para producción!",
                " belongs to an export line: a Sales Order must be entered for production!"});
    // grava fills %1 with the order id rounded to a whole number.
    tr->string(QStringLiteral("AlteradaOutraSessao"),
               {"Atenção! A liberação, o encerramento ou o fechamento da Ordem de Produção %1 foi alterado por outro "
                "usuário. Atualize a lista e verifique!",
                "¡Atención! La liberación, la finalización o el cierre de la Orden de Producción %1 fue cambiado por otro "
                "usuario. ¡Actualice la lista y verifique!",
                "Attention! The release, end or closing of Production Order %1 was changed by another user. Refresh the "
                "list and check!"});
}

QString TLiberacaoProgramacao::texto(const QString& nome) const
{
    const auto* tr = findChild<ui::Translator*>(QStringLiteral("siLang_LiberacaoProgramacao"));
    return tr->str(nome);
}

QString TLiberacaoProgramacao::Caption(bool liberado) const
{
    return texto(liberado ? QStringLiteral("DesfazerLiberacao") : QStringLiteral("LiberarOP"));
}

QString TLiberacaoProgramacao::Hint(bool liberado) const
{
    return texto(liberado ? QStringLiteral("HintDesfazer") : QStringLiteral("HintLiberar"));
}

void TLiberacaoProgramacao::AplicaCaption()
{
    // Any nonzero LIBERADO counts as released, so the button then offers the undo.
    const bool liberado = campo("LIBERADO").asFloat() != 0;
    editor_.B_LiberarProgramacao->setText(Caption(liberado));
    editor_.B_LiberarProgramacao->setToolTip(Hint(liberado));
}

db::Field& TLiberacaoProgramacao::campo(const char* nome) const
{
    // Every field read in this class passes through here, so a missing MainTable becomes an
    // AppError instead of a null access.
    if (!editor_.MainTable) throw AppError(QStringLiteral("Nenhuma ordem de produção em edição."));
    return editor_.MainTable->fieldByName(QString::fromLatin1(nome));
}

double TLiberacaoProgramacao::idOrdem() const
{
    return campo("ID_TABELA_PCP").asFloat();
}

// --- the command -------------------------------------------------------------------------------

void TLiberacaoProgramacao::B_LiberarProgramacaoClick(QObject* Sender)
{
    // Without an open, non-empty row the click does nothing and shows nothing.
    if (!editor_.MainTable || !editor_.MainTable->active() || editor_.MainTable->isEmpty()) return;
    // The mode comes from the sender's object name. A null sender, or any other button, counts as
    // the editor's own button and gets the full dialog path.
    const bool daLista = Sender && Sender->objectName() == QLatin1String("btnLiberarOP");
    if (campo("LIBERADO").asFloat() != 0) desfazer(daLista);
    else liberar(daLista);
}

void TLiberacaoProgramacao::desfazer(bool daLista)
{
    // The stage is read fresh from the database here rather than from the row, which may be stale.
    const double id = idOrdem();
    // 1. The stage as stored.
    const db::Result ordem = editor_.MainTable->database().exec(
        QStringLiteral("/*PRG# 7174*/ SELECT SITUACAO, DATA_FECHAMENTO FROM OLVEN_PCP.TABELA_PCP WHERE ID_TABELA_PCP = :id"),
        {{QStringLiteral("id"), id}});
    QString palavra;
    // A closing date wins over SITUACAO: a stored row with a closing date and SITUACAO 'C' is
    // refused as "Fechada". When no row is found nothing is refused here, and grava's locked read
    // then refuses it.
    if (ordem.rowCount() > 0) {
        if (!ordem.value(0, 1).isNull()) palavra = texto(QStringLiteral("Fechada"));
        else if (ordem.value(0, 0).toString() == QLatin1String("C")) palavra = texto(QStringLiteral("Encerrada"));
    }
    if (!palavra.isEmpty()) recusa(texto(QStringLiteral("NaoPermitida")) + palavra, ui::MsgType::Warning);
    // When driven from the list, the confirmation, the login and the header save are all skipped.
    if (!daLista) {
        // 2.
        if (ui::MessageDlg(texto(QStringLiteral("ConfirmaDesfazer")), ui::MsgType::Confirmation,
                           ui::Button::Yes | ui::Button::No)
            != ui::mrYes) {
            // Answering No writes nothing, but the editor still refreshes its situation when it is
            // shown.
            if (editor_.isVisible()) editor_.VerificaSituacao();
            return;
        }
        // 3-4.
        ExigePermissao(&editor_, QStringLiteral("D"), texto(QStringLiteral("SemPermissaoDesfazer")));
        // The header is saved only after the permission passes, so a refused login leaves the
        // user's edits unsaved.
        salvaCabecalho();
    }
    // 5-6.
    grava(false);
    // The caption is set from the row after grava has copied the written values into it.
    AplicaCaption();
    if (editor_.isVisible()) editor_.VerificaSituacao();
}

void TLiberacaoProgramacao::liberar(bool daLista)
{
    // The confirmation is asked first, but its answer is only used after the reception-order
    // check.
    const double id = idOrdem();
    // 1.
    const bool confirmado = daLista
                            || ui::MessageDlg(texto(QStringLiteral("ConfirmaLiberar")), ui::MsgType::Confirmation,
                                              ui::Button::Yes | ui::Button::No)
                                   == ui::mrYes;
    // 2-3. Whatever the answer.
    editor_.validaDestinoOP(db::Variant(0));
    // This check runs even when the user answered No. It refuses when the order demands a
    // reception order (flag 1) and none of its production orders has ID_RECEPCAO_PRODUTO.
    if (campo("OBRIGA_ORDEM_RECEBIMENTO_OP").asFloat() == 1
        && editor_.MainTable->database()
               .exec(QStringLiteral("/*PRG# 7174*/ SELECT 1 FROM OLVEN_PCP.ORDEM_PRODUCAO WHERE ID_TABELA_PCP = :id "
                                    "AND ID_RECEPCAO_PRODUTO IS NOT NULL LIMIT 1"),
                     {{QStringLiteral("id"), id}})
               .rowCount()
               == 0)
        recusa(texto(QStringLiteral("OrdemRecebimento")), ui::MsgType::Warning);
    // The checks run in this order: permission, slaughter date, header save, export sales orders,
    // then the write. A refusal at any step leaves the later steps undone.
    if (confirmado) {
        // 4.1
        if (!daLista) ExigePermissao(&editor_, QStringLiteral("L"), texto(QStringLiteral("SemPermissaoLiberar")));
        // 4.2
        if (editor_.ExigeDataAbate(id) && ValidaDataAbateMaterial(id))
            recusa(texto(QStringLiteral("DataAbate")), ui::MsgType::Warning);
        // 4.3
        if (!daLista) salvaCabecalho();
        // 4.4
        ValidaOrdemVendaExportacao(id);
        // 4.5-4.6, and 5 inside the same transaction.
        grava(true);
        // Like the undo, the caption follows the values just written.
        AplicaCaption();
    } else {
        // 5. The certificates whatever the answer.
        atualizaCertificado(id);
    }
    // Every path that reaches this line, confirmed or not, refreshes a visible editor.
    if (editor_.isVisible()) editor_.VerificaSituacao();
}

void TLiberacaoProgramacao::salvaCabecalho()
{
    db::Query* q = editor_.MainTable;
    // Only a row being edited or inserted is saved. After Grava the row is put back into edit so
    // the editor stays editable.
    if (q->state() != db::Query::State::Edit && q->state() != db::Query::State::Insert) return;
    editor_.Grava();
    q->edit();
}

void TLiberacaoProgramacao::atualizaCertificado(double idTabelaPcp)
{
    // The update runs on the editor's connection, so inside grava it joins the open transaction.
    editor_.MainTable->database().exec(QString::fromUtf8(SQL_CERTIFICADO), {{QStringLiteral("p_id_tabela_pcp"), idTabelaPcp}});
}

void TLiberacaoProgramacao::grava(bool liberar)
{
    db::Query* q = editor_.MainTable;
    db::Database& base = q->database();
    const double id = idOrdem();
    // When a transaction is already open, grava joins it and leaves the commit and rollback to
    // whoever opened it.
    const bool propria = !base.inTransaction();
    if (propria) base.startTransaction();
    db::Result escrito;
    try {
        // The stage as stored now, locked: it must still be the one the row was read with.
        const db::Result etapa = base.exec(QString::fromUtf8(SQL_ETAPA_BLOQUEADA), {{QStringLiteral("ID_TABELA_PCP"), id}});
        const db::Field& fechamento = campo("DATA_FECHAMENTO");
        // The change is refused when the order is gone or when its stored LIBERADO already matches
        // the target. For example, releasing while the stored value is 1 gives (1 != 0) == true.
        // It is also refused when a closing date has appeared or vanished since the row was read
        // (oldValue), or when an undo finds SITUACAO 'C'.
        const bool mudou = etapa.rowCount() == 0 || (etapa.value(0, 0).toDouble() != 0) == liberar
                           || etapa.value(0, 2).isNull() != fechamento.oldValue().isNull()
                           || (!liberar && etapa.value(0, 1).toString() == QLatin1String("C"));
        if (mudou) {
            // The rollback happens before recusa because the catch for ui::Abort below rethrows
            // without rolling back.
            if (propria) base.rollback();
            // An id of 1234.0 is shown as "1234".
            recusa(texto(QStringLiteral("AlteradaOutraSessao")).arg(qint64(std::llround(id))), ui::MsgType::Warning);
        }
        // escrito keeps the RETURNING row that is copied into the editor's row after the commit.
        escrito = base.exec(QString::fromUtf8(liberar ? SQL_LIBERA : SQL_DESFAZ), {{QStringLiteral("ID_TABELA_PCP"), id}});
        // RegistraLiberacao: the history row with the order's new state.
        base.exec(QString::fromUtf8(SQL_REGISTRA_LIBERACAO), {{QStringLiteral("ID_TABELA_PCP"), id},
                                                              {QStringLiteral("ESTACAO_TRABALHO"), NomeEstacao()},
                                                              {QStringLiteral("LIBERADO"), liberar ? 1 : 0}});
        // For a release the certificate copy runs inside this transaction, so it commits or rolls
        // back together with the flag.
        if (liberar) atualizaCertificado(id);
        if (propria) base.commit();
    } catch (const ui::Abort&) {
        // A refusal passes through unchanged, since its rollback was already done above.
        throw;
    } catch (...) {
        // Any other failure rolls back only a transaction this call opened and that is still open.
        // An error from the rollback is swallowed so that the original exception is the one
        // rethrown.
        if (propria && base.inTransaction()) {
            try {
                base.rollback();
            } catch (...) {
            }
        }
        throw;
    }
    // The row holds what was written, as read.
    q->takeStoredValues({{QStringLiteral("LIBERADO"), escrito.value(0, 0)},
                         {QStringLiteral("DATA_LIBERADO"), escrito.value(0, 1)},
                         {QStringLiteral("USUARIO_LIBERADO"), escrito.value(0, 2)}});
}

// --- checks ------------------------------------------------------------------------------------

bool TLiberacaoProgramacao::PermissaoUsuario(const QString& usuario, const QString& tipo)
{
    // Closing first makes the open run with the new parameter values. Closing again afterwards
    // leaves no open result set between calls.
    Q_PermissaoUsuario->close();
    Q_PermissaoUsuario->paramByName(QStringLiteral("USUARIO")).setAsString(usuario);
    Q_PermissaoUsuario->paramByName(QStringLiteral("TIPO_PERMISSAO")).setAsString(tipo);
    Q_PermissaoUsuario->open();
    const bool tem = !Q_PermissaoUsuario->isEmpty();
    Q_PermissaoUsuario->close();
    return tem;
}

void TLiberacaoProgramacao::ExigePermissao(QWidget* owner, const QString& tipo, const QString& recusaTexto)
{
    QString usuario;
    {
        // The dialog lives in an inner block, so it is destroyed before the permission query runs,
        // and also when recusa throws.
        auto login = std::make_unique<TF_ProgramacaoOrdemProducaoDetalhePermissaoLiberacao>(owner);
        login->showModal();
        // A login that did not connect is refused before its user is read.
        if (!login->Conectou) recusa(texto(QStringLiteral("InformeSenha")), ui::MsgType::Warning);
        usuario = login->Current_User;
    }
    // The user checked is the one who logged in to the dialog, not the session user.
    if (!PermissaoUsuario(usuario, tipo)) recusa(recusaTexto, ui::MsgType::Warning);
}

void TLiberacaoProgramacao::ValidaOrdemVendaExportacao(double idTabelaPcp)
{
    Q_ValidaOV_OP->close();
    Q_ValidaOV_OP->paramByName(QStringLiteral("ID_TABELA_PCP")).setValue(idTabelaPcp);
    Q_ValidaOV_OP->open();
    // Every row is walked, and the first with no sales order aborts. For example, with items A
    // (sales order 55) and B (0), the message names B's product code.
    for (Q_ValidaOV_OP->first(); !Q_ValidaOV_OP->eof(); Q_ValidaOV_OP->next()) {
        if (Q_ValidaOV_OP->fieldByName(QStringLiteral("ID_ORDEM_VENDA")).asFloat() == 0)
            recusa(texto(QStringLiteral("Exportacao1")) + Q_ValidaOV_OP->fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString()
                       + texto(QStringLiteral("Exportacao2")),
                   ui::MsgType::Warning);
    }
}

bool TLiberacaoProgramacao::ValidaDataAbateMaterial(double idTabelaPcp)
{
    // True as soon as one production order of this order lacks DATA_ABATE. LIMIT 1 stops the scan
    // at that first row.
    return editor_.MainTable->database()
               .exec(QStringLiteral("/*PRG# 7174*/ SELECT 1 FROM OLVEN_PCP.ORDEM_PRODUCAO WHERE ID_TABELA_PCP = :id "
                                    "AND DATA_ABATE IS NULL LIMIT 1"),
                     {{QStringLiteral("id"), idTabelaPcp}})
               .rowCount()
           > 0;
}

} // namespace pcp
