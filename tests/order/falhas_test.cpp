// The list's user actions that write, with every statement of them failing in turn: a new order
// saved through the editor, an edit, the deletion of an order and of a mother order, a planner
// move. Each interrupted action leaves the database exactly as before and shows the user an
// error.
#include "order/order_fixture.h"

#include "data/DataModule_Library.h"
#include "host/module.h"
#include "order/TAbaItensProduzir.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"
#include "support/statement_faults.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheTara.h"
#include "platform/ui/guard.h"

using namespace pcp;
using test::digita;
using test::OrderEditorTest;

namespace {

// Questions of an action a failure may interrupt anywhere: deletions and the tare are confirmed,
// an editor left after a failed save is closed without saving, messages are acknowledged.
int responde(const test::ShownMessage& m)
{
    if (m.type != ui::MsgType::Confirmation) return ui::mrOk;
    if (m.text.startsWith(QStringLiteral("Atenção! Esta operação irá alterar a tara"))) return ui::mrOk;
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

    // The items tab of the editor, with exactly these items selected; false when the editor did
    // not get as far as showing them (a refused statement while it opened).
    bool selecionaItens(std::initializer_list<qint64> ids)
    {
        TAbaItensProduzir& t = *editor->TabItensProduzir;
        db::Query& q = *t.Q_ItemTabelaPCP;
        if (!editor->isVisible() || !q.active()) return false;
        t.cxGrid1DBBandedTableView1->clearSelection();
        for (qint64 id : ids) {
            const int r = q.findRow(QStringLiteral("ID_ITEM_TABELA_PCP"), {db::Variant(static_cast<long long>(id))});
            if (r < 0) return false;
            t.cxGrid1DBBandedTableView1->setRowSelected(r, true);
        }
        return true;
    }
    qint64 linhasDeAuditoria()
    {
        return count(QStringLiteral("select count(*) from olven.log_olven where campo = 'REGISTRO_ROTULO'"));
    }
    QString texto(const QString& sql) { return scalar(sql).toString(); }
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

// Deleting items (the IN-list filled, labels checked, inputs and items deleted): all or nothing.
TEST_F(FalhasTest, DeletingItemsIsAllOrNothing)
{
    admin().execScript(QStringLiteral(
        "INSERT INTO olven_pcp.lote_entrada (codigo_empresa, id_tabela_pcp, id_item_tabela_pcp, sequencial_produto, peso)"
        "  VALUES (1, 10, 102, 2, 20);"
        "INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, codigo_empresa, sequencial_produto)"
        "  VALUES (105, 10, 1, 1), (106, 10, 1, 8);"
        "INSERT INTO olven_pcp.item_tabela_pcp_insumo (id_item_tabela_pcp_insumo, id_tabela_pcp, sequencial_produto,"
        "  codigo_material, origem) SELECT 90000 + s.p, 10, s.p, MIN(m.codigo_material), 'M'"
        "  FROM (VALUES (1), (8)) s(p), olven_mat.material m WHERE m.tipo_material = 'E' GROUP BY s.p;"));
    const QString itens = QStringLiteral("select string_agg(id_item_tabela_pcp::text, ',' order by id_item_tabela_pcp) "
                                         "from olven_pcp.item_tabela_pcp where id_tabela_pcp = 10");
    const QString insumos = QStringLiteral("select string_agg(id_item_tabela_pcp_insumo::text, ',' order by "
                                           "id_item_tabela_pcp_insumo) from olven_pcp.item_tabela_pcp_insumo "
                                           "where id_tabela_pcp = 10 and origem = 'M'");
    const QStringList antes = estado();
    dlg.setFallback(responde, [&](QDialog&) {
        ativa(*editor);
        if (selecionaItens({102, 105, 106})) editor->TabItensProduzir->b_excluiItem->click();
        if (editor->isVisible()) sair(*editor);
    });
    const test::FaultWalk walk = test::forEachFailingStatement(
        *DataModule_Library->Database1, dlg, [&] { lista->B_Altera->click(); },
        [&](const test::FailedRun& run) {
            if (run.afterCommit) EXPECT_EQ(texto(itens), QStringLiteral("101,102,103,104")) << run;
            else EXPECT_EQ(test::changes(antes, estado()), QStringList()) << run;
        },
        [&] { selecionaOrdem(10); });
    EXPECT_GT(walk.interrupted, 10);
    EXPECT_EQ(texto(itens), QStringLiteral("101,102,103,104")) << "the produced item stays";
    EXPECT_EQ(texto(insumos), QStringLiteral("90001")) << "product 1 is still made by item 101";
    dlg.setFallback({});
}

// The tare walk: a row whose update or savepoint release is refused is reported and the others
// are stored; any other refused statement leaves every tare as it was (after the commit, all set).
TEST_F(FalhasTest, TheTareWalkLosesOnlyTheRefusedRow)
{
    const QString taras = QStringLiteral(
        "select string_agg(coalesce(tara_ordem_producao::text, '-'), ',' order by id_item_tabela_pcp) "
        "from olven_pcp.item_tabela_pcp where id_item_tabela_pcp in (101, 102, 103)");
    dlg.setFallback(responde, [&](QDialog& d) {
        if (auto* tara = qobject_cast<TF_ProgramacaoOrdemProducaoDetalheTara*>(&d)) {
            tara->edtTara->setValue(2.5);
            tara->B_Confirmar->click();
            return;
        }
        ativa(*editor);
        if (selecionaItens({101, 102, 103})) editor->TabItensProduzir->btnAlterarTara->click();
        if (editor->isVisible()) sair(*editor);
    });
    auto falhaDeLinha = [](const test::ShownMessage& m) {
        return m.type == ui::MsgType::Error
               || (m.type == ui::MsgType::Warning
                   && m.text.startsWith(QLatin1String("Falha ao atualizar a tara dos itens selecionados. Erro: ")));
    };
    const test::FaultWalk walk = test::forEachFailingStatement(
        *DataModule_Library->Database1, dlg, [&] { lista->B_Altera->click(); },
        [&](const test::FailedRun& run) {
            const QString t = texto(taras);
            const bool daLinha = run.sql.contains(QLatin1String("SET TARA_ORDEM_PRODUCAO"))
                                 || run.sql.startsWith(QLatin1String("RELEASE SAVEPOINT pcp_tara_item"));
            if (run.afterCommit) EXPECT_EQ(t, QStringLiteral("2.500,2.500,2.500")) << run;
            else if (daLinha) EXPECT_EQ(t.count(QStringLiteral("2.500")), 2) << t.toStdString() << " " << run;
            else EXPECT_EQ(t, QStringLiteral("-,-,-")) << run;
        },
        [&] {
            admin().exec(QStringLiteral("UPDATE olven_pcp.item_tabela_pcp SET tara_ordem_producao = NULL WHERE id_tabela_pcp = 10"));
            selecionaOrdem(10);
        },
        falhaDeLinha);
    EXPECT_GT(walk.interrupted, 10);
    EXPECT_EQ(texto(taras), QStringLiteral("2.500,2.500,2.500"));
    dlg.setFallback({});
}

// A stored item with the header's save and its audit line, through the item editor's save (one
// transaction it commits once) and through a post of its own: all or nothing, and after a
// failure the item is still in edit with what was typed.
TEST_F(FalhasTest, AStoredItemWithItsHeaderSaveIsAllOrNothing)
{
    admin().exec(QStringLiteral("UPDATE olven_pcp.tabela_pcp SET lote_abate_etiqueta = 0 WHERE id_tabela_pcp = 10"));
    auto* editorItem = new TF_DetailGrid5(editor);
    editorItem->setObjectName(QStringLiteral("F_ProgramacaoOrdemProducaoDetalheItem"));
    editor->F_ProgramacaoOrdemProducaoDetalheItem = editorItem;
    editor->LiberaComando(editor->TabItensProduzir->b_modificaItem);
    const QString item = QStringLiteral("select quantidade_produzir || ';' || registro_rotulo from olven_pcp.item_tabela_pcp "
                                        "where id_item_tabela_pcp = 101");
    const QString ordem = QStringLiteral("select descricao from olven_pcp.tabela_pcp where id_tabela_pcp = 10");
    db::Query& q = *editor->TabItensProduzir->Q_ItemTabelaPCP;

    for (int caminho = 0; caminho < 2; ++caminho) {
        const bool peloEditor = caminho == 0;
        SCOPED_TRACE(peloEditor ? "the item editor's save" : "a post of its own");
        const QString quantidade = peloEditor ? QStringLiteral("4321") : QStringLiteral("5432");
        const QString registro = peloEditor ? QStringLiteral("SIF/DIPOA 4321/2025") : QStringLiteral("SIF/DIPOA 5432/2025");
        const QString descricao = peloEditor ? QStringLiteral("CABECALHO PELO EDITOR") : QStringLiteral("CABECALHO PELO POST");
        const QStringList antes = estado();
        const qint64 auditoria = linhasDeAuditoria();
        auto digitaItem = [&] {
            q.fieldByName(QStringLiteral("QUANTIDADE_PRODUZIR")).setValue(quantidade);
            q.fieldByName(QStringLiteral("REGISTRO_ROTULO")).setValue(registro);
        };
        dlg.setFallback(responde, [&](QDialog& d) {
            if (&d == editorItem) {
                digitaItem();
                editorItem->B_Grava->click();
                if (editorItem->isVisible()) {
                    EXPECT_EQ(q.state(), db::Query::State::Edit) << "the item stays in edit after a failed save";
                    EXPECT_EQ(q.fieldByName(QStringLiteral("QUANTIDADE_PRODUZIR")).asString(), quantidade);
                    editorItem->B_Sair->click();
                }
                return;
            }
            ativa(*editor);
            if (q.active() && q.locate(QStringLiteral("ID_ITEM_TABELA_PCP"), db::Variant(101)) && editor->isVisible()) {
                editor->MainTable->fieldByName(QStringLiteral("DESCRICAO")).setValue(descricao);
                if (peloEditor) {
                    editor->TabItensProduzir->b_modificaItem->click();
                } else {
                    ui::guard([&] {
                        q.edit();
                        digitaItem();
                        q.post();
                    });
                    // After a failure the item is still in edit with what was typed; the user
                    // drops it (closing would post it again).
                    if (q.state() == db::Query::State::Edit) {
                        EXPECT_EQ(q.fieldByName(QStringLiteral("QUANTIDADE_PRODUZIR")).asString(), quantidade);
                        q.cancel();
                        q.cancelUpdates();
                    }
                }
            }
            // A close the failure interrupts is tried again, as the user would.
            for (int vez = 0; vez < 2 && editor->isVisible(); ++vez) sair(*editor);
        });
        const test::FaultWalk walk = test::forEachFailingStatement(
            *DataModule_Library->Database1, dlg, [&] { lista->B_Altera->click(); },
            [&](const test::FailedRun& run) {
                if (run.afterCommit) {
                    EXPECT_EQ(texto(item), quantidade + QStringLiteral(".000;") + registro) << run;
                    EXPECT_EQ(texto(ordem), descricao) << run;
                    return;
                }
                EXPECT_EQ(test::changes(antes, estado()), QStringList()) << run;
                EXPECT_EQ(linhasDeAuditoria(), auditoria) << run;
            },
            [&] { selecionaOrdem(10); });
        EXPECT_GT(walk.interrupted, 10);
        EXPECT_EQ(texto(item), quantidade + QStringLiteral(".000;") + registro);
        EXPECT_EQ(texto(ordem), descricao);
        EXPECT_EQ(linhasDeAuditoria(), auditoria + 1) << "one audit line for the changed registration";
    }
    dlg.setFallback({});
}
