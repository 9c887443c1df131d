// Releasing from the order editor itself: the header typed so far is saved first, the screen
// follows the order's new state, and undoing brings it back.

#include "order/order_fixture.h"

#include "db/application_user.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalhePermissaoLiberacao.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"

#include <QLineEdit>

namespace pcp::test {
namespace {

// login queues a handler for one modal dialog only, so the test calls it again before each click
// that asks for permission.
class LiberacaoEditorTest : public OrderEditorTest {
protected:
    // The handler captures u by reference, so the ApplicationUser must stay alive until the dialog
    // opens. Here both logins happen inside the test body, where u lives.
    void login(const ApplicationUser& u)
    {
        // When the permission dialog shows, the handler fills in the user's name and password and
        // then confirms.
        dlg.expectModal([&u](QDialog& d) {
            // A dynamic_cast on a reference throws std::bad_cast if a different dialog appears
            // first, so an unexpected modal fails the test instead of typing into the wrong form.
            auto& f = dynamic_cast<TF_ProgramacaoOrdemProducaoDetalhePermissaoLiberacao&>(d);
            f.Edit1->setText(u.name());
            f.Edit2->setText(u.password());
            f.SpeedButton2->click();
        });
    }
};

TEST_F(LiberacaoEditorTest, ReleaseSavesTheHeaderAndTheScreenFollowsTheState)
{
    // The permission row inserted next, of type 'A', is enough for this user to authorize both the
    // release and its undo later in the test.
    ApplicationUser u(admin(), QStringLiteral("LIBERA"));
    admin().exec(QStringLiteral("INSERT INTO olven_pcp.parametro_usuario_liberacao (usuario, tipo_permissao) VALUES (:u, 'A')"),
                 {{QStringLiteral("u"), u.name()}});
    // Order 44 is opened for alteration, and every step inside runs while its editor shows.
    altera(44, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        ASSERT_TRUE(f.Panel1->isEnabled());
        EXPECT_TRUE(f.B_LiberarProgramacao->isEnabled());
        // The description is typed but not saved. The database check after the release shows that
        // releasing stored it.
        digita(f, f.DBEdit4, QStringLiteral("SALSICHA LIBERADA"), f.DBEdit5);
        // The confirmation answer and the login are queued before the click, because the click
        // opens both in that order.
        dlg.expectMessage(ui::MsgType::Confirmation,
                          QStringLiteral("Confirma a liberação da Programação dessa Ordem Produção para iniciar os processos "
                                         "de produção?"),
                          ui::mrYes);
        login(u);
        f.B_LiberarProgramacao->click();
        dlg.verify();
        EXPECT_EQ(f.B_LiberarProgramacao->text(), QStringLiteral("&Desfazer Liberação"));
        EXPECT_EQ(f.B_LiberarProgramacao->toolTip(), QStringLiteral("Voltar OP para Digitação"));
        EXPECT_FALSE(f.Panel1->isEnabled()) << "a released order is read-only";
        // concat joins the description and the released flag into one string, so a single query
        // checks both.
        EXPECT_EQ(scalar(QStringLiteral("SELECT concat(descricao, '/', liberado) FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = 44"))
                      .toString(),
                  QStringLiteral("SALSICHA LIBERADA/1"));

        // Undoing goes through the same button, which now asks a different question and again
        // needs a login.
        dlg.expectMessage(ui::MsgType::Confirmation, QStringLiteral("Confirma Desabilitar Programação dessa Ordem Produção?"),
                          ui::mrYes);
        login(u);
        f.B_LiberarProgramacao->click();
        dlg.verify();
        EXPECT_EQ(f.B_LiberarProgramacao->text(), QStringLiteral("&Liberar OP"));
        EXPECT_TRUE(f.Panel1->isEnabled());
    });
    // string_agg in id order lists the history rows. The expected value records PLANEJADOR for
    // both the release and the undo, not the user who authorized them.
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(concat(liberado, ':', usuario), ',' ORDER BY id_tabela_pcp_liberacao)"
                                    " FROM olven_pcp.tabela_pcp_liberacao WHERE id_tabela_pcp = 44"))
                  .toString(),
              QStringLiteral("1:PLANEJADOR,0:PLANEJADOR"));
    // After the undo, the flag is back to 0 but the description saved by the release stays.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = 44 AND liberado = 0"
                                   " AND descricao = 'SALSICHA LIBERADA'")),
              1);
}

} // namespace
} // namespace pcp::test
