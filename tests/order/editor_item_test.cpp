// The item editor driven from the items tab on the demo plant: where the focus starts, the
// read-only openings (produced item, closed order, released schedule), the product with its
// sales order and origin checks, the sales order's shipped and company rules, the unit, the
// counter-mark, the export check on saving, "new", the workflow and registration locks.
#include "order/editor_item_fixture.h"

#include "data/utilities.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheItem.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "host/module.h"
#include "order/TAbaItensProduzir.h"
#include "platform/ui/guard.h"

#include <QApplication>
#include <QDir>
#include <QTest>

using namespace pcp;
using test::EditorItemTest;
using test::kDadosAlterados;

// A new item starts on the lot while the order has no stored item, on the product afterwards.
TEST_F(EditorItemTest, FocusOfANewItem)
{
    copiaOrdem(10, 900);
    adiciona(900, [&](TF_ProgramacaoOrdemProducaoDetalheItem& d) {
        EXPECT_EQ(d.focusWidget(), d.DBEdit1) << "first item: the lot";
        EXPECT_FALSE(d.PgControlDetalhes->isTabVisible(3)) << "no product, no technical sheet";
        EXPECT_TRUE(d.B_Novo->isEnabled());
        EXPECT_TRUE(d.DBEdit4->isEnabled());
    });
    adiciona(10, [&](TF_ProgramacaoOrdemProducaoDetalheItem& d) {
        EXPECT_EQ(d.focusWidget(), d.DBEdit4) << "the order has items: the product";
        EXPECT_EQ(d.PgControlDetalhes->currentIndex(), 0);
        EXPECT_TRUE(d.PgControlDetalhes->isTabVisible(3)) << "the copied product's technical sheet";
        EXPECT_TRUE(d.edtPrioridadeProducao->isVisible());
    });
}

// Read-only openings: a produced item, any item of a closed order or of a released schedule.
// Only the exit works (save as it was); the opening changes nothing, so closing asks nothing.
TEST_F(EditorItemTest, ReadOnlyOpenings)
{
    produzido(101, 40);
    struct Caso {
        const char* nome;
        qint64 ordem;
        qint64 item;
    };
    const qint64 itemFechada = scalar(QStringLiteral("SELECT MIN(id_item_tabela_pcp) FROM olven_pcp.item_tabela_pcp "
                                                     "WHERE id_tabela_pcp = 5")).toInt();
    const qint64 itemLiberada = scalar(QStringLiteral("SELECT MIN(id_item_tabela_pcp) FROM olven_pcp.item_tabela_pcp "
                                                      "WHERE id_tabela_pcp = 9")).toInt();
    for (const Caso& c : {Caso{"produced", 10, 101}, Caso{"closed", 5, itemFechada}, Caso{"released", 9, itemLiberada}}) {
        SCOPED_TRACE(c.nome);
        modifica(c.ordem, c.item, [&](TF_ProgramacaoOrdemProducaoDetalheItem& d) {
            EXPECT_TRUE(d.vDesabilitaTodosCamposParaEdicao);
            EXPECT_TRUE(d.B_Sair->isEnabled());
            EXPECT_TRUE(d.B_Grava->isEnabled()) << "the save keeps its state";
            EXPECT_TRUE(d.DBEdit4->isReadOnly() || bloqueado(d.DBEdit4));
            EXPECT_TRUE(bloqueado(d.AdrockDBRadioGroup2));
            EXPECT_TRUE(bloqueado(d.b_produto));
            EXPECT_TRUE(bloqueado(d.b_lote));
            EXPECT_FALSE(RegistroAlterado(&Q())) << "the opening changed the item";
            if (c.ordem == 10) {
                for (QWidget* w : std::initializer_list<QWidget*>{d.DBEdit4, d.DBEdit1, d.AdrockDBDateTimeEdit3,
                                                                  d.DBComboBox1, d.B_Novo})
                    EXPECT_TRUE(bloqueado(w)) << w->objectName().toStdString();
            }
            // Nothing changed: the exit asks nothing.
            d.B_Sair->click();
            EXPECT_FALSE(d.isVisible());
        });
    }
}

// The product's single open sales order becomes the item's; with two, none is taken.
TEST_F(EditorItemTest, SalesOrderOfTheProduct)
{
    adiciona(10, [&](TF_ProgramacaoOrdemProducaoDetalheItem& d) {
        digita(d.DBEdit4, QStringLiteral("6002"), d.DBEdit12);
        EXPECT_EQ(item("SEQUENCIAL_PRODUTO").asInteger(), 2);
        EXPECT_EQ(item("NOME_PRODUTO").asString(), QStringLiteral("ALCATRA BOVINA RESFRIADA"));
        EXPECT_EQ(item("ID_ORDEM_VENDA").asInteger(), 1);
        EXPECT_EQ(item("DESCRICAO_ORDEM_VENDA").asString(), QStringLiteral("OV 1/2025 - BOM PREÇO - CORTES RESFRIADOS"));
        EXPECT_FALSE(d.AdrockDBRadioGroup2->isEnabled()) << "the sales order fixes the unit";
        EXPECT_GT(item("PRIORIDADE_PRODUCAO").asInteger(), 0);
    });
    // One sales order with the product on two lines is still the one.
    admin().exec(QStringLiteral("INSERT INTO olven_ven.ordem_venda_item (id_ordem_venda_item, id_ordem_venda, "
                                "sequencial_produto, quantidade) VALUES (80, 1, 2, 10)"));
    adiciona(10, [&](TF_ProgramacaoOrdemProducaoDetalheItem& d) {
        digita(d.DBEdit4, QStringLiteral("6002"), d.DBEdit12);
        EXPECT_EQ(item("ID_ORDEM_VENDA").asInteger(), 1);
    });
    admin().execScript(QStringLiteral(
        "INSERT INTO olven_ven.ordem_venda (id_ordem_venda, codigo_empresa, descricao) VALUES (8, 1, 'OV 8');"
        "INSERT INTO olven_ven.ordem_venda_item (id_ordem_venda_item, id_ordem_venda, sequencial_produto, quantidade)"
        "  VALUES (81, 8, 2, 10);"));
    adiciona(10, [&](TF_ProgramacaoOrdemProducaoDetalheItem& d) {
        digita(d.DBEdit4, QStringLiteral("6002"), d.DBEdit12);
        EXPECT_TRUE(item("ID_ORDEM_VENDA").isNull() || item("ID_ORDEM_VENDA").asInteger() == 0);
        EXPECT_TRUE(d.AdrockDBRadioGroup2->isEnabled());
    });
}

// A shipped sales order: refused for a new item and as a switch, kept by an item that had it.
TEST_F(EditorItemTest, ShippedSalesOrder)
{
    const QString expedida = QStringLiteral("Operação não Permitida!\r\nOrdem de Venda Expedida.");
    adiciona(10, [&](TF_ProgramacaoOrdemProducaoDetalheItem& d) {
        digita(d.DBEdit4, QStringLiteral("6001"), d.DBEdit12);
        EXPECT_EQ(item("ID_ORDEM_VENDA").asInteger(), 1) << "the shipped one is not offered";
        dlg.expectMessage(ui::MsgType::Warning, expedida);
        digita(d.DBEdit17, QStringLiteral("4"), d.DBEdit12);
        EXPECT_EQ(d.focusWidget(), d.DBEdit17) << "the exit is refused";
        digita(d.DBEdit17, QStringLiteral("1"), d.DBEdit12);
    });
    // Item 101 makes product 1 (also on the shipped sales order).
    modifica(10, 101, [&](TF_ProgramacaoOrdemProducaoDetalheItem& d) {
        dlg.expectMessage(ui::MsgType::Warning, expedida);
        digita(d.DBEdit17, QStringLiteral("4"), d.DBEdit12);
        EXPECT_EQ(d.focusWidget(), d.DBEdit17);
        digita(d.DBEdit17, QStringLiteral("1"), d.DBEdit12);
    });
    admin().exec(QStringLiteral("UPDATE olven_pcp.item_tabela_pcp SET id_ordem_venda = 4 WHERE id_item_tabela_pcp = 101"));
    modifica(10, 101, [&](TF_ProgramacaoOrdemProducaoDetalheItem& d) {
        EXPECT_EQ(item("ID_ORDEM_VENDA").asInteger(), 4);
        digita(d.DBEdit17, QStringLiteral("4"), d.DBEdit12);
        EXPECT_EQ(item("DESCRICAO_ORDEM_VENDA").asString(), QStringLiteral("OV 4/2025 - CARNES CENTRAL - EXPEDIDA"));
    });
}

// With FILTRAR_ORDEM_VENDA_LINHA 0 another company's sales order is accepted; with 1 it is not.
TEST_F(EditorItemTest, SalesOrdersOfOtherCompanies)
{
    admin().execScript(QStringLiteral(
        "INSERT INTO olven_ven.ordem_venda (id_ordem_venda, codigo_empresa, descricao) VALUES (9, 2, 'OV RIO VERDE');"
        "INSERT INTO olven_ven.ordem_venda_item (id_ordem_venda_item, id_ordem_venda, sequencial_produto, quantidade)"
        "  VALUES (90, 9, 4, 100);"));
    for (int filtra : {0, 1}) {
        SCOPED_TRACE(filtra);
        admin().exec(QStringLiteral("UPDATE olven_pcp.parametros SET filtrar_ordem_venda_linha = :f WHERE codigo_empresa = 1"),
                     {{QStringLiteral("f"), filtra}});
        adiciona(10, [&](TF_ProgramacaoOrdemProducaoDetalheItem& d) {
            digita(d.DBEdit4, QStringLiteral("6004"), d.DBEdit12);
            if (filtra == 0) {
                EXPECT_EQ(item("ID_ORDEM_VENDA").asInteger(), 9) << "the single open one, of any company";
            } else {
                EXPECT_TRUE(item("ID_ORDEM_VENDA").isNull() || item("ID_ORDEM_VENDA").asInteger() == 0);
                dlg.expectMessage(ui::MsgType::Error, QStringLiteral("Produto inexistente nesta ordem de venda !"));
                digita(d.DBEdit17, QStringLiteral("9"), d.DBEdit12);
                EXPECT_EQ(d.focusWidget(), d.DBEdit17);
                digita(d.DBEdit17, QString(), d.DBEdit12);
            }
        });
    }
}

// The lot exit: a production lot of the line's company and the order's operation fills the
// description; an unknown one or a leftover lot leaves none, without a message.
TEST_F(EditorItemTest, LotExit)
{
    adiciona(10, [&](TF_ProgramacaoOrdemProducaoDetalheItem& d) {
        struct Caso {
            const char* lote;
            const char* descricao;
            qint64 parametro;
        };
        for (const Caso& c : {Caso{"102", "LOTE PRODUÇÃO MIÚDOS", 2}, Caso{"901", "", 0}, Caso{"201", "", 0},
                              Caso{"999", "", 0}, Caso{"101", "LOTE PRODUÇÃO BOVINOS", 1}}) {
            SCOPED_TRACE(c.lote);
            digita(d.DBEdit1, QString::fromLatin1(c.lote), d.DBEdit12);
            EXPECT_EQ(item("DESCRICAO_LOTE").asString(), QString::fromUtf8(c.descricao));
            EXPECT_EQ(item("ID_PARAMETRO_LOTE").asInteger(), c.parametro);
        }
        // The button moves the focus on first (to the process of a line with stages).
        dlg.expectModal([&](QDialog&) {
            TF_PesquisaGlobal5& s = *F_PesquisaGlobal5;
            ASSERT_TRUE(s.Query->locate(QStringLiteral("Número do Lote"), db::Variant(103)));
            s.B_OK->click();
        });
        d.DBEdit1->setFocus();
        d.b_lote->click();
        EXPECT_NE(d.focusWidget(), d.DBEdit1);
        EXPECT_EQ(item("DESCRICAO_LOTE").asString(), QStringLiteral("LOTE PRODUÇÃO EMBUTIDOS"));
        EXPECT_EQ(item("ID_PARAMETRO_LOTE").asInteger(), 3);
    });
}

// Leaving kilograms for units hides the tolerance and resets it.
TEST_F(EditorItemTest, UnitsResetTheTolerance)
{
    adiciona(10, [&](TF_ProgramacaoOrdemProducaoDetalheItem& d) {
        ASSERT_EQ(item("TIPO_UNIDADE_MEDIDA").asString(), QStringLiteral("P"));
        EXPECT_TRUE(d.DBEdit5->isVisible());
        item("TOLERANCIA").setValue(5);
        QTest::mouseClick(d.AdrockDBRadioGroup2->button(0), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(item("TIPO_UNIDADE_MEDIDA").asString(), QStringLiteral("U"));
        EXPECT_EQ(item("TOLERANCIA").asFloat(), 0);
        EXPECT_FALSE(d.DBEdit5->isVisible());
        QTest::mouseClick(d.AdrockDBRadioGroup2->button(1), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(d.DBEdit5->isVisible());
    });
}

// The origin checks of a production order clear the refused product's code and name.
TEST_F(EditorItemTest, OriginRefusalsClearTheProduct)
{
    adiciona(10, [&](TF_ProgramacaoOrdemProducaoDetalheItem& d) {
        dlg.expectMessage(ui::MsgType::Error,
                          QStringLiteral("Operação não permitida! \rA linha informada no cadastro do produto não é de "
                                         "origem Miúdos, Tendal, Embutidos e Industrializados."));
        digita(d.DBEdit4, QStringLiteral("1001"), d.DBEdit12);
        EXPECT_EQ(dlg.messages().back().caption, QStringLiteral("Programação de Produção"));
        EXPECT_TRUE(item("CODIGO_PRODUTO").isNull());
        EXPECT_TRUE(item("NOME_PRODUTO").isNull());
    });
    admin().exec(QStringLiteral("UPDATE olven.config_olven SET utiliza_rendimento = 1"));
    adiciona(10, [&](TF_ProgramacaoOrdemProducaoDetalheItem& d) {
        dlg.expectMessage(ui::MsgType::Error, QStringLiteral("Produto não cadastrado para a familia de rendimento! "
                                                             "Verifique o cadastro de produto ou linha."));
        digita(d.DBEdit4, QStringLiteral("6006"), d.DBEdit12);
        EXPECT_TRUE(item("CODIGO_PRODUTO").isNull());
        EXPECT_TRUE(item("NOME_PRODUTO").isNull());
        // A product of the order's family passes.
        digita(d.DBEdit4, QStringLiteral("6002"), d.DBEdit12);
        EXPECT_EQ(item("SEQUENCIAL_PRODUTO").asInteger(), 2);
    });
}

// Both counter-mark refusals, before any search.
TEST_F(EditorItemTest, CounterMarkNeedsSalesOrderAndProduct)
{
    adiciona(10, [&](TF_ProgramacaoOrdemProducaoDetalheItem& d) {
        d.DBEdit12->setFocus();
        item("ID_ORDEM_VENDA").clear();
        item("CODIGO_PRODUTO").clear();
        dlg.expectMessage(ui::MsgType::Error, QStringLiteral("É Necessário informar a ordem de venda! "));
        EXPECT_THROW(d.btnContraMarcaClick(), ui::Abort);
        item("ID_ORDEM_VENDA").setValue(1);
        dlg.expectMessage(ui::MsgType::Error, QStringLiteral("É Necessário informar o produto! "));
        EXPECT_THROW(d.btnContraMarcaClick(), ui::Abort);
    });
}

// An export product is not saved without a sales order in the edit.
TEST_F(EditorItemTest, ExportProductNeedsASalesOrder)
{
    // The sales order's advance covers the new item (its own check on post).
    admin().exec(QStringLiteral("UPDATE olven_fin.ordem_pagamento_item SET total_valor_vinculado = 100000 "
                                "WHERE id_ordem_venda = 2"));
    adiciona(10, [&](TF_ProgramacaoOrdemProducaoDetalheItem& d) {
        digita(d.DBEdit4, QStringLiteral("6501"), d.DBEdit12);
        EXPECT_EQ(item("ID_ORDEM_VENDA").asInteger(), 2) << "its single sales order";
        digita(d.DBEdit17, QString(), d.DBEdit12);
        const qint64 antes = count(QStringLiteral("SELECT COUNT(*) FROM olven_pcp.item_tabela_pcp WHERE id_tabela_pcp = 10"));
        dlg.expectMessage(ui::MsgType::Warning,
                          QStringLiteral("O Produto 6501 pertence a uma linha de exportação, sendo obrigatório informar "
                                         "a Ordem de Venda para produção!"));
        d.B_Grava->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.focusWidget(), d.DBEdit17);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM olven_pcp.item_tabela_pcp WHERE id_tabela_pcp = 10")), antes);
        // Typed but not yet validated, the sales order counts: the save goes on and validates it.
        item("QUANTIDADE_PRODUZIR").setValue(100);
        QTest::keyClicks(d.DBEdit17, QStringLiteral("2"));
        d.B_Grava->click();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM olven_pcp.item_tabela_pcp WHERE id_tabela_pcp = 10 "
                                       "AND sequencial_produto = 51 AND id_ordem_venda = 2")),
                  1);
    });
}

// The product chosen again in the search counts as a change: its sales order and layouts come
// back; typed again by hand it does not.
TEST_F(EditorItemTest, SameProductChosenAgainReappliesDefaults)
{
    adiciona(10, [&](TF_ProgramacaoOrdemProducaoDetalheItem& d) {
        digita(d.DBEdit4, QStringLiteral("6002"), d.DBEdit12);
        ASSERT_EQ(item("ID_ORDEM_VENDA").asInteger(), 1);
        ASSERT_EQ(item("ID_LAYOUT_EXP").asInteger(), 1);
        digita(d.DBEdit17, QString(), d.DBEdit12);
        item("ID_LAYOUT_EXP").setValue(3);
        digita(d.DBEdit4, QStringLiteral("6002"), d.DBEdit12);
        EXPECT_TRUE(item("ID_ORDEM_VENDA").isNull()) << "the same code typed: no change";
        EXPECT_EQ(item("ID_LAYOUT_EXP").asInteger(), 3);
        dlg.expectModal([&](QDialog&) {
            TF_PesquisaGlobal5& s = *F_PesquisaGlobal5;
            ASSERT_TRUE(s.Query->locate(QStringLiteral("Código"), db::Variant(QStringLiteral("6002"))));
            s.B_OK->click();
        });
        d.b_produto->click();
        EXPECT_EQ(item("ID_ORDEM_VENDA").asInteger(), 1);
        EXPECT_EQ(item("ID_LAYOUT_EXP").asInteger(), 1);
        EXPECT_EQ(item("ID_LAYOUT_ETQ_INTERNA").asInteger(), 2) << "the product's, the sales order has none";
    });
}

// "New" saves the item and starts the next one, with the order's newest item as its defaults.
TEST_F(EditorItemTest, NewSavesAndStartsTheNextItem)
{
    const QString contagem = QStringLiteral("SELECT COUNT(*) FROM olven_pcp.item_tabela_pcp WHERE id_tabela_pcp = 10");
    const qint64 antes = count(contagem);
    adiciona(10, [&](TF_ProgramacaoOrdemProducaoDetalheItem& d) {
        digita(d.DBEdit4, QStringLiteral("6004"), d.DBEdit12);
        digita(d.DBEdit12, QStringLiteral("500"), d.DBEdit1);
        d.B_Novo->click();
        EXPECT_EQ(count(contagem), antes + 1);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(Q().state(), db::Query::State::Insert);
        EXPECT_EQ(itens().sender_insert, QStringLiteral("b_addItem"));
        EXPECT_EQ(item("CODIGO_PRODUTO").asString(), QStringLiteral("6004")) << "copied from the item just saved";
        EXPECT_EQ(d.focusWidget(), d.DBEdit4);
    });
    EXPECT_EQ(count(contagem), antes + 1);
}

// A reprocessing order under the approval workflow keeps product, lot and "new" locked.
TEST_F(EditorItemTest, WorkflowReprocessingLocks)
{
    admin().exec(QStringLiteral("UPDATE olven_pcp.tabela_pcp SET operacao = 'R' WHERE id_tabela_pcp = 10"));
    modifica(10, 102, [&](TF_ProgramacaoOrdemProducaoDetalheItem& d) {
        for (QWidget* w : std::initializer_list<QWidget*>{d.B_Novo, d.DBEdit1, d.b_lote, d.b_produto, d.DBEdit4})
            EXPECT_TRUE(bloqueado(w)) << w->objectName().toStdString();
    });
    admin().exec(QStringLiteral("UPDATE olven.config_olven SET utiliza_wf_producao = 0"));
    modifica(10, 102, [&](TF_ProgramacaoOrdemProducaoDetalheItem& d) {
        for (QWidget* w : std::initializer_list<QWidget*>{d.B_Novo, d.DBEdit1, d.b_lote, d.b_produto, d.DBEdit4})
            EXPECT_FALSE(bloqueado(w)) << w->objectName().toStdString();
    });
}

// Label and storage values of the product registration lock once filled.
TEST_F(EditorItemTest, RegistrationLocks)
{
    admin().exec(QStringLiteral("UPDATE olven.config_olven SET ativa_cad_produto_suprimento = 1"));
    modifica(10, 102, [&](TF_ProgramacaoOrdemProducaoDetalheItem& d) {
        EXPECT_TRUE(d.vAtivaCadProdutoSuprimento);
        ASSERT_FALSE(d.DBEdit21->text().isEmpty());
        EXPECT_TRUE(bloqueado(d.DBEdit21));
        EXPECT_TRUE(bloqueado(d.DBComboBox1));
        EXPECT_TRUE(bloqueado(d.DBCheckEnderecar));
        EXPECT_TRUE(d.chkModificarTara->isEnabled());
    });
}

// Pictures of the dialog for a look: a new item and a produced one.
TEST_F(EditorItemTest, Screenshots)
{
    const QString pasta = QDir::temp().filePath(QStringLiteral("pcp-editor-item"));
    QDir().mkpath(pasta);
    adiciona(10, [&](TF_ProgramacaoOrdemProducaoDetalheItem& d) {
        digita(d.DBEdit4, QStringLiteral("6002"), d.DBEdit12);
        for (int i = 0; i < 3; ++i) {
            d.PgControlDetalhes->setCurrentIndex(i);
            EXPECT_TRUE(d.grab().save(QDir(pasta).filePath(QStringLiteral("novo-%1.png").arg(i))));
        }
    });
    produzido(101, 40);
    modifica(10, 101, [&](TF_ProgramacaoOrdemProducaoDetalheItem& d) {
        EXPECT_TRUE(d.grab().save(QDir(pasta).filePath(QStringLiteral("produzido.png"))));
    });
}
