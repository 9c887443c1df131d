// Ending and reactivating production from the order editor, its closing records, and the closing
// tab: the end date by the line's rule, what an end stores (and leaves when refused or failing),
// reactivation within the line's days, month-end closing records and their deletion, yields and
// the output weight, the typed production's checks.
#include "order/order_fixture.h"

#include "data/DataModule_Library.h"
#include "dialogs/TF_ConsumoInsumosOrdemProducaoDetalhe.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheEncerramento.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheEncerrar.h"
#include "host/module.h"
#include "order/TAbaFechamento.h"
#include "order/TAbaInsumos.h"
#include "order/TEncerramentoParcial.h"
#include "platform/db/error.h"
#include "platform/ui/guard.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"

#include <functional>
#include <optional>

using namespace pcp;
using test::OrderEditorTest;

namespace {

// The confirmation question the editor asks before ending an order. It is matched in full,
// trailing space included, both by `encerra` and by the "Finalizado" path of the closings dialog.
const QString kConfirma = QStringLiteral("Deseja Encerrar a Ordem de Produção? ");
// Base order id. Tests with several cases advance from it, so their orders are 901, 902 and so on.
// Item ids follow as id * 10 + 1, which is 9001 for order 900.
constexpr qint64 kOrdem = 900;

// Fixture over OrderEditorTest. Its helpers seed rows directly through admin(), drive the order
// editor that altera() opens, and read the stored state back with SQL. Each test can then compare
// what the screen did with what the database holds.
class EncerramentoEditorTest : public OrderEditorTest {
protected:
    // An order of line 1 (deboning, family 1) scheduled `programacao` days from today, released,
    // with one item of product 2 (automatic, weighed under lot 1) and one raw material of
    // product 91.
    void ordem(qint64 id, int programacao = 0, int liberado = 1, const char* operacao = "P", const char* origem = "P")
    {
        admin().exec(QStringLiteral(
                         "INSERT INTO olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, situacao, origem, descricao, operacao,"
                         " data_programacao, id_familia, quantidade, id_linha_producao, liberado)"
                         " VALUES (:id, 1, 'A', :origem, 'ORDEM ' || :id, :op, CAST(current_date AS timestamp) + make_interval(days => CAST(:d AS integer)),"
                         "         1, 10, 1, :lib);"),
                     {{QStringLiteral("id"), id},
                      {QStringLiteral("origem"), QString::fromLatin1(origem)},
                      {QStringLiteral("op"), QString::fromLatin1(operacao)},
                      {QStringLiteral("d"), programacao},
                      {QStringLiteral("lib"), liberado}});
        // The order's single item, with id id * 10 + 1. Later checks that count closed or typed
        // items therefore expect exactly one.
        item(id, id * 10 + 1, 2);
        // The production-order row reuses the order's id. Weighings reference it through
        // id_ordem_producao, and its product 91 in KG is the raw material that the yield families
        // tie to their first group.
        admin().exec(QStringLiteral("INSERT INTO olven_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, codigo_empresa,"
                                    " sequencial_produto, codigo_unidade_medida) VALUES (:id, :id, 1, 91, 'KG')"),
                     {{QStringLiteral("id"), id}});
    }
    void item(qint64 ordem, qint64 id, qint64 produto, const char* unidade = "P")
    {
        // Every item gets lot parameter 1 and 100 to produce. `unidade` is stored as
        // tipo_unidade_medida; 7 with the default unit is the typed (manual) product in the tests.
        admin().exec(QStringLiteral("INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, codigo_empresa,"
                                    " sequencial_produto, id_parametro_lote, tipo_unidade_medida, quantidade_produzir)"
                                    " VALUES (:id, :o, 1, :p, 1, :u, 100)"),
                     {{QStringLiteral("id"), id},
                      {QStringLiteral("o"), ordem},
                      {QStringLiteral("p"), produto},
                      {QStringLiteral("u"), QString::fromLatin1(unidade)}});
    }
    // A production lot of the order's item `dias` days from today.
    void lote(qint64 ordem, int dias, double peso = 10, qint64 produto = 2, qint64 parametro = 1)
    {
        // The lot is stamped at 07:00 of its day. A lot with `dias` = -5 therefore falls on the
        // day five days ago, which is the day the end-date rule proposes and names in its errors.
        admin().exec(QStringLiteral("INSERT INTO olven_pcp.lote_entrada (codigo_empresa, id_tabela_pcp, sequencial_produto,"
                                    " id_parametro_lote, peso, data_producao)"
                                    " VALUES (1, :o, :p, :pl, :peso, CAST(current_date AS timestamp) + make_interval(days => CAST(:d AS integer)) + interval '7 hours')"),
                     {{QStringLiteral("o"), ordem},
                      {QStringLiteral("p"), produto},
                      {QStringLiteral("pl"), parametro},
                      {QStringLiteral("peso"), peso},
                      {QStringLiteral("d"), dias}});
    }
    // A deboning weighing of the order's raw material (product 91, lot 1) `dias` from today.
    void pesagem(qint64 ordem, double peso, int dias = 0, const db::Variant& loteEntrada = {})
    {
        // Weighing ids come from the sequence plus 100000, and the row points at the order both as
        // production order and as tabela_pcp. A null `loteEntrada` leaves the weighing unbound to
        // any lot. A lot id marks it as taken from that lot, as an origin in a reclassification or
        // as a leftover. The weighing is stamped at 08:00 of its day.
        admin().exec(QStringLiteral("INSERT INTO olven_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, id_tabela_pcp,"
                                    " sequencial_produto, id_parametro_lote, peso, data_movimento, id_lote_entrada)"
                                    " VALUES (nextval('olven_pec.sq_pesagem_desossa') + 100000, :o, :o, 91, 1, :peso,"
                                    "         CAST(current_date AS timestamp) + make_interval(days => CAST(:d AS integer)) + interval '8 hours', :le)"),
                     {{QStringLiteral("o"), ordem},
                      {QStringLiteral("peso"), peso},
                      {QStringLiteral("d"), dias},
                      {QStringLiteral("le"), loteEntrada}});
    }
    void linha(const QString& set)
    {
        admin().exec(QStringLiteral("UPDATE olven_pcp.linha_producao SET ") + set + QStringLiteral(" WHERE id_linha_producao = 1"));
        // The list's line selection reads the line again.
        lista->Q_Empresa->close();
        // Without reopening, the list keeps the line values it read earlier, and the editor would
        // still apply the old rule.
        lista->Q_Empresa->open();
    }
    // Ends the order in the editor: the question, the date dialog (its proposal and lock checked
    // when given, then `dia` or Cancel).
    void encerra(TF_ProgramacaoOrdemProducaoDetalhe& f, const QDate& dia, const QDate& proposta = {},
                 std::optional<bool> editavel = {}, const std::function<void()>& depois = {})
    {
        // The expectations are queued before the click, because the question and the dialog appear
        // during it. The question is answered Yes, so the date dialog follows.
        dlg.expectMessage(ui::MsgType::Confirmation, kConfirma, ui::mrYes);
        // Captures by value, so the dates and the lock flag stay valid when the dialog runs inside
        // the click.
        dlg.expectModal([=](QDialog& d) {
            auto& e = dynamic_cast<TF_ProgramacaoOrdemProducaoDetalheEncerramento&>(d);
            // An invalid proposal or an empty `editavel` skips that check, so callers test only
            // what their case is about.
            if (proposta.isValid()) {
                EXPECT_EQ(e.edtDataEncerramento->value(), proposta);
            }
            if (editavel) {
                EXPECT_EQ(e.edtDataEncerramento->isEnabled(), *editavel);
            }
            // An invalid `dia` presses Cancel, which must leave the order open.
            if (dia.isValid()) {
                e.edtDataEncerramento->setValue(dia);
                e.B_Sair->click();
            } else {
                e.b_cancelar->click();
            }
        });
        // Runs after the question and the dialog are queued. Any message it expects or answers is
        // therefore matched after them, as a message raised once the date is confirmed.
        if (depois) depois();
        // Expectations are consumed in order as the click raises the question, the dialog and any
        // later message.
        f.tbFechamento->b_EncerrarFechamento->click();
    }
    QString etapa(qint64 id)
    {
        // Gives "situacao:date", such as "C:YYYY-MM-DD" for an ended order. concat drops the null
        // of an unset end date, so an open order reads "A:".
        return scalar(QStringLiteral("SELECT concat(situacao, ':', to_char(data_encerramento, 'YYYY-MM-DD'))"
                                     " FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = %1")
                          .arg(id))
            .toString();
    }
    // The expected value of `etapa` for an order ended on `d`.
    QString etapaEncerrada(const QDate& d) { return QStringLiteral("C:") + d.toString(Qt::ISODate); }
    // Read from the database, so it agrees with the current_date that the seeding SQL uses.
    QDate hoje() { return scalar(QStringLiteral("SELECT current_date")).toDate(); }
    // The planner's permission to end orders, as the list reads it again.
    void permissao(int encerrar)
    {
        // Sets the PLANEJADOR employee's permission. 0 makes both the end and the reactivation
        // refuse; 1 allows them.
        admin().exec(QStringLiteral("UPDATE olven_rh.funcionario SET encerrar_ordem_producao = %1 WHERE username = 'PLANEJADOR'")
                         .arg(encerrar));
        lista->Q_Funcionario->close();
        // The list reads the employee once. Reopening the query makes the new permission visible
        // to the editor.
        lista->Q_Funcionario->open();
    }
    QString rendimentos(qint64 id)
    {
        // Builds "product=weight" pairs ordered by product, such as "3=700.000,4=300.000", with
        // weights shown to three decimals. With no rows string_agg yields null, which reads back
        // as an empty QString.
        return scalar(QStringLiteral("SELECT string_agg(sequencial_produto || '=' || peso, ',' ORDER BY sequencial_produto)"
                                     " FROM olven_pcp.tabela_pcp_rendimento WHERE id_tabela_pcp = %1")
                          .arg(id))
            .toString();
    }
    // A family with yield groups of these percentages ('R' standard, 'D' complementary) whose
    // products are 3, 4, 5 in turn, raw material 91 belonging to the first one.
    void familiaRendimento(const QList<std::pair<char, double>>& grupos)
    {
        // Creates family 90 with tipo_processo 'D'. Tests that call this more than once delete the
        // family and its groups first, or the insert would collide.
        admin().exec(QStringLiteral("INSERT INTO olven_pcp.familia (id_familia, codigo_empresa, codigo_familia, descricao,"
                                    " tipo_processo, ativo) VALUES (90, 1, 'REND', 'FAMÍLIA DE RENDIMENTO', 'D', 1)"));
        // Groups take ids 90, 91, ... and products 3, 4, ... in the order given. For example,
        // {{'R', 70}, {'D', 0}} makes group 90 standard at 70% over product 3 and group 91
        // complementary over product 4.
        qint64 id = 90;
        qint64 produto = 3;
        for (const auto& [tipo, rendimento] : grupos) {
            admin().exec(QStringLiteral("INSERT INTO olven_pcp.grupo (id_grupo, id_familia, codigo_grupo, descricao,"
                                        " apuracao_rendimento, rendimento_padrao, sequencial_produto)"
                                        " VALUES (:g, 90, 'G' || :g, 'GRUPO ' || :g, :t, :r, :p)"),
                         {{QStringLiteral("g"), id},
                          {QStringLiteral("t"), QString(QChar::fromLatin1(tipo))},
                          {QStringLiteral("r"), rendimento},
                          {QStringLiteral("p"), produto}});
            // Only the first group gets raw material 91, the product every weighing uses. Removing
            // that link leaves no weighed yield group.
            if (id == 90)
                admin().exec(QStringLiteral("INSERT INTO olven_pcp.grupo_materia_prima (id_grupo, sequencial_produto) VALUES (90, 91)"));
            ++id;
            ++produto;
        }
    }
    // The yield rows of the closing tab, "product=quantity" in order.
    QString linhasRendimento(TF_ProgramacaoOrdemProducaoDetalhe& f)
    {
        // Reads the rows by index, without moving the query's cursor.
        db::Query* q = f.tbFechamento->Q_FechamentoManual;
        QStringList l;
        for (int r = 0; r < q->rowCount(); ++r) {
            const QString tipo = q->valueAt(r, q->fieldIndex(QStringLiteral("TIPO"))).toString();
            // 'M' rows are typed items. Skipping them leaves only the yield rows.
            if (tipo == QLatin1String("M")) continue;
            const db::Variant v = q->valueAt(r, q->fieldIndex(QStringLiteral("QUANTIDADE_PRODUZIDA")));
            // Each entry is "type:product code=quantity", with "null" when no quantity was
            // computed, such as "R:6003=700".
            l << tipo + QStringLiteral(":") + q->valueAt(r, q->fieldIndex(QStringLiteral("CODIGO_PRODUTO"))).toString()
                     + QStringLiteral("=") + (v.isNull() ? QStringLiteral("null") : QString::number(v.toDouble()));
        }
        // Joined in the query's row order, so the expected strings also fix the order of the
        // groups.
        return l.join(u',');
    }
};

} // namespace

// ---- end dates -----------------------------------------------------------------------------------

TEST_F(EncerramentoEditorTest, EndDateFollowsTheLineRule)
{
    // Read once, so every case counts days from the same today.
    const QDate d = hoje();
    // Every case uses an order programmed two days ago and, when `producao` is set, a lot five
    // days ago. That lot's day is then the proposal: rule "I" locks it and refuses a later day,
    // and rule "M" leaves it editable but refuses an earlier day. data_producao_igual_program = 1
    // locks the proposal to the programming day instead. Without lots, the proposal is the
    // programming day.
    const struct Caso {
        const char* nome;
        const char* regra;
        int igual;
        bool producao;          // a lot 5 days ago
        int escolhido;          // days from today, relative to the lot; 99: cancel
        int proposta;           // expected proposal, days from today
        bool editavel;
        const char* erro;       // start of the expected error, or none (ended on the chosen day)
    } casos[] = {
        {"I refuses a day after", "I", 0, true, -4, -5, false, "A Data de Encerramento não pode ser Diferente"},
        {"M accepts a day after", "M", 0, true, -4, -5, true, nullptr},
        {"M refuses a day before", "M", 0, true, -6, -5, true, "A Data de Encerramento não pode ser Menor"},
        {"programming date locks it", "M", 1, true, 99, -2, false, nullptr},
        {"no lots: programming date", "M", 0, false, -2, -2, true, nullptr},
    };
    // Each case gets a fresh order, 901 to 905, so an earlier end cannot affect a later case.
    qint64 id = kOrdem;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ++id;
        ordem(id, -2);
        if (c.producao) lote(id, -5);
        // The line is shared, so each case rewrites both settings before it opens the editor.
        linha(QStringLiteral("valida_data_encerramento_op = '%1', data_producao_igual_program = %2").arg(QLatin1String(c.regra)).arg(c.igual));
        altera(id, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
            // An `escolhido` of 99 maps to an invalid date, which makes `encerra` cancel the
            // dialog.
            encerra(f, c.escolhido == 99 ? QDate() : d.addDays(c.escolhido), d.addDays(c.proposta), c.editavel,
                    [&] {
                        // answerNext accepts the error shown after the date is confirmed. The
                        // error can then be inspected below instead of failing verify().
                        if (c.erro) dlg.answerNext();
                    });
            dlg.verify();
            if (c.erro) {
                ASSERT_FALSE(dlg.messages().empty());
                EXPECT_EQ(dlg.messages().back().type, ui::MsgType::Error);
                EXPECT_TRUE(dlg.messages().back().text.startsWith(QString::fromUtf8(c.erro)));
                // The error ends with the lot's day in dd/MM/yyyy, the date the rule compared
                // against. For "M refuses a day before", -6 is checked against -5.
                EXPECT_TRUE(dlg.messages().back().text.endsWith(d.addDays(-5).toString(QStringLiteral("dd/MM/yyyy"))));
            }
            sair(f);
        });
        // A refused or cancelled end writes nothing: the order stays open with no end date.
        if (c.erro || c.escolhido == 99) {
            EXPECT_EQ(etapa(id), QStringLiteral("A:"));
        } else {
            EXPECT_EQ(etapa(id), etapaEncerrada(d.addDays(c.escolhido)));
            // Ending the order also closes its items. ordem() seeds one item, hence 1.
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM olven_pcp.item_tabela_pcp WHERE id_tabela_pcp = %1 AND situacao = 'C'").arg(id)), 1);
        }
        // Cleared so that the next case's messages().back() sees only its own messages.
        dlg.clearMessages();
    }
}

TEST_F(EncerramentoEditorTest, RefusalsBeforeAnythingIsWritten)
{
    // Not released.
    ordem(kOrdem, 0, 0);
    // An unreleased order is refused on the click itself, before the question, with an information
    // message only.
    altera(kOrdem, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        dlg.expectMessage(ui::MsgType::Information,
                          QStringLiteral("Operação não permitida! A Ordem de Produção >> 900 não está Liberada."));
        f.tbFechamento->b_EncerrarFechamento->click();
        dlg.verify();
        sair(f);
    });
    // Nothing is stored on that refusal.
    EXPECT_EQ(etapa(kOrdem), QStringLiteral("A:"));

    // Reclassification: 100 kg taken from the origin, 99.5 kg made.
    ordem(kOrdem + 1, 0, 1, "C");
    // A lot of another order, taken as origin.
    const db::Variant origem = scalar(QStringLiteral(
        "INSERT INTO olven_pcp.lote_entrada (codigo_empresa, id_tabela_pcp, sequencial_produto, id_parametro_lote, peso)"
        " VALUES (1, 7, 2, 1, 100) RETURNING id_lote_entrada"));
    // This 100 kg weighing takes from the other order's lot, so it counts as origin consumed by
    // the reclassification.
    pesagem(kOrdem + 1, 100, 0, origem);
    // The 99.5 kg lot is what this order made. It is 0.5 kg less than the origin consumed.
    lote(kOrdem + 1, 0, 99.5);
    // With 100 consumed and 99.5 made, the editor warns that items remain to be classified. The
    // warning comes before any question, so only it is expected.
    altera(kOrdem + 1, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        dlg.expectMessage(ui::MsgType::Warning,
                          QStringLiteral("Atenção! Faltam itens a serem classificados! Foi consumido 100 do produto origem e"
                                         " gerado 99.5 Kg dos produtos destino! Verifique"));
        f.tbFechamento->b_EncerrarFechamento->click();
        dlg.verify();
        sair(f);
    });
    // After the warning the reclassification order stays open with no end date.
    EXPECT_EQ(etapa(kOrdem + 1), QStringLiteral("A:"));
}

// The consumption of inputs from the closing tab: refused while the order has not ended or once
// it is closed; otherwise it opens on the order, and the finalization comes back into the row.
TEST_F(EncerramentoEditorTest, ConsumptionOfInputsFromTheClosingTab)
{
    // ON CONFLICT keeps any existing movement type 91. The line then turns input control on and
    // uses type 91 for requisitions.
    admin().execScript(QStringLiteral(
        "INSERT INTO olven_mat.tipo_movimentacao (codigo_tipo_movimentacao, descricao, contabilizar) VALUES (91, 'REQ', 0)"
        " ON CONFLICT DO NOTHING;"
        "UPDATE olven_pcp.linha_producao SET controlar_insumo = 1, tipo_movimentacao_requisicao = 91 WHERE id_linha_producao = 1;"));
    ordem(kOrdem);
    altera(kOrdem, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        dlg.expectMessage(ui::MsgType::Error, QStringLiteral("Atenção! A Ordem de Produção >> 900 << ainda não foi Encerrada!"));
        // SpeedButton2Click is the closing tab's consumption command. An order that has not ended
        // is refused with an error.
        f.EncerramentoParcial->SpeedButton2Click();
        dlg.verify();
        sair(f);
    });
    // Ends the order directly in the database, so the next editor opens on an ended order.
    admin().exec(QStringLiteral("UPDATE olven_pcp.tabela_pcp SET situacao = 'C', data_encerramento = localtimestamp(0)"
                                " WHERE id_tabela_pcp = 900"));
    altera(kOrdem, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        // The dialog must open on order 900. Finalizing and then closing it returns control to the
        // editor.
        dlg.expectModal([](QDialog& tela) {
            auto& d = dynamic_cast<TF_ConsumoInsumosOrdemProducaoDetalhe&>(tela);
            EXPECT_EQ(d.edtOrdemProducao->text(), QStringLiteral("900"));
            d.b_finalizar->click();
            d.close();
        });
        f.EncerramentoParcial->SpeedButton2Click();
        dlg.verify();
        // The finalization date lands in the editor's row, which is left in Edit. The save done by
        // sair is what stores it, checked below against current_date.
        EXPECT_FALSE(test::campo(f, "DATA_FINALIZACAO_CONSUMO").isNull());
        EXPECT_EQ(f.MainTable->state(), db::Query::State::Edit);
        sair(f);
    });
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = 900"
                                   " AND data_finalizacao_consumo = current_date")),
              1);
    // A closing by another user makes the order closed, and consumption is then refused with
    // information only.
    admin().exec(QStringLiteral("UPDATE olven_pcp.tabela_pcp SET data_fechamento = localtimestamp(0), usuario_fechamento = 'OUTRO'"
                                " WHERE id_tabela_pcp = 900"));
    altera(kOrdem, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        dlg.expectMessage(ui::MsgType::Information,
                          QStringLiteral("Operação não permitida! A Ordem de Produção >> 900 << está fechada."));
        f.EncerramentoParcial->SpeedButton2Click();
        dlg.verify();
        sair(f);
    });
}

TEST_F(EncerramentoEditorTest, AnEndRefusedOrFailingLeavesTheOrderAsItWas)
{
    // One standard group at 70% and one complementary group. With the 1000 kg weighing below and
    // no lot produced, a successful end stores 700 for product 3 and 300 for product 4.
    familiaRendimento({{'R', 70}, {'D', 0}});
    ordem(kOrdem);
    admin().exec(QStringLiteral("UPDATE olven_pcp.tabela_pcp SET id_familia = 90 WHERE id_tabela_pcp = 900"));
    pesagem(kOrdem, 1000);
    // What must hold after each failed attempt: the order open with no date, no yields, no closed
    // items and no inputs.
    const auto intacta = [&] {
        EXPECT_EQ(etapa(kOrdem), QStringLiteral("A:"));
        EXPECT_EQ(rendimentos(kOrdem), QString());
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM olven_pcp.item_tabela_pcp WHERE id_tabela_pcp = 900 AND situacao = 'C'")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM olven_pcp.item_tabela_pcp_insumo WHERE id_tabela_pcp = 900")), 0);
    };

    // The list's step refuses an employee without the permission: no end date, inputs or yields.
    permissao(0);
    // The permission refusal comes after the date is confirmed, so `depois` queues the warning
    // behind the dialog.
    altera(kOrdem, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        encerra(f, hoje(), {}, {}, [&] {
            dlg.expectMessage(ui::MsgType::Warning,
                              QStringLiteral("Não é possivel Encerrar/Reativar esta Ordem de Produção! Funcionário sem "
                                             "permissão, verifique o Cadastro do Funcionário."));
        });
        dlg.verify();
        // The caption still offers the end, so the screen was not switched to the ended state.
        EXPECT_EQ(f.tbFechamento->b_EncerrarFechamento->text(), QStringLiteral("&Encerrar Produção"));
        sair(f);
    });
    intacta();
    // Restored before the next attempts, so they are stopped only by their own causes.
    permissao(1);

    // Samples a market asks for still to collect: the end stops; the sample marks stay.
    admin().execScript(QStringLiteral(
        "UPDATE olven_ven.produto SET utiliza_pre_pesagem = 1 WHERE sequencial_produto = 1;"
        "INSERT INTO olven_pec.destino_abate (id_destino_abate, sigla, descricao, utiliza_coleta_lote, coleta_primeira_caixa_lote,"
        " coleta_aleatoria_caixa_lote, coleta_ultima_caixa_lote, qtde_caixa_coleta_lote) VALUES (9900, 'M99', 'MERCADO 9900', 1, 1, 0, 0, 1);"
        "INSERT INTO olven_ven.ordem_venda (id_ordem_venda, codigo_empresa, descricao, id_destino_abate) VALUES (9900, 1, 'CONTRATO 9900', 9900);"
        "INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, codigo_empresa, sequencial_produto, id_parametro_lote,"
        " id_ordem_venda) VALUES (9009, 900, 1, 1, 1, 9900);"
        "INSERT INTO olven_pcp.lote_separacao (id_lote_separacao, codigo_empresa, descricao, peso_limite_lote) VALUES (9900, 1, 'LOTE 9900', 100);"
        "INSERT INTO olven_pcp.pre_etiqueta (id_pre_etiqueta, id_tabela_pcp, sequencial_produto, id_lote_separacao, sequencia_etiqueta,"
        " ultima_etiqueta_lote, peso_liquido) VALUES (990001, 900, 1, 9900, 1, 2, 20), (990002, 900, 1, 9900, 2, 2, 20);"));
    // The setup just above makes product 1 pre-weighed and gives item 9009 a sale order whose
    // destination collects one sample box per separation lot. Two labels of lot 9900 are then
    // seeded. The end stops on the pending collection.
    altera(kOrdem, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        encerra(f, hoje(), {}, {}, [&] {
            dlg.expectMessage(ui::MsgType::Error,
                              QStringLiteral("ATENÇÃO! Operação não permitida! Coleta de Amostras pendentes, verifique o "
                                             "cadastro de Lotes de Separação"));
        });
        dlg.verify();
        sair(f);
    });
    intacta();
    // One label is marked as a sample during the attempt, and that mark survives although nothing
    // of the end itself is stored.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM olven_pcp.pre_etiqueta WHERE id_tabela_pcp = 900 AND amostra = 'S'")), 1);
    // Removing the labels and item 9009 keeps the next attempts from stopping on samples.
    admin().execScript(QStringLiteral("DELETE FROM olven_pcp.pre_etiqueta WHERE id_tabela_pcp = 900;"
                                      "DELETE FROM olven_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 9009;"));

    // A failure after the list's writes (the inputs of the end) undoes all of them.
    altera(kOrdem, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        // beforeStatement sees each SQL text before it runs. Throwing on the
        // CALC_FICHA_TECNICA_CONSUMIDO statement simulates a database failure after the end has
        // already written its inputs.
        db::Database& d = *DataModule_Library->Database1;
        d.beforeStatement = [](const QString& sql) {
            if (sql.contains(QLatin1String("CALC_FICHA_TECNICA_CONSUMIDO"), Qt::CaseInsensitive))
                throw db::DatabaseError(QString(), QStringLiteral("falha simulada"), QStringLiteral("falha simulada"));
        };
        // answerNext accepts the error message that the failure raises.
        encerra(f, hoje(), {}, {}, [&] { dlg.answerNext(); });
        // Cleared straight after the attempt, so later statements of this test and of sair are not
        // failed.
        d.beforeStatement = nullptr;
        dlg.verify();
        // No transaction is left open. intacta() below confirms that the inputs written before the
        // failure are gone.
        EXPECT_FALSE(d.inTransaction());
        EXPECT_EQ(dlg.messages().back().type, ui::MsgType::Error);
        EXPECT_EQ(f.tbFechamento->b_EncerrarFechamento->text(), QStringLiteral("&Encerrar Produção"));
        // The editor's own row is back to open as well, not only the stored order.
        EXPECT_EQ(test::campo(f, "SITUACAO").asString(), QStringLiteral("A"));
        sair(f);
    });
    intacta();

    // Done for real: the end, the items, the yields (700 and 1000 - 0 - 700).
    altera(kOrdem, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        // With no hook or refusal left, the end goes through, and the button then offers
        // reactivation.
        encerra(f, hoje());
        dlg.verify();
        EXPECT_EQ(f.tbFechamento->b_EncerrarFechamento->text(), QStringLiteral("&Reativar Produção"));
        sair(f);
    });
    EXPECT_EQ(etapa(kOrdem), etapaEncerrada(hoje()));
    // Weights are read back with three decimals.
    EXPECT_EQ(rendimentos(kOrdem), QStringLiteral("3=700.000,4=300.000"));
}

TEST_F(EncerramentoEditorTest, ReactivationWithinTheLineDays)
{
    // With no number of days set, only orders ended today may be reactivated, as the "menos de 0
    // dias" message shows.
    linha(QStringLiteral("reabertura_producao = NULL"));
    // Seeds an order ended `dias` days from today. Its items are closed, it has two finished
    // history periods (E, then P), and it has one yield of 700 for product 3.
    const auto encerrada = [&](qint64 id, int dias) {
        ordem(id);
        admin().execScript(QStringLiteral(
            "UPDATE olven_pcp.tabela_pcp SET situacao = 'C', data_encerramento = CAST(current_date AS timestamp)"
            " + make_interval(days => %2) WHERE id_tabela_pcp = %1;"
            "UPDATE olven_pcp.item_tabela_pcp SET situacao = 'C' WHERE id_tabela_pcp = %1;"
            "INSERT INTO olven_pcp.historico_horas_tabela_pcp (id_tabela_pcp, data_inicio, usuario_inicio, data_fim, usuario_fim, situacao)"
            " VALUES (%1, localtimestamp(0) - interval '3 days', 'PLANEJADOR', localtimestamp(0) - interval '2 days', 'PLANEJADOR', 'E'),"
            "        (%1, localtimestamp(0) - interval '2 days', 'PLANEJADOR', localtimestamp(0) - interval '1 day', 'PLANEJADOR', 'P');"
            "INSERT INTO olven_pcp.tabela_pcp_rendimento (id_tabela_pcp_rendimento, id_tabela_pcp, sequencial_produto, quantidade, peso)"
            " VALUES (%1, %1, 3, 0, 700);").arg(id).arg(dias));
    };
    // History states in insertion order. A '*' marks a period still open, one with no data_fim.
    const auto historico = [&](qint64 id) {
        return scalar(QStringLiteral("SELECT string_agg(situacao || CASE WHEN data_fim IS NULL THEN '*' ELSE '' END, ','"
                                     " ORDER BY id_historico_horas_tabela_pcp) FROM olven_pcp.historico_horas_tabela_pcp"
                                     " WHERE id_tabela_pcp = %1").arg(id)).toString();
    };
    // The button must read "Reativar" before the click. `mensagens` queues whatever the click
    // should raise.
    const auto reativa = [&](qint64 id, const std::function<void()>& mensagens) {
        altera(id, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
            EXPECT_EQ(f.tbFechamento->b_EncerrarFechamento->text(), QStringLiteral("&Reativar Produção"));
            if (mensagens) mensagens();
            f.tbFechamento->b_EncerrarFechamento->click();
            dlg.verify();
            sair(f);
        });
    };

    // Ended today: reactivated, the history resumes entry, the yields go.
    encerrada(kOrdem, 0);
    // Ended today, so within zero days.
    reativa(kOrdem, {});
    EXPECT_EQ(etapa(kOrdem), QStringLiteral("A:"));
    // Reactivation appends a new open E period after the two finished ones and leaves those
    // untouched.
    EXPECT_EQ(historico(kOrdem), QStringLiteral("E,P,E*"));
    EXPECT_EQ(rendimentos(kOrdem), QString());
    // The items are reopened along with the header.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM olven_pcp.item_tabela_pcp WHERE id_tabela_pcp = 900 AND situacao = 'A'")), 1);

    // Ended yesterday, no days given: refused; yields and history stay.
    encerrada(kOrdem + 1, -1);
    // Ended yesterday with zero days allowed. The refusal comes on the click, before anything
    // changes.
    reativa(kOrdem + 1, [&] {
        dlg.expectMessage(ui::MsgType::Information,
                          QStringLiteral("Não é possível Reativar a Produção, pois só é permitido reativar produções encerradas a"
                                         " menos de 0 dias! Verifique no cadastro de Linha de Produção!"));
    });
    EXPECT_EQ(etapa(kOrdem + 1), etapaEncerrada(hoje().addDays(-1)));
    EXPECT_EQ(historico(kOrdem + 1), QStringLiteral("E,P"));
    EXPECT_EQ(rendimentos(kOrdem + 1), QStringLiteral("3=700.000"));

    // Refused by the list's step: the same.
    encerrada(kOrdem + 2, 0);
    // Without the permission the list's step refuses. answerNext accepts its warning, and
    // everything stored stays as seeded.
    permissao(0);
    reativa(kOrdem + 2, [&] { dlg.answerNext(); });
    EXPECT_EQ(etapa(kOrdem + 2), etapaEncerrada(hoje()));
    EXPECT_EQ(historico(kOrdem + 2), QStringLiteral("E,P"));
    EXPECT_EQ(rendimentos(kOrdem + 2), QStringLiteral("3=700.000"));
}

TEST_F(EncerramentoEditorTest, AScreenEndedByAnotherSessionIsRepaired)
{
    ordem(kOrdem);
    // The editor opens while the order is open. The update made inside the callback stands for
    // another session ending it after the screen loaded.
    altera(kOrdem, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        admin().exec(QStringLiteral("UPDATE olven_pcp.tabela_pcp SET situacao = 'C', data_encerramento = CAST(current_date AS timestamp)"
                                    " WHERE id_tabela_pcp = 900"));
        dlg.expectMessage(ui::MsgType::Information,
                          QStringLiteral("Operação não permitida! A Ordem de Produção >> 900 << ja está encerrada. Por favor, verifique!"));
        // The click finds the stored order ended and refuses. It reloads the row, so the screen
        // shows C, an end date and the reactivation caption.
        f.tbFechamento->b_EncerrarFechamento->click();
        dlg.verify();
        EXPECT_EQ(test::campo(f, "SITUACAO").asString(), QStringLiteral("C"));
        EXPECT_FALSE(test::campo(f, "DATA_ENCERRAMENTO").isNull());
        EXPECT_EQ(f.tbFechamento->b_EncerrarFechamento->text(), QStringLiteral("&Reativar Produção"));
        // The row as stored: a later change of it is written, not taken for another session's.
        test::campo(f, "DESCRICAO").setAsString(QStringLiteral("ORDEM REPARADA"));
        f.MainTable->post();
        f.MainTable->edit();
        sair(f);
    });
    EXPECT_EQ(etapa(kOrdem), etapaEncerrada(hoje()));
    EXPECT_EQ(scalar(QStringLiteral("SELECT descricao FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = 900")).toString(),
              QStringLiteral("ORDEM REPARADA"));
    // The end came from outside the editor, so the repair closes none of the items.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM olven_pcp.item_tabela_pcp WHERE id_tabela_pcp = 900 AND situacao = 'C'")), 0);
}

// ---- closing records -----------------------------------------------------------------------------

TEST_F(EncerramentoEditorTest, MonthEndClosingRecords)
{
    linha(QStringLiteral("permite_fechar_op_elaboracao = 1"));
    // Day 1 of this month minus one day is the last day of the previous month, which is between 1
    // and 31 days ago.
    const QDate fimMes = QDate(hoje().year(), hoje().month(), 1).addDays(-1);
    // In the same way, the last day of the month before that.
    const QDate fimMesAnterior = QDate(fimMes.year(), fimMes.month(), 1).addDays(-1);
    // An E record at midnight of `d`. When `fechado`, it is closed the next day at 09:00 by
    // SUPERVISOR; otherwise it is left open.
    const auto registro = [&](qint64 ordem, const QDate& d, bool fechado) {
        admin().exec(QStringLiteral("INSERT INTO olven_pcp.tabela_pcp_encerramento (id_tabela_pcp_encerramento, id_tabela_pcp,"
                                    " data_encerramento, usuario_encerramento, data_fechamento, usuario_fechamento, tipo_encerramento)"
                                    " VALUES (nextval('olven_pcp.sq_tabela_pcp_encerramento'), :o, :d, 'PLANEJADOR', :f, :u, 'E')"),
                     {{QStringLiteral("o"), ordem},
                      {QStringLiteral("d"), QDateTime(d, QTime(0, 0))},
                      {QStringLiteral("f"), fechado ? db::Variant(QDateTime(d.addDays(1), QTime(9, 0))) : db::Variant()},
                      {QStringLiteral("u"), fechado ? db::Variant(QStringLiteral("SUPERVISOR")) : db::Variant()}});
    };
    // `prepara` adds whatever should block the case, and `data` is the closing date asked for. A
    // null `mensagem` means the record must be created.
    const struct Caso {
        const char* nome;
        std::function<void(qint64)> prepara;
        QDate data;
        const char* mensagem; // none: created
    } casos[] = {
        {"the month's last day", [](qint64) {}, fimMes, nullptr},
        {"not the last day", [](qint64) {}, fimMes.addDays(-1),
         "Atenção! Somente é permitido informar o último dia do mês, para encerramento em Elaboração!"},
        {"one already that month, typed after it", [&](qint64 o) { registro(o, fimMes.addDays(-15), true); }, fimMes,
         "Atenção! Encerramento já informado para esse mês!"},
        {"a lot", [&](qint64 o) { lote(o, -40); }, fimMes, "Atenção! Esta O.P. já possui produção!"},
        {"a later weighing", [&](qint64 o) { pesagem(o, 50, 0); }, fimMes,
         "Atenção! Esta O.P. possui Entrada da Produção com Data de Movimentação superior à Data de Encerramento!"},
        {"previous not closed", [&](qint64 o) { registro(o, fimMesAnterior, false); }, fimMes,
         "Operação não permitida! O encerramento anterior não esta fechado."},
        {"earlier than the newest", [&](qint64 o) { registro(o, fimMes, true); }, fimMesAnterior,
         "Atenção! A Data do encerramento não pode ser menor que a último encerramento parcial!"},
    };
    // The cases use orders 901 to 907, one each.
    qint64 id = kOrdem;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ++id;
        // Programmed 60 days ago with a 30 kg weighing 45 days ago. That weighing is always before
        // fimMes, at most 31 days ago, so the plain case has a weighing to bind and none after the
        // date.
        ordem(id, -60);
        pesagem(id, 30, -45);
        c.prepara(id);
        // Counting before and after shows that a refusal wrote nothing and a success wrote exactly
        // one record.
        const qint64 antes = count(QStringLiteral("SELECT count(*) FROM olven_pcp.tabela_pcp_encerramento WHERE id_tabela_pcp = %1").arg(id));
        altera(id, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
            // Accepts the refusal message, which is checked below.
            if (c.mensagem) dlg.answerNext();
            // Called directly, without the dialog. It returns whether a record was created.
            const bool criado = f.inserirEncerramentoParcial(QStringLiteral("E"), c.data);
            dlg.verify();
            EXPECT_EQ(criado, c.mensagem == nullptr);
            if (c.mensagem) {
                ASSERT_FALSE(dlg.messages().empty());
                EXPECT_EQ(dlg.messages().back().text, QString::fromUtf8(c.mensagem));
            }
            sair(f);
        });
        const qint64 depois = count(QStringLiteral("SELECT count(*) FROM olven_pcp.tabela_pcp_encerramento WHERE id_tabela_pcp = %1").arg(id));
        EXPECT_EQ(depois, antes + (c.mensagem ? 0 : 1));
        if (!c.mensagem) {
            // In the success case no record was seeded, so the single record is the new one: type
            // E, on fimMes, by the logged-in planner.
            EXPECT_EQ(scalar(QStringLiteral("SELECT concat(tipo_encerramento, ':', to_char(data_encerramento, 'YYYY-MM-DD'), ':',"
                                            " usuario_encerramento) FROM olven_pcp.tabela_pcp_encerramento WHERE id_tabela_pcp = %1").arg(id))
                          .toString(),
                      QStringLiteral("E:%1:PLANEJADOR").arg(fimMes.toString(Qt::ISODate)));
            // The order's weighings belong to it now.
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM olven_pec.pesagem_desossa WHERE id_tabela_pcp = %1"
                                           " AND id_tabela_pcp_encerramento IS NULL").arg(id)),
                      0);
        }
        dlg.clearMessages();
    }
}

TEST_F(EncerramentoEditorTest, DeletingClosingRecords)
{
    linha(QStringLiteral("permite_fechar_op_elaboracao = 1"));
    // No cost day closed yet.
    admin().exec(QStringLiteral("DELETE FROM olven_cst.industrial"));
    const QDate fimMes = QDate(hoje().year(), hoje().month(), 1).addDays(-1);
    // Records of an order, oldest first: type, days of the closing date from the month's end,
    // closed, consumption finalized.
    struct Registro {
        char tipo;
        int dias;
        bool fechado;
        bool consumo;
    };
    const auto registros = [&](qint64 ordem, const QList<Registro>& rs) {
        // Keys run from ordem * 10 + 1 upwards in list order, so the newest record gets the
        // highest key. Order 901 with two records gets 9011 and 9012.
        qint64 chave = ordem * 10;
        for (const Registro& r : rs) {
            const QDate d = fimMes.addDays(r.dias);
            admin().exec(QStringLiteral("INSERT INTO olven_pcp.tabela_pcp_encerramento (id_tabela_pcp_encerramento, id_tabela_pcp,"
                                        " data_encerramento, usuario_encerramento, data_fechamento, usuario_fechamento,"
                                        " data_finalizacao_consumo, tipo_encerramento)"
                                        " VALUES (:k, :o, :d, 'PLANEJADOR', :f, :u, :c, :t)"),
                         {{QStringLiteral("k"), ++chave},
                          {QStringLiteral("o"), ordem},
                          {QStringLiteral("d"), QDateTime(d, QTime(0, 0))},
                          {QStringLiteral("f"), r.fechado ? db::Variant(QDateTime(d, QTime(9, 0))) : db::Variant()},
                          {QStringLiteral("u"), r.fechado ? db::Variant(QStringLiteral("SUPERVISOR")) : db::Variant()},
                          {QStringLiteral("c"), r.consumo ? db::Variant(QDateTime(d, QTime(10, 0))) : db::Variant()},
                          {QStringLiteral("t"), QString(QChar::fromLatin1(r.tipo))}});
        }
    };
    // `linhaExcluida` is the row to select, newest first. Row 1 of a two-record case is the older
    // record, which a newer one must block.
    const struct Caso {
        const char* nome;
        QList<Registro> registros;
        int linhaExcluida; // row of Q_Encerramento (newest first)
        std::function<void(qint64)> prepara;
        const char* mensagem;
    } casos[] = {
        {"an older one", {{'E', -31, true, false}, {'E', 0, false, false}}, 1, [](qint64) {},
         "Atenção! Já possui um encerramento posterior!"},
        {"E of an order that produced", {{'E', 0, false, false}}, 0, [&](qint64 o) { lote(o, -40); },
         "Atenção! Esta O.P. já possui produção!"},
        {"closed", {{'E', 0, true, false}}, 0, [](qint64) {}, "Atenção! Esta O.P. já possui um fechamento parcial!"},
        {"consumption finalized", {{'E', 0, false, true}}, 0, [](qint64) {},
         "Atenção! Já foi finalizado os Consumos de Insumos!"},
        {"the newest E", {{'E', -31, true, false}, {'E', 0, false, false}}, 0, [](qint64) {}, nullptr},
        {"cost closed",
         {{'E', 0, false, false}},
         0,
         [&](qint64) {
             // A closed cost day on the day after fimMes, the first of this month. ON CONFLICT
             // keeps any row already stored for that day.
             admin().exec(QStringLiteral("INSERT INTO olven_cst.industrial (id_unidade, data, data_fechamento, usuario_fechamento)"
                                         " VALUES (1, :d, :d, 'CUSTOS') ON CONFLICT DO NOTHING"),
                          {{QStringLiteral("d"), QDateTime(fimMes.addDays(1), QTime(0, 0))}});
         },
         "Atenção! O custo já foi fechado para este período!"},
    };
    qint64 id = kOrdem;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ++id;
        ordem(id, -60);
        registros(id, c.registros);
        c.prepara(id);
        // The newest record's inputs: a computed one and a typed one, and a weighing bound to it.
        const qint64 recente = id * 10 + c.registros.size();
        // Two inputs bound to the newest record: recente * 10 + 1 as computed ('A') and recente *
        // 10 + 2 as typed ('M').
        admin().exec(QStringLiteral(
            "INSERT INTO olven_pcp.item_tabela_pcp_insumo (id_item_tabela_pcp_insumo, id_tabela_pcp, codigo_material, origem,"
            " id_tabela_pcp_encerramento) SELECT %1 * 10 + k, %2, 1001, CASE k WHEN 1 THEN 'A' ELSE 'M' END, %1"
            " FROM generate_series(1, 2) k").arg(recente).arg(id));
        // A weighing bound to the same newest record, to see whether a deletion unbinds it.
        pesagem(id, 20, -45);
        admin().exec(QStringLiteral("UPDATE olven_pec.pesagem_desossa SET id_tabela_pcp_encerramento = %1 WHERE id_tabela_pcp = %2")
                         .arg(recente).arg(id));
        const qint64 antes = count(QStringLiteral("SELECT count(*) FROM olven_pcp.tabela_pcp_encerramento WHERE id_tabela_pcp = %1").arg(id));
        altera(id, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
            TEncerramentoParcial& e = *f.EncerramentoParcial;
            // Loads the order's records into Q_Encerramento before the cursor is positioned.
            e.AbreEncerramentos();
            ASSERT_EQ(f.Q_Encerramento->rowCount(), c.registros.size());
            f.Q_Encerramento->first();
            // Moves the cursor to the row chosen for deletion.
            for (int i = 0; i < c.linhaExcluida; ++i) f.Q_Encerramento->next();
            if (c.mensagem) dlg.expectMessage(ui::MsgType::Warning, QString::fromUtf8(c.mensagem));
            // Returns true only when the record was deleted. A refusal shows a warning instead.
            EXPECT_EQ(e.excluiEncerramento(), c.mensagem == nullptr);
            dlg.verify();
            // The list shows what is stored.
            EXPECT_EQ(f.Q_Encerramento->rowCount(), c.registros.size() - (c.mensagem ? 0 : 1));
            sair(f);
        });
        const qint64 depois = count(QStringLiteral("SELECT count(*) FROM olven_pcp.tabela_pcp_encerramento WHERE id_tabela_pcp = %1").arg(id));
        EXPECT_EQ(depois, antes - (c.mensagem ? 0 : 1));
        const QString insumos = scalar(QStringLiteral("SELECT string_agg(origem || ':' || coalesce(id_tabela_pcp_encerramento::text, '-'), ','"
                                                      " ORDER BY origem) FROM olven_pcp.item_tabela_pcp_insumo WHERE id_tabela_pcp = %1").arg(id))
                                    .toString();
        const qint64 vinculadas = count(QStringLiteral("SELECT count(*) FROM olven_pec.pesagem_desossa WHERE id_tabela_pcp = %1"
                                                       " AND id_tabela_pcp_encerramento IS NOT NULL").arg(id));
        if (c.mensagem) {
            // A refusal leaves both inputs and the weighing bound to the newest record.
            EXPECT_EQ(insumos, QStringLiteral("A:%1,M:%1").arg(recente));
            EXPECT_EQ(vinculadas, 1);
        } else {
            // Computed inputs gone, typed ones and the weighing unbound.
            EXPECT_EQ(insumos, QStringLiteral("M:-"));
            EXPECT_EQ(vinculadas, 0);
        }
        dlg.clearMessages();
    }
}

TEST_F(EncerramentoEditorTest, DeletingTheFinishedRecordReactivatesTheOrder)
{
    linha(QStringLiteral("permite_fechar_op_elaboracao = 1"));
    admin().exec(QStringLiteral("DELETE FROM olven_cst.industrial"));
    ordem(kOrdem);
    // The order was ended today with a finished F record and one yield row.
    admin().execScript(QStringLiteral(
        "UPDATE olven_pcp.tabela_pcp SET situacao = 'C', data_encerramento = CAST(current_date AS timestamp) WHERE id_tabela_pcp = 900;"
        "INSERT INTO olven_pcp.tabela_pcp_encerramento (id_tabela_pcp_encerramento, id_tabela_pcp, data_encerramento,"
        " usuario_encerramento, tipo_encerramento) VALUES (9001, 900, CAST(current_date AS timestamp), 'PLANEJADOR', 'F');"
        "INSERT INTO olven_pcp.tabela_pcp_rendimento (id_tabela_pcp_rendimento, id_tabela_pcp, sequencial_produto, quantidade, peso)"
        " VALUES (900, 900, 3, 0, 700);"));
    altera(kOrdem, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        f.EncerramentoParcial->AbreEncerramentos();
        // Deleting the F record reactivates the order. The editor's row and button follow without
        // reopening the screen.
        EXPECT_TRUE(f.EncerramentoParcial->excluiEncerramento());
        dlg.verify();
        EXPECT_EQ(f.tbFechamento->b_EncerrarFechamento->text(), QStringLiteral("&Encerrar Produção"));
        EXPECT_EQ(test::campo(f, "SITUACAO").asString(), QStringLiteral("A"));
        sair(f);
    });
    EXPECT_EQ(etapa(kOrdem), QStringLiteral("A:"));
    EXPECT_EQ(rendimentos(kOrdem), QString());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM olven_pcp.tabela_pcp_encerramento WHERE id_tabela_pcp = 900")), 0);
    // The reactivation is logged once, with the order number in its text.
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(observacao, '|') FROM olven.log_olven WHERE observacao LIKE '%Ordem de Produção: 900'")).toString(),
              QStringLiteral("(Reativação) - Ordem de Produção: 900"));
}

// ---- the closing tab -------------------------------------------------------------------------------

TEST_F(EncerramentoEditorTest, YieldsShareWhatTheOutputLeaves)
{
    // `produzido` is a lot of this order, and `sobra` is a leftover lot of another order weighed
    // into this one.
    const struct Caso {
        const char* nome;
        QList<std::pair<char, double>> grupos;
        double produzido;   // a lot of the order
        double sobra;       // a leftover lot of another order weighed into this one
        const char* linhas;
    } casos[] = {
        {"standard 70 and complementary", {{'R', 70}, {'D', 0}}, 600, 0, "R:6003=700,D:6004=-300"},
        {"two standard and complementary", {{'R', 30}, {'R', 20}, {'D', 0}}, 0, 0, "R:6003=300,R:6004=200,D:6005=0"},
        {"leftovers lower the output", {{'R', 70}, {'D', 0}}, 600, 100, "R:6003=700,D:6004=-200"},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // From the second case on, family 90 is rebuilt. Orders are moved back to family 1 first,
        // so the groups and the family can be deleted.
        if (n++) {
            admin().execScript(QStringLiteral("DELETE FROM olven_pcp.grupo_materia_prima WHERE id_grupo >= 90;"
                                        "UPDATE olven_pcp.tabela_pcp SET id_familia = 1 WHERE id_familia = 90;"
                                        "DELETE FROM olven_pcp.grupo WHERE id_familia = 90; DELETE FROM olven_pcp.familia WHERE id_familia = 90"));
        }
        familiaRendimento(c.grupos);
        // n is already incremented, so the orders are 901, 902 and 903.
        const qint64 id = kOrdem + n;
        ordem(id);
        admin().exec(QStringLiteral("UPDATE olven_pcp.tabela_pcp SET id_familia = 90 WHERE id_tabela_pcp = %1").arg(id));
        if (c.produzido > 0) lote(id, 0, c.produzido);
        // The weighings always total 1000 kg: 1000 - sobra unbound, plus sobra from the leftover
        // lot below.
        pesagem(id, 1000 - c.sobra);
        if (c.sobra > 0) {
            // The leftover lot belongs to order 7, with lot parameter 7.
            const db::Variant sobra = scalar(QStringLiteral(
                "INSERT INTO olven_pcp.lote_entrada (codigo_empresa, id_tabela_pcp, sequencial_produto, id_parametro_lote, peso)"
                " VALUES (1, 7, 2, 7, %1) RETURNING id_lote_entrada").arg(c.sobra));
            pesagem(id, c.sobra, 0, sobra);
        }
        altera(id, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
            // Recomputes the closing tab's queries from the stored rows.
            f.AtualizaAbaFechamento();
            EXPECT_EQ(linhasRendimento(f), QString::fromLatin1(c.linhas));
            // The consumed raw material: one product, every weighing of it.
            EXPECT_EQ(f.tbFechamento->Q_MPConsumida->rowCount(), 1);
            // Every case reads 1000 kg, however the weighings are split between the plain and the
            // leftover source.
            EXPECT_EQ(f.tbFechamento->Q_MPConsumida->fieldByName(QStringLiteral("QUANTIDADE")).asFloat(), 1000);
            sair(f);
        });
    }
}

TEST_F(EncerramentoEditorTest, YieldsStayEmptyWithoutAWeighedYieldGroup)
{
    familiaRendimento({{'R', 70}, {'D', 0}});
    // Unlinking raw material 91 leaves no group whose raw material was weighed.
    admin().exec(QStringLiteral("DELETE FROM olven_pcp.grupo_materia_prima WHERE id_grupo = 90"));
    ordem(kOrdem);
    admin().exec(QStringLiteral("UPDATE olven_pcp.tabela_pcp SET id_familia = 90 WHERE id_tabela_pcp = 900"));
    pesagem(kOrdem, 1000);
    altera(kOrdem, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        f.AtualizaAbaFechamento();
        // The groups are still listed, but no quantity is computed for them.
        EXPECT_EQ(linhasRendimento(f), QStringLiteral("R:6003=null,D:6004=null"));
        sair(f);
    });
}

TEST_F(EncerramentoEditorTest, TypedProductionChecks)
{
    ordem(kOrdem);
    // Item 9002 of product 7 with the default unit.
    item(kOrdem, 9002, 7); // manual product
    altera(kOrdem, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        TAbaFechamento& t = *f.tbFechamento;
        f.AtualizaAbaFechamento();
        // The automatic item below, the typed one above.
        EXPECT_FALSE(t.gbManual->isHidden());
        EXPECT_FALSE(t.gbAutomatico->isHidden());
        db::Query* q = t.Q_FechamentoManual;
        // Moves the cursor to the typed item, so the edits below apply to it.
        ASSERT_TRUE(q->locate(QStringLiteral("ID_ITEM_TABELA_PCP"), db::Variant(9002)));
        // Edits and posts the typed row. With a message, post warns and aborts, leaving the row in
        // Browse with the edit dropped. Without one, post stores the values.
        const auto digita = [&](const db::Variant& quantidade, const db::Variant& pecas, const db::Variant& turno,
                                const char* mensagem) {
            q->edit();
            q->fieldByName(QStringLiteral("QUANTIDADE_PRODUZIDA")).setValue(quantidade);
            q->fieldByName(QStringLiteral("PECAS_PRODUZIDAS")).setValue(pecas);
            q->fieldByName(QStringLiteral("ID_TURNO_PRODUCAO")).setValue(turno);
            if (mensagem) {
                dlg.expectMessage(ui::MsgType::Warning, QString::fromUtf8(mensagem));
                EXPECT_THROW(q->post(), ui::Abort);
                EXPECT_EQ(q->state(), db::Query::State::Browse);
            } else {
                q->post();
            }
            dlg.verify();
        };
        // Pieces without a quantity are refused.
        digita(db::Variant(0), db::Variant(5), db::Variant(1),
               "Operação não permitida! Antes de informar as Peças Produzidas deve ser informado a Quantidade Produzida!");
        // A quantity without a shift is refused.
        digita(db::Variant(12.5), db::Variant(5), db::Variant(), "É obrigatório informar o Turno de Produção!");
        // Quantity, pieces and shift together are accepted and stored.
        digita(db::Variant(12.5), db::Variant(5), db::Variant(1), nullptr);
        // Weighed meanwhile: typing is refused.
        lote(kOrdem, 0, 3, 7);
        // Once product 7 has a weighing, typing its production is refused.
        digita(db::Variant(13), db::Variant(5), db::Variant(1),
               "\"Operação não permitida! Já existe pesagem registrada para este produto nesta Ordem de Produção!");
        sair(f);
    });
    // Only the accepted values are stored, shown to three decimals. The refused 13 never reaches
    // the table.
    EXPECT_EQ(scalar(QStringLiteral("SELECT concat(quantidade_produzida, '/', pecas_produzidas, '/', id_turno_producao)"
                                    " FROM olven_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 9002")).toString(),
              QStringLiteral("12.500/5/1"));
}

TEST_F(EncerramentoEditorTest, AnOrderProcessedOutsideTypesAllItsItems)
{
    // `origem` "B" is the case the test's name calls processed outside.
    ordem(kOrdem, 0, 1, "P", "B");
    lote(kOrdem, 0, 10);
    altera(kOrdem, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        TAbaFechamento& t = *f.tbFechamento;
        f.AtualizaAbaFechamento();
        // Even though a lot was weighed, no automatic rows are built.
        EXPECT_TRUE(t.Q_FechamentoAutomatico->isEmpty());
        db::Query* m = t.Q_FechamentoManual;
        int itens = 0;
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->valueAt(r, m->fieldIndex(QStringLiteral("TIPO"))).toString() == QLatin1String("M")) ++itens;
        // The order's single item shows as typed.
        EXPECT_EQ(itens, 1);
        EXPECT_TRUE(t.gbAutomatico->isHidden());
        EXPECT_FALSE(t.gbManual->isHidden());
        sair(f);
    });
}

TEST_F(EncerramentoEditorTest, TheInputsOfOneClosingOrOfAll)
{
    linha(QStringLiteral("permite_fechar_op_elaboracao = 1"));
    ordem(kOrdem);
    // Two closed E records, from 40 and 10 days ago. The inputs are a typed 1 unbound to any
    // record, a computed 10 bound to 9001 and a computed 100 bound to 9002.
    admin().execScript(QStringLiteral(
        "INSERT INTO olven_pcp.tabela_pcp_encerramento (id_tabela_pcp_encerramento, id_tabela_pcp, data_encerramento,"
        " usuario_encerramento, data_fechamento, usuario_fechamento, tipo_encerramento)"
        " VALUES (9001, 900, CAST(current_date AS timestamp) - interval '40 days', 'PLANEJADOR', localtimestamp(0), 'SUPERVISOR', 'E'),"
        "        (9002, 900, CAST(current_date AS timestamp) - interval '10 days', 'PLANEJADOR', localtimestamp(0), 'SUPERVISOR', 'E');"
        "INSERT INTO olven_pcp.item_tabela_pcp_insumo (id_item_tabela_pcp_insumo, id_tabela_pcp, codigo_material, origem,"
        " consumo_previsto, id_tabela_pcp_encerramento)"
        " VALUES (90001, 900, 1001, 'M', 1, NULL), (90002, 900, 1002, 'A', 10, 9001), (90003, 900, 1003, 'A', 100, 9002);"));
    altera(kOrdem, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        TAbaInsumos& t = *f.tbInsumos;
        // Shows the inputs tab before its controls are checked.
        f.PageControl1->setCurrentWidget(&t);
        ui::DBLookupComboBox* c = t.cmbSituacaoParcial;
        ASSERT_TRUE(c->isEnabled());
        // "<Todos>" first, then the records in order.
        ASSERT_EQ(c->count(), 3);
        EXPECT_EQ(c->itemText(0), QStringLiteral("<Todos>"));
        EXPECT_TRUE(c->itemText(1).endsWith(QStringLiteral(" - Produção em Elaboração")));
        // Sums the predicted consumption over all rows currently loaded.
        const auto previsto = [&] {
            double soma = 0;
            db::Query* q = t.Q_Insumos;
            for (int r = 0; r < q->rowCount(); ++r) soma += q->valueAt(r, q->fieldIndex(QStringLiteral("CONSUMO_PREVISTO"))).toDouble();
            return soma;
        };
        // With all records selected: 1 + 10 + 100.
        EXPECT_EQ(previsto(), 111);
        c->setCurrentIndex(1);
        // In Qt, activated is emitted only on user interaction, not by setCurrentIndex, so the
        // test emits it to run the filter.
        emit c->activated(1);
        // Index 1 is the older record, 9001: its 10 plus the unbound 1.
        EXPECT_EQ(previsto(), 11);
        c->setCurrentIndex(0);
        emit c->activated(0);
        // Back to all records, so every input is listed again.
        EXPECT_EQ(previsto(), 111);
        sair(f);
    });
}

// ---- the closings dialog -------------------------------------------------------------------------

TEST_F(EncerramentoEditorTest, ClosingsDialog)
{
    linha(QStringLiteral("permite_fechar_op_elaboracao = 1"));
    admin().exec(QStringLiteral("DELETE FROM olven_cst.industrial"));
    // Programmed 60 days ago, so fimMes is a valid closing date.
    ordem(kOrdem, -60);
    const QDate fimMes = QDate(hoje().year(), hoje().month(), 1).addDays(-1);
    // Records as "type:date" in key order, oldest first.
    const auto registros = [&] {
        return scalar(QStringLiteral("SELECT string_agg(tipo_encerramento || ':' || to_char(data_encerramento, 'YYYY-MM-DD'), ','"
                                     " ORDER BY id_tabela_pcp_encerramento) FROM olven_pcp.tabela_pcp_encerramento"
                                     " WHERE id_tabela_pcp = 900"))
            .toString();
    };
    // Runs `script` in the dialog the end command opens.
    const auto dialogo = [&](TF_ProgramacaoOrdemProducaoDetalhe& f,
                             const std::function<void(TF_ProgramacaoOrdemProducaoDetalheEncerrar&)>& script) {
        // The dialog opens with type F and today's date.
        dlg.expectModal([&](QDialog& d) {
            auto& e = dynamic_cast<TF_ProgramacaoOrdemProducaoDetalheEncerrar&>(d);
            EXPECT_EQ(e.tipoEncerramento(), QStringLiteral("F"));
            EXPECT_EQ(e.edtDataEncerramento->value(), hoje());
            script(e);
            // Closing the dialog after the script lets the click return.
            e.B_Sair->click();
        });
        f.tbFechamento->b_EncerrarFechamento->click();
        dlg.verify();
    };
    altera(kOrdem, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        // "Em Elaboração" asks; No records nothing.
        dialogo(f, [&](TF_ProgramacaoOrdemProducaoDetalheEncerrar& e) {
            // Item 1 is "Em Elaboração", and fimMes is a last day of a month.
            e.rdgTipoEncerramento->setItemIndex(1);
            e.edtDataEncerramento->setValue(fimMes);
            // Answered No, nothing is recorded.
            dlg.expectMessage(ui::MsgType::Confirmation, QStringLiteral("Deseja encerrar a Ordem de Produção?"), ui::mrNo);
            e.btnEncerrar->click();
            dlg.verify();
            EXPECT_EQ(f.Q_Encerramento->rowCount(), 0);
            // Yes creates it, and the list shows it at once.
            dlg.expectMessage(ui::MsgType::Confirmation, QStringLiteral("Deseja encerrar a Ordem de Produção?"), ui::mrYes);
            e.btnEncerrar->click();
            dlg.verify();
            EXPECT_EQ(f.Q_Encerramento->rowCount(), 1);
            // The dialog's own grid shows the new record too.
            EXPECT_EQ(e.cxGridEncerramentos->model()->rowCount(), 1);
        });
        EXPECT_EQ(registros(), QStringLiteral("E:") + fimMes.toString(Qt::ISODate));
        // Closes the E record directly, so that the finished end below is not blocked by it.
        admin().exec(QStringLiteral("UPDATE olven_pcp.tabela_pcp_encerramento SET data_fechamento = localtimestamp(0),"
                                    " usuario_fechamento = 'SUPERVISOR' WHERE id_tabela_pcp = 900"));

        // "Finalizado" goes straight to the end: its own question, no dialog of dates.
        dialogo(f, [&](TF_ProgramacaoOrdemProducaoDetalheEncerrar& e) {
            // The F type asks the same question as `encerra` and ends the order.
            dlg.expectMessage(ui::MsgType::Confirmation, kConfirma, ui::mrYes);
            e.btnEncerrar->click();
            dlg.verify();
            EXPECT_EQ(f.Q_Encerramento->rowCount(), 2);
            // The cursor is on the new record, which shows as "Finalizada".
            EXPECT_EQ(f.Q_Encerramento->fieldByName(QStringLiteral("SITUACAO")).asString(), QStringLiteral("Finalizada"));

            // A deletion answered No deletes nothing; the older record is refused and stays listed.
            dlg.expectMessage(ui::MsgType::Confirmation, QStringLiteral("Deseja Excluir o Encerramento?"), ui::mrNo);
            e.btnExcluir->click();
            dlg.verify();
            EXPECT_EQ(f.Q_Encerramento->rowCount(), 2);
            // The list is newest first, so the last row is the older E record.
            f.Q_Encerramento->last();
            dlg.expectMessage(ui::MsgType::Confirmation, QStringLiteral("Deseja Excluir o Encerramento?"), ui::mrYes);
            // The deletion is confirmed, then refused because a later record exists.
            dlg.expectMessage(ui::MsgType::Warning, QStringLiteral("Atenção! Já possui um encerramento posterior!"));
            e.btnExcluir->click();
            dlg.verify();
            EXPECT_EQ(f.Q_Encerramento->rowCount(), 2);
        });
        // The order ended today, and both records remain stored.
        EXPECT_EQ(etapa(kOrdem), etapaEncerrada(hoje()));
        EXPECT_EQ(registros(), QStringLiteral("E:%1,F:%2").arg(fimMes.toString(Qt::ISODate), hoje().toString(Qt::ISODate)));
        sair(f);
    });
}
