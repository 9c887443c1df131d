// A planner's typical order on the demo plant, walked through the real screens: the list, a new
// sausage order with two items from the item editor and a raw material from the raw-material
// editor, saved; released with a supervisor's login; production written as the plant's other
// systems write it; ended from the list.

#include "order/order_fixture.h"

#include "data/DataModule_Library.h"
#include "host/module.h"
#include "db/application_user.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheEncerramento.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheItem.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheMateria.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalhePermissaoLiberacao.h"
#include "order/TAbaInsumos.h"
#include "order/TAbaItensProduzir.h"
#include "order/TAbaMateriaPrima.h"
#include "platform/ui/guard.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"
#include "support/http_server.h"

#include <QTest>

using namespace pcp;
using test::OrderEditorTest;

namespace {

const QString kConfirmaEncerrar = QStringLiteral("Deseja Encerrar a(s) Ordem(ns) de Produção? ");
const QString kConfirmaLiberacao = QStringLiteral(
    "Confirma a liberação da Programação dessa Ordem Produção para iniciar os processos de produção?");
// The sausage line.
constexpr int kEmbutidos = 4;
class OrdemTipicaTest : public OrderEditorTest {
protected:
    void SetUp() override
    {
        OrderEditorTest::SetUp();
        if (HasFatalFailure()) return;
        // The plant's integration service is the loopback server; its session logs in with the
        // host's parameters.
        admin().exec(QStringLiteral("UPDATE olven_mat.integracao_api SET url = :url WHERE nome = 'BrivantaWebhooks'"),
                     {{QStringLiteral("url"), http.baseUrl()}});
        const test::ServerInfo& s = test::server();
        DataModule_Library->Database1->setParams(
            {QStringLiteral("SERVER NAME=host=%1 port=%2 dbname=%3")
                 .arg(s.host, s.port, scalar(QStringLiteral("SELECT current_database()")).toString()),
             QStringLiteral("USER NAME=") + s.user, QStringLiteral("PASSWORD=") + s.password,
             QStringLiteral("DEFAULT COMPANY=1")});
        supervisor = std::make_unique<test::ApplicationUser>(admin(), QStringLiteral("SUPERVISOR_OP"));
        admin().exec(QStringLiteral("INSERT INTO olven_pcp.parametro_usuario_liberacao (usuario, tipo_permissao)"
                                    " VALUES (:u, 'L')"),
                     {{QStringLiteral("u"), supervisor->name()}});
        // The sodium nitrite that had run out arrived.
        admin().exec(QStringLiteral("UPDATE olven_mat.saldo_estoque SET quantidade = 50 WHERE codigo_empresa = 1"
                                    " AND codigo_almoxarifado = 2 AND codigo_material = 4004"));
    }
    void TearDown() override
    {
        supervisor.reset();
        OrderEditorTest::TearDown();
    }

    QString etapa(qint64 id)
    {
        return scalar(QStringLiteral("SELECT CASE WHEN data_fechamento IS NOT NULL THEN 'F:' || usuario_fechamento"
                                     " WHEN data_encerramento IS NOT NULL THEN 'E' ELSE situacao END"
                                     " FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = %1")
                          .arg(id))
            .toString();
    }
    // The list on the sausage line today, `ordem` ticked and current.
    void marca(qint64 ordem)
    {
        abreLinha(kEmbutidos, hoje);
        MainTable->refresh();
        ASSERT_TRUE(MainTable->locate(QStringLiteral("ID_TABELA_PCP"), db::Variant(ordem))) << ordem;
        MainTable->edit();
        MainTable->fieldByName(QStringLiteral("SELECIONADO")).setAsInteger(1);
        MainTable->post();
        lista->setarCaptionBotaoFechar(lista->b_fechar);
    }
    void login()
    {
        dlg.expectModal([this](QDialog& d) {
            auto& f = dynamic_cast<TF_ProgramacaoOrdemProducaoDetalhePermissaoLiberacao&>(d);
            f.Edit1->setText(supervisor->name());
            f.Edit2->setText(supervisor->password());
            f.SpeedButton2->click();
        });
    }
    void digitaItem(QWidget* edit, const QString& texto, QWidget* depois)
    {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, texto);
        depois->setFocus();
    }
    test::HttpTestServer http;
    std::unique_ptr<test::ApplicationUser> supervisor;
    QDate hoje;
};

} // namespace

TEST_F(OrdemTipicaTest, FromTheListToEnded)
{
    hoje = scalar(QStringLiteral("SELECT date_trunc('day', localtimestamp(0))")).toDateTime().date();

    // ---- the list, "Novo", the header, two items, a raw material, the inputs, "Grava" ----------
    qint64 ordem = 0;
    abreLinha(kEmbutidos, hoje);
    if (HasFatalFailure()) return;
    dlg.expectModal([&](QDialog&) {
        ativa(*editor);
        TF_ProgramacaoOrdemProducaoDetalhe& f = *editor;
        ordem = f.MainTable->fieldByName(QStringLiteral("ID_TABELA_PCP")).asInteger();
        test::digita(f, f.DBEdit4, QStringLiteral("embutidos do dia"));
        test::digita(f, f.DBEdit1, QStringLiteral("30"));

        TAbaItensProduzir& itens = *f.TabItensProduzir;
        auto* item = qobject_cast<TF_ProgramacaoOrdemProducaoDetalheItem*>(f.F_ProgramacaoOrdemProducaoDetalheItem);
        ASSERT_NE(item, nullptr);
        dlg.expectModal([&](QDialog&) {
            ativa(*item);
            digitaItem(item->DBEdit4, QStringLiteral("6301"), item->DBEdit12);
            digitaItem(item->DBEdit12, QStringLiteral("500"), item->DBEdit1);
            digitaItem(item->DBEdit1, QStringLiteral("103"), item->edtProcesso);
            digitaItem(item->edtProcesso, QStringLiteral("7"), item->DBEdit12);
            item->B_Novo->click();
            digitaItem(item->DBEdit4, QStringLiteral("6302"), item->DBEdit12);
            digitaItem(item->DBEdit12, QStringLiteral("250"), item->DBEdit1);
            digitaItem(item->DBEdit1, QStringLiteral("103"), item->edtProcesso);
            digitaItem(item->edtProcesso, QStringLiteral("7"), item->DBEdit12);
            item->B_Grava->click();
            EXPECT_FALSE(item->isVisible());
        });
        itens.b_addItem->click();
        dlg.verify();

        TF_ProgramacaoOrdemProducaoDetalheMateria& materia = *f.F_ProgramacaoOrdemProducaoDetalheMateria;
        db::Query& mp = *f.TabMateriaPrima->Q_MateriaPrima;
        dlg.expectModal([&](QDialog&) {
            ativa(materia);
            mp.fieldByName(QStringLiteral("CODIGO_PRODUTO")).setValue(QStringLiteral("1004"));
            materia.edtProdutoExit(materia.edtProduto);
            mp.fieldByName(QStringLiteral("QUANTIDADE")).setValue(700);
            mp.fieldByName(QStringLiteral("NUMERO_LOTE_PRODUCAO")).setValue(103);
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

        f.B_Grava->click();
        EXPECT_FALSE(f.isVisible());
    });
    lista->B_Novo->click();
    dlg.verify();
    ASSERT_GT(ordem, 0);

    EXPECT_EQ(scalar(QStringLiteral("SELECT concat_ws(';', descricao, id_linha_producao, id_familia, situacao, liberado)"
                                    " FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = %1").arg(ordem)).toString(),
              QStringLiteral("EMBUTIDOS DO DIA;4;4;A;0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(concat(p.codigo_produto, '=', i.quantidade_produzir::float8), ','"
                                    " ORDER BY p.codigo_produto) FROM olven_pcp.item_tabela_pcp i"
                                    " JOIN olven_ven.produto p USING (sequencial_produto) WHERE i.id_tabela_pcp = %1").arg(ordem)).toString(),
              QStringLiteral("6301=500,6302=250"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(concat(sequencial_produto, '=', quantidade::float8), ',')"
                                    " FROM olven_pcp.ordem_producao WHERE id_tabela_pcp = %1").arg(ordem)).toString(),
              QStringLiteral("94=700"));
    // ---- released with a supervisor's login ----------------------------------------------------
    altera(ordem, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        dlg.expectMessage(ui::MsgType::Confirmation, kConfirmaLiberacao, ui::mrYes);
        login();
        f.B_LiberarProgramacao->click();
        dlg.verify();
    });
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
    dlg.expectMessage(ui::MsgType::Confirmation, kConfirmaEncerrar, ui::mrYes);
    dlg.expectModal([](QDialog& d) { dynamic_cast<TF_ProgramacaoOrdemProducaoDetalheEncerramento&>(d).B_Sair->click(); });
    lista->B_Encerrar->click();
    dlg.verify();
    EXPECT_EQ(etapa(ordem), QStringLiteral("E"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM olven_pcp.item_tabela_pcp WHERE id_tabela_pcp = %1 AND situacao = 'C'")
                        .arg(ordem)),
              2)
        << "the items concluded";
}
