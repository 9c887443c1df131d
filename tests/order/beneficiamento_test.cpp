// The order editor's external-processing tab on the demo plant (line 6; order 62 ships exit
// document 2 to the outside firm 1004, order 61 took entry document 1 back): the refusals of
// shipments and returns, the outside firm's exit and lock, what the document searches offer, the
// classification of returned items as raw material (with another session first and with the
// classification failing), the situation texts, the cost-type check of the end of production and
// pending edits written by save and close.
#include "order/order_fixture.h"

#include "data/TF_Erro.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "host/module.h"
#include "order/TAbaBeneficiamentoExterno.h"
#include "order/TEncerramentoParcial.h"
#include "platform/db/query_model.h"
#include "platform/ui/guard.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"

#include <QApplication>
#include <QDir>
#include <QSet>

using namespace pcp;
using test::OrderEditorTest;
using test::campo;
using test::digita;

namespace {

const QString kTitulo = QStringLiteral("Programação da Produção");
using State = db::Query::State;

class BeneficiamentoTest : public OrderEditorTest {
protected:
    void SetUp() override
    {
        OrderEditorTest::SetUp();
        if (HasFatalFailure()) return;
        // Order 9001: a second order of the line without firm nor documents. Exit documents
        // 3 (offered), 4 (generated only), 5 (another firm), 6 (no external-processing category),
        // 7 (another company); entry documents 3 (offered, one item unclassified, one a service),
        // 4 (open), 5 (another supplier), 6 (another company).
        // Order 62 is not released here: its documents may change.
        admin().execScript(QStringLiteral(R"(
            update olven_pcp.tabela_pcp set liberado = 0 where id_tabela_pcp = 62;
            insert into olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, prioridade, descricao, data_programacao,
                                              id_familia, id_linha_producao, origem, situacao, operacao)
            select 9001, codigo_empresa, 99, 'SEM TERCEIRO', data_programacao, id_familia, id_linha_producao, origem, 'A',
                   operacao
              from olven_pcp.tabela_pcp where id_tabela_pcp = 62;
            insert into olven_ven.pedido (id_pedido, codigo_empresa, codigo_cliente, sequencial_categoria_pedido)
              values (3, 1, 1004, 1), (4, 1, 1001, 2);
            insert into olven_nfe.nota_fiscal (sequencial_nota_fiscal, codigo_empresa, numero, serie, codigo_modelo,
                                               forma_emissao, data_emissao)
              values (10, 1, 18900, '1', '55', 2, current_date), (11, 1, 3400, '2', NULL, 9, current_date);
            insert into olven_nfe.item_nota (id_item_nota, sequencial_nota_fiscal, codigo_material, quantidade,
                                             unidade_medida, cfop, tipo_retorno_producao_externa)
              values (20, 10, 1002, 500, 'KG', '5901', NULL), (21, 11, 6601, 480, 'KG', '1902', NULL),
                     (22, 11, 6601, 1, 'UN', '1124', 'SV');
            insert into olven_mat.nota_saida (sequencial_nota_saida, codigo_empresa, codigo_cliente, id_pedido,
                                              sequencial_categoria_pedido, sequencial_nota_fiscal, especie, serie,
                                              nota_saida, situacao, data_emissao, data_saida)
              values (3, 1, 1004, 2, 2, 10, 'NFE', '1', 18900, 'I', current_date, current_date),
                     (4, 1, 1004, 2, 2, NULL, 'NFE', '1', 18901, 'G', current_date, current_date),
                     (5, 1, 1001, 4, 2, NULL, 'NFE', '1', 18902, 'I', current_date, current_date),
                     (6, 1, 1004, 3, 1, NULL, 'NFE', '1', 18903, 'I', current_date, current_date),
                     (7, 2, 1004, 2, 2, NULL, 'NFE', '1', 18904, 'I', current_date, current_date);
            insert into olven_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor,
                                                sequencial_categoria_entrada, sequencial_nota_fiscal, especie, serie,
                                                nota_entrada, situacao, data_emissao, data_entrada)
              values (3, 1, 2001, 2, 11, 'NFE', '2', 3400, 'F', current_date, current_date),
                     (4, 1, 2001, 2, NULL, 'NFE', '2', 3401, 'A', current_date, current_date),
                     (5, 1, 2002, 2, NULL, 'NFE', '2', 3402, 'F', current_date, current_date),
                     (6, 2, 2001, 2, NULL, 'NFE', '2', 3403, 'F', current_date, current_date);
        )"));
    }

    TAbaBeneficiamentoExterno& aba() { return *editor->tb_BeneficiamentoEx; }
    db::Query& remessa() { return *aba().Q_Remessa; }
    db::Query& retorno() { return *aba().Q_Retorno; }
    db::Query& itensRetorno() { return *aba().Q_RetornoItens; }
    QString texto(const QString& sql) { return scalar(sql).toString(); }
    // The classification of returned item `item` ('-' when none).
    QString custo(int item)
    {
        return texto(QStringLiteral("select coalesce(tipo_retorno_producao_externa, '-') from olven_nfe.item_nota "
                                    "where id_item_nota = %1")
                         .arg(item));
    }
    // The keys ("Código") the search shown now offers.
    QSet<qint64> oferecidas()
    {
        QSet<qint64> out;
        db::Query& q = *F_PesquisaGlobal5->Query;
        const int c = q.fieldIndex(QStringLiteral("Código"));
        for (int r = 0; r < q.rowCount(); ++r) out << q.valueAt(r, c).toInt();
        return out;
    }
    // Runs `click` with the search expected: it offers `esperadas` and the row of `escolha` is
    // chosen (0: cancelled).
    void pesquisa(const std::function<void()>& click, const QSet<qint64>& esperadas, qint64 escolha)
    {
        dlg.expectModal([&](QDialog&) {
            TF_PesquisaGlobal5& s = *F_PesquisaGlobal5;
            EXPECT_EQ(oferecidas(), esperadas);
            if (escolha == 0) {
                s.B_Cancela->click();
                return;
            }
            s.Query->locate(QStringLiteral("Código"), db::Variant(static_cast<long long>(escolha)));
            s.B_OK->click();
        });
        click();
        dlg.verify();
    }
    // The firm of order 9001 becomes 1004 (entity 4).
    void terceiro9001() { admin().exec(QStringLiteral("update olven_pcp.tabela_pcp set id_entidade_terceira = 4 where id_tabela_pcp = 9001")); }
};

} // namespace

// Each refusal shows its message (errors in the box titled "Programação da Produção"), writes
// nothing and leaves the row as it was: a shipment without firm is never added; the others stay
// in insert with what was entered.
TEST_F(BeneficiamentoTest, RefusalsOfShipmentsAndReturns)
{
    struct Caso {
        const char* descricao;
        qint64 ordem;
        std::function<void(TAbaBeneficiamentoExterno&)> acao;
        ui::MsgType tipo;
        QString mensagem;
        bool remessa;   // the data set that refused: shipments (else returns)
        State estado;   // its state afterwards
        int linhas;     // its rows afterwards
    };
    const auto postaRemessa = [](TAbaBeneficiamentoExterno& a) { a.Q_Remessa->post(); };
    const auto postaRetorno = [](TAbaBeneficiamentoExterno& a) { a.Q_Retorno->post(); };
    const Caso casos[] = {
        {"shipment on an order without firm", 9001, [](TAbaBeneficiamentoExterno& a) { a.btnAdicionaRemessa->click(); },
         ui::MsgType::Warning, QStringLiteral("É Necessário informar a entidade de terceiro!"), true, State::Browse, 0},
        {"shipment without document", 62,
         [&](TAbaBeneficiamentoExterno& a) {
             a.btnAdicionaRemessa->click();
             ui::guard([&] { postaRemessa(a); });
         },
         ui::MsgType::Error, QStringLiteral("É necessario informar a Nota de Saída."), true, State::Insert, 2},
        {"the order's own exit document again", 62,
         [](TAbaBeneficiamentoExterno& a) {
             a.btnAdicionaRemessa->click();
             ui::guard([&] { a.NotaSaidaEscolhida(db::Variant(2)); });
         },
         ui::MsgType::Warning, QStringLiteral("Atenção! Esta nota já esta lançada para esta O.P!"), true, State::Insert, 2},
        {"return without shipment", 9001, [](TAbaBeneficiamentoExterno& a) { a.btnAdicionaRetorno->click(); },
         ui::MsgType::Warning, QStringLiteral("É Necessário Informar as Notas de Remessa!"), false, State::Browse, 0},
        {"return without document", 62,
         [&](TAbaBeneficiamentoExterno& a) {
             a.btnAdicionaRetorno->click();
             ui::guard([&] { postaRetorno(a); });
         },
         ui::MsgType::Error, QStringLiteral("É necessario informar a Nota de Entrada."), false, State::Insert, 1},
        {"return without return type", 62,
         [&](TAbaBeneficiamentoExterno& a) {
             a.btnAdicionaRetorno->click();
             a.NotaEntradaEscolhida(db::Variant(3));
             ui::guard([&] { postaRetorno(a); });
         },
         ui::MsgType::Error, QStringLiteral("É necessario informar o Tipo de Retorno"), false, State::Insert, 1},
    };
    const QString links = QStringLiteral("select (select count(*) from olven_pcp.tabela_pcp_rem_beneficiamento) * 1000 + "
                                         "(select count(*) from olven_pcp.tabela_pcp_ret_beneficiamento)");
    const qint64 antes = count(links);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        altera(c.ordem, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
            ASSERT_TRUE(f.isTabVisible(f.tb_BeneficiamentoEx));
            dlg.expectMessage(c.tipo, c.mensagem);
            c.acao(aba());
            dlg.verify();
            ASSERT_FALSE(dlg.messages().empty());
            if (c.tipo == ui::MsgType::Error) {
                EXPECT_EQ(dlg.messages().back().caption, kTitulo);
            }
            db::Query& q = c.remessa ? remessa() : retorno();
            EXPECT_EQ(q.state(), c.estado);
            EXPECT_EQ(q.rowCount(), c.linhas);
            if (c.estado == State::Insert) {
                EXPECT_FALSE(q.fieldByName(QStringLiteral("ID_TABELA_PCP")).isNull()) << "what was entered is kept";
                q.cancel();
            }
        });
        EXPECT_EQ(count(links), antes);
    }
}

// The same exit document on a second order is accepted: the link holds the order, today's date
// without time and the session's user; the shipment's items are read and the firm is locked
// until the shipment is deleted again.
TEST_F(BeneficiamentoTest, ShipmentOnASecondOrderLocksTheFirmUntilDeleted)
{
    terceiro9001();
    altera(9001, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        TAbaBeneficiamentoExterno& a = aba();
        EXPECT_FALSE(a.edtEntidadeTerceira->isReadOnly());
        EXPECT_TRUE(a.btnEntidadeTerceira->isEnabled());
        a.btnAdicionaRemessa->click();
        ASSERT_EQ(remessa().state(), State::Insert);
        // The document cell's button runs the search of the firm's authorized exit documents of
        // an external-processing category, of the order's company.
        a.cxGridRemessa->setFocus();
        pesquisa([&] { a.btnDocumentoRemessaClick(); }, {1, 2, 3}, 2);
        EXPECT_EQ(remessa().state(), State::Edit);
        EXPECT_EQ(remessa().fieldByName(QStringLiteral("DESCRICAO_SITUACAO")).asString(), QStringLiteral("Autorizada"));
        EXPECT_EQ(remessa().fieldByName(QStringLiteral("MODO")).asString(), QStringLiteral("Normal"));
        EXPECT_EQ(remessa().fieldByName(QStringLiteral("ID_ENTIDADE_CLIENTE")).asInteger(), 4);
        EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp_rem_beneficiamento where "
                                       "sequencial_nota_saida = 2 and id_tabela_pcp = 9001 and usuario = 'PLANEJADOR' "
                                       "and data_criacao = current_date")),
                  1);
        EXPECT_EQ(aba().Q_RemessaItens->rowCount(), 1);
        EXPECT_TRUE(a.edtEntidadeTerceira->isReadOnly());
        EXPECT_FALSE(a.btnEntidadeTerceira->isEnabled());

        remessa().post();
        a.btnExcluiRemessa->click();
        EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp_rem_beneficiamento where id_tabela_pcp = 9001")), 0);
        EXPECT_EQ(remessa().rowCount(), 0);
        EXPECT_FALSE(a.edtEntidadeTerceira->isReadOnly());
        EXPECT_TRUE(a.btnEntidadeTerceira->isEnabled());
        Q_UNUSED(f);
    });
}

// The firm's exit: an unknown code is refused and keeps the focus; a known one shows its name.
// The search offers active entities that are clients or suppliers.
TEST_F(BeneficiamentoTest, OutsideFirmExitAndSearch)
{
    admin().exec(QStringLiteral("update olven_ven.entidade set ativa = 0 where id_entidade = 5"));
    altera(9001, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        TAbaBeneficiamentoExterno& a = aba();
        dlg.expectMessage(ui::MsgType::Warning, QStringLiteral("Entidade não cadastrada como Fornecedor ou Cliente!"));
        digita(f, a.edtEntidadeTerceira, QStringLiteral("9999"));
        dlg.verify();
        EXPECT_EQ(QApplication::focusWidget(), a.edtEntidadeTerceira);
        digita(f, a.edtEntidadeTerceira, QStringLiteral("1003"));
        EXPECT_EQ(campo(f, "NOME_FANTASIA").asString(), QStringLiteral("Global Meat Trading BV"));
        pesquisa([&] { a.btnEntidadeTerceira->click(); }, {1001, 1002, 1003, 1004, 1009}, 1004);
        EXPECT_EQ(campo(f, "CODIGO_ENTIDADE_TERC").asInteger(), 1004);
        EXPECT_EQ(campo(f, "NOME_FANTASIA").asString(), QStringLiteral("Charqueadas Pantanal Ltda"));
        // Adding a shipment stores the order with its firm first.
        a.btnAdicionaRemessa->click();
        EXPECT_EQ(count(QStringLiteral("select id_entidade_terceira from olven_pcp.tabela_pcp where id_tabela_pcp = 9001")), 4);
        remessa().cancel();
    });
}

// A return offers the closed entry documents of the shipment's firm and company not returned to
// any order yet; storing it classifies its unclassified items as raw material, the others keep
// their class; deleting it removes the link.
TEST_F(BeneficiamentoTest, ReturnClassifiesItsUnclassifiedItems)
{
    altera(62, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        TAbaBeneficiamentoExterno& a = aba();
        a.btnAdicionaRetorno->click();
        ASSERT_EQ(retorno().state(), State::Insert);
        pesquisa([&] { a.btnDocumentoRetornoClick(); }, {3}, 3);
        EXPECT_EQ(retorno().state(), State::Insert) << "stays in edit until the return type is chosen";
        EXPECT_EQ(retorno().fieldByName(QStringLiteral("DESCRICAO_SITUACAO")).asString(), QStringLiteral("Fechada"));
        EXPECT_EQ(retorno().fieldByName(QStringLiteral("MODO")).asString(),
                  QStringLiteral("Contingência off-line da NFC-e"));
        EXPECT_EQ(retorno().fieldByName(QStringLiteral("CODIGO")).asString(), QStringLiteral("55")) << "the category's model";
        // "Tipo Retorno" posts at once.
        db::QueryModel* m = a.cxGridRetorno->model();
        ASSERT_TRUE(m->setData(m->index(retorno().currentRow(), m->columnOfField(QStringLiteral("TIPO_RETORNO"))),
                               QVariant::fromValue(db::Variant(QStringLiteral("A"))), Qt::EditRole));
        EXPECT_EQ(retorno().state(), State::Browse);
        EXPECT_EQ(texto(QStringLiteral("select concat_ws(';', id_tabela_pcp, tipo_retorno) from "
                                       "olven_pcp.tabela_pcp_ret_beneficiamento where sequencial_nota_entrada = 3")),
                  QStringLiteral("62;A"));
        EXPECT_EQ(custo(21), QStringLiteral("MP"));
        EXPECT_EQ(custo(22), QStringLiteral("SV"));
        EXPECT_EQ(itensRetorno().rowCount(), 2);
        // Already returned: no longer offered, to this order or any other.
        a.btnAdicionaRetorno->click();
        pesquisa([&] { a.btnDocumentoRetornoClick(); }, {}, 0);
        retorno().cancel();
        a.btnExcluiRetorno->click();
        EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp_ret_beneficiamento where id_tabela_pcp = 62")), 0);
        EXPECT_EQ(itensRetorno().rowCount(), 0);
    });
}

// Another session links the entry document first, or the classification fails: the store is
// refused with a message, neither the link nor any classification is written, and the return stays
// in edit with what was entered.
TEST_F(BeneficiamentoTest, ReturnWriteIsAllOrNothing)
{
    ui::setExceptionHandler([](std::exception_ptr e) { F_Erro->Translate(e); });
    struct Restaura {
        ~Restaura() { ui::setExceptionHandler({}); }
    } restaura;
    struct Caso {
        const char* descricao;
        QString antes;
        QString mensagem;
    } casos[] = {
        {"another session linked it first",
         QStringLiteral("insert into olven_pcp.tabela_pcp_ret_beneficiamento (id_tabela_pcp_ret_benefi, id_tabela_pcp, "
                        "sequencial_nota_entrada, tipo_retorno) values (900, 9001, 3, 'A')"),
         QStringLiteral("Atenção! Esta nota de retorno já está lançada em uma O.P. Outro usuário a lançou antes: nada foi "
                        "gravado.")},
        {"the classification fails",
         QStringLiteral("create function olven_nfe.teste_recusa() returns trigger language plpgsql as $$ begin raise "
                        "exception 'classificação recusada'; end $$;"
                        "create trigger item_nota_recusa before update on olven_nfe.item_nota for each row execute "
                        "function olven_nfe.teste_recusa()"),
         QStringLiteral("classificação recusada")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        altera(62, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
            aba().btnAdicionaRetorno->click();
            aba().NotaEntradaEscolhida(db::Variant(3));
            retorno().fieldByName(QStringLiteral("TIPO_RETORNO")).setValue(QStringLiteral("I"));
            admin().execScript(c.antes);
            QString mostrada;
            dlg.expectModal([&](QDialog&) {
                mostrada = F_Erro->Memo1->toPlainText();
                F_Erro->SpeedButton1->click();
            });
            ui::guard([&] { retorno().post(); });
            dlg.verify();
            EXPECT_EQ(mostrada, c.mensagem);
            EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp_ret_beneficiamento where "
                                           "id_tabela_pcp = 62")),
                      0);
            EXPECT_EQ(custo(21), QStringLiteral("-"));
            EXPECT_FALSE(db().inTransaction());
            EXPECT_EQ(retorno().state(), State::Edit);
            EXPECT_EQ(retorno().fieldByName(QStringLiteral("TIPO_RETORNO")).asString(), QStringLiteral("I"));
            retorno().cancel();
            retorno().cancelUpdates();
        });
        admin().execScript(QStringLiteral("delete from olven_pcp.tabela_pcp_ret_beneficiamento where id_tabela_pcp_ret_benefi = 900;"
                                          "drop trigger if exists item_nota_recusa on olven_nfe.item_nota;"
                                          "drop function if exists olven_nfe.teste_recusa()"));
    }
}

// The situation texts of the linked documents, and of an entry document copied by its button.
TEST_F(BeneficiamentoTest, SituationTexts)
{
    admin().execScript(QStringLiteral(R"(
        update olven_pcp.tabela_pcp set id_entidade_terceira = 4 where id_tabela_pcp = 9001;
        insert into olven_mat.nota_saida (sequencial_nota_saida, codigo_empresa, codigo_cliente, id_pedido,
                                          sequencial_categoria_pedido, nota_saida, situacao)
          select 100 + i, 1, 1004, 2, 2, 100 + i, s from unnest(array['G', 'I', 'C', 'R', 'X']) with ordinality x(s, i);
        insert into olven_pcp.tabela_pcp_rem_beneficiamento (id_tabela_pcp_rem_benefi, id_tabela_pcp, sequencial_nota_saida)
          select 100 + i, 9001, 100 + i from generate_series(1, 5) i;
        insert into olven_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor, nota_entrada, situacao)
          select 100 + i, 1, 2001, 100 + i, s from unnest(array['A', 'C', 'R', 'D', 'V', 'F', 'V']) with ordinality x(s, i);
        insert into olven_pcp.tabela_pcp_ret_beneficiamento (id_tabela_pcp_ret_benefi, id_tabela_pcp, sequencial_nota_entrada)
          select 100 + i, 9001, 100 + i from generate_series(1, 6) i;
    )"));
    const auto textos = [](db::Query& q) {
        QStringList out;
        const int c = q.fieldIndex(QStringLiteral("DESCRICAO_SITUACAO"));
        for (int r = 0; r < q.rowCount(); ++r) out << q.valueAt(r, c).toString();
        return out.join(QLatin1Char(','));
    };
    altera(9001, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        EXPECT_EQ(textos(remessa()), QStringLiteral("Gerada,Autorizada,Cancelada,Denegada,Divergente"));
        EXPECT_EQ(textos(retorno()), QStringLiteral("Aberta,Cancelada,Denegada,Divergente,Advertencia,Fechada"));
        aba().btnAdicionaRetorno->click();
        aba().NotaEntradaEscolhida(db::Variant(107));
        EXPECT_EQ(retorno().fieldByName(QStringLiteral("DESCRICAO_SITUACAO")).asString(), QStringLiteral("Adventencia"));
        retorno().cancel();
    });
}

// The end of production's check: every returned item has its cost type; a cleared one is found
// (and becomes the current item). A cost type chosen in the grid is written at once.
TEST_F(BeneficiamentoTest, ReturnedItemsCostTypeCheck)
{
    admin().execScript(QStringLiteral(
        "insert into olven_pcp.tabela_pcp_ret_beneficiamento (id_tabela_pcp_ret_benefi, id_tabela_pcp, "
        "sequencial_nota_entrada, tipo_retorno) values (900, 62, 3, 'A');"
        "update olven_nfe.item_nota set tipo_retorno_producao_externa = 'MP' where id_item_nota = 21"));
    altera(62, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        TAbaBeneficiamentoExterno& a = aba();
        ASSERT_EQ(itensRetorno().rowCount(), 2);
        EXPECT_TRUE(a.TipoCustoRetornoPreenchido());
        itensRetorno().first();
        db::QueryModel* m = a.cxGridRetornoItens->model();
        ASSERT_TRUE(m->setData(m->index(0, m->columnOfField(QStringLiteral("TIPO_RETORNO_PRODUCAO_EXTERNA"))),
                               QVariant::fromValue(db::Variant(QStringLiteral("EB"))), Qt::EditRole));
        EXPECT_EQ(custo(21), QStringLiteral("EB"));
        itensRetorno().last();
        itensRetorno().edit();
        itensRetorno().fieldByName(QStringLiteral("TIPO_RETORNO_PRODUCAO_EXTERNA")).clear();
        EXPECT_FALSE(a.TipoCustoRetornoPreenchido());
        EXPECT_EQ(custo(22), QStringLiteral("-")) << "the pending edit was written";
        EXPECT_EQ(itensRetorno().fieldByName(QStringLiteral("ID_ITEM_NOTA")).asInteger(), 22);
    });
}

// Ending production stops first on a returned item without its cost type: the warning, and
// nothing of the end written.
TEST_F(BeneficiamentoTest, EndRefusedWhileAReturnedItemLacksItsCostType)
{
    admin().execScript(QStringLiteral(
        "update olven_pcp.tabela_pcp set liberado = 1 where id_tabela_pcp = 62;"
        "insert into olven_pcp.tabela_pcp_ret_beneficiamento (id_tabela_pcp_ret_benefi, id_tabela_pcp, "
        "sequencial_nota_entrada, tipo_retorno) values (900, 62, 3, 'A');"));
    altera(62, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        ASSERT_EQ(itensRetorno().rowCount(), 2);
        dlg.expectMessage(ui::MsgType::Warning,
                          QStringLiteral("Atenção! Exite(m) item(s) de retorno beneficiamento externo que não "
                                         "foi(ram) preenchido(s) o Tipo Consumo. Por favor verifique!"));
        f.EncerramentoParcial->b_EncerrarFechamentoClick();
        dlg.verify();
        EXPECT_EQ(itensRetorno().fieldByName(QStringLiteral("ID_ITEM_NOTA")).asInteger(), 21)
            << "the item without cost type is the current one";
    });
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp where id_tabela_pcp = 62 "
                                   "and data_encerramento is not null")),
              0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp_encerramento where id_tabela_pcp = 62")), 0);
}

// Save and close write pending edits of returns and returned items.
TEST_F(BeneficiamentoTest, SaveAndClosePostPendingEdits)
{
    admin().execScript(QStringLiteral(
        "insert into olven_pcp.tabela_pcp_ret_beneficiamento (id_tabela_pcp_ret_benefi, id_tabela_pcp, "
        "sequencial_nota_entrada, tipo_retorno) values (900, 62, 3, 'A');"
        "update olven_nfe.item_nota set tipo_retorno_producao_externa = 'MP' where id_item_nota = 21"));
    const QString gravado = QStringLiteral(
        "select concat_ws(';', r.tipo_retorno, i.tipo_retorno_producao_externa) from "
        "olven_pcp.tabela_pcp_ret_beneficiamento r, olven_nfe.item_nota i where r.id_tabela_pcp_ret_benefi = 900 and "
        "i.id_item_nota = 21");
    const struct {
        const char* descricao;
        bool grava;
        const char* tipo;
        const char* custo;
    } casos[] = {{"save", true, "I", "IS"}, {"close", false, "A", "SV"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.descricao);
        altera(62, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
            retorno().edit();
            retorno().fieldByName(QStringLiteral("TIPO_RETORNO")).setValue(QString::fromLatin1(c.tipo));
            itensRetorno().locate(QStringLiteral("ID_ITEM_NOTA"), db::Variant(21));
            itensRetorno().edit();
            itensRetorno().fieldByName(QStringLiteral("TIPO_RETORNO_PRODUCAO_EXTERNA")).setValue(QString::fromLatin1(c.custo));
            if (c.grava) {
                f.B_Grava->click();
                EXPECT_FALSE(f.isVisible());
            } else {
                dlg.setFallback([](const test::ShownMessage&) { return ui::mrNo; });
                f.B_Sair->click();
                dlg.setFallback({});
            }
        });
        EXPECT_EQ(texto(gravado), QStringLiteral("%1;%2").arg(QLatin1String(c.tipo), QLatin1String(c.custo)));
    }
}

// Each document expands into its own items (the returned items' cost type chosen there, posting
// at once); reopening the documents collapses the focused one. The tab is pictured with both
// expanded (pcp-beneficiamento/aba.png in the temporary folder).
TEST_F(BeneficiamentoTest, DocumentsExpandIntoTheirItems)
{
    admin().execScript(QStringLiteral(
        "insert into olven_pcp.tabela_pcp_rem_beneficiamento (id_tabela_pcp_rem_benefi, id_tabela_pcp, "
        "sequencial_nota_saida) values (900, 62, 3);"
        "insert into olven_pcp.tabela_pcp_ret_beneficiamento (id_tabela_pcp_ret_benefi, id_tabela_pcp, "
        "sequencial_nota_entrada, tipo_retorno) values (900, 62, 3, 'A')"));
    const auto itens = [](QAbstractItemView* v, int coluna) {
        QStringList out;
        if (!v) return QStringList{QStringLiteral("collapsed")};
        for (int r = 0; r < v->model()->rowCount(); ++r) out << v->model()->index(r, coluna).data().toString();
        return out;
    };
    altera(62, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        TAbaBeneficiamentoExterno& a = aba();
        f.PageControl1->setCurrentWidget(&a);
        EXPECT_FALSE(a.cxGridRemessaItens->isVisible());
        ASSERT_EQ(remessa().rowCount(), 2);
        for (int r = 0; r < 2; ++r) a.cxGridRemessa->expandRow(r);
        a.cxGridRetorno->expandRow(0);
        EXPECT_EQ(itens(a.cxGridRemessa->detailView(0), 1), QStringList{QStringLiteral("DIANTEIRO BOVINO")});
        EXPECT_EQ(itens(a.cxGridRemessa->detailView(1), 0), QStringList{QStringLiteral("1002")});
        QAbstractItemView* v = a.cxGridRetorno->detailView(0);
        EXPECT_EQ(itens(v, 5), (QStringList{QString(), QStringLiteral("Serviço")}));
        ASSERT_TRUE(v->model()->setData(v->model()->index(0, 5), QVariant::fromValue(db::Variant(QStringLiteral("IS"))),
                                        Qt::EditRole));
        EXPECT_EQ(custo(21), QStringLiteral("IS"));
        EXPECT_EQ(itens(a.cxGridRetorno->detailView(0), 5), (QStringList{QStringLiteral("Insumos"), QStringLiteral("Serviço")}));

        QApplication::processEvents();
        const QString pasta = QDir::temp().filePath(QStringLiteral("pcp-beneficiamento"));
        QDir().mkpath(pasta);
        EXPECT_TRUE(f.grab().save(QDir(pasta).filePath(QStringLiteral("aba.png"))));

        remessa().setRecNo(2);
        a.btnExcluiRemessa->click();
        EXPECT_EQ(remessa().rowCount(), 1);
        EXPECT_FALSE(a.cxGridRemessa->isRowExpanded(0)) << "the focused shipment collapses on reopening";
    });
}

// Adding while a row is pending: the pending row's refusal is shown once and the command ends
// without adding; the document cell's button (F3) runs the document search.
TEST_F(BeneficiamentoTest, AddingAfterAPendingEdit)
{
    altera(62, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        TAbaBeneficiamentoExterno& a = aba();
        const struct {
            const char* descricao;
            ui::ToolButton* inclui;
            db::Query* q;
            QString mensagem;
        } casos[] = {
            {"shipment", a.btnAdicionaRemessa, a.Q_Remessa, QStringLiteral("É necessario informar a Nota de Saída.")},
            {"return", a.btnAdicionaRetorno, a.Q_Retorno, QStringLiteral("É necessario informar a Nota de Entrada.")},
        };
        for (const auto& c : casos) {
            SCOPED_TRACE(c.descricao);
            c.inclui->click();
            const int linhas = c.q->rowCount();
            dlg.expectMessage(ui::MsgType::Error, c.mensagem);
            c.inclui->click();
            dlg.verify();
            EXPECT_EQ(c.q->rowCount(), linhas);
            EXPECT_EQ(c.q->state(), State::Insert);
            c.q->cancel();
        }
        a.btnAdicionaRemessa->click();
        db::QueryModel* m = a.cxGridRemessa->model();
        a.cxGridRemessa->view()->setCurrentIndex(
            a.cxGridRemessa->view()->model()->index(remessa().currentRow(), m->columnOfField(QStringLiteral("NOTA_SAIDA"))));
        pesquisa([&] { EXPECT_TRUE(a.cxGridRemessa->clickCellButton()); }, {1, 2, 3}, 3);
        EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp_rem_beneficiamento where "
                                       "id_tabela_pcp = 62 and sequencial_nota_saida = 3")),
                  1);
        remessa().post();
    });
}
