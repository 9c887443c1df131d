/*
 * Tests for the TF_EntryGrid5 browse base through Lista, a screen over the lista_teste table that
 * SetUp fills with ids 1 to 5. They cover how olven.permissao_usuario switches the buttons and
 * their menu items, and how those follow posts and deletes. They also cover a hidden print button,
 * a failing permission query, filter criteria kept by TF_FiltroGlobal2 until the screen closes,
 * Enter moving through fields and grid columns, the grid listing in TF_Preview, and title clicks
 * that rewrite the ORDER BY line of MainTable's SQL. TearDown puts the global language back to
 * Portuguese.
 */
#include "data/utilities.h"
#include "framework/TF_EntryGrid5.h"
#include "framework/TF_Preview.h"
#include "platform/db/query_model.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"
#include "support/scripted_dialogs.h"

#include "browse_support.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace pcp;

namespace {

// A browse screen as the module's lists build one: a grid view over MainTable, a plain grid,
// two edits and a memo.
class Lista : public TF_EntryGrid5 {
public:
    // Edit1, Memo1 and Edit2 are laid out in this order for the Enter test.
    ui::Edit* Edit1;
    QPlainTextEdit* Memo1;
    ui::Edit* Edit2;
    ui::GridView* cxGrid1;
    QTableView* DBGrid1;
    db::QueryModel* DBGrid1Model;
    // novos counts B_Novo clicks and alteracoes counts B_AlteraClick calls, so the menu tests can
    // see which command ran.
    int novos = 0;
    int alteracoes = 0;

    Lista()
    {
        setWindowTitle(QStringLiteral("Ordens de Teste"));
        // Each SQL line is kept apart: sorting replaces the last line, "ORDER BY id", while the
        // WHERE and ORDER BY marker lines stay, each once.
        MainTable->setSql(QStringLiteral("SELECT * FROM (\n"
                                         "  SELECT id, descricao, quantidade, data FROM lista_teste\n"
                                         ") x\n"
                                         "/* Clausula WHERE */\n"
                                         "/* Clausula ORDER BY */\n"
                                         "ORDER BY id"));
        auto* l = new QVBoxLayout(ClientArea);
        Edit1 = new ui::Edit(ClientArea);
        Memo1 = new QPlainTextEdit(ClientArea);
        Edit2 = new ui::Edit(ClientArea);
        cxGrid1 = new ui::GridView(ClientArea);
        // The grid view shows three of the query's columns (0 ID, 1 DESCRICAO, 2 QUANTIDADE);
        // CliqueTituloCxGrid with 2 therefore sorts by quantidade.
        cxGrid1->setDataSource(DS_MainTable);
        cxGrid1->model()->addColumn(QStringLiteral("ID"), QStringLiteral("O.P."), 60);
        cxGrid1->model()->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 200);
        cxGrid1->model()->addColumn(QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade"), 100);
        // The plain grid's model over the same source has all four query columns, which lets the
        // Enter test hide column 1 and still reach column 3.
        DBGrid1Model = new db::QueryModel(DS_MainTable, this);
        DBGrid1 = new QTableView(ClientArea);
        DBGrid1->setModel(DBGrid1Model);
        for (QWidget* w : {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Memo1), static_cast<QWidget*>(Edit2),
                           static_cast<QWidget*>(cxGrid1), static_cast<QWidget*>(DBGrid1)})
            l->addWidget(w);
        // The grid the print command lists; with null, B_PrintClick shows nothing.
        cxGridTV = cxGrid1;
        ui::connect(B_Novo, &QAbstractButton::clicked, this, [this] { ++novos; });
    }
    // The base runs first and the count follows, so a test sees both the base's work and the call.
    void B_AlteraClick() override
    {
        TF_EntryGrid5::B_AlteraClick();
        ++alteracoes;
    }
    void open()
    {
        show();
        activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(this));
    }
    // The IDs of every row of MainTable in its current order, used to check filters and sorting.
    QList<int> ids() const
    {
        QList<int> out;
        const int c = MainTable->fieldIndex(QStringLiteral("ID"));
        for (int r = 0; r < MainTable->rowCount(); ++r) out << int(MainTable->valueAt(r, c).toInt());
        return out;
    }
};

class EntryGridTest : public test::BrowseDatabaseTest {
protected:
    test::ScriptedDialogs dlg;

    // Five rows with quantities 10 to 50 and no data value.
    void SetUp() override
    {
        BrowseDatabaseTest::SetUp();
        db().execScript(QStringLiteral(
            "create table lista_teste (id numeric(6), descricao varchar(40), quantidade numeric(12,3), data timestamp(0));"
            "insert into lista_teste values (1, 'Picanha', 10), (2, 'Alcatra', 20), (3, 'Costela', 30),"
            " (4, 'Maminha', 40), (5, 'Fraldinha', 50);"));
    }
    // ListingOfTheScreensGrid switches the global dispatcher to English; resetting it here keeps
    // later tests on Portuguese captions.
    void TearDown() override
    {
        ui::LanguageDispatcher::global().setActiveLanguage(ui::Portuguese);
        BrowseDatabaseTest::TearDown();
    }
    // Leaves at most one permission row, for session_user, with the flags given as SQL text such
    // as "0, 0, 1"; null leaves no row.
    void permissao(const char* values)
    {
        db().exec(QStringLiteral("delete from olven.permissao_usuario"));
        if (values)
            db().exec(QStringLiteral("insert into olven.permissao_usuario (usuario, no_insert, no_update, no_delete) "
                                     "values (session_user, %1)")
                          .arg(QString::fromLatin1(values)));
    }
};

} // namespace

// The cases show these rules. A missing row or null flags allow everything. Only the value 1
// counts, so 2 and 3 are ignored. NO_UPDATE leaves Altera on. An empty list turns off Altera,
// Exclui and Print, but NO_INSERT alone decides Novo.
TEST_F(EntryGridTest, PermissionsSwitchTheCommands)
{
    const struct {
        const char* name;
        const char* permissao; // no_insert, no_update, no_delete; null: no row at all
        bool vazia;
        bool novo, altera, exclui, imprime;
    } cases[] = {
        {"no row: everything allowed", nullptr, false, true, true, true, true},
        {"null flags read as 0", "null, null, null", false, true, true, true, true},
        {"NO_DELETE with rows", "null, null, 1", false, true, true, false, true},
        {"NO_DELETE with an empty list", "0, 0, 1", true, true, false, false, false},
        {"empty list", "0, 0, 0", true, true, false, false, false},
        {"NO_INSERT; NO_UPDATE leaves Altera on", "1, 1, 0", false, false, true, true, true},
        {"only 1 counts", "2, null, 3", false, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        permissao(c.permissao);
        db().exec(QStringLiteral("delete from lista_teste"));
        if (!c.vazia) db().exec(QStringLiteral("insert into lista_teste values (1, 'Picanha', 10), (2, 'Alcatra', 20)"));
        // A new screen for each case reads that case's permission row when it opens.
        Lista s;
        s.open();
        ASSERT_TRUE(s.MainTable->active());
        EXPECT_EQ(s.B_Novo->isEnabled(), c.novo);
        EXPECT_EQ(s.B_Altera->isEnabled(), c.altera);
        EXPECT_EQ(s.B_Exclui->isEnabled(), c.exclui);
        EXPECT_EQ(s.B_Print->isEnabled(), c.imprime);
        EXPECT_EQ(s.Novo1->isEnabled(), c.novo);
        EXPECT_EQ(s.Altera1->isEnabled(), c.altera);
        EXPECT_EQ(s.Exclui1->isEnabled(), c.exclui);
        EXPECT_EQ(s.Imprime1->isEnabled(), c.imprime);
        EXPECT_TRUE(s.B_Pesquisa_Principal->isHidden());
        s.close();
    }
}

// With every permission flag 0, only the rows decide: deleting them one by one turns the commands
// off at the last row, and one posted row turns them back on.
TEST_F(EntryGridTest, CommandsFollowPostsAndDeletes)
{
    permissao("0, 0, 0");
    Lista s;
    s.open();
    EXPECT_TRUE(s.B_Exclui->isEnabled());
    // The rows go one by one (kept as cached changes): at the last one the commands go off.
    while (!s.MainTable->isEmpty()) s.MainTable->deleteRecord();
    EXPECT_FALSE(s.B_Altera->isEnabled());
    EXPECT_FALSE(s.Exclui1->isEnabled());
    s.MainTable->append();
    s.MainTable->fieldByName(QStringLiteral("ID")).setAsInteger(9);
    s.MainTable->post();
    EXPECT_TRUE(s.B_Altera->isEnabled());
    EXPECT_TRUE(s.B_Print->isEnabled());

    // Menu items click their buttons; B_Novo is the derived screen's.
    s.Novo1->trigger();
    s.Altera1->trigger();
    EXPECT_EQ(s.novos, 1);
    EXPECT_EQ(s.alteracoes, 1);
}

// Ativa_Desativa_Botoes leaves a hidden B_Print as it was set, enabled only on the empty list. Its
// menu item Imprime1 still mirrors that state, while the visible B_Altera follows whether the list
// has rows.
TEST_F(EntryGridTest, HiddenPrintButtonStaysHiddenWithItsState)
{
    for (bool vazia : {false, true}) {
        SCOPED_TRACE(vazia ? "empty list" : "rows");
        if (vazia) db().exec(QStringLiteral("delete from lista_teste"));
        Lista s;
        s.B_Print->hide();
        s.B_Print->setEnabled(vazia); // the opposite of what a visible button would get
        s.open();
        s.Ativa_Desativa_Botoes();
        EXPECT_TRUE(s.B_Print->isHidden());
        EXPECT_EQ(s.B_Print->isEnabled(), vazia);
        EXPECT_EQ(s.Imprime1->isEnabled(), vazia);
        EXPECT_EQ(s.B_Altera->isEnabled(), !vazia) << "visible ones follow the list";
        s.close();
    }
}

// Without pkg_olven.get_no_delete the permission query fails. The error is the one message,
// answered with OK, and MainTable stays closed.
TEST_F(EntryGridTest, FailingPermissionQueryLeavesTheListClosed)
{
    db().exec(QStringLiteral("drop function pkg_olven.get_no_delete()"));
    dlg.answerNext(ui::mrOk);
    Lista s;
    s.open();
    ASSERT_EQ(dlg.messages().size(), 1u);
    EXPECT_EQ(dlg.messages()[0].type, ui::MsgType::Error);
    EXPECT_FALSE(s.MainTable->active());
}

// The first filter, ID MAIOR 2, leaves ids 3 to 5 and one saved criterion. The filter screen is
// released after each use.
TEST_F(EntryGridTest, FilterCriteriaAreRememberedUntilTheScreenCloses)
{
    LogAuditoriaAtivo = false;
    Lista s;
    EXPECT_TRUE(LogAuditoriaAtivo) << "set by every browse screen created";
    s.open();

    dlg.expectModal([](QDialog& d) {
        auto& f = static_cast<TF_FiltroGlobal2&>(d);
        EXPECT_EQ(f.linhaCount(), 0);
        f.NovoCriterio();
        f.DBComboBox2Change(0, QStringLiteral("MAIOR"));
        QTest::keyClicks(f.linha(0).DBEdit1, QStringLiteral("2"));
        f.B_OK->click();
    });
    s.B_Filtro->click();
    EXPECT_EQ(s.ids(), (QList<int>{3, 4, 5}));
    EXPECT_EQ(s.Q_Criterio_Filtro2->rowCount(), 1);
    EXPECT_TRUE(s.F_FiltroGlobal2.isNull()) << "the filter screen is released";

    // The next filter command shows them again; cancelling keeps them and the filter.
    dlg.expectModal([](QDialog& d) {
        auto& f = static_cast<TF_FiltroGlobal2&>(d);
        ASSERT_EQ(f.linhaCount(), 1);
        EXPECT_EQ(f.linha(0).DBComboBox1->currentText(), QStringLiteral("ID"));
        EXPECT_EQ(f.linha(0).DBComboBox2->currentText(), QStringLiteral("MAIOR"));
        EXPECT_EQ(f.linha(0).DBEdit1->text(), QStringLiteral("2"));
        f.B_Cancela->click();
    });
    s.Filtro1->trigger();
    EXPECT_EQ(s.Q_Criterio_Filtro2->rowCount(), 1);
    EXPECT_EQ(s.ids(), (QList<int>{3, 4, 5}));

    // A refused condition and an invalid date keep the saved criteria and still release the screen.
    for (const char* valor : {"x", "31/02/2024"}) {
        SCOPED_TRACE(valor);
        const bool data = QString::fromUtf8(valor).contains(u'/');
        dlg.expectModal([&](QDialog& d) {
            auto& f = static_cast<TF_FiltroGlobal2&>(d);
            f.NovoCriterio();
            if (data) {
                f.Q_Criterio->edit();
                f.Q_Criterio->fieldByName(QStringLiteral("CAMPO")).setAsString(QStringLiteral("DATA"));
                f.Q_Criterio->post();
            }
            QTest::keyClicks(f.linha(1).DBEdit1, QString::fromUtf8(valor));
            f.B_OK->click();
        });
        // Expected before the click because the error is shown while the filter command runs.
        dlg.expectMessage(ui::MsgType::Error, data ? QStringLiteral("Data Inválida!\nFormato válido : DD/MM/AAAA")
                                                   : QStringLiteral("Erro no Critério de Seleção!"));
        s.B_Filtro->click();
        EXPECT_EQ(s.Q_Criterio_Filtro2->rowCount(), 1);
        EXPECT_TRUE(s.F_FiltroGlobal2.isNull());
        EXPECT_EQ(s.ids(), (QList<int>{3, 4, 5}));
    }

    // Closing the screen forgets them.
    s.B_Sair->click();
    EXPECT_FALSE(s.isVisible());
    EXPECT_FALSE(s.Q_Criterio_Filtro2->active());
    s.open();
    dlg.expectModal([](QDialog& d) {
        auto& f = static_cast<TF_FiltroGlobal2&>(d);
        EXPECT_EQ(f.linhaCount(), 0);
        f.B_OK->click();
    });
    s.B_Filtro->click();
    EXPECT_EQ(s.ids(), (QList<int>{1, 2, 3, 4, 5}));
}

// On this screen the memo does not keep Enter: focus goes on to Edit2 and the memo stays empty.
TEST_F(EntryGridTest, EnterMovesToTheNextFieldOrColumn)
{
    Lista s;
    s.open();
    s.Edit1->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(s.Memo1->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(s.Edit2->hasFocus()) << "memos are not excluded";
    EXPECT_TRUE(s.Memo1->toPlainText().isEmpty());

    // Grid view: next column, from the last back to the first, same row.
    s.cxGrid1->view()->setFocus();
    s.cxGrid1->setFocusedColumn(1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(s.cxGrid1->focusedColumn(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(s.cxGrid1->focusedColumn(), 0);
    EXPECT_TRUE(s.cxGrid1->view()->hasFocus());

    // Plain grid: the same over its visible columns.
    s.DBGrid1->setColumnHidden(1, true);
    s.DBGrid1->setFocus();
    s.DBGrid1->setCurrentIndex(s.DBGrid1Model->index(2, 0));
    QTest::keyClick(s.DBGrid1, Qt::Key_Return);
    EXPECT_EQ(s.DBGrid1->currentIndex().column(), 2);
    QTest::keyClick(s.DBGrid1, Qt::Key_Return);
    EXPECT_EQ(s.DBGrid1->currentIndex().column(), 3);
    QTest::keyClick(s.DBGrid1, Qt::Key_Return);
    EXPECT_EQ(s.DBGrid1->currentIndex().column(), 0);
    EXPECT_EQ(s.DBGrid1->currentIndex().row(), 2);
    EXPECT_TRUE(s.DBGrid1->hasFocus());
}

// The listing title is the caption prefix plus the window title: "Listagem" in Portuguese,
// "Report" in English.
TEST_F(EntryGridTest, ListingOfTheScreensGrid)
{
    Lista s;
    s.open();
    dlg.expectModal([](QDialog& d) {
        auto& p = static_cast<TF_Preview&>(d);
        ASSERT_TRUE(p.Executed);
        const QStringList t = p.document().pageTexts(0);
        EXPECT_TRUE(t.contains(QStringLiteral("Listagem Ordens de Teste")));
        EXPECT_TRUE(t.contains(QStringLiteral("Descrição")));
        EXPECT_TRUE(t.contains(QStringLiteral("Fraldinha")));
        p.B_Sair->click();
    });
    s.B_Print->click();

    // In English the prefix changes with the captions.
    ui::LanguageDispatcher::global().setActiveLanguage(ui::English);
    EXPECT_EQ(s.B_Novo->text(), QStringLiteral("&New"));
    EXPECT_EQ(s.B_Localiza->text(), QStringLiteral("&Find"));
    dlg.expectModal([](QDialog& d) {
        auto& p = static_cast<TF_Preview&>(d);
        EXPECT_TRUE(p.document().pageTexts(0).contains(QStringLiteral("Report Ordens de Teste")));
        p.B_Sair->click();
    });
    s.Imprime1->trigger();

    // Without a grid to print, nothing happens.
    s.cxGridTV = nullptr;
    s.B_PrintClick();
    EXPECT_FALSE(dlg.pending());
}

// A filter of ID DIFERENTE 4 leaves ids 1, 2, 3 and 5, and every sort below keeps that filter.
TEST_F(EntryGridTest, TitleClicksSortTheQuery)
{
    Lista s;
    s.open();
    // A filter in place stays while sorting.
    dlg.expectModal([](QDialog& d) {
        auto& f = static_cast<TF_FiltroGlobal2&>(d);
        f.NovoCriterio();
        f.DBComboBox2Change(0, QStringLiteral("DIFERENTE"));
        QTest::keyClicks(f.linha(0).DBEdit1, QStringLiteral("4"));
        f.B_OK->click();
    });
    s.B_Filtro->click();

    // The plain grid's title sorts with no direction, alphabetically: Alcatra 2, Costela 3,
    // Fraldinha 5, Picanha 1. The wait cursor is shown once.
    s.CliqueTitulo(s.DBGrid1, 1);
    EXPECT_EQ(s.MainTable->sql().constLast(), QStringLiteral("ORDER BY \"descricao\""));
    EXPECT_EQ(s.ids(), (QList<int>{2, 3, 5, 1}));
    EXPECT_EQ(dlg.waitCursorCount, 1);

    // Each click on the same grid-view title flips the order: ASC gives 1, 2, 3, 5 by quantity,
    // DESC gives 5, 3, 2, 1, and a third click gives ASC again.
    s.CliqueTituloCxGrid(s.cxGrid1, 2);
    EXPECT_EQ(s.MainTable->sql().constLast(), QStringLiteral("ORDER BY \"quantidade\" ASC"));
    EXPECT_EQ(s.ids(), (QList<int>{1, 2, 3, 5}));
    s.CliqueTituloCxGrid(s.cxGrid1, 2);
    EXPECT_EQ(s.MainTable->sql().constLast(), QStringLiteral("ORDER BY \"quantidade\" DESC"));
    EXPECT_EQ(s.ids(), (QList<int>{5, 3, 2, 1}));
    s.CliqueTituloCxGrid(s.cxGrid1, 2);
    EXPECT_EQ(s.MainTable->sql().constLast(), QStringLiteral("ORDER BY \"quantidade\" ASC"));
    EXPECT_EQ(s.MainTable->sql().count(QStringLiteral("/* Clausula ORDER BY */")), 1);
    EXPECT_EQ(s.MainTable->sql().count(QStringLiteral("/* Clausula WHERE */")), 1);
}
