// The scheduling list's record commands on the demo plant: a new order with its defaults, editing
// and deleting through the order editor, mother orders, the copy command, the checks every posted
// order passes, two sessions changing the same order, and posts that change nothing.
#include "order/order_fixture.h"

#include "data/DataModule_Library.h"
#include "data/TF_Erro.h"
#include "data/app_error.h"
#include "host/module.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoCopiar.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheMae.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"
#include "platform/db/query_model.h"
#include "platform/ui/guard.h"
#include "support/statement_faults.h"

#include <QPlainTextEdit>
#include <QTest>

using namespace pcp;
using test::campo;
using test::digita;
using test::OrderEditorTest;

namespace {

const QString kSemFamilia = QStringLiteral("ATENÇÃO: É necessário informar a família !");

db::Variant valor(db::Query* q, const char* field)
{
    return q->fieldByName(QString::fromLatin1(field)).value();
}

} // namespace

// The list's record commands, with the editor's save refused under another session's change.
class ComandosTest : public OrderEditorTest {
protected:
    // Opens `ordem` in the editor; the other session runs `mudanca` on it while the user retypes the
    // description: the save is refused with the message for users, rolled back, and the editor
    // keeps what was typed until the user leaves it.
    void gravacaoRecusadaNoEditor(qint64 ordem, const QString& mudanca)
    {
        ui::setExceptionHandler([](std::exception_ptr e) { F_Erro->Translate(e); });
        struct Restaura {
            ~Restaura() { ui::setExceptionHandler({}); }
        } restaura;
        selecionaOrdem(ordem);
        dlg.expectModal([&](QDialog&) {
            TF_ProgramacaoOrdemProducaoDetalhe& f = *editor;
            ativa(f);
            admin().exec(mudanca);
            digita(f, f.DBEdit4, QStringLiteral("alterada aqui"));
            QString mostrada;
            dlg.expectModal([&](QDialog&) {
                mostrada = F_Erro->Memo1->toPlainText();
                F_Erro->SpeedButton1->click();
            });
            f.B_Grava->click();
            EXPECT_EQ(mostrada, QStringLiteral("O registro foi alterado ou excluído por outro usuário depois de lido: nada foi "
                                               "gravado. Feche a tela e abra o registro novamente."));
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(campo(f, "DESCRICAO").asString(), QStringLiteral("ALTERADA AQUI"));
            EXPECT_FALSE(db().inTransaction());
            dlg.answerNext(ui::mrNo);
            f.B_Sair->click();
        });
        lista->B_Altera->click();
    }
};

// A new order from the list's command: the defaults, the priority after the line's greatest, a
// failing save that leaves nothing behind, and the saved order current in the reopened list.
TEST_F(OrderEditorTest, NewOrderTakesTheDefaultsAndTheNextPriorityOfItsLine)
{
    admin().execScript(QStringLiteral(
        "insert into olven_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo, ativa)"
        " values (9, 1, 'DESOSSA NOVA', 'D', 1);"
        "insert into olven_pcp.usuario_linha_producao (usuario, id_linha_producao) values ('PLANEJADOR', 9)"));
    Q_Empresa->refresh();
    abreLinha(9, {});
    const QDate hoje = scalar(QStringLiteral("select date_trunc('day', localtimestamp)")).toDateTime().date();
    const qint64 doDia = count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp where data_programacao = current_date"));
    const db::Variant finaliza =
        lista->Q_Parametros->fieldByName(QStringLiteral("FINALIZA_ORDEM_AUTOMATICO")).value();

    // No order on the line yet: priority 1. Saved with a description and a family.
    qint64 nova = 0;
    dlg.expectModal([&](QDialog&) {
        ativa(*editor);
        EXPECT_EQ(MainTable->state(), db::Query::State::Insert);
        nova = valor(MainTable, "ID_TABELA_PCP").toInt();
        EXPECT_GT(nova, 0);
        EXPECT_EQ(valor(MainTable, "PRIORIDADE").toInt(), 1);
        EXPECT_EQ(valor(MainTable, "CODIGO_EMPRESA").toInt(), 1);
        EXPECT_EQ(valor(MainTable, "ID_LINHA_PRODUCAO").toInt(), 9);
        EXPECT_EQ(valor(MainTable, "SITUACAO").toString(), QStringLiteral("A"));
        EXPECT_EQ(valor(MainTable, "OPERACAO").toString(), QStringLiteral("P"));
        EXPECT_EQ(valor(MainTable, "ORIGEM").toString(), QStringLiteral("P"));
        EXPECT_EQ(valor(MainTable, "DATA_PROGRAMACAO").toDateTime(), QDateTime(hoje, QTime(0, 0)));
        EXPECT_TRUE(valor(MainTable, "DATA_ABERTURA").toString().startsWith(hoje.toString(QStringLiteral("dd/MM/yyyy "))));
        EXPECT_EQ(valor(MainTable, "LIBERADO").toInt(), 0);
        EXPECT_EQ(valor(MainTable, "QUANTIDADE").toInt(), 0);
        for (const char* t : {"TURNO1", "TURNO2", "TURNO3", "TURNO4"}) EXPECT_EQ(valor(MainTable, t).toInt(), 0) << t;
        EXPECT_EQ(valor(MainTable, "FINALIZA_ORDEM_AUTOMATICO"), finaliza);
        EXPECT_EQ(valor(MainTable, "CAMPO_RESOURCE").toInt(), doDia);
        EXPECT_TRUE(editor->cxDBRadioGroup1->isEnabled()) << "the operation is chosen while the order is new";

        digita(*editor, editor->DBEdit4, QStringLiteral("desossa de teste"));
        digita(*editor, editor->DBEdit1, QStringLiteral("10"));
        editor->B_Grava->click();
        EXPECT_FALSE(editor->isVisible());
    });
    lista->B_Novo->click();
    const db::Result r = admin().exec(
        QStringLiteral("select prioridade, situacao, origem, operacao, data_programacao, id_familia, codigo_empresa, descricao"
                       "  from olven_pcp.tabela_pcp where id_linha_producao = 9"));
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, 0).toInt(), 1);
    EXPECT_EQ(r.value(0, 1).toString(), QStringLiteral("A"));
    EXPECT_EQ(r.value(0, 2).toString(), QStringLiteral("P"));
    EXPECT_EQ(r.value(0, 3).toString(), QStringLiteral("P"));
    EXPECT_EQ(r.value(0, 4).toDateTime(), QDateTime(hoje, QTime(0, 0)));
    EXPECT_EQ(r.value(0, 5).toInt(), 1);
    EXPECT_EQ(r.value(0, 6).toInt(), 1);
    EXPECT_EQ(r.value(0, 7).toString(), QStringLiteral("DESOSSA DE TESTE"));
    EXPECT_EQ(MainTable->state(), db::Query::State::Browse);
    EXPECT_FALSE(MainTable->updatesPending());
    EXPECT_EQ(valor(MainTable, "ID_TABELA_PCP").toInt(), nova) << "the list is back on the new order";

    // Orders with priorities 3 and 7 (and the new one's 1): priority 8. A save failing after the
    // insert writes nothing; leaving without saving leaves the list as it was.
    admin().execScript(QStringLiteral("update olven_pcp.tabela_pcp set prioridade = 3 where id_linha_producao = 9;"
                                "insert into olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, prioridade, descricao,"
                                "  data_programacao, id_familia, id_linha_producao)"
                                " values (nextval('olven_pcp.sq_tabela_pcp'), 1, 7, 'SETE', current_date, 1, 9)"));
    dlg.expectModal([&](QDialog&) {
        ativa(*editor);
        EXPECT_EQ(valor(MainTable, "PRIORIDADE").toInt(), 8);
        digita(*editor, editor->DBEdit4, QStringLiteral("nunca gravada"));
        dlg.expectMessage(ui::MsgType::Error, kSemFamilia);
        editor->B_Grava->click();
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(MainTable->state(), db::Query::State::Insert);
        digita(*editor, editor->DBEdit1, QStringLiteral("10"));
        editor->OnCommit = [](bool) { throw AppError(QStringLiteral("falha ao gravar")); };
        dlg.expectMessage(ui::MsgType::Error, QStringLiteral("falha ao gravar"));
        editor->B_Grava->click();
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp where descricao = 'NUNCA GRAVADA'")), 0);
        EXPECT_FALSE(db().inTransaction());
        editor->OnCommit = {};
        dlg.expectMessage(ui::MsgType::Confirmation, QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
        editor->B_Sair->click();
    });
    lista->B_Novo->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp where id_linha_producao = 9")), 2);
    EXPECT_EQ(MainTable->state(), db::Query::State::Browse);
    EXPECT_FALSE(MainTable->updatesPending());
}

// Editing through the list's command writes the order and brings the list back on it; an order
// without a family cannot be saved from the editor until it has one.
TEST_F(OrderEditorTest, EditThroughTheListAndTheFamilyCheck)
{
    selecionaOrdem(11);
    dlg.expectModal([&](QDialog&) {
        ativa(*editor);
        digita(*editor, editor->DBEdit4, QStringLiteral("cortes china revisado"));
        editor->B_Grava->click();
        EXPECT_FALSE(editor->isVisible());
    });
    lista->B_Altera->click();
    EXPECT_EQ(scalar(QStringLiteral("select descricao from olven_pcp.tabela_pcp where id_tabela_pcp = 11")).toString(),
              QStringLiteral("CORTES CHINA REVISADO"));
    EXPECT_EQ(valor(MainTable, "ID_TABELA_PCP").toInt(), 11);
    EXPECT_EQ(valor(MainTable, "DESCRICAO").toString(), QStringLiteral("CORTES CHINA REVISADO"));
    EXPECT_FALSE(MainTable->updatesPending());

    admin().exec(QStringLiteral("update olven_pcp.tabela_pcp set id_familia = null where id_tabela_pcp = 11"));
    lista->B_LocalizaClick();
    ASSERT_TRUE(MainTable->locate(QStringLiteral("ID_TABELA_PCP"), db::Variant(11)));
    dlg.expectModal([&](QDialog&) {
        ativa(*editor);
        digita(*editor, editor->DBEdit4, QStringLiteral("sem familia"));
        dlg.expectMessage(ui::MsgType::Error, kSemFamilia);
        editor->B_Grava->click();
        EXPECT_TRUE(editor->isVisible()) << "the editor stays with what was typed";
        EXPECT_EQ(campo(*editor, "DESCRICAO").asString(), QStringLiteral("SEM FAMILIA"));
        digita(*editor, editor->DBEdit1, QStringLiteral("11"));
        editor->B_Grava->click();
        EXPECT_FALSE(editor->isVisible());
    });
    lista->B_Altera->click();
    const db::Result r = admin().exec(
        QStringLiteral("select descricao, id_familia from olven_pcp.tabela_pcp where id_tabela_pcp = 11"));
    EXPECT_EQ(r.value(0, 0).toString(), QStringLiteral("SEM FAMILIA"));
    EXPECT_EQ(r.value(0, 1).toInt(), 2);
}

// Deleting an order asks first and removes it with its children; a mother order is deleted with
// its orders detached, all or nothing; mother orders are not edited here.
TEST_F(OrderEditorTest, DeletingOrdersAndMotherOrders)
{
    selecionaOrdem(11);
    dlg.expectMessage(ui::MsgType::Confirmation, QStringLiteral("Deseja excluir registro?"), ui::mrNo);
    lista->B_Exclui->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp where id_tabela_pcp = 11")), 1);
    dlg.expectMessage(ui::MsgType::Confirmation, QStringLiteral("Deseja excluir registro?"), ui::mrYes);
    lista->B_Exclui->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp where id_tabela_pcp = 11")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.item_tabela_pcp where id_tabela_pcp = 11")), 0);
    EXPECT_EQ(MainTable->findRow(QStringLiteral("ID_TABELA_PCP;TABELA_MAE"), {db::Variant(11), db::Variant(0)}), -1);
    EXPECT_FALSE(MainTable->updatesPending());
    EXPECT_EQ(lista->DBPlanner2->findItem(QVariant(11.0)), -1) << "the planner follows";

    // An order another session ended since the list read it is not deleted over that.
    selecionaOrdem(12);
    const qint64 itens = count(QStringLiteral("select count(*) from olven_pcp.item_tabela_pcp where id_tabela_pcp = 12"));
    ASSERT_GT(itens, 0);
    admin().exec(QStringLiteral("update olven_pcp.tabela_pcp set data_encerramento = localtimestamp(0) where id_tabela_pcp = 12"));
    dlg.expectMessage(ui::MsgType::Confirmation, QStringLiteral("Deseja excluir registro?"), ui::mrYes);
    dlg.answerNext();
    lista->B_Exclui->click();
    EXPECT_EQ(dlg.messages().back().type, ui::MsgType::Error);
    EXPECT_TRUE(dlg.messages().back().text.contains(QStringLiteral("changed or deleted by another user")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.item_tabela_pcp where id_tabela_pcp = 12")), itens);
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp where id_tabela_pcp = 12")), 1);
    EXPECT_FALSE(db().inTransaction());
    ASSERT_TRUE(MainTable->locate(QStringLiteral("ID_TABELA_PCP"), db::Variant(12)));
    EXPECT_FALSE(valor(MainTable, "DATA_ENCERRAMENTO").toString().isEmpty()) << "the list was read again";

    // Mother order 1 groups orders 9 and 10.
    auto membros = [&] {
        return count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp where id_tabela_pcp_mae = 1"));
    };
    ASSERT_EQ(membros(), 2);
    selecionaOrdem(9);
    ASSERT_TRUE(MainTable->locate(QStringLiteral("ID_TABELA_PCP;TABELA_MAE"), {db::Variant(1), db::Variant(1)}));
    // Its edit opens the mother-order editor on it.
    dlg.expectModal([&](QDialog&) {
        TF_ProgramacaoOrdemProducaoDetalheMae& m = *lista->F_ProgramacaoOrdemProducaoDetalheMae;
        EXPECT_EQ(m.MainTable->fieldByName(QStringLiteral("ID_TABELA_PCP_MAE")).asInteger(), 1);
        EXPECT_EQ(m.Q_OpRelacionadas->rowCount(), 2);
        m.B_Sair->click();
    });
    lista->B_Altera->click();

    dlg.expectMessage(ui::MsgType::Confirmation, QStringLiteral("Deseja excluir a OP Mãe 1?"), ui::mrNo);
    lista->B_Exclui->click();
    EXPECT_EQ(membros(), 2);

    // The deletion fails after the orders were detached: they stay in their mother order.
    admin().execScript(QStringLiteral(
        "create function public.recusa() returns trigger language plpgsql as $$ begin raise exception 'exclusão recusada'; end $$;"
        "create trigger recusa before delete on olven_pcp.tabela_pcp_mae for each row execute function public.recusa()"));
    dlg.expectMessage(ui::MsgType::Confirmation, QStringLiteral("Deseja excluir a OP Mãe 1?"), ui::mrYes);
    dlg.answerNext();
    lista->B_Exclui->click();
    EXPECT_EQ(dlg.messages().back().type, ui::MsgType::Error);
    EXPECT_TRUE(dlg.messages().back().text.contains(QStringLiteral("exclusão recusada")));
    EXPECT_EQ(membros(), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp_mae where id_tabela_pcp_mae = 1")), 1);
    EXPECT_FALSE(db().inTransaction());

    admin().exec(QStringLiteral("drop trigger recusa on olven_pcp.tabela_pcp_mae"));
    ASSERT_TRUE(MainTable->locate(QStringLiteral("ID_TABELA_PCP;TABELA_MAE"), {db::Variant(1), db::Variant(1)}));
    dlg.expectMessage(ui::MsgType::Confirmation, QStringLiteral("Deseja excluir a OP Mãe 1?"), ui::mrYes);
    lista->B_Exclui->click();
    EXPECT_EQ(membros(), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp where id_tabela_pcp in (9, 10)")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp_mae where id_tabela_pcp_mae = 1")), 0);
    EXPECT_EQ(MainTable->findRow(QStringLiteral("ID_TABELA_PCP;TABELA_MAE"), {db::Variant(1), db::Variant(1)}), -1);
}

// The checks of a posted list row, in their order, each with its message and nothing written;
// and the columns a good post derives.
TEST_F(OrderEditorTest, ChecksOfEveryPostedOrder)
{
    admin().exec(QStringLiteral("update olven_pcp.parametros set usa_ordem_producao_generica = 0 where codigo_empresa = 1"));
    lista->Q_Parametros->refresh();
    struct Caso {
        const char* nome;
        qint64 ordem;
        std::function<void()> muda;
        ui::MsgType tipo;
        QString mensagem;
        QString titulo;
    };
    const QString aviso = ui::messageCaption(ui::MsgType::Warning);
    const QString erro = ui::messageCaption(ui::MsgType::Error);
    auto set = [this](const char* f, const db::Variant& v) { MainTable->fieldByName(QString::fromLatin1(f)).setValue(v); };
    const Caso casos[] = {
        {"hanging order without family", 34, [&] { set("CODIGO_FAMILIA", {}); }, ui::MsgType::Error, kSemFamilia, erro},
        {"family before the line", 34,
         [&] {
             set("CODIGO_FAMILIA", {});
             admin().exec(QStringLiteral("update olven_pcp.linha_producao set ativa = 0 where id_linha_producao = 3"));
         },
         ui::MsgType::Error, kSemFamilia, erro},
        {"deactivated line", 34,
         [&] { admin().exec(QStringLiteral("update olven_pcp.linha_producao set ativa = 0 where id_linha_producao = 3")); },
         ui::MsgType::Error,
         QStringLiteral("ATENÇÃO: A linha de produção informada está desativada !"), erro},
        {"no schedule date", 11, [&] { set("DATA_PROGRAMACAO", {}); }, ui::MsgType::Error,
         QStringLiteral("ATENÇÃO: É necessário informar a data de programação !"), erro},
        {"unknown outside firm", 11, [&] { set("CODIGO_ENTIDADE_TERC", 9999); }, ui::MsgType::Warning,
         QStringLiteral("ATENÇÃO: Entidade 9999 não cadastrada !"), aviso},
        {"reception of another company", 11, [&] { set("ID_RECEPCAO_PRODUTO", 3); }, ui::MsgType::Warning,
         QStringLiteral("Recepção não cadastrada ou não pertence a Empresa da Ordem de Produção!"), QStringLiteral("Atenção")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        selecionaOrdem(c.ordem);
        const QString antes = scalar(QStringLiteral("select row(t.*)::text from olven_pcp.tabela_pcp t where id_tabela_pcp = %1")
                                         .arg(c.ordem))
                                  .toString();
        MainTable->edit();
        c.muda();
        dlg.expectMessage(c.tipo, c.mensagem);
        EXPECT_THROW(MainTable->post(), ui::Abort);
        EXPECT_EQ(dlg.messages().back().caption, c.titulo);
        EXPECT_EQ(MainTable->state(), db::Query::State::Edit) << "the row keeps what was typed";
        EXPECT_FALSE(MainTable->updatesPending());
        MainTable->cancel();
        EXPECT_EQ(scalar(QStringLiteral("select row(t.*)::text from olven_pcp.tabela_pcp t where id_tabela_pcp = %1")
                             .arg(c.ordem))
                      .toString(),
                  antes);
        admin().exec(QStringLiteral("update olven_pcp.linha_producao set ativa = 1 where id_linha_producao = 3"));
    }

    // A good post: the outside firm and the reception by their codes, the display columns.
    selecionaOrdem(11);
    MainTable->edit();
    set("CODIGO_ENTIDADE_TERC", 1004);
    set("ID_RECEPCAO_PRODUTO", 1);
    set("SITUACAO_TABELA_PCP", {});
    MainTable->post();
    EXPECT_EQ(valor(MainTable, "ID_ENTIDADE_TERCEIRA").toInt(), 4);
    EXPECT_EQ(valor(MainTable, "NOME_FORNECEDOR").toString(), QStringLiteral("Frigorífico Boa Vista S/A"));
    EXPECT_EQ(valor(MainTable, "CERTIFICADO_SANITARIO").toString(), QStringLiteral("CSI-2025/04471"));
    EXPECT_EQ(valor(MainTable, "DESC_TIPO_PROCESSO").toString(), QStringLiteral("Desossa"));
    EXPECT_EQ(valor(MainTable, "DESCRICAO_SITUACAO").toString(), QStringLiteral("Ativa"));
    EXPECT_EQ(valor(MainTable, "NUMERO_DESCRICAO_OP").toString(),
              QStringLiteral("OP: 11\nProcesso: Desossa\n\nDESOSSA BOI MACHO - CORTES CHINA"));
    EXPECT_EQ(valor(MainTable, "SITUACAO_TABELA_PCP").toString(), QStringLiteral("Programada"));
    const db::Result r = admin().exec(
        QStringLiteral("select id_entidade_terceira, id_recepcao_produto from olven_pcp.tabela_pcp where id_tabela_pcp = 11"));
    EXPECT_EQ(r.value(0, 0).toInt(), 4);
    EXPECT_EQ(r.value(0, 1).toInt(), 1);
    EXPECT_FALSE(MainTable->updatesPending());

    // Without a code the order has no outside firm any more.
    MainTable->edit();
    set("CODIGO_ENTIDADE_TERC", {});
    MainTable->post();
    EXPECT_TRUE(scalar(QStringLiteral("select id_entidade_terceira from olven_pcp.tabela_pcp where id_tabela_pcp = 11")).isNull());
}

// Switching off the slaughter lot on the labels of an order with slaughter lots weighed: the
// warning, the flag back on, nothing saved.
TEST_F(OrderEditorTest, SlaughterLotFlagStaysOnceLotsWereWeighed)
{
    const qint64 ordem =
        scalar(QStringLiteral("select min(t.id_tabela_pcp) from olven_pcp.tabela_pcp t"
                              " where t.lote_abate_etiqueta = 1 and t.situacao = 'A' and t.liberado = 0"
                              "   and exists (select 1 from olven_pcp.ordem_producao o"
                              "                 join olven_pcp.ordem_producao_lote l on l.id_ordem_producao = o.id_ordem_producao"
                              "                where o.id_tabela_pcp = t.id_tabela_pcp)"))
            .toInt();
    ASSERT_GT(ordem, 0) << "the demo has an editable order with slaughter lots";
    const QString descricao =
        scalar(QStringLiteral("select descricao from olven_pcp.tabela_pcp where id_tabela_pcp = %1").arg(ordem)).toString();
    altera(ordem, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        digita(f, f.DBEdit4, QStringLiteral("outra descricao"));
        ASSERT_TRUE(f.DBCheckBoxObrigatorioLoteAbate->isChecked());
        f.DBCheckBoxObrigatorioLoteAbate->click();
        EXPECT_EQ(campo(f, "LOTE_ABATE_ETIQUETA").asInteger(), 0);
        dlg.expectMessage(ui::MsgType::Warning,
                          QStringLiteral("Não é permitido alterar o parâmetro \"Obrigatório Lote Abate nas Etiquetas "
                                         "produzidas\", existem Lotes de Abate informados na aba \"Pesagem Matéria-Prima\""));
        f.B_Grava->click();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(campo(f, "LOTE_ABATE_ETIQUETA").asInteger(), 1);
        EXPECT_TRUE(f.DBCheckBoxObrigatorioLoteAbate->isChecked());
        dlg.answerNext(ui::mrNo);
    });
    const db::Result r = admin().exec(
        QStringLiteral("select descricao, lote_abate_etiqueta from olven_pcp.tabela_pcp where id_tabela_pcp = %1").arg(ordem));
    EXPECT_EQ(r.value(0, 0).toString(), descricao);
    EXPECT_EQ(r.value(0, 1).toInt(), 1);
}

// The copy command: on the planner an item must be chosen; on the industrialized tab the ticked
// orders go to scratch list 11, exactly those, and the copy dialog opens without the origin order.
TEST_F(OrderEditorTest, CopyCommandCollectsTheOrdersToCopy)
{
    selecionaOrdem(11);
    lista->DBPlanner2->clearSelection();
    ASSERT_TRUE(lista->b_copiar->isEnabled());
    dlg.expectMessage(ui::MsgType::Error, QStringLiteral("Atenção! \n\nSelecione uma OP Válida..."));
    lista->b_copiar->click();
    lista->DBPlanner2->setSelectedItem(lista->DBPlanner2->findItem(QVariant(11.0)));
    dlg.expectModal([&](QDialog& tela) {
        auto& d = dynamic_cast<TF_ProgramacaoOrdemProducaoCopiar&>(tela);
        EXPECT_EQ(d.EdOrdemOrigem->value(), 11);
        EXPECT_FALSE(d.EdOrdemOrigem->isHidden());
        d.SpeedButton1->click();
    });
    lista->b_copiar->click();

    // The industrialized line over two days: its orders and a mother order.
    selecionaOrdem(53);
    ASSERT_EQ(lista->PageControl1->currentWidget(), lista->TabIndustrializados);
    lista->edtDataFinal->setValue(lista->edtDataInicio->value().addDays(1));
    lista->B_LocalizaClick();
    db::QueryModel* m = lista->cxGrid2DBBandedTableView1->model();
    const int marca = m->columnOfField(QStringLiteral("SELECIONADO"));
    QList<qint64> marcadas;
    for (int row = 0; row < MainTable->rowCount() && marcadas.size() < 3; ++row) {
        const db::RowView linha(*MainTable, row);
        if (linha.value(QStringLiteral("TABELA_MAE")).toInt() != 0) continue;
        marcadas << linha.value(QStringLiteral("ID_TABELA_PCP")).toInt();
        ASSERT_TRUE(m->setData(m->index(row, marca), Qt::Checked, Qt::CheckStateRole));
    }
    ASSERT_EQ(marcadas.size(), 3);
    ASSERT_GT(MainTable->rowCount(), 3) << "some order stays unticked";
    dlg.expectModal([&](QDialog& tela) {
        auto& d = dynamic_cast<TF_ProgramacaoOrdemProducaoCopiar&>(tela);
        for (QWidget* w : std::initializer_list<QWidget*>{d.EdOrdemOrigem, d.Label1, d.b_ordem, d.lbDescricaoOrdem})
            EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
        d.SpeedButton1->click();
    });
    lista->b_copiar->click();
    QList<qint64> chave11;
    const db::Result r = db().exec(QStringLiteral("select numero from olven.clausula_in where chave = 11 order by numero"));
    for (int i = 0; i < r.rowCount(); ++i) chave11 << r.value(i, 0).toInt();
    std::sort(marcadas.begin(), marcadas.end());
    EXPECT_EQ(chave11, marcadas);
}

// Two sessions on one order: a stage set by the other session is never overwritten, neither by a
// planner move (refused with a message, the list refreshed) nor by the editor's save; an order
// whose stage nobody changed is moved whatever its stage.
TEST_F(ComandosTest, AStageSetByAnotherSessionIsNeverOverwritten)
{
    struct Caso {
        const char* coluna;
        const char* muda;
    };
    const Caso casos[] = {
        {"situacao", "situacao = 'P'"},
        {"data_encerramento", "data_encerramento = localtimestamp(0)"},
        {"data_fechamento", "data_fechamento = localtimestamp(0)"},
        {"liberado", "liberado = 1"},
    };
    const QString sql = QStringLiteral("select row(t.*)::text from olven_pcp.tabela_pcp t where id_tabela_pcp = 11");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.coluna);
        selecionaOrdem(11);
        const QDate dia = valor(MainTable, "DATA_PROGRAMACAO").toDateTime().date();
        const QString antes = scalar(sql).toString();
        admin().exec(QStringLiteral("update olven_pcp.tabela_pcp set %1 where id_tabela_pcp = 11").arg(QString::fromLatin1(c.muda)));
        const QString mudada = scalar(sql).toString();
        dlg.expectMessage(ui::MsgType::Warning,
                          QStringLiteral("A ordem de produção foi alterada por outro usuário depois de lida: a alteração "
                                         "não foi gravada. A lista foi atualizada."));
        EXPECT_FALSE(lista->DBPlanner2->moveItem(lista->DBPlanner2->findItem(QVariant(11.0)), dia.addDays(1), 0));
        EXPECT_EQ(scalar(sql).toString(), mudada) << "the other session's change stays, the move is not written";
        ASSERT_TRUE(MainTable->locate(QStringLiteral("ID_TABELA_PCP"), db::Variant(11)));
        EXPECT_EQ(valor(MainTable, "DATA_PROGRAMACAO").toDateTime().date(), dia);
        EXPECT_FALSE(MainTable->updatesPending());
        EXPECT_EQ(MainTable->state(), db::Query::State::Browse);
        admin().exec(QStringLiteral("update olven_pcp.tabela_pcp set situacao = 'A', data_encerramento = null,"
                                    " data_fechamento = null, liberado = 0 where id_tabela_pcp = 11"));
        ASSERT_EQ(scalar(sql).toString(), antes);
    }

    // An ended and closed order nobody else touched: its stage as read matches, the move is written.
    selecionaOrdem(21);
    ASSERT_FALSE(valor(MainTable, "DATA_ENCERRAMENTO").toString().isEmpty());
    ASSERT_FALSE(valor(MainTable, "DATA_FECHAMENTO").isNull());
    const QDate dia21 = valor(MainTable, "DATA_PROGRAMACAO").toDateTime().date();
    EXPECT_TRUE(lista->DBPlanner2->moveItem(lista->DBPlanner2->findItem(QVariant(21.0)), dia21.addDays(1), 0));
    EXPECT_EQ(scalar(QStringLiteral("select data_programacao from olven_pcp.tabela_pcp where id_tabela_pcp = 21"))
                  .toDateTime()
                  .date(),
              dia21.addDays(1));

    // The other session releases order 12 while it is open in the editor.
    gravacaoRecusadaNoEditor(12, QStringLiteral("update olven_pcp.tabela_pcp set liberado = 1 where id_tabela_pcp = 12"));
    const db::Result r12 = admin().exec(
        QStringLiteral("select descricao, liberado from olven_pcp.tabela_pcp where id_tabela_pcp = 12"));
    EXPECT_EQ(r12.value(0, 0).toString(), QStringLiteral("DESOSSA BOI MACHO - PICANHA EXPORTAÇÃO UE"));
    EXPECT_EQ(r12.value(0, 1).toInt(), 1);
    ASSERT_TRUE(MainTable->locate(QStringLiteral("ID_TABELA_PCP"), db::Variant(12)));
    EXPECT_EQ(valor(MainTable, "LIBERADO").toInt(), 1) << "the list was reopened after the editor";
}

// Two sessions on one order, whatever column of it the list writes: the other session changes it
// (text, number, family, priority, a shift, the reception, the schedule date; NULL to a value and
// a value to NULL) after the list read the order. A planner move of the stale row writes
// nothing back, says so and shows the order as it is now; the order editor's save is refused the
// same way, with the user's input kept.
TEST_F(ComandosTest, AChangeOfAnyWrittenColumnByAnotherSessionIsNeverOverwritten)
{
    struct Caso {
        const char* coluna;
        const char* muda;
    };
    const Caso casos[] = {
        {"descricao", "descricao = 'MUDADA POR OUTRO'"},
        {"quantidade", "quantidade = 81.5"},
        {"id_familia", "id_familia = 2"},
        {"prioridade", "prioridade = prioridade + 10"},
        {"turno2", "turno2 = 1"},
        {"id_recepcao_produto", "id_recepcao_produto = 1"},
        {"justificativa_reprocesso", "justificativa_reprocesso = 'MOTIVO DE OUTRO'"},
        {"data_programacao", "data_programacao = data_programacao + interval '1 day'"},
        {"descricao", "descricao = null"},
    };
    const QString sql = QStringLiteral("select row(t.*)::text from olven_pcp.tabela_pcp t where id_tabela_pcp = 11");
    admin().exec(QStringLiteral("create table public.ordem_lida as select * from olven_pcp.tabela_pcp where id_tabela_pcp = 11"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.muda);
        selecionaOrdem(11);
        const QDate dia = valor(MainTable, "DATA_PROGRAMACAO").toDateTime().date();
        const QString antes = scalar(sql).toString();
        admin().exec(QStringLiteral("update olven_pcp.tabela_pcp set %1 where id_tabela_pcp = 11").arg(QLatin1String(c.muda)));
        const QString mudada = scalar(sql).toString();
        dlg.expectMessage(ui::MsgType::Warning,
                          QStringLiteral("A ordem de produção foi alterada por outro usuário depois de lida: a alteração "
                                         "não foi gravada. A lista foi atualizada."));
        EXPECT_FALSE(lista->DBPlanner2->moveItem(lista->DBPlanner2->findItem(QVariant(11.0)), dia.addDays(1), 0));
        EXPECT_EQ(scalar(sql).toString(), mudada) << "the other session's change stays, the move is not written";
        EXPECT_FALSE(MainTable->updatesPending());
        EXPECT_EQ(MainTable->state(), db::Query::State::Browse);
        admin().exec(QStringLiteral("update olven_pcp.tabela_pcp t set %1 = l.%1 from public.ordem_lida l"
                                    " where t.id_tabela_pcp = l.id_tabela_pcp")
                         .arg(QLatin1String(c.coluna)));
        ASSERT_EQ(scalar(sql).toString(), antes);
    }

    // Read again, the order moves; a second move of the same row checks against the first one.
    selecionaOrdem(11);
    const QDate dia = valor(MainTable, "DATA_PROGRAMACAO").toDateTime().date();
    EXPECT_TRUE(lista->DBPlanner2->moveItem(lista->DBPlanner2->findItem(QVariant(11.0)), dia.addDays(1), 0));
    EXPECT_TRUE(lista->DBPlanner2->moveItem(lista->DBPlanner2->findItem(QVariant(11.0)), dia.addDays(2), 0));
    EXPECT_EQ(scalar(QStringLiteral("select data_programacao from olven_pcp.tabela_pcp where id_tabela_pcp = 11"))
                  .toDateTime()
                  .date(),
              dia.addDays(2));

    // The editor: the other session changes the quantity while the user retypes the description.
    gravacaoRecusadaNoEditor(11, QStringLiteral("update olven_pcp.tabela_pcp set quantidade = 99 where id_tabela_pcp = 11"));
    const db::Result r = admin().exec(
        QStringLiteral("select descricao, quantidade from olven_pcp.tabela_pcp where id_tabela_pcp = 11"));
    EXPECT_EQ(r.value(0, 0).toString(), QStringLiteral("DESOSSA BOI MACHO - CORTES CHINA"));
    EXPECT_EQ(r.value(0, 1).toInt(), 99);
}

// Leaving a closed, a released or a cancelled order in the editor, or ticking orders in the
// industrialized grid, changes nothing the list writes: no UPDATE of the order is sent at all.
TEST_F(OrderEditorTest, APostThatChangesNothingSendsNoUpdate)
{
    test::StatementLog log(*DataModule_Library->Database1);
    const QString ordens = QStringLiteral("select string_agg(t::text, E'\\n' order by id_tabela_pcp) from olven_pcp.tabela_pcp t");
    const QString antes = scalar(ordens).toString();
    for (const qint64 ordem : {21, 9, 14}) { // closed, released, cancelled
        SCOPED_TRACE(ordem);
        altera(ordem, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) { EXPECT_EQ(campo(f, "ID_TABELA_PCP").asInteger(), ordem); });
        EXPECT_EQ(log.count(QStringLiteral("update olven_pcp.tabela_pcp set")), 0);
    }

    selecionaOrdem(53);
    ASSERT_EQ(lista->PageControl1->currentWidget(), lista->TabIndustrializados);
    db::QueryModel* m = lista->cxGrid2DBBandedTableView1->model();
    const int marca = m->columnOfField(QStringLiteral("SELECIONADO"));
    int marcadas = 0;
    for (int row = 0; row < MainTable->rowCount(); ++row) {
        if (db::RowView(*MainTable, row).value(QStringLiteral("TABELA_MAE")).toInt() != 0) continue;
        ASSERT_TRUE(m->setData(m->index(row, marca), Qt::Checked, Qt::CheckStateRole));
        ++marcadas;
    }
    ASSERT_GT(marcadas, 0);
    EXPECT_EQ(log.count(QStringLiteral("update olven_pcp.tabela_pcp set")), 0);
    EXPECT_EQ(scalar(ordens).toString(), antes);
}
