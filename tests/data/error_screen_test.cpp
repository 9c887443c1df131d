/*
 * Tests how TF_Erro presents exceptions that reach it through the UI exception handler or through
 * a direct Translate call. The fixture points the handler at the error screen, and it builds a
 * "Data_Base" connection that adopts the test database's handle. ScriptedDialogs records modal
 * screens, messages and the clipboard. The cases cover a server error, a module AppError that
 * carries technical text, a silent Abort, the "CTB_ONLINE" accounting path (which lists and then
 * clears pending inconsistencies), and a session that cannot answer.
 */
#include "data/TF_Erro.h"
#include "data/app_error.h"
#include "data/TF_ProcessarContabilizacaoInconsistencia.h"
#include "data/utilities.h"
#include "platform/ui/guard.h"
#include "platform/ui/toolbar.h"
#include "support/scripted_dialogs.h"
#include "support/test_database.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace pcp;

class ErrorScreen : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        test::DatabaseTest::SetUp();
        shared_ = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        // Sharing the test database's handle makes rows inserted through db() visible to whatever
        // the error screen reads through shared_.
        shared_->adopt(db().handle());
        erro_ = std::make_unique<TF_Erro>();
        // The previous handler is kept so that TearDown can restore it; without that, later tests
        // would send exceptions to a destroyed TF_Erro.
        previous_ = ui::setExceptionHandler([this](std::exception_ptr e) { erro_->Translate(e); });
    }
    void TearDown() override
    {
        // The handler is restored before erro_ is reset, so no installed handler ever points at a
        // deleted screen.
        ui::setExceptionHandler(previous_);
        erro_.reset();
        shared_.reset();
        test::DatabaseTest::TearDown();
    }
    int count(const char* sql) { return int(db().scalar(QString::fromUtf8(sql)).toInt()); }

    test::ScriptedDialogs dlg;
    std::unique_ptr<db::Database> shared_;
    std::unique_ptr<TF_Erro> erro_;
    ui::ExceptionHandler previous_;
};

TEST_F(ErrorScreen, DatabaseErrorInAHandlerShowsTheServerMessageAndKeepsTheRawText)
{
    QPushButton button;
    ui::connect(&button, &QPushButton::clicked, &button, [this] {
        // The DO block raises a PL/pgSQL exception. The screen must show only the raised text,
        // while the technical text keeps the server's "ERROR:" prefix and its PL/pgSQL context.
        db().exec(QStringLiteral("DO $$ BEGIN RAISE EXCEPTION 'Ordem de produção já encerrada.'; END $$"));
    });
    QString shown;
    // The script is registered before the click and runs when the error screen is shown modally.
    dlg.expectModal([&](QDialog& screen) {
        shown = erro_->Memo1->toPlainText();
        QTest::keyClick(erro_->Memo1, Qt::Key_Return); // Enter in the memo closes the screen
        EXPECT_FALSE(screen.isVisible());
    });
    button.click();
    EXPECT_EQ(shown, QStringLiteral("Ordem de produção já encerrada."));
    EXPECT_TRUE(erro_->sMensagemTecnica.startsWith(QStringLiteral("ERROR:"))) << erro_->sMensagemTecnica.toStdString();
    EXPECT_TRUE(erro_->sMensagemTecnica.contains(QStringLiteral("PL/pgSQL")));

    erro_->Copiarinformaestcnicas1Click();
    // The clipboard holds two headed sections: the shown message, then the technical text,
    // separated by a blank line.
    EXPECT_EQ(dlg.clipboard, QStringLiteral("****** Mensagem Exibida ******\nOrdem de produção já encerrada.\n\n"
                                            "****** Mensagem Técnica ******\n") + erro_->sMensagemTecnica);
}

// An error of the module's own that carries the failure behind it: the user reads the message,
// support staff copy the failure.
TEST_F(ErrorScreen, ModuleErrorKeepsItsTechnicalInformation)
{
    const QString mensagem = QStringLiteral("O Layout informado não possui os parametros necessários para este processo. "
                                            "Por favor verifique.");
    const QString tecnica = QStringLiteral("ERROR:  permission denied for table produto");
    QPushButton button;
    // The AppError carries its own technical text, which must survive in place of anything derived
    // from the server.
    ui::connect(&button, &QPushButton::clicked, &button, [&] { throw AppError(mensagem, tecnica); });
    QString shown;
    dlg.expectModal([&](QDialog&) {
        shown = erro_->Memo1->toPlainText();
        erro_->SpeedButton1->click();
    });
    button.click();
    EXPECT_EQ(shown, mensagem) << "the message, not what the server would make of the failure";
    EXPECT_EQ(erro_->sMensagemTecnica, tecnica);
    erro_->Copiarinformaestcnicas1Click();
    EXPECT_EQ(dlg.clipboard, QStringLiteral("****** Mensagem Exibida ******\n") + mensagem
                                 + QStringLiteral("\n\n****** Mensagem Técnica ******\n") + tecnica);
}

TEST_F(ErrorScreen, AbortIsSilent)
{
    QPushButton button;
    // ui::Abort must produce neither a message nor a modal screen.
    ui::connect(&button, &QPushButton::clicked, &button, [] { throw ui::Abort(); });
    button.click();
    EXPECT_TRUE(dlg.messages().empty());
    EXPECT_TRUE(dlg.modalShows().isEmpty());
}

TEST_F(ErrorScreen, AccountingRoadListsTheRecordedInconsistenciesAndClearsThem)
{
    db().exec(QStringLiteral("insert into olven_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico Um')"));
    db().exec(QStringLiteral("select pkg_olven.set_empresa(1)"));
    // The second row's 300-character description lets the test check below that the listing cuts
    // it to 250 characters.
    db().exec(QStringLiteral("insert into olven_fis.contabilizacao_pendente (codigo_empresa, data, chave, especie, documento, descricao_erro) "
                             "values (1, '2026-12-15', 'OP 10', 'PCP', '10', 'Conta contábil não informada'), "
                             "(1, '2026-12-14', 'OP 11', 'PCP', '11', repeat('x', 300))"));
    int rows = -1;
    QString footer, description;
    dlg.expectModal([&](QDialog& screen) {
        auto& list = dynamic_cast<TF_ProcessarContabilizacaoInconsistencia&>(screen);
        rows = list.Q_Inconsistencia->recordCount();
        footer = list.cxGrid1->footerText(0);
        // The first row is the 14th, the one with the long description, so the 250 check applies
        // to it.
        list.Q_Inconsistencia->first(); // ordered by date: the 14th first
        description = list.Q_Inconsistencia->fieldByName(QStringLiteral("DESCRICAO")).asString();
        EXPECT_EQ(list.sEmpresaContabil, QStringLiteral("FRIGORÍFICO UM"));
        // the printed list: title, company, period, column heads, rows, footer
        const ui::report::Document doc = list.Relatorio->prepare();
        ASSERT_GE(doc.pageCount(), 1);
        const QString page = doc.pageTexts(0).join(u'|');
        for (const QString& t : {QStringLiteral("Relação Inconsistências Contabilização"), QStringLiteral("Empresa:"),
                                 QStringLiteral("FRIGORÍFICO UM"), list.sPeriodoContabil, QStringLiteral("Espécie"),
                                 QStringLiteral("Conta contábil não informada"), QStringLiteral("14/12/2026"),
                                 QStringLiteral("Pag.: 1")})
            EXPECT_TRUE(page.contains(t)) << t.toStdString() << " in " << page.toStdString();
        EXPECT_TRUE(list.sPeriodoContabil.contains(QStringLiteral(" a ")));
        list.B_Sair->click();
    });
    // Text containing "CTB_ONLINE" takes the accounting path: the list screen is shown instead of
    // the error message.
    erro_->Translate(std::make_exception_ptr(AppError(QStringLiteral("ERROR:  CTB_ONLINE: lançamento recusado"))));
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(footer, QStringLiteral("Total:2"));
    EXPECT_EQ(description.size(), 250);
    // Both tables are empty afterwards, so pending rows are consumed once they are listed.
    EXPECT_EQ(count("select count(*) from olven_fis.inconsistencia_contabilizacao"), 0);
    EXPECT_EQ(count("select count(*) from olven_fis.contabilizacao_pendente"), 0);
    EXPECT_TRUE(dlg.messages().empty()) << "the exception's own message is not shown";
}

TEST_F(ErrorScreen, AccountingRoadWithoutRowsShowsNothing)
{
    // With no pending rows, the accounting path shows no screen and no message.
    erro_->Translate(std::make_exception_ptr(AppError(QStringLiteral("CTB_ONLINE"))));
    EXPECT_TRUE(dlg.modalShows().isEmpty());
    EXPECT_TRUE(dlg.messages().empty());
}

TEST_F(ErrorScreen, AccountingRoadClearsAlsoWhenListingFails)
{
    db().exec(QStringLiteral("insert into olven_fis.contabilizacao_pendente (codigo_empresa, descricao_erro) values (1, 'x')"));
    // The listing screen throws. The exception escapes Translate, yet both tables must still be
    // cleared.
    dlg.expectModal([](QDialog&) { throw std::runtime_error("printer on fire"); });
    EXPECT_THROW(erro_->Translate(std::make_exception_ptr(AppError(QStringLiteral("CTB_ONLINE")))), std::runtime_error);
    EXPECT_EQ(count("select count(*) from olven_fis.inconsistencia_contabilizacao"), 0);
    EXPECT_EQ(count("select count(*) from olven_fis.contabilizacao_pendente"), 0);
}

// Without a session that can answer, the error screen shows the raw text and opens no
// connection of its own.
TEST_F(ErrorScreen, SessionThatCannotAnswerShowsTheRawText)
{
    struct Case {
        const char* what;
        std::function<void()> spoil, repair;
        // false only for the closed connection, showing that the screen did not reconnect it.
        bool connected; // what the shared connection is after the error was shown
    };
    const Case cases[] = {
        {"no connection", [this] { shared_->close(); }, [this] { shared_->adopt(db().handle()); }, false},
        {"aborted transaction",
         [this] {
             // A failed statement inside an open transaction leaves the session aborted, so every
             // further query fails until the rollback in repair.
             db().startTransaction();
             EXPECT_THROW(db().exec(QStringLiteral("select 1/0")), db::DatabaseError);
         },
         [this] { db().rollback(); }, true},
    };
    const QString raw = QStringLiteral("ERROR:  relation \"olven_pcp.nada\" does not exist");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil();
        QString shown;
        dlg.expectModal([&](QDialog&) {
            shown = erro_->Memo1->toPlainText();
            erro_->SpeedButton1->click();
        });
        erro_->Translate(std::make_exception_ptr(AppError(raw)));
        // Confirms that the scripted modal was actually shown before its captured text is checked.
        dlg.verify();
        EXPECT_EQ(shown, raw);
        EXPECT_EQ(erro_->sMensagemTecnica, raw);
        EXPECT_TRUE(dlg.messages().empty());
        // The connection state after the error is compared with the expectation, proving that
        // Translate neither opened nor closed the shared connection.
        EXPECT_EQ(shared_->isConnected(), c.connected);
        c.repair();
    }
}
