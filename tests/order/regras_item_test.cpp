// The rules an item of an order is held to before it is stored, on the demo plant.
#include "order/order_fixture.h"

#include "order/TAbaItensProduzir.h"
#include "platform/ui/guard.h"

using namespace pcp;
using test::OrderEditorTest;

namespace {

// Fixture for the process-rule tests: its helpers reach the items tab of the editor that the base
// fixture opens, so the tests here use them only inside altera's callback.
class RegrasItemTest : public OrderEditorTest {
protected:
    // Dereferences editor->TabItensProduzir with no check, so it needs the editor to be open on an
    // order.
    TAbaItensProduzir& itens() { return *editor->TabItensProduzir; }
    // Every field read and write in these tests goes through the current row of this query, so
    // what editaItem locates is what is checked.
    db::Query& Q() { return *itens().Q_ItemTabelaPCP; }
    // Looks up a column of the current row by its name, given as a Latin-1 literal.
    db::Field& item(const char* campo) { return Q().fieldByName(QString::fromLatin1(campo)); }
    void editaItem(qint64 id)
    {
        // A failed ASSERT_TRUE returns only from this helper, so the test goes on, then editing
        // whatever row is current. The cast selects the long long Variant constructor for the key.
        ASSERT_TRUE(Q().locate(QStringLiteral("ID_ITEM_TABELA_PCP"), db::Variant(static_cast<long long>(id))));
        Q().edit();
    }
};

} // namespace

// Whether the order shown runs in production control, by the rows of its start/stop history.
TEST_F(RegrasItemTest, OrderRunningInProductionControl)
{
    // Each case stands for one state of order 10's start/stop history. Only a row with a start, no
    // end and situation 'A' is expected to count as running: an end, a missing start or situation
    // 'E' or 'P' each give false.
    const struct {
        const char* caso;
        const char* historico; // the order's only history row, as values of (data_inicio, data_fim, situacao)
        bool ativa;
    } casos[] = {
        {"no history", nullptr, false},
        {"running, entry and exit", "localtimestamp(0), NULL, 'A'", true},
        {"ended", "localtimestamp(0) - interval '1 hour', localtimestamp(0), 'A'", false},
        {"running, entry only", "localtimestamp(0), NULL, 'E'", false},
        {"stopped", "localtimestamp(0), NULL, 'P'", false},
        {"never started", "NULL, NULL, 'A'", false},
    };
    // The history is rewritten while the editor stays open on order 10. A different answer after
    // each rewrite shows that OrdemAtivaControleProducao reads the table at call time, not when
    // the order was opened.
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        for (const auto& c : casos) {
            // Clears the order's rows before every case, so the table holds at most the case's own
            // row. Without this, the running row of the second case would carry over and make
            // every later case true.
            admin().exec(QStringLiteral("DELETE FROM olven_pcp.historico_horas_tabela_pcp WHERE id_tabela_pcp = 10"));
            // A null history leaves the order with no row at all, the first case.
            if (c.historico)
                admin().exec(QStringLiteral("INSERT INTO olven_pcp.historico_horas_tabela_pcp (id_tabela_pcp, data_inicio, "
                                            "data_fim, situacao) VALUES (10, %1)")
                                 .arg(QString::fromLatin1(c.historico)));
            // The case name is streamed into the failure text, so a mismatch tells which history
            // state failed.
            EXPECT_EQ(itens().OrdemAtivaControleProducao(), c.ativa) << c.caso;
        }
        // Another order's running row is not this order's.
        admin().exec(QStringLiteral("DELETE FROM olven_pcp.historico_horas_tabela_pcp WHERE id_tabela_pcp = 10"));
        // data_fim is left out, so it is null: this row would count as running for order 9. A
        // false answer shows that the query filters by the order shown.
        admin().exec(QStringLiteral("INSERT INTO olven_pcp.historico_horas_tabela_pcp (id_tabela_pcp, data_inicio, situacao) "
                                    "VALUES (9, localtimestamp(0), 'A')"));
        EXPECT_FALSE(itens().OrdemAtivaControleProducao());
        // dlg records every message box shown; an empty list means none of the seven calls asked
        // or told the user anything.
        EXPECT_TRUE(dlg.messages().empty()) << "it only answers";
    });
}

// The process rules, as an item and as a raw material of order 10 (deboning line 1: steps 1 to 3
// in group 1, here with step 2 weighing its exit automatically; step 4 in group 2). The order's
// items 102 to 104 are on step 3 and its raw material 101 on step 1; item 101 is the row checked.
TEST_F(RegrasItemTest, ProcessRules)
{
    admin().exec(QStringLiteral("UPDATE olven_pcp.linha_producao_processo SET pesagem_saida = 'A' "
                                "WHERE id_linha_producao = 1 AND id_processo = 2"));
    // The sheet messages embed the product's code and description, so the expected text is read
    // from the database rather than written in.
    const QString produto = scalar(QStringLiteral("SELECT codigo_produto || ' - ' || descricao FROM olven_ven.produto "
                                                  "WHERE sequencial_produto = 1")).toString();
    const QString ficha = QStringLiteral("OPERAÇÃO NÃO PERMITIDA! O Produto ") + produto;
    const QString grupo = QStringLiteral("\", somente é permitido incluír processos pertencentes a este grupo. Por favor verifique.");
    // Template for one raw-material row of technical sheet 1, with %1 as its key and %2 as its
    // sequence. For example, arg(190).arg(90) inserts key 190 at sequence 90. The fifth case adds
    // one such row and the sixth a second one.
    const QString materiaPrimaSql = QStringLiteral(
        "INSERT INTO olven_pcp.ficha_tecnica_item (id_ficha_tecnica_item, id_ficha_tecnica, tipo, sequencia, codigo_material, "
        "especie, quantidade) VALUES (%1, 1, 'M', %2, 1001, 'M', 1.2)");
    // Cases run in order on one edit of item 101, and each antes statement stays in effect for all
    // later cases. The sheet rows pile up, and the cleared processes of the other items stay in
    // place for the last three cases.
    const struct {
        const char* caso;
        QString antes; // run before the case (cases build on each other)
        // A default Variant is a null process, which makes the first case's "process required"
        // refusal.
        db::Variant processo;
        bool materiaPrima;
        // The id passed as the row's own, so that row is left out when other rows' groups are
        // compared; 101 in every case.
        qint64 propria;
        // Leftover flag; every case passes false, and the leftover path is checked after the loop.
        bool sobra;
        // Only used when mensagem is not empty: accepted cases show no message at all, so their
        // Information kind is never compared.
        ui::MsgType tipo;
        QString mensagem; // empty: accepted
    } casos[] = {
        {"no process", {}, db::Variant(), false, 101, false, ui::MsgType::Warning,
         QStringLiteral("Operação não permitida! É obrigatório informar o Processo. Por favor verifique.")},
        {"a process the line does not have", {}, 5, false, 101, false, ui::MsgType::Warning,
         QStringLiteral("ATENÇÃO! Processo não localizado ou não parametrizado na Linha de Produção. Por favor verifique.")},
        {"another group than the other items'", {}, 4, false, 101, false, ui::MsgType::Error,
         QStringLiteral("OPERAÇÃO NÃO PERMITIDA! Já foi(ram) incluído(s) iten(s) a produzir para o Grupo de Processo \"1") + grupo},
        {"after an automatic exit, a sheet without raw material", {}, 3, false, 101, false, ui::MsgType::Error,
         ficha + QStringLiteral(" não possui nenhum item configurado como \"Matéria-Prima\" dentro da Ficha Técnica. Por favor verifique.")},
        {"after an automatic exit, a sheet with one raw material", materiaPrimaSql.arg(190).arg(90), 3, false, 101, false,
         ui::MsgType::Information, {}},
        {"after an automatic exit, a sheet with two raw materials", materiaPrimaSql.arg(191).arg(91), 3, false, 101, false,
         ui::MsgType::Error,
         ficha + QStringLiteral(" possui mais de um item configurado como \"Matéria-Prima\" dentro da Ficha Técnica. Por favor verifique.")},
        {"no automatic exit before the step", {}, 2, false, 101, false, ui::MsgType::Information, {}},
        {"another group than the raw materials'; the row itself left out",
         QStringLiteral("UPDATE olven_pcp.item_tabela_pcp SET id_processo = NULL WHERE id_tabela_pcp = 10 "
                        "AND id_item_tabela_pcp <> 101"),
         4, false, 101, false, ui::MsgType::Error,
         QStringLiteral("OPERAÇÃO NÃO PERMITIDA! Já foi(ram) incluído(s) matéria(s)-prima(s) para o Grupo de Processo \"1") + grupo},
        {"a raw material: the items' group counts, its own row does not", {}, 4, true, 101, false, ui::MsgType::Error,
         QStringLiteral("OPERAÇÃO NÃO PERMITIDA! Já foi(ram) incluído(s) iten(s) a produzir para o Grupo de Processo \"1") + grupo},
        {"a raw material: no sheet rule", {}, 3, true, 101, false, ui::MsgType::Information, {}},
    };
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        // The edit is entered once for all cases, so a refusal must leave the row in edit with its
        // value; the check on the process after each case confirms this.
        editaItem(101);
        for (const auto& c : casos) {
            // Applied through the admin connection while the editor is open, so the rule must read
            // the sheet and the other items at call time.
            if (!c.antes.isEmpty()) admin().exec(c.antes);
            // The field itself is passed to ValidaRegrasProcesso, which is how the rule can clear
            // it, as the leftover and stage-less line cases show.
            item("ID_PROCESSO").setValue(c.processo);
            // Clearing here makes the message count below belong to this case alone.
            dlg.clearMessages();
            // Queued before the call because the box shows during the check. pending() and
            // verify() below confirm that it was shown and matched.
            if (!c.mensagem.isEmpty()) dlg.expectMessage(c.tipo, c.mensagem);
            bool recusou = false;
            // A refusal shows its message and then throws ui::Abort; an accepted process returns
            // normally. Any other exception escapes and fails the test.
            try {
                itens().ValidaRegrasProcesso(item("ID_PROCESSO"), c.materiaPrima, static_cast<long long>(c.propria), c.sobra,
                                             item("SEQUENCIAL_PRODUTO").value());
            } catch (const ui::Abort&) {
                recusou = true;
            }
            // A refusal happens exactly when a message is expected. In this table no rule warns
            // and still accepts.
            EXPECT_EQ(recusou, !c.mensagem.isEmpty()) << c.caso;
            EXPECT_EQ(dlg.messages().size(), c.mensagem.isEmpty() ? 0u : 1u) << c.caso;
            EXPECT_FALSE(dlg.pending()) << c.caso;
            dlg.verify();
            // Neither outcome touches the process that was set: a refusal does not clear the
            // field.
            EXPECT_EQ(item("ID_PROCESSO").value(), c.processo) << c.caso << ": the process stays";
        }
        // A leftover takes no process.
        item("ID_PROCESSO").setValue(3);
        dlg.clearMessages();
        // A leftover with process 3 returns with the field cleared and no message. There is no try
        // here, so an Abort would fail the test.
        itens().ValidaRegrasProcesso(item("ID_PROCESSO"), true, 101, true, item("SEQUENCIAL_PRODUTO").value());
        EXPECT_TRUE(item("ID_PROCESSO").isNull());
        EXPECT_TRUE(dlg.messages().empty());
        // Cancelling drops the edit, so nothing of item 101 is stored when the editor closes.
        Q().cancel();
    });
    // A line without production stages takes no process either (line 2, order 26).
    altera(26, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        // Makes sure order 26 has an item row to edit; the first row is the one used.
        ASSERT_FALSE(Q().isEmpty());
        Q().edit();
        item("ID_PROCESSO").setValue(9);
        // Here the row's own id is taken from the row itself, unlike the fixed 101 of order 10.
        itens().ValidaRegrasProcesso(item("ID_PROCESSO"), false, item("ID_ITEM_TABELA_PCP").value(), false,
                                     item("SEQUENCIAL_PRODUTO").value());
        EXPECT_TRUE(item("ID_PROCESSO").isNull());
        EXPECT_TRUE(dlg.messages().empty());
        // Process 9 was cleared without a word; cancelling keeps order 26 as stored.
        Q().cancel();
    });
}
