// Closing, reopening and ending an order from the list, with every statement of the action
// failing in turn: an interrupted action leaves the database exactly as before, no transaction
// open, and shows the user an error. The audit line is off here: a failing audit line is
// ignored by design and would let the action go on.
#include "fechamento_fixture.h"

#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheEncerramento.h"

using namespace pcp;
using test::FechamentoTest;

namespace {

int responde(const test::ShownMessage& m)
{
    return m.type == ui::MsgType::Confirmation ? ui::mrYes : ui::mrOk;
}

class FechamentoFalhasTest : public FechamentoTest {
protected:
    void SetUp() override
    {
        FechamentoTest::SetUp();
        db().exec(QStringLiteral("UPDATE olven.config_olven SET ativa_log_auditoria = NULL"));
        ordem(11);
        insumo(111, 11, 3, 10, 25);
        insumo(112, 11, 2, 20, 4);
        ordem(12, "A");
        db().execScript(QStringLiteral(
            "INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto) VALUES (121, 12, 1);"
            "SELECT pkg_historico_horas_tabela_pcp.ativa_desativa(12, null, 'A');"));
        abre();
        dlg.setFallback(responde, [](QDialog& d) {
            if (auto* f = dynamic_cast<TF_ProgramacaoOrdemProducaoDetalheEncerramento*>(&d)) f->B_Sair->click();
            else d.close();
        });
    }
    void TearDown() override
    {
        dlg.setFallback({});
        FechamentoTest::TearDown();
    }

    // Runs `acao` on the ticked order `id` with every statement failing in turn; `feito` says
    // whether the action's result is there.
    void percorreFalhas(qint64 id, QAbstractButton* botao, const std::function<bool()>& feito)
    {
        const QStringList antes = estado();
        const test::FaultWalk walk = test::forEachFailingStatement(
            shared(), dlg, [&] { botao->click(); },
            [&](const test::FailedRun& run) {
                if (run.afterCommit) EXPECT_TRUE(feito()) << run;
                else EXPECT_EQ(test::changes(antes, estado()), QStringList()) << run;
            },
            [&] {
                atualiza();
                corrente(id);
                marca({id});
            });
        EXPECT_GT(walk.interrupted, 5);
        EXPECT_TRUE(feito()) << "done once, complete";
    }
};

} // namespace

TEST_F(FechamentoFalhasTest, ClosingAndReopeningAreAllOrNothing)
{
    percorreFalhas(11, lista->b_fechar, [&] { return etapa(11) == QStringLiteral("F:") + planejador(); });
    EXPECT_EQ(saldo(10, 3), QStringLiteral("75"));
    EXPECT_EQ(saldo(20, 2), QStringLiteral("46"));

    percorreFalhas(11, lista->b_fechar, [&] { return etapa(11) == QStringLiteral("E"); });
    EXPECT_EQ(saldo(10, 3), QStringLiteral("100"));
    EXPECT_EQ(saldo(20, 2), QStringLiteral("50"));
}

TEST_F(FechamentoFalhasTest, EndingIsAllOrNothing)
{
    percorreFalhas(12, lista->B_Encerrar, [&] { return etapa(12) == QStringLiteral("E"); });
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT situacao FROM olven_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 121")).toString(),
              QStringLiteral("C"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(12)")).toString(),
              QStringLiteral("Finalizada"));
}
