// The manual weighing dialog and the inputs dialog on the demo plant, opened from the order
// editor's raw-material and inputs tabs: numbering after the highest weighing of the raw
// material, weighings keyed with Enter keeping lot and product, the product and lot rules, the
// lots a user may weigh under; the inputs dialog's product and material rules, its save with the
// list recomputed, and an input given up by the checks closing the dialog.
#include "order/order_fixture.h"

#include "data/DataModule_Library.h"
#include "db/application_user.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheInsumos.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "host/module.h"
#include "order/TAbaInsumos.h"
#include "order/TAbaMateriaPrima.h"
#include "platform/ui/guard.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"
#include "support/statement_faults.h"

#include <QTabWidget>
#include <QTest>

using namespace pcp;
using test::OrderEditorTest;

namespace {

const QString kDadosAlterados = QStringLiteral("Dados alterados. Deseja gravar o registro?");
const QString kNaoMateria = QStringLiteral(
    "Este Produto não está cadastrado como Matéria-Prima para esta Ordem de Produção! Verifique!");

// The first column of every row of a search screen.
QStringList coluna(const db::Query& q)
{
    QStringList out;
    for (int i = 0; i < q.rowCount(); ++i) out << db::RowView(q, i).value(0).toString();
    return out;
}

class PesagemInsumosTest : public OrderEditorTest {
protected:
    TAbaMateriaPrima& materias() { return *editor->TabMateriaPrima; }
    TAbaInsumos& insumos() { return *editor->tbInsumos; }
    TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual& pesagem()
    {
        return *editor->F_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual;
    }
    TF_ProgramacaoOrdemProducaoDetalheInsumos& insumo() { return *editor->F_ProgramacaoOrdemProducaoDetalheInsumos; }
    db::Query& W() { return *materias().Q_MateriaPrimaManual; }
    db::Field& w(const char* c) { return W().fieldByName(QString::fromLatin1(c)); }
    db::Query& I() { return *insumos().Q_Insumos; }
    db::Field& in(const char* c) { return I().fieldByName(QString::fromLatin1(c)); }
    QString texto(const QString& sql) { return scalar(sql).toString(); }

    // The manual weighings of raw material 101 (order 10): number, weight, lot parameter, product.
    QString pesagens()
    {
        return texto(QStringLiteral(
            "select string_agg(concat_ws(';', numero, peso, id_parametro_lote, sequencial_produto), ' | ' order by numero)"
            " from olven_pec.pesagem_desossa where id_ordem_producao = 101 and forma_entrada = 'M'"));
    }
    // Types into an edit of the weighing dialog and moves on to `depois` (the edit's exit runs).
    void digita(QLineEdit* e, const QString& t, QWidget* depois)
    {
        e->setFocus(Qt::OtherFocusReason);
        e->selectAll();
        QTest::keyClicks(e, t);
        depois->setFocus(Qt::OtherFocusReason);
    }
    // Types the weight and presses Enter on it.
    void pesa(const QString& peso)
    {
        TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual& d = pesagem();
        d.edtPeso->setFocus(Qt::OtherFocusReason);
        d.edtPeso->selectAll();
        QTest::keyClicks(d.edtPeso, peso);
        QTest::keyClick(d.edtPeso, Qt::Key_Return);
    }
    // Opens the weighing dialog on order 10 and runs `script` while it shows; then leaves it,
    // without saving the weighing it is on.
    void pesagemManual(const std::function<void(TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual&)>& script)
    {
        altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
            dlg.expectModal([&](QDialog&) {
                ativa(pesagem());
                script(pesagem());
                if (!pesagem().isVisible()) return;
                dlg.expectMessage(ui::MsgType::Confirmation, kDadosAlterados, ui::mrNo);
                pesagem().B_Sair->click();
            });
            materias().btnAdicionaMateriaPrimaManual->click();
        });
    }
    // Opens the inputs dialog from the inputs tab of order `ordem` on its input `atual` and runs `script`.
    void novoInsumo(qint64 ordem, qint64 atual, const std::function<void(TF_ProgramacaoOrdemProducaoDetalheInsumos&)>& script)
    {
        altera(ordem, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
            f.PageControl1->setCurrentWidget(&insumos());
            ASSERT_TRUE(I().locate(QStringLiteral("ID_ITEM_TABELA_PCP_INSUMO"), db::Variant(atual)));
            dlg.expectModal([&](QDialog&) {
                ativa(insumo());
                script(insumo());
                if (!insumo().isVisible()) return;
                dlg.expectMessage(ui::MsgType::Confirmation, kDadosAlterados, ui::mrNo);
                insumo().B_Sair->click();
            });
            insumos().b_adicionarInsumo->click();
        });
    }
};

// ---- manual weighings ------------------------------------------------------------------------------

// The first weighing of a raw material is number 1; weighings keyed with Enter keep lot and
// product and count on; Enter on a weight of 0, or without lot, only moves on. The next opening
// starts empty and counts on from the highest number recorded, a scale weighing included.
TEST_F(PesagemInsumosTest, WeighingsKeyedWithEnterCountOnFromTheHighest)
{
    admin().exec(QStringLiteral("UPDATE olven_pcp.ordem_producao SET quantidade = 20 WHERE id_ordem_producao = 101"));
    ASSERT_EQ(count(QStringLiteral("select count(*) from olven_pec.pesagem_desossa where id_ordem_producao = 101")), 0);
    pesagemManual([&](TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Matéria-Prima"));
        EXPECT_EQ(W().state(), db::Query::State::Insert);
        EXPECT_EQ(d.focusWidget(), d.edtLote) << "no product yet";
        EXPECT_FALSE(d.edtLote->isReadOnly());
        EXPECT_TRUE(d.edtNumero->isReadOnly());
        digita(d.edtLote, QStringLiteral("101"), d.edtProduto);
        EXPECT_EQ(w("DESCRICAO_LOTE").asString(), QStringLiteral("LOTE PRODUÇÃO BOVINOS"));
        digita(d.edtProduto, QStringLiteral("1001"), d.edtPeso);
        EXPECT_EQ(w("NUMERO").asInteger(), 1);
        EXPECT_EQ(d.focusWidget(), d.edtPeso);

        pesa(QStringLiteral("120"));
        EXPECT_EQ(pesagens(), QStringLiteral("1;120.000;1;91"));
        EXPECT_EQ(W().state(), db::Query::State::Insert) << "the next weighing";
        EXPECT_EQ(w("NUMERO_LOTE").asInteger(), 101);
        EXPECT_EQ(w("CODIGO_PRODUTO").asString(), QStringLiteral("1001"));
        EXPECT_EQ(w("NUMERO").asInteger(), 2);
        EXPECT_EQ(d.focusWidget(), d.edtPeso);

        pesa(QStringLiteral("0"));
        EXPECT_NE(d.focusWidget(), d.edtPeso) << "a weight of 0 only moves on";
        EXPECT_EQ(W().state(), db::Query::State::Insert);
        pesa(QStringLiteral("121"));
        pesa(QStringLiteral("119"));
        EXPECT_EQ(w("NUMERO").asInteger(), 4);
    });
    EXPECT_EQ(pesagens(), QStringLiteral("1;120.000;1;91 | 2;121.000;1;91 | 3;119.000;1;91"));

    admin().exec(QStringLiteral(
        "INSERT INTO olven_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, id_tabela_pcp, sequencial_produto,"
        "  id_parametro_lote, numero, peso, forma_entrada) VALUES (990001, 101, 10, 91, 1, 9, 118, 'A')"));
    pesagemManual([&](TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual& d) {
        EXPECT_TRUE(w("NUMERO_LOTE").isNull()) << "the editor's show forgets the last lot";
        EXPECT_TRUE(w("CODIGO_PRODUTO").isNull());
        digita(d.edtProduto, QStringLiteral("1001"), d.edtPeso);
        EXPECT_EQ(w("NUMERO").asInteger(), 10) << "after the scale's weighing";
        pesa(QStringLiteral("125"));
        EXPECT_EQ(W().state(), db::Query::State::Insert);
        EXPECT_NE(d.focusWidget(), d.edtPeso) << "without lot Enter only moves on";
        EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pec.pesagem_desossa where id_ordem_producao = 101")), 4);
    });
}

// A product that is no raw material of the order (or whose material is not the production
// parameters' one) is told and leaves description and number empty; "0" is ignored; with yields a
// lot outside the order's family is refused.
TEST_F(PesagemInsumosTest, ProductAndLotRules)
{
    const struct {
        const char* caso;
        const char* preparo;
        const char* codigo;
        bool aceito;
    } casos[] = {
        {"a raw material of the order", "", "1001", true},
        {"not a raw material of the order", "", "1004", false},
        {"the parameters name another material", "UPDATE olven_pcp.parametros SET codigo_material = 1002", "1001", false},
        {"the parameters name no material", "UPDATE olven_pcp.parametros SET codigo_material = NULL", "1001", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        admin().execScript(QStringLiteral("UPDATE olven_pcp.parametros SET codigo_material = 1001;") +
                           QString::fromUtf8(c.preparo));
        pesagemManual([&](TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual& d) {
            w("NUMERO").setValue(5);
            w("DESCRICAO_PRODUTO").setValue(QStringLiteral("?"));
            if (!c.aceito) dlg.expectMessage(ui::MsgType::Error, kNaoMateria);
            w("CODIGO_PRODUTO").setValue(QString::fromUtf8(c.codigo));
            d.edtProdutoExit(d.edtProduto);
            EXPECT_EQ(w("DESCRICAO_PRODUTO").isNull(), !c.aceito);
            EXPECT_EQ(w("NUMERO").isNull(), !c.aceito);
            // Left without a product: its exit has nothing more to say.
            w("CODIGO_PRODUTO").clear();
        });
    }

    admin().exec(QStringLiteral("UPDATE olven.config_olven SET utiliza_rendimento = 1"));
    pesagemManual([&](TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual& d) {
        const size_t mensagens = dlg.messages().size();
        w("CODIGO_PRODUTO").setValue(QStringLiteral("0"));
        EXPECT_NO_THROW(d.edtProdutoExit(d.edtProduto));
        EXPECT_EQ(dlg.messages().size(), mensagens) << "\"0\" is no product";

        w("NUMERO_LOTE").setValue(102);
        dlg.expectMessage(ui::MsgType::Error,
                          QStringLiteral("Este Lote não pertence à Família %1!")
                              .arg(test::campo(*editor, "DESCRICAO_FAMILIA").asString()));
        EXPECT_THROW(d.edtLoteExit(d.edtLote), ui::Abort);
        EXPECT_TRUE(d.vLoteAnterior.isNull());
        w("NUMERO_LOTE").setValue(101);
        EXPECT_NO_THROW(d.edtLoteExit(d.edtLote));
        EXPECT_EQ(d.vLoteAnterior.toInt(), 101);
    });
}

// The lots offered are those listed for the user by name: a "_" in the name matches no other user.
TEST_F(PesagemInsumosTest, TheLotSearchOffersTheUsersOwnLots)
{
    test::ApplicationUser usuario(admin(), QStringLiteral("PESADOR"));
    QString parecido = usuario.name();
    parecido[parecido.indexOf(u'_')] = u'X';
    admin().exec(QStringLiteral("DELETE FROM olven_pcp.parametro_lote_usuario"));
    admin().exec(QStringLiteral("INSERT INTO olven_pcp.parametro_lote_usuario (id_parametro_lote, usuario) VALUES"
                                " (1, :proprio), (2, :parecido), (3, 'PLANEJADOR')"),
                 {{QStringLiteral("proprio"), usuario.name()}, {QStringLiteral("parecido"), parecido}});
    QStringList oferecidos;
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        db().exec(QStringLiteral("SET SESSION AUTHORIZATION \"%1\"").arg(usuario.name()));
        dlg.expectModal([&](QDialog&) {
            oferecidos = coluna(*F_PesquisaGlobal5->Query);
            F_PesquisaGlobal5->B_Cancela->click();
        });
        const bool ok = ui::guard([&] { pesagem().btnLoteClick(); });
        db().exec(QStringLiteral("SET SESSION AUTHORIZATION \"PLANEJADOR\""));
        EXPECT_TRUE(ok);
    });
    EXPECT_EQ(oferecidos, QStringList{QStringLiteral("101")});
}

// ---- inputs ----------------------------------------------------------------------------------------

// The product of the current input is handed over; a material already an input of the product is
// refused at its exit; a new one is saved and the list computed again (an automatic input removed
// behind the editor's back comes back).
TEST_F(PesagemInsumosTest, AnInputSavedAndTheListRecomputed)
{
    const QString automatica = QStringLiteral(
        "select count(*) from olven_pcp.item_tabela_pcp_insumo where id_tabela_pcp = 10 and origem = 'A'");
    const qint64 automaticas = count(automatica);
    ASSERT_GT(automaticas, 0);
    novoInsumo(10, 10101, [&](TF_ProgramacaoOrdemProducaoDetalheInsumos& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Programação Ordem Produção Detalhe Insumos"));
        EXPECT_EQ(in("CODIGO_PRODUTO").asString(), QStringLiteral("6001"));
        EXPECT_EQ(in("PRODUTO").asString(), QStringLiteral("PICANHA BOVINA RESFRIADA"));
        EXPECT_EQ(in("SEQUENCIAL_PRODUTO").asInteger(), 1);
        EXPECT_TRUE(d.edtCodigoProduto->isEnabled());
        EXPECT_EQ(d.focusWidget(), d.edtCodigoMaterial);

        in("CODIGO_MATERIAL").setValue(3001);
        dlg.expectMessage(ui::MsgType::Information,
                          QStringLiteral("ATENÇÃO! Material já relacionado como insumo para o produto 6001-PICANHA BOVINA "
                                         "RESFRIADA"));
        EXPECT_THROW(d.edtCodigoMaterialExit(d.edtCodigoMaterial), ui::Abort);

        in("CODIGO_MATERIAL").setValue(3004);
        d.edtCodigoMaterialExit(d.edtCodigoMaterial);
        EXPECT_FALSE(in("MATERIAL").isNull());
        admin().exec(QStringLiteral("DELETE FROM olven_pcp.item_tabela_pcp_insumo WHERE id_tabela_pcp = 10 AND origem = 'A'"
                                    " AND id_item_tabela_pcp_insumo = (SELECT min(id_item_tabela_pcp_insumo)"
                                    " FROM olven_pcp.item_tabela_pcp_insumo WHERE id_tabela_pcp = 10 AND origem = 'A')"));
        d.B_Grava->click();
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(texto(QStringLiteral("select concat_ws(';', sequencial_produto, origem) from olven_pcp.item_tabela_pcp_insumo"
                                   " where id_tabela_pcp = 10 and codigo_material = 3004")),
              QStringLiteral("1;M"));
    EXPECT_EQ(count(automatica), automaticas) << "computed again";
    EXPECT_GE(I().findRow(QStringLiteral("CODIGO_MATERIAL"), {db::Variant(3004)}), 0) << "read again";
}

// The material search leaves out materials whose latest blocking record is a block, and the
// product's inputs; a material released again is offered again.
TEST_F(PesagemInsumosTest, BlockedMaterialsAreNotOffered)
{
    QStringList primeira, segunda;
    novoInsumo(10, 10101, [&](TF_ProgramacaoOrdemProducaoDetalheInsumos& d) {
        auto oferecidos = [&](QStringList& lista) {
            dlg.expectModal([&](QDialog&) {
                lista = coluna(*F_PesquisaGlobal5->Query);
                F_PesquisaGlobal5->B_Cancela->click();
            });
            d.btnMaterialClick();
        };
        oferecidos(primeira);
        admin().exec(QStringLiteral(
            "INSERT INTO olven_mat.historico_bloqueio_material (id_historico_bloqueio_material, codigo_material, tipo)"
            " VALUES (2, 3005, 'L')"));
        oferecidos(segunda);
    });
    EXPECT_FALSE(primeira.contains(QStringLiteral("3005"))) << "blocked";
    EXPECT_FALSE(primeira.contains(QStringLiteral("3001"))) << "already an input of the product";
    EXPECT_TRUE(primeira.contains(QStringLiteral("3004")));
    EXPECT_TRUE(segunda.contains(QStringLiteral("3005"))) << "released";
}

// Joint production keeps the product handed over: the product cannot be changed.
TEST_F(PesagemInsumosTest, JointProductionKeepsTheHandedOverProduct)
{
    const QString produto = texto(QStringLiteral(
        "select p.codigo_produto from olven_pcp.item_tabela_pcp i join olven_ven.produto p"
        " on p.sequencial_produto = i.sequencial_produto where i.id_tabela_pcp = 58 order by i.id_item_tabela_pcp limit 1"));
    ASSERT_FALSE(produto.isEmpty());
    altera(58, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        TF_ProgramacaoOrdemProducaoDetalheInsumos& d = insumo();
        d.setCodigoProduto(produto);
        dlg.expectModal([&](QDialog&) {
            EXPECT_EQ(in("CODIGO_PRODUTO").asString(), produto);
            EXPECT_FALSE(in("PRODUTO").isNull());
            EXPECT_FALSE(d.edtCodigoProduto->isEnabled());
            EXPECT_FALSE(d.btnProduto->isEnabled());
            dlg.expectMessage(ui::MsgType::Confirmation, kDadosAlterados, ui::mrNo);
            d.B_Sair->click();
        });
        d.NovoRegistro(&I());
    });
}

// A new input given up by the checks (no warehouse on the line) closes the dialog: the input the
// list stands on stays as it was, nothing is stored.
TEST_F(PesagemInsumosTest, AnInputGivenUpClosesTheDialog)
{
    admin().exec(QStringLiteral("UPDATE olven_pcp.linha_producao SET codigo_almoxarifado_insumo = NULL WHERE id_linha_producao = 1"));
    const QString todos = QStringLiteral(
        "select string_agg(concat_ws(';', id_item_tabela_pcp_insumo, codigo_material, descartar, requisicao), ' | '"
        " order by 1) from olven_pcp.item_tabela_pcp_insumo where id_tabela_pcp = 10");
    const QString antes = texto(todos);
    novoInsumo(10, 10101, [&](TF_ProgramacaoOrdemProducaoDetalheInsumos& d) {
        const int linhas = I().rowCount() - 1;
        in("CODIGO_MATERIAL").setValue(3004);
        d.edtCodigoMaterialExit(d.edtCodigoMaterial);
        dlg.expectMessage(ui::MsgType::Warning,
                          QStringLiteral("Almoxarifado de Insumos não preenchido na Linha Produção: 1 - DESOSSA BOVINOS. "
                                         "Por favor Verifique!"));
        d.B_Grava->click();
        EXPECT_FALSE(d.isVisible()) << "closed";
        EXPECT_EQ(I().state(), db::Query::State::Browse) << "no other input in edit";
        EXPECT_EQ(I().rowCount(), linhas) << "the new input is gone";
        EXPECT_FALSE(I().updatesPending());
    });
    EXPECT_EQ(texto(todos), antes);
}

// ---- all or nothing ----------------------------------------------------------------------------------

// Questions of an action a failure may interrupt anywhere: a dialog left after a failed save is
// closed without saving, messages are acknowledged.
int responde(const test::ShownMessage& m)
{
    return m.type == ui::MsgType::Confirmation ? ui::mrNo : ui::mrOk;
}

// A weighing keyed with Enter and an input saved, with every statement failing in turn: all or
// nothing (once committed, the row stays whatever fails after).
TEST_F(PesagemInsumosTest, SavingIsAllOrNothing)
{
    admin().exec(QStringLiteral("UPDATE olven_pcp.ordem_producao SET quantidade = 200 WHERE id_ordem_producao = 101"));
    const QStringList tabelas = {QStringLiteral("olven_pec.pesagem_desossa"),
                                 QStringLiteral("olven_pcp.item_tabela_pcp_insumo"), QStringLiteral("olven_pcp.tabela_pcp"),
                                 QStringLiteral("olven_pcp.ordem_producao")};
    const struct {
        const char* nome;
        const char* tabela;  // where the action stores its row
        const char* conta;
        QDialog* dialogo;
        std::function<void()> abre;
        std::vector<std::function<void()>> passos;
    } casos[] = {
        {"weighing", "olven_pec.pesagem_desossa",
         "select count(*) from olven_pec.pesagem_desossa where id_ordem_producao = 101", &pesagem(),
         [&] { materias().btnAdicionaMateriaPrimaManual->click(); },
         {[&] { digita(pesagem().edtLote, QStringLiteral("101"), pesagem().edtProduto); },
          [&] { digita(pesagem().edtProduto, QStringLiteral("1001"), pesagem().edtPeso); },
          [&] { pesa(QStringLiteral("120")); }}},
        {"input", "olven_pcp.item_tabela_pcp_insumo",
         "select count(*) from olven_pcp.item_tabela_pcp_insumo where id_tabela_pcp = 10 and codigo_material = 3004",
         &insumo(),
         // As the inputs command opens it, after the order row was stored (a commit of its own).
         [&] {
             insumo().setCodigoProduto(QStringLiteral("6001"));
             insumo().NovoRegistro(&I());
         },
         {[&] {
              in("CODIGO_MATERIAL").setValue(3004);
              insumo().edtCodigoMaterialExit(insumo().edtCodigoMaterial);
          },
          [&] { insumo().B_Grava->click(); }}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        QStringList antes;
        qint64 linhas = 0;
        size_t vistas = 0;
        // An error already shown in this run: the user goes no further.
        auto falhou = [&] {
            for (size_t i = vistas; i < dlg.messages().size(); ++i)
                if (dlg.messages()[i].type == ui::MsgType::Error) return true;
            return false;
        };
        dlg.setFallback(responde, [&](QDialog& d) {
            ativa(d);
            if (&d == editor) {
                if (!falhou() && editor->isVisible()) ui::guard(c.abre);
                for (int vez = 0; vez < 2 && editor->isVisible(); ++vez) sair(*editor);
            } else if (&d == c.dialogo) {
                for (const auto& passo : c.passos)
                    if (!falhou() && d.isVisible()) ui::guard(passo);
                auto* tela = static_cast<TF_DetailGrid5*>(c.dialogo);
                for (int vez = 0; vez < 2 && tela->isVisible(); ++vez) tela->B_Sair->click();
            }
        });
        const test::FaultWalk walk = test::forEachFailingStatement(
            *DataModule_Library->Database1, dlg, [&] { lista->B_Altera->click(); },
            [&](const test::FailedRun& run) {
                const QStringList mudou = test::changes(antes, test::snapshot(admin(), tabelas));
                if (!run.afterCommit) {
                    EXPECT_EQ(mudou, QStringList()) << run;
                    return;
                }
                // Committed: the row stored, or nothing at all when the commit was another one.
                EXPECT_LE(mudou.size(), 1) << run;
                for (const QString& m : mudou)
                    EXPECT_TRUE(m.startsWith(QStringLiteral("+ %1:").arg(QString::fromLatin1(c.tabela)))) << run;
                EXPECT_EQ(count(QString::fromLatin1(c.conta)), linhas + mudou.size()) << run;
            },
            [&] {
                selecionaOrdem(10);
                vistas = dlg.messages().size();
                antes = test::snapshot(admin(), tabelas);
                linhas = count(QString::fromLatin1(c.conta));
            });
        EXPECT_GT(walk.interrupted, 10);
        EXPECT_EQ(count(QString::fromLatin1(c.conta)), linhas + 1) << "stored by the run that completed";
    }
    dlg.setFallback({});
}

} // namespace
