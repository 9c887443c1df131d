// The mother-order editor opened from the list: member orders linked and unlinked, the header's
// lock, the missing-field messages and a link refused after another session took the order.

#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheMae.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "host/module.h"
#include "order/order_fixture.h"
#include "platform/db/query.h"
#include "platform/ui/data_controls.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"

#include <QDialog>
#include <algorithm>
#include <memory>

namespace pcp::test {

class OrdemMaeTest : public OrderEditorTest {
protected:
    void SetUp() override
    {
        OrderEditorTest::SetUp();
        // A search screen of the test's own; the module's one (if any) comes back afterwards.
        anterior_ = F_PesquisaGlobal5;
        F_PesquisaGlobal5 = new TF_PesquisaGlobal5;
        pesquisa_.reset(F_PesquisaGlobal5);
    }
    void TearDown() override
    {
        pesquisa_.reset();
        F_PesquisaGlobal5 = anterior_;
        OrderEditorTest::TearDown();
    }
    TF_PesquisaGlobal5* anterior_ = nullptr;
    TF_ProgramacaoOrdemProducaoDetalheMae& mae() { return *lista->F_ProgramacaoOrdemProducaoDetalheMae; }
    qint64 membros(qint64 m)
    {
        return count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp where id_tabela_pcp_mae = ") + QString::number(m));
    }
    QList<qint64> ofertas()
    {
        QList<qint64> out;
        db::Query& q = *F_PesquisaGlobal5->Query;
        for (int r = 0; r < q.rowCount(); ++r) out << db::RowView(q, r).value(QStringLiteral("Código")).toInt();
        std::sort(out.begin(), out.end());
        return out;
    }
    // The list on mother order 1's row (orders 9 and 10), opened in the editor for `script`.
    void abreMae1(const std::function<void(TF_ProgramacaoOrdemProducaoDetalheMae&)>& script)
    {
        selecionaOrdem(9);
        ASSERT_TRUE(MainTable->locate(QStringLiteral("ID_TABELA_PCP;TABELA_MAE"), {db::Variant(1), db::Variant(1)}));
        dlg.expectModal([&](QDialog&) {
            ativa(mae());
            script(mae());
            if (mae().isVisible()) {
                // Leaving asks only when something is still unsaved.
                dlg.setFallback([](const auto&) { return int(ui::mrNo); });
                mae().B_Sair->click();
                dlg.setFallback({});
            }
        });
        lista->B_Altera->click();
        dlg.verify();
    }

private:
    std::unique_ptr<TF_PesquisaGlobal5> pesquisa_;
};

// Unlinking the members one by one unlocks the header with the last; linking one back offers the
// free orders of the day, family, company and line and locks it again.
TEST_F(OrdemMaeTest, UnlinkAndLinkMembersLockTheHeader)
{
    ASSERT_EQ(membros(1), 2);
    abreMae1([&](TF_ProgramacaoOrdemProducaoDetalheMae& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Ordem de Produção Mãe"));
        EXPECT_EQ(f.vTipo, QStringLiteral("P"));
        EXPECT_EQ(f.Q_OpRelacionadas->rowCount(), 2);
        EXPECT_FALSE(f.edtFamilia->isEnabled());
        EXPECT_FALSE(f.edtDataProgramacao->isEnabled());
        EXPECT_FALSE(f.edtLinha->isEnabled());

        // No: nothing written.
        dlg.expectMessage(ui::MsgType::Confirmation, QStringLiteral("Deseja excluir o registro selecionado?"), ui::mrNo);
        f.btnExcluiOP->click();
        EXPECT_EQ(membros(1), 2);

        for (int restam : {1, 0}) {
            dlg.expectMessage(ui::MsgType::Confirmation, QStringLiteral("Deseja excluir o registro selecionado?"), ui::mrYes);
            f.btnExcluiOP->click();
            EXPECT_EQ(membros(1), restam);
            EXPECT_EQ(f.Q_OpRelacionadas->rowCount(), restam);
            EXPECT_EQ(f.edtFamilia->isEnabled(), restam == 0);
            EXPECT_EQ(f.edtDataProgramacao->isEnabled(), restam == 0);
        }
        EXPECT_FALSE(db().inTransaction());

        // Nothing left to unlink: no question, nothing written.
        f.btnExcluiOP->click();

        // Both free again: offered; order 9 linked back.
        dlg.expectModal([&](QDialog&) {
            const QList<qint64> o = ofertas();
            EXPECT_TRUE(o.contains(9) && o.contains(10)) << o.size();
            ASSERT_TRUE(F_PesquisaGlobal5->Query->locate(QStringLiteral("Código"), db::Variant(9)));
            F_PesquisaGlobal5->B_OK->click();
        });
        f.btnAddOPClick();
        EXPECT_EQ(membros(1), 1);
        EXPECT_EQ(f.Q_OpRelacionadas->rowCount(), 1);
        EXPECT_FALSE(f.edtFamilia->isEnabled());
        EXPECT_FALSE(db().inTransaction());
    });
}

// Another session put the chosen order into another mother order: nothing written, a clear
// warning; and an unlink of a member another session moved meanwhile is refused.
TEST_F(OrdemMaeTest, LinkAndUnlinkRefusedAfterAnotherSessionsChange)
{
    admin().exec(QStringLiteral("update olven_pcp.tabela_pcp set id_tabela_pcp_mae = null where id_tabela_pcp = 10"));
    abreMae1([&](TF_ProgramacaoOrdemProducaoDetalheMae& f) {
        dlg.expectModal([&](QDialog&) {
            ASSERT_TRUE(F_PesquisaGlobal5->Query->locate(QStringLiteral("Código"), db::Variant(10)));
            admin().exec(QStringLiteral("update olven_pcp.tabela_pcp set id_tabela_pcp_mae = 2 where id_tabela_pcp = 10"));
            F_PesquisaGlobal5->B_OK->click();
        });
        dlg.expectMessage(ui::MsgType::Warning,
                          QStringLiteral("A ordem de produção foi alterada por outro usuário e não foi vinculada. "
                                         "Consulte novamente."));
        f.btnAddOPClick();
        EXPECT_EQ(count(QStringLiteral("select id_tabela_pcp_mae from olven_pcp.tabela_pcp where id_tabela_pcp = 10")), 2);
        EXPECT_EQ(membros(1), 1);

        // Order 9 moved by another session before the unlink: the unlink writes nothing.
        admin().exec(QStringLiteral("update olven_pcp.tabela_pcp set id_tabela_pcp_mae = 2 where id_tabela_pcp = 9"));
        dlg.expectMessage(ui::MsgType::Confirmation, QStringLiteral("Deseja excluir o registro selecionado?"), ui::mrYes);
        dlg.answerNext();
        f.btnExcluiOP->click();
        EXPECT_EQ(count(QStringLiteral("select id_tabela_pcp_mae from olven_pcp.tabela_pcp where id_tabela_pcp = 9")), 2);
        EXPECT_FALSE(db().inTransaction());
    });
}

// A new mother order from the list: the line's defaults; linking asks for the date, then the
// family, writing nothing; the unknown family clears its three fields.
TEST_F(OrdemMaeTest, NewMotherOrderChecksDateAndFamilyBeforeLinking)
{
    selecionaOrdem(9);
    const qint64 antes = count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp_mae"));
    const qint64 linha = MainTable->fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asInteger();
    dlg.expectModal([&](QDialog&) {
        TF_ProgramacaoOrdemProducaoDetalheMae& f = mae();
        ativa(f);
        db::Query* q = f.MainTable;
        EXPECT_EQ(q->state(), db::Query::State::Insert);
        EXPECT_EQ(q->fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asInteger(), linha);
        EXPECT_TRUE(f.edtFamilia->isEnabled());
        q->fieldByName(QStringLiteral("DATA_PROGRAMACAO")).clear();
        dlg.expectMessage(ui::MsgType::Information, QStringLiteral("É necessário informar a data de programação!"));
        f.btnAddOPClick();
        q->fieldByName(QStringLiteral("DATA_PROGRAMACAO")).setAsDateTime(QDateTime(QDate(2026, 3, 18), QTime(0, 0)));
        dlg.expectMessage(ui::MsgType::Information, QStringLiteral("É necessário informar a Família!"));
        f.btnAddOPClick();
        EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp_mae")), antes);

        q->fieldByName(QStringLiteral("CODIGO_FAMILIA")).setAsString(QStringLiteral("NAOEXISTE"));
        q->fieldByName(QStringLiteral("ID_FAMILIA")).setValue(db::Variant(1));
        dlg.expectMessage(ui::MsgType::Warning, QStringLiteral("Atenção! Família de rendimento não cadastrada no Sistema!"));
        f.edtFamiliaExit(f.edtFamilia);
        for (const char* c : {"CODIGO_FAMILIA", "ID_FAMILIA", "DESCRICAO_FAMILIA"})
            EXPECT_TRUE(q->fieldByName(QString::fromLatin1(c)).value().isNullOrEmpty()) << c;
        dlg.answerNext(ui::mrNo);
        f.B_Sair->click();
    });
    lista->btnOPMae->click();
    dlg.verify();
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp_mae")), antes);
}

} // namespace pcp::test
