// The list's user actions that write, with every statement of them failing in turn: a new order
// saved through the editor, an edit, the deletion of an order and of a mother order, a planner
// move. Each interrupted action leaves the database exactly as before and shows the user an
// error.
#include "order/order_fixture.h"

#include "data/DataModule_Library.h"
#include "host/module.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"
#include "support/statement_faults.h"

using namespace pcp;
using test::digita;
using test::OrderEditorTest;

namespace {

// Questions of an action a failure may interrupt anywhere: deletions are confirmed, an editor
// left after a failed save is closed without saving, messages are acknowledged.
int responde(const test::ShownMessage& m)
{
    if (m.type != ui::MsgType::Confirmation) return ui::mrOk;
    return m.text.startsWith(QLatin1String("Deseja excluir")) ? ui::mrYes : ui::mrNo;
}

class FalhasTest : public OrderEditorTest {
protected:
    // Every table of the module's data; the audit lines and the integration log may differ.
    QStringList estado()
    {
        static const QStringList excluidas = {QStringLiteral("olven_mat.integracao_log")};
        QStringList tabelas;
        const db::Result r = admin().exec(QStringLiteral(
            "SELECT table_schema || '.' || table_name FROM information_schema.tables"
            " WHERE table_type = 'BASE TABLE' AND table_schema IN ('olven_pcp', 'olven_pec', 'olven_mat')"
            " ORDER BY 1"));
        for (int i = 0; i < r.rowCount(); ++i)
            if (!excluidas.contains(r.value(i, 0).toString())) tabelas << r.value(i, 0).toString();
        return test::snapshot(admin(), tabelas);
    }

    // Types into the editor and saves. After an error the user goes no further: the editor is
    // left, answering No to the question about the unsaved changes.
    void gravaNoEditor(const QString& descricao, const QString& familia = {})
    {
        TF_ProgramacaoOrdemProducaoDetalhe& f = *editor;
        const size_t vistas = dlg.messages().size();
        auto falhou = [&] {
            for (size_t i = vistas; i < dlg.messages().size(); ++i)
                if (dlg.messages()[i].type == ui::MsgType::Error) return true;
            return false;
        };
        ativa(f);
        digita(f, f.DBEdit4, descricao);
        if (!falhou() && !familia.isEmpty() && f.DBEdit1->isEnabled()) digita(f, f.DBEdit1, familia);
        if (!falhou()) f.B_Grava->click();
        if (f.isVisible()) f.B_Sair->click();
    }

    qint64 comDescricao(const QString& descricao)
    {
        return count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp where descricao = '%1'").arg(descricao));
    }
};

} // namespace

// A new order saved through the editor and an edit of an order: all or nothing.
TEST_F(FalhasTest, EverySaveThroughTheEditorIsAllOrNothing)
{
    db::Database& compartilhada = *DataModule_Library->Database1;

    QStringList antes = estado();
    dlg.setFallback(responde, [&](QDialog&) { gravaNoEditor(QStringLiteral("nova na falha"), QStringLiteral("10")); });
    const test::FaultWalk nova = test::forEachFailingStatement(
        compartilhada, dlg, [&] { lista->B_Novo->click(); },
        [&](const test::FailedRun& run) {
            if (run.afterCommit) EXPECT_EQ(comDescricao(QStringLiteral("NOVA NA FALHA")), 1) << run;
            else EXPECT_EQ(test::changes(antes, estado()), QStringList()) << run;
        },
        [&] { selecionaOrdem(11); });
    EXPECT_GT(nova.interrupted, 10);
    EXPECT_EQ(comDescricao(QStringLiteral("NOVA NA FALHA")), 1) << "saved once, complete";

    antes = estado();
    dlg.setFallback(responde, [&](QDialog&) { gravaNoEditor(QStringLiteral("editada na falha")); });
    const test::FaultWalk edicao = test::forEachFailingStatement(
        compartilhada, dlg, [&] { lista->B_Altera->click(); },
        [&](const test::FailedRun& run) {
            if (run.afterCommit) EXPECT_EQ(comDescricao(QStringLiteral("EDITADA NA FALHA")), 1) << run;
            else EXPECT_EQ(test::changes(antes, estado()), QStringList()) << run;
        },
        [&] { selecionaOrdem(11); });
    EXPECT_GT(edicao.interrupted, 10);
    EXPECT_EQ(scalar(QStringLiteral("select descricao from olven_pcp.tabela_pcp where id_tabela_pcp = 11")).toString(),
              QStringLiteral("EDITADA NA FALHA"));
    dlg.setFallback({});
}

// Deleting an order (with its children) and a mother order (its orders detached): all or nothing.
TEST_F(FalhasTest, EveryDeletionIsAllOrNothing)
{
    db::Database& compartilhada = *DataModule_Library->Database1;
    dlg.setFallback(responde);

    QStringList antes = estado();
    ASSERT_GT(count(QStringLiteral("select count(*) from olven_pcp.item_tabela_pcp where id_tabela_pcp = 11")), 0);
    const test::FaultWalk ordem = test::forEachFailingStatement(
        compartilhada, dlg, [&] { lista->B_Exclui->click(); },
        [&](const test::FailedRun& run) {
            if (run.afterCommit) EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp where id_tabela_pcp = 11")), 0) << run;
            else EXPECT_EQ(test::changes(antes, estado()), QStringList()) << run;
        },
        [&] { selecionaOrdem(11); });
    EXPECT_GT(ordem.interrupted, 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp where id_tabela_pcp = 11")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.item_tabela_pcp where id_tabela_pcp = 11")), 0);

    antes = estado();
    const test::FaultWalk mae = test::forEachFailingStatement(
        compartilhada, dlg, [&] { lista->B_Exclui->click(); },
        [&](const test::FailedRun& run) {
            if (run.afterCommit) EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp_mae where id_tabela_pcp_mae = 1")), 0) << run;
            else EXPECT_EQ(test::changes(antes, estado()), QStringList()) << run;
        },
        [&] {
            selecionaOrdem(9);
            ASSERT_TRUE(MainTable->locate(QStringLiteral("ID_TABELA_PCP;TABELA_MAE"), {db::Variant(1), db::Variant(1)}));
        });
    EXPECT_GT(mae.interrupted, 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp_mae where id_tabela_pcp_mae = 1")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp where id_tabela_pcp in (9, 10)"
                                   " and id_tabela_pcp_mae is null")),
              2);
    dlg.setFallback({});
}

// An order moved on the planner: all or nothing, and the list keeps showing the order where the
// database has it.
TEST_F(FalhasTest, APlannerMoveIsAllOrNothing)
{
    dlg.setFallback(responde);
    const QStringList antes = estado();
    const QString data = QStringLiteral("select data_programacao from olven_pcp.tabela_pcp where id_tabela_pcp = 11");
    QDate dia;
    const test::FaultWalk movimento = test::forEachFailingStatement(
        *DataModule_Library->Database1, dlg,
        [&] { lista->DBPlanner2->moveItem(lista->DBPlanner2->findItem(QVariant(11.0)), dia.addDays(1), 0); },
        [&](const test::FailedRun& run) {
            if (run.afterCommit) {
                EXPECT_EQ(scalar(data).toDateTime().date(), dia.addDays(1)) << run;
                return;
            }
            EXPECT_EQ(test::changes(antes, estado()), QStringList()) << run;
            EXPECT_FALSE(MainTable->updatesPending()) << run;
            EXPECT_EQ(MainTable->state(), db::Query::State::Browse) << run;
            const int linha = MainTable->findRow(QStringLiteral("ID_TABELA_PCP"), {db::Variant(11)});
            ASSERT_GE(linha, 0) << run;
            EXPECT_EQ(db::RowView(*MainTable, linha).value(QStringLiteral("DATA_PROGRAMACAO")).toDateTime().date(), dia)
                << run;
        },
        [&] {
            selecionaOrdem(11);
            dia = MainTable->fieldByName(QStringLiteral("DATA_PROGRAMACAO")).asDateTime().date();
        });
    EXPECT_GT(movimento.interrupted, 3);
    EXPECT_EQ(scalar(data).toDateTime().date(), dia.addDays(1));
    dlg.setFallback({});
}
