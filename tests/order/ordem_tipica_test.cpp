// A planner's typical order on the demo plant, walked through the real screens: the list, a new
// industrialized order with two items from the item editor and a raw material from the raw-material
// editor, the inputs the technical sheets give, saved; released with a
// supervisor's login; production written as the plant's other systems write it; ended; the salt
// really used typed into the consumption of inputs and finalized; closed
// from the list (stock consumed, the order document posted to the integration service and
// logged); reopened (stock back, the reopening posted); and a closing the service refuses, which
// leaves the order ended with nothing consumed.

#include "order/order_fixture.h"

#include "data/DataModule_Library.h"
#include "host/module.h"
#include "db/application_user.h"
#include "dialogs/TF_ConsumoInsumosOrdemProducaoDetalhe.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheEncerramento.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheItem.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheMateria.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalhePermissaoLiberacao.h"
#include "order/TAbaInsumos.h"
#include "order/TAbaItensProduzir.h"
#include "order/TAbaMateriaPrima.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/guard.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"
#include "support/http_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>

using namespace pcp;
using test::OrderEditorTest;

namespace {

// These texts are matched against the confirmation prompts the list raises, so they must equal the
// prompts character for character, trailing spaces included.
const QString kConfirmaEncerrar = QStringLiteral("Deseja Encerrar a(s) Ordem(ns) de Produção? ");
const QString kConfirmaFechar = QStringLiteral("Deseja Fechar a(s) Ordem(ns) de Produção selecionada(s) ?");
const QString kConfirmaReabrir = QStringLiteral("Deseja Reabrir a(s) Ordem(ns) de Produção selecionada(s) ?");
const QString kConfirmaLiberacao = QStringLiteral(
    "Confirma a liberação da Programação dessa Ordem Produção para iniciar os processos de produção?");
// Body of a response that accepts a document; each closing or reopening queues one before it
// clicks, and the server answers requests in the order the responses were queued.
const QByteArray kAceito = R"({"status":"OK","message":"recebido"})";

// The industrialized line and its warehouse of inputs.
constexpr int kIndustrializados = 5;
constexpr int kAlmoxInsumos = 2;
// Salt of the hamburger.
constexpr int kSal = 4001;

// Builds on the order-editor fixture, which provides the list, the editor, the dialog double `dlg`
// and the `admin()` connection. It adds a loopback integration service, a supervisor who may
// release orders, and helpers that read stock and order state straight from the database.
class OrdemTipicaTest : public OrderEditorTest {
protected:
    void SetUp() override
    {
        OrderEditorTest::SetUp();
        // A fatal failure in the base setup leaves no database or screens to configure, so the
        // rest is skipped.
        if (HasFatalFailure()) return;
        // The plant's integration service is the loopback server; its session logs in with the
        // host's parameters.
        admin().exec(QStringLiteral("UPDATE olven_mat.integracao_api SET url = :url WHERE nome = 'BrivantaWebhooks'"),
                     {{QStringLiteral("url"), http.baseUrl()}});
        // The library's own connection is pointed at the same server and the current test
        // database, so the closing code reaches the data the test inspects.
        const test::ServerInfo& s = test::server();
        DataModule_Library->Database1->setParams(
            {QStringLiteral("SERVER NAME=host=%1 port=%2 dbname=%3")
                 .arg(s.host, s.port, scalar(QStringLiteral("SELECT current_database()")).toString()),
             QStringLiteral("USER NAME=") + s.user, QStringLiteral("PASSWORD=") + s.password,
             QStringLiteral("DEFAULT COMPANY=1")});
        // The supervisor is a real database user whose name and password the release login dialog
        // is given.
        supervisor = std::make_unique<test::ApplicationUser>(admin(), QStringLiteral("SUPERVISOR_OP"));
        // Registers the supervisor in the release-permission table with type 'L'; the release step
        // below logs in as this user.
        admin().exec(QStringLiteral("INSERT INTO olven_pcp.parametro_usuario_liberacao (usuario, tipo_permissao)"
                                    " VALUES (:u, 'L')"),
                     {{QStringLiteral("u"), supervisor->name()}});
    }
    void TearDown() override
    {
        // The supervisor was created through `admin()`, so it is destroyed before the base fixture
        // tears its connection down.
        supervisor.reset();
        OrderEditorTest::TearDown();
    }

    // Balances of the inputs' warehouse, by material.
    QMap<int, double> saldos()
    {
        // Only company 1 and the inputs' warehouse are read; a material with no balance row is
        // missing from the map, and `value()` then yields 0.
        const db::Result r = admin().exec(QStringLiteral(
            "SELECT codigo_material, quantidade::float8 FROM olven_mat.saldo_estoque"
            " WHERE codigo_empresa = 1 AND codigo_almoxarifado = %1")
                                              .arg(kAlmoxInsumos));
        QMap<int, double> out;
        // One row per material is expected; if a key repeated, the later row would win.
        for (int i = 0; i < r.rowCount(); ++i) out[r.value(i, 0).toInt()] = r.value(i, 1).toDouble();
        return out;
    }
    // What closing `ordem` must take from stock: requisitioned, not discarded inputs, real
    // consumption where given, else theoretical.
    QMap<int, double> consumo(qint64 ordem)
    {
        // Inputs not requisitioned (requisicao other than 1) or marked for discard are left out; a
        // null `descartar` counts as kept. Each material's quantities are summed across all
        // products of the order.
        const db::Result r = admin().exec(QStringLiteral(
            "SELECT codigo_material, sum(coalesce(consumo_real, consumo_teorico))::float8"
            "  FROM olven_pcp.item_tabela_pcp_insumo WHERE id_tabela_pcp = %1 AND requisicao = 1"
            "   AND coalesce(descartar, 0) = 0 GROUP BY codigo_material")
                                              .arg(ordem));
        QMap<int, double> out;
        for (int i = 0; i < r.rowCount(); ++i) out[r.value(i, 0).toInt()] = r.value(i, 1).toDouble();
        return out;
    }
    // Condenses the order's stage into one string: 'F:' plus the closing user once closed, 'E'
    // once ended but not closed, otherwise the raw `situacao`. A closed order's closing date takes
    // precedence over its end date.
    QString etapa(qint64 id)
    {
        return scalar(QStringLiteral("SELECT CASE WHEN data_fechamento IS NOT NULL THEN 'F:' || usuario_fechamento"
                                     " WHEN data_encerramento IS NOT NULL THEN 'E' ELSE situacao END"
                                     " FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = %1")
                          .arg(id))
            .toString();
    }
    // The list on the industrialized line today, `ordem` ticked and current.
    void marca(qint64 ordem)
    {
        // The list is reopened and refreshed on every call, so it reflects what earlier steps
        // changed in the database.
        abreLinha(kIndustrializados, hoje);
        MainTable->refresh();
        // A fatal assertion here returns only from this helper, which is why every caller checks
        // `HasFatalFailure()` afterwards.
        ASSERT_TRUE(MainTable->locate(QStringLiteral("ID_TABELA_PCP"), db::Variant(ordem))) << ordem;
        MainTable->edit();
        // Ticking SELECIONADO and posting is what the list's bulk actions act on.
        MainTable->fieldByName(QStringLiteral("SELECIONADO")).setAsInteger(1);
        MainTable->post();
        // `b_fechar` serves both to close and to reopen; recomputing its caption from the ticked
        // order picks which of the two the next click performs.
        lista->setarCaptionBotaoFechar(lista->b_fechar);
    }
    void login()
    {
        // Only queues a handler; the login dialog opens modally during the release click, so
        // `login()` must be called before that click.
        dlg.expectModal([this](QDialog& d) {
            auto& f = dynamic_cast<TF_ProgramacaoOrdemProducaoDetalhePermissaoLiberacao&>(d);
            f.Edit1->setText(supervisor->name());
            f.Edit2->setText(supervisor->password());
            f.SpeedButton2->click();
        });
    }
    void digitaItem(QWidget* edit, const QString& texto, QWidget* depois)
    {
        // Select-all and Delete clear whatever the field held, so the typed text replaces it
        // instead of being appended.
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, texto);
        // Moving focus to `depois` makes the field's leave handling run as it would when a user
        // tabs away; the last field of each item is left by returning to DBEdit12.
        depois->setFocus();
    }
    // The documents the service received, in order.
    QList<QJsonObject> documentos()
    {
        QList<QJsonObject> out;
        // A body that is not a JSON object yields an empty object, so a malformed document fails
        // the later field checks rather than crashing.
        for (const test::ReceivedRequest& r : http.requests()) out << QJsonDocument::fromJson(r.body).object();
        return out;
    }

    // Records each request it receives and answers from the queue of responses set up with
    // `enqueue`.
    test::HttpTestServer http;
    std::unique_ptr<test::ApplicationUser> supervisor;
    QDate hoje;
};

} // namespace

TEST_F(OrdemTipicaTest, FromTheListToClosedAndReopened)
{
    // Today is taken from the database clock, truncated to the day, so the list's date filter
    // agrees with the timestamps the database writes.
    hoje = scalar(QStringLiteral("SELECT date_trunc('day', localtimestamp(0))")).toDateTime().date();
    // Balances before the order exists; closing must lower them exactly by the consumption, and
    // reopening must restore them.
    const QMap<int, double> antes = saldos();

    // ---- the list, "Novo", the header, two items, a raw material, the inputs, "Grava" ----------
    qint64 ordem = 0;
    abreLinha(kIndustrializados, hoje);
    if (HasFatalFailure()) return;
    // The whole editor session runs inside this handler, which fires when "Novo" (clicked further
    // down) opens the editor modally; `ordem` is captured by reference to carry the new id out.
    dlg.expectModal([&](QDialog&) {
        ativa(*editor);
        TF_ProgramacaoOrdemProducaoDetalhe& f = *editor;
        ordem = f.MainTable->fieldByName(QStringLiteral("ID_TABELA_PCP")).asInteger();
        test::digita(f, f.DBEdit4, QStringLiteral("embutidos do dia"));
        test::digita(f, f.DBEdit1, QStringLiteral("40"));

        TAbaItensProduzir& itens = *f.TabItensProduzir;
        // The item editor is reached through the base-typed member, so the cast is checked before
        // use.
        auto* item = qobject_cast<TF_ProgramacaoOrdemProducaoDetalheItem*>(f.F_ProgramacaoOrdemProducaoDetalheItem);
        ASSERT_NE(item, nullptr);
        dlg.expectModal([&](QDialog&) {
            ativa(*item);
            digitaItem(item->DBEdit4, QStringLiteral("6401"), item->DBEdit12);
            digitaItem(item->DBEdit12, QStringLiteral("500"), item->DBEdit1);
            digitaItem(item->DBEdit1, QStringLiteral("104"), item->edtProcesso);
            digitaItem(item->edtProcesso, QStringLiteral("8"), item->DBEdit12);
            // "Novo" inside the item editor starts a second item after the first, and "Grava"
            // saves both and must close the editor.
            item->B_Novo->click();
            digitaItem(item->DBEdit4, QStringLiteral("6402"), item->DBEdit12);
            digitaItem(item->DBEdit12, QStringLiteral("250"), item->DBEdit1);
            digitaItem(item->DBEdit1, QStringLiteral("104"), item->edtProcesso);
            digitaItem(item->edtProcesso, QStringLiteral("8"), item->DBEdit12);
            item->B_Grava->click();
            EXPECT_FALSE(item->isVisible());
        });
        itens.b_addItem->click();
        dlg.verify();

        TF_ProgramacaoOrdemProducaoDetalheMateria& materia = *f.F_ProgramacaoOrdemProducaoDetalheMateria;
        db::Query& mp = *f.TabMateriaPrima->Q_MateriaPrima;
        // Raw-material values are written straight into the query's fields, not typed, so each
        // field's exit handler is called by hand to run the lookups and checks typing would
        // trigger.
        dlg.expectModal([&](QDialog&) {
            ativa(materia);
            mp.fieldByName(QStringLiteral("CODIGO_PRODUTO")).setValue(QStringLiteral("1002"));
            materia.edtProdutoExit(materia.edtProduto);
            mp.fieldByName(QStringLiteral("QUANTIDADE")).setValue(700);
            mp.fieldByName(QStringLiteral("NUMERO_LOTE_PRODUCAO")).setValue(104);
            materia.edtLoteExit(materia.edtLote);
            mp.fieldByName(QStringLiteral("ID_PROCEDENCIA")).setValue(1);
            materia.DBEdit2Exit(materia.DBEdit2);
            mp.fieldByName(QStringLiteral("DATA_ABATE")).setValue(hoje.addDays(-1));
            mp.fieldByName(QStringLiteral("ID_PROCESSO")).setValue(5);
            materia.edtProcessoExit(materia.edtProcesso);
            materia.B_Grava->click();
            EXPECT_FALSE(materia.isVisible());
        });
        f.TabMateriaPrima->b_addMateria->click();
        dlg.verify();

        // The inputs come from the technical sheets.
        f.PageControl1->setCurrentWidget(f.tbInsumos);
        // Refreshing the inputs first asks for confirmation; answering yes fills them from the
        // technical sheets.
        dlg.expectMessage(ui::MsgType::Confirmation, QStringLiteral("Deseja Atualizar os Insumos?"), ui::mrYes);
        f.tbInsumos->b_AtualizaInsumos->click();
        dlg.verify();
        // `findRow` returns -1 when no row matches, so `>= 0` means the salt of product 41 is
        // present.
        EXPECT_GE(f.tbInsumos->Q_Insumos->findRow(QStringLiteral("SEQUENCIAL_PRODUTO;CODIGO_MATERIAL"),
                                                  {db::Variant(41), db::Variant(kSal)}),
                  0)
            << "the salt of the hamburger is listed";

        f.B_Grava->click();
        EXPECT_FALSE(f.isVisible());
    });
    lista->B_Novo->click();
    dlg.verify();
    ASSERT_GT(ordem, 0);

    // The description is stored upper-cased; a new order starts in situation 'A' and not released
    // (0).
    EXPECT_EQ(scalar(QStringLiteral("SELECT concat_ws(';', descricao, id_linha_producao, id_familia, situacao, liberado)"
                                    " FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = %1").arg(ordem)).toString(),
              QStringLiteral("EMBUTIDOS DO DIA;5;5;A;0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(concat(p.codigo_produto, '=', i.quantidade_produzir::float8), ','"
                                    " ORDER BY p.codigo_produto) FROM olven_pcp.item_tabela_pcp i"
                                    " JOIN olven_ven.produto p USING (sequencial_produto) WHERE i.id_tabela_pcp = %1").arg(ordem)).toString(),
              QStringLiteral("6401=500,6402=250"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(concat(sequencial_produto, '=', quantidade::float8), ',')"
                                    " FROM olven_pcp.ordem_producao WHERE id_tabela_pcp = %1").arg(ordem)).toString(),
              QStringLiteral("92=700"));
    // Planned from the sheets: a box per 4 kg, salt 1.5%.
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(concat(sequencial_produto, ':', codigo_material, '=', consumo_previsto::float8),"
                                    " ',' ORDER BY sequencial_produto, codigo_material) FROM olven_pcp.item_tabela_pcp_insumo"
                                    " WHERE id_tabela_pcp = %1 AND codigo_material IN (3001, 4001) AND origem = 'A'").arg(ordem)).toString(),
              QStringLiteral("41:3001=125,41:4001=7.5,42:3001=62.5,42:4001=3.75"));

    // ---- released with a supervisor's login ----------------------------------------------------
    altera(ordem, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        // The confirmation is queued before the login because the release asks to confirm first
        // and then opens the login dialog.
        dlg.expectMessage(ui::MsgType::Confirmation, kConfirmaLiberacao, ui::mrYes);
        login();
        f.B_LiberarProgramacao->click();
        dlg.verify();
    });
    // `liberado` goes from 0 to 1 only if the confirmation and the supervisor's login were both
    // accepted.
    EXPECT_EQ(scalar(QStringLiteral("SELECT liberado FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = %1").arg(ordem)).toInt(), 1);

    // ---- production, as the weighing stations write it -----------------------------------------
    admin().exec(QStringLiteral("INSERT INTO olven_pcp.lote_entrada (codigo_empresa, id_tabela_pcp, id_item_tabela_pcp,"
                                " sequencial_produto, producao, peso, data_producao)"
                                " SELECT codigo_empresa, id_tabela_pcp, id_item_tabela_pcp, sequencial_produto, 1,"
                                "        quantidade_produzir * 0.8, localtimestamp(0)"
                                "   FROM olven_pcp.item_tabela_pcp i, generate_series(1, 2) WHERE id_tabela_pcp = %1")
                     .arg(ordem));

    // ---- "Encerrar" ----------------------------------------------------------------------------
    marca(ordem);
    if (HasFatalFailure()) return;
    // Ending asks to confirm, then opens the closure dialog, which is left with "Sair" without
    // changing anything in it.
    dlg.expectMessage(ui::MsgType::Confirmation, kConfirmaEncerrar, ui::mrYes);
    dlg.expectModal([](QDialog& d) { dynamic_cast<TF_ProgramacaoOrdemProducaoDetalheEncerramento&>(d).B_Sair->click(); });
    lista->B_Encerrar->click();
    dlg.verify();
    // Fatal, since consumption review and closing below assume an ended order.
    ASSERT_EQ(etapa(ordem), QStringLiteral("E"));

    // ---- the salt really used by the hamburger, typed into the consumption and finalized -------
    const qint64 salHamburguer =
        scalar(QStringLiteral("SELECT id_item_tabela_pcp_insumo FROM olven_pcp.item_tabela_pcp_insumo"
                              " WHERE id_tabela_pcp = %1 AND sequencial_produto = 41 AND codigo_material = %2")
                   .arg(ordem)
                   .arg(kSal))
            .toInt();
    // The id pins the exact input row (product 41, salt) whose real consumption is typed below.
    ASSERT_GT(salHamburguer, 0);
    marca(ordem);
    if (HasFatalFailure()) return;
    dlg.expectModal([&](QDialog& tela) {
        auto& d = dynamic_cast<TF_ConsumoInsumosOrdemProducaoDetalhe&>(tela);
        EXPECT_EQ(d.edtOrdemProducao->text(), QString::number(ordem));
        // Search uses the dataset, whose row numbers are source-model rows, not view rows.
        const int linha = d.Q_Insumos->findRow(QStringLiteral("ID_ITEM_TABELA_PCP_INSUMO"), {db::Variant(salHamburguer)});
        ASSERT_GE(linha, 0) << "the salt is among the inputs to review";
        QTreeView* v = d.grdInsumosDBTableView1->view();
        // Joint production shows the inputs ungrouped; otherwise they are grouped by product.
        QModelIndex celula = d.grdInsumosDBTableView1->model()->index(linha, d.colConsumoReal);
        // When the view shows a grouping model, the source cell is mapped into it; without this
        // the edit would target a cell the view does not show.
        if (v->model() != celula.model()) celula = d.grdInsumosDBTableView1->groupModel()->mapFromSource(celula);
        ASSERT_TRUE(celula.isValid());
        v->setCurrentIndex(celula);
        // Opening the editor puts a QLineEdit on the cell; setting its text and finalizing is what
        // writes the value through.
        v->edit(celula);
        auto* editor = qobject_cast<QLineEdit*>(v->indexWidget(celula));
        ASSERT_NE(editor, nullptr);
        editor->setText(QStringLiteral("9.25"));
        d.b_finalizar->click();
        // After finalizing, the same button offers "&Reabrir", showing the consumption now counts
        // as finalized.
        EXPECT_EQ(d.b_finalizar->text(), QStringLiteral("&Reabrir"));
        d.close();
    });
    // Called after `marca`, so the consumption screen opens on the ticked order, as the check on
    // its order field confirms.
    lista->B_Insumos->click();
    dlg.verify();
    EXPECT_EQ(scalar(QStringLiteral("SELECT consumo_real::float8 FROM olven_pcp.item_tabela_pcp_insumo"
                                    " WHERE id_item_tabela_pcp_insumo = %1").arg(salHamburguer)).toDouble(),
              9.25);
    EXPECT_FALSE(scalar(QStringLiteral("SELECT data_finalizacao_consumo FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = %1")
                            .arg(ordem))
                     .isNull());
    const QMap<int, double> consumido = consumo(ordem);
    // The hamburger's salt as typed; the sausage's as the sheets computed it.
    EXPECT_NEAR(consumido.value(kSal),
                9.25 + scalar(QStringLiteral("SELECT coalesce(consumo_real, consumo_teorico)::float8"
                                             " FROM olven_pcp.item_tabela_pcp_insumo WHERE id_tabela_pcp = %1"
                                             " AND sequencial_produto = 42 AND codigo_material = %2")
                                  .arg(ordem)
                                  .arg(kSal))
                           .toDouble(),
                1e-9);

    // ---- "Fechar": stock drops by what was consumed, the document goes out and is logged -----
    marca(ordem);
    // The response is queued before the click because the closing posts synchronously inside it.
    http.enqueue(200, kAceito);
    dlg.expectMessage(ui::MsgType::Confirmation, kConfirmaFechar, ui::mrYes);
    lista->b_fechar->click();
    dlg.verify();
    ASSERT_EQ(etapa(ordem), QStringLiteral("F:PLANEJADOR"));
    const QMap<int, double> fechado = saldos();
    // Only materials that had a balance beforehand are checked; a material consumed without a
    // prior balance would escape this loop.
    for (auto it = antes.begin(); it != antes.end(); ++it)
        EXPECT_NEAR(fechado.value(it.key()), it.value() - consumido.value(it.key()), 1e-9) << "material " << it.key();
    ASSERT_EQ(http.requests().size(), 1);
    QJsonObject doc = documentos().at(0);
    EXPECT_EQ(doc.value(QStringLiteral("documento")).toString(), QStringLiteral("OP"));
    EXPECT_EQ(doc.value(QStringLiteral("operacao")).toString(), QStringLiteral("insert"));
    // The order id serves both as the integration key and as the document's order number.
    EXPECT_EQ(doc.value(QStringLiteral("id_integracao")).toInteger(), ordem);
    EXPECT_EQ(doc.value(QStringLiteral("dados")).toObject().value(QStringLiteral("numero_op")).toInteger(), ordem);
    EXPECT_FALSE(doc.value(QStringLiteral("dados")).toObject().value(QStringLiteral("produtos")).toArray().isEmpty());
    // The log is keyed by the order id as text; one inclusion, marked concluded, is expected after
    // a successful closing.
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(concat(identificador, ':', situacao), ',' ORDER BY id_integracao_log)"
                                    " FROM olven_mat.integracao_log WHERE chave = '%1'").arg(ordem)).toString(),
              QStringLiteral("INCLUSÃO:Integração Concluida"));

    // ---- "Reabrir": stock exactly back, the reopening posted -----------------------------------
    marca(ordem);
    http.enqueue(200, kAceito);
    dlg.expectMessage(ui::MsgType::Confirmation, kConfirmaReabrir, ui::mrYes);
    // The same button now reopens, because `marca` recomputed its caption for a closed order.
    lista->b_fechar->click();
    dlg.verify();
    EXPECT_EQ(etapa(ordem), QStringLiteral("E"));
    // Map equality demands every material back to exactly its starting balance, with no entries
    // added or lost.
    EXPECT_EQ(saldos(), antes);
    ASSERT_EQ(http.requests().size(), 2);
    // Reopening posts the same document kind with operation "delete", logged as an exclusion after
    // the inclusion.
    EXPECT_EQ(documentos().at(1).value(QStringLiteral("operacao")).toString(), QStringLiteral("delete"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(concat(identificador, ':', situacao), ',' ORDER BY id_integracao_log)"
                                    " FROM olven_mat.integracao_log WHERE chave = '%1'").arg(ordem)).toString(),
              QStringLiteral("INCLUSÃO:Integração Concluida,EXCLUSÃO:Integração Concluida"));

    // ---- a closing the service refuses: the order stays ended, nothing consumed --------------
    marca(ordem);
    // A 500 status with an error body is the refusal; it is queued like the accepted responses.
    http.enqueue(500, R"({"status":"Erro","message":"estoque bloqueado no ERP"})");
    dlg.expectMessage(ui::MsgType::Confirmation, kConfirmaFechar, ui::mrYes);
    dlg.answerNext();
    lista->b_fechar->click();
    dlg.verify();
    // The refusal must surface as an error message whose text begins with the webhook failure
    // prefix.
    ASSERT_FALSE(dlg.messages().empty());
    EXPECT_EQ(dlg.messages().back().type, ui::MsgType::Error);
    EXPECT_TRUE(dlg.messages().back().text.startsWith(QStringLiteral("Erro ao comunicar com o WebHooks \r")))
        << dlg.messages().back().text.toStdString();
    EXPECT_EQ(etapa(ordem), QStringLiteral("E"));
    EXPECT_EQ(saldos(), antes);
    // Any movement of this order not marked as reversed would mean stock was taken despite the
    // refusal.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM olven_mat.movimento_estoque WHERE id_tabela_pcp = %1"
                                   " AND coalesce(estornado, 0) = 0").arg(ordem)),
              0);
    // The third request still reached the server; only its answer was refused.
    EXPECT_EQ(http.requests().size(), 3);
    // The latest log entry for the order records the refusal as pending on the server side.
    EXPECT_EQ(scalar(QStringLiteral("SELECT situacao FROM olven_mat.integracao_log WHERE chave = '%1'"
                                    " ORDER BY id_integracao_log DESC LIMIT 1").arg(ordem)).toString(),
              QStringLiteral("Integração Pendente (Servidor)"));
}
