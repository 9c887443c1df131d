/*
 * Tests the framework's search dialogs against a scratch table of six products that each test's
 * SetUp creates, with a session named "Data_Base" kept open. Each test scripts a modal show with
 * `dlg.expectModal`. The callback runs while the dialog is open, drives its widgets and closes it.
 * `Open` then returns, and the test checks the chosen value. The tests cover how predicates are
 * built, word search by case mode and operator, the generated statement, ordering by header
 * clicks, the grid-only style, hidden row ids, failures, multiple selection, the older and report
 * forms, the F3 key binding and backslash matching.
 */
#include "data/app_error.h"
#include "framework/SearchKey.h"
#include "framework/TF_PesquisaGlobal.h"
#include "framework/TF_PesquisaGlobal2.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "framework/TF_PesquisaGlobal5Report.h"
#include "framework/TF_PesquisaMultiplaSelecao5.h"
#include "framework/sql_markers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "support/scripted_dialogs.h"
#include "support/test_database.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace pcp;

namespace {

// Base statement for most tests, with three columns. The numeric column argument of `Open` counts
// from 1 in this order: 1 returns codigo and 2 returns descricao.
const QString kProdutos = QStringLiteral("SELECT codigo, descricao, ativo FROM teste_produto");

class SearchTest : public test::DatabaseTest {
protected:
    // Held for the whole test and released only after the scripted dialogs are verified, before
    // the base fixture tears down.
    std::unique_ptr<db::Database> base; // the module's connection, "Data_Base"
    test::ScriptedDialogs dlg;

    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The rows cover several cases: an upper-case duplicate of "Picanha", a double quote, an
        // apostrophe doubled inside the SQL literal, and two inactive rows (codes 4 and 6). The
        // search, escaping and active-filter tests rely on these.
        db().execScript(QStringLiteral(
            "CREATE TABLE teste_produto (codigo numeric PRIMARY KEY, descricao varchar(60), ativo numeric(1));"
            "INSERT INTO teste_produto VALUES (1, 'Picanha bovina', 1), (2, 'PICANHA SUÍNA', 1),"
            " (3, 'Costela \"especial\"', 1), (4, 'Alcatra d''Oeste', 0), (5, 'Fraldinha', 1), (6, 'Maminha', 0);"));
        base = openSession(QStringLiteral("Data_Base"));
    }
    void TearDown() override
    {
        // Any scripted dialog expectation left unmet is reported here, while the session is still
        // open.
        dlg.verify();
        base.reset();
        DatabaseTest::TearDown();
    }

    // Codes of the rows the screen's query holds, in order.
    static QStringList codes(db::Query& q)
    {
        QStringList out;
        // The column is looked up by name, so it still works when a hidden rowid column comes
        // first. `plainText` turns numeric codes into strings such as "1" for comparison.
        const int c = q.fieldIndex(QStringLiteral("codigo"));
        for (int r = 0; r < q.rowCount(); ++r) out << db::Field::plainText(q.valueAt(r, c));
        return out;
    }
    static void clickRow(SearchGrid* grid, int row, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        // Clicks the centre of column 1 of the given row. The default Ctrl modifier adds to or
        // toggles the marks in the multi-select grid, while a plain click starts from that row
        // alone.
        const QRect r = grid->visualRect(grid->model()->index(row, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, r.center());
    }
};

} // namespace

// `Predicado` maps an operator label and a raw value to an SQL condition and a bound value. The
// value is trimmed. The three LIKE labels add % on the open side or sides, and comparison
// operators bind the trimmed text unchanged. An unknown label such as "LIKE" throws AppError.
TEST(Predicado, OperatorsAndTrimmedValues)
{
    // ESCAPE '' disables the LIKE escape character, so a backslash in the text matches itself (see
    // the last test).
    const QString like = QStringLiteral("LIKE :VALOR_PESQUISA ESCAPE ''");
    struct Case {
        const char* op;
        const char* value;
        QString condition;
        const char* bound;
    };
    // Trace: "Finalizado" with " abc" trims to "abc" and prefixes %, giving "%abc". Apostrophes
    // stay inside the bound value and never reach the SQL text.
    const Case cases[] = {
        {"Contendo", "  abc ", like, "%abc%"},
        {"Iniciado", "abc", like, "abc%"},
        {"Finalizado", " abc", like, "%abc"},
        {"=", " 12 ", QStringLiteral("= :VALOR_PESQUISA"), "12"},
        {"<>", "x", QStringLiteral("<> :VALOR_PESQUISA"), "x"},
        {">=", "O'Brien", QStringLiteral(">= :VALOR_PESQUISA"), "O'Brien"},
    };
    for (const Case& c : cases) {
        const TPredicado p = TF_PesquisaGlobal5::Predicado(QString::fromUtf8(c.op), QString::fromUtf8(c.value));
        EXPECT_EQ(p.Condicao, c.condition) << c.op;
        EXPECT_EQ(p.Valor, QString::fromUtf8(c.bound)) << c.op;
    }
    EXPECT_THROW(TF_PesquisaGlobal5::Predicado(QStringLiteral("LIKE"), QStringLiteral("x")), AppError);
}

TEST_F(SearchTest, WordSearchCasesAndOperators)
{
    enum Caso { Maiusculas, Minusculas, Identico };
    struct Case {
        const char* text;
        const char* op;
        Caso caso;
        const char* column;
        QStringList rows;     // rows left by the search (one row: chosen at once)
    };
    const Case cases[] = {
        // lower-case text, "Iniciado" and "Maiúsculas": upper(column) LIKE 'PIC%'
        {"pic", "Iniciado", Maiusculas, "descricao", {"1", "2"}},
        {"pic", "Iniciado", Identico, "descricao", {}},
        {"Pic", "Iniciado", Identico, "descricao", {"1"}},
        {"ANHA", "Contendo", Minusculas, "descricao", {"1", "2"}},
        {"suína", "Finalizado", Maiusculas, "descricao", {"2"}},
        {"\"especial\"", "Contendo", Maiusculas, "descricao", {"3"}}, // a quotation mark, literally
        {"d'Oeste", "Contendo", Identico, "descricao", {"4"}},
        {"%", "Contendo", Maiusculas, "descricao", {"1", "2", "3", "4", "5", "6"}},
        {"3", "=", Identico, "codigo", {"3"}},
        {" 5 ", ">=", Identico, "codigo", {"5", "6"}},
        {"5", "<", Maiusculas, "codigo", {"1", "2", "3", "4"}}, // as text, like the upper-cased column
    };
    TF_PesquisaGlobal5 s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        db::Variant result;
        QStringList found;
        bool closedBySearch = false;
        dlg.expectModal([&](QDialog&) {
            // In the word-search style, focus starts in the search box.
            EXPECT_EQ(QApplication::focusWidget(), s.Word_Search);
            s.ComboBox1->setCurrentText(QString::fromUtf8(c.column));
            // The operator is picked by its position in `operadores()`, not by a hard-coded index.
            s.ComboBox2->setCurrentIndex(s.operadores().indexOf(QString::fromUtf8(c.op)));
            (c.caso == Maiusculas ? s.RadioMaiuscula : c.caso == Minusculas ? s.RadioMinuscula : s.RadioIdentico)
                ->setChecked(true);
            s.Word_Search->setText(QString::fromUtf8(c.text));
            QTest::keyClick(s.Word_Search, Qt::Key_Return);
            // Visibility right after Return tells whether the search left exactly one row, because
            // the form then closes on its own with that row chosen.
            closedBySearch = !s.isVisible();
            if (s.isVisible()) {
                found = codes(*s.Query);
                // After a search, the current record is the first row, or 0 when nothing matched.
                EXPECT_EQ(s.Query->recNo(), found.isEmpty() ? 0 : 1);
                QTest::keyClick(s.DBGrid1, Qt::Key_Escape);
            }
        });
        // Column 1 is returned, so a single match yields its codigo.
        s.Open(kProdutos, 1, result, QStringLiteral("codigo"));
        // Example: "suína" with "Finalizado" and "Maiúsculas" matches only "PICANHA SUÍNA", so the
        // dialog closes itself and the result is "2".
        if (c.rows.size() == 1) {
            EXPECT_TRUE(closedBySearch);
            EXPECT_EQ(db::Field::plainText(result), c.rows.first());
        } else {
            EXPECT_FALSE(closedBySearch);
            EXPECT_EQ(found, c.rows);
            EXPECT_TRUE(result.isNull()); // Esc
        }
        EXPECT_FALSE(s.Query->active()); // no rows stay between searches
    }
}

TEST_F(SearchTest, BuiltStatementAndTheSearchLine)
{
    TF_PesquisaGlobal5 s;
    db::Variant result;
    dlg.expectModal([&](QDialog&) {
        // The caller's SQL is wrapped as a subquery aliased pesquisa, and marker comments reserve
        // the lines for WHERE and ORDER BY. The order column is trimmed from " descricao " and
        // double-quoted. With :ativo bound to 0, only codes 4 and 6 load.
        EXPECT_EQ(s.Query->sql(), (QStringList{"SELECT * FROM (", kProdutos + "\nWHERE ativo = :ativo", ") pesquisa",
                                               "/* Clausula WHERE */", "/* Clausula ORDER BY */",
                                               "ORDER BY \"descricao\""}));
        EXPECT_EQ(codes(*s.Query), (QStringList{"4", "6"}));
        // The last argument of Open (2) picks the default search column by 1-based position, which
        // is descricao here.
        EXPECT_EQ(s.ComboBox1->currentText(), QStringLiteral("descricao"));
        EXPECT_EQ(s.ComboBox2->currentText(), QStringLiteral("Contendo"));
        s.Word_Search->setText(QStringLiteral("o'"));
        s.B_Localiza->click();
        // The condition goes right after its marker. Upper-case mode compares
        // `upper(column::text)`, and "o'" is bound as "%O'%". The apostrophe stays in the
        // parameter rather than the statement.
        EXPECT_EQ(s.Query->sql().mid(3),
                  (QStringList{"/* Clausula WHERE */", "WHERE upper(\"descricao\"::text) LIKE :VALOR_PESQUISA ESCAPE ''",
                               "/* Clausula ORDER BY */", "ORDER BY \"descricao\""}));
        EXPECT_EQ(s.Query->paramByName(QStringLiteral("VALOR_PESQUISA")).asString(), QStringLiteral("%O'%"));
        // A second search replaces the first condition.
        s.Word_Search->setText(QStringLiteral("a"));
        s.B_Localiza->click();
        // Exactly one WHERE line remains, so a new search replaces the old condition instead of
        // adding another. Both inactive rows contain "A", so codes 4 and 6 stay.
        EXPECT_EQ(s.Query->sql().filter(QStringLiteral("WHERE upper")).size(), 1);
        EXPECT_EQ(codes(*s.Query), (QStringList{"4", "6"}));
        s.B_Cancela->click();
    });
    // The trailing list binds the caller's own :ativo parameter by name before the first load.
    s.Open(kProdutos + "\nWHERE ativo = :ativo", 2, result, QStringLiteral(" descricao "), pgWordSearch, 3, 2,
           {{QStringLiteral("ativo"), 0}});
    EXPECT_TRUE(result.isNull());
}

TEST_F(SearchTest, TitleClickOrdersAndKeepsTheSearch)
{
    TF_PesquisaGlobal5 s;
    db::Variant result;
    dlg.expectModal([&](QDialog&) {
        s.Word_Search->setText(QStringLiteral("a"));
        s.ComboBox2->setCurrentIndex(s.operadores().indexOf(QStringLiteral("Contendo")));
        s.B_Localiza->click();
        // Under upper-case matching all six descriptions contain "A".
        EXPECT_EQ(codes(*s.Query), (QStringList{"1", "2", "3", "4", "5", "6"}));
        const int column = s.GridModel->columnOfField(QStringLiteral("descricao"));
        // The click lands 5 pixels inside the descricao header section, whose index comes from
        // `columnOfField`.
        QTest::mouseClick(s.DBGrid1->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(s.DBGrid1->horizontalHeader()->sectionViewportPosition(column) + 5, 5));
        // Sorted by descricao, "PICANHA SUÍNA" comes before "Picanha bovina". The WHERE line is
        // kept and only the ORDER BY line changes.
        EXPECT_EQ(codes(*s.Query), (QStringList{"4", "3", "5", "6", "2", "1"}));
        EXPECT_EQ(s.Query->sql().last(), QStringLiteral("ORDER BY \"descricao\""));
        EXPECT_EQ(s.Query->sql().filter(QStringLiteral("WHERE upper")).size(), 1);
        // Enter in the grid chooses the current row.
        s.DBGrid1->setFocus();
        // Record 2 in this order is code 3 (Costela). Return in the grid returns it.
        s.Query->setRecNo(2);
        QTest::keyClick(s.DBGrid1, Qt::Key_Return);
    });
    s.Open(kProdutos, 1, result, QString(), pgWordSearch, 1, 2);
    EXPECT_EQ(db::Field::plainText(result), QStringLiteral("3"));
}

TEST_F(SearchTest, SingleStyleShowsRowsOnlyAndCancelGivesNull)
{
    TF_PesquisaGlobal5 s;
    // The result is pre-filled, so the test can show that cancelling overwrites it with null.
    db::Variant result = db::Variant(QStringLiteral("anterior"));
    dlg.expectModal([&](QDialog&) {
        // The pgSingle style hides the search panel and button, disables the search action and
        // focuses the grid.
        EXPECT_TRUE(s.Panel1->isHidden());
        EXPECT_TRUE(s.B_Localiza->isHidden());
        EXPECT_FALSE(s.Pesquisar1->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), s.DBGrid1);
        QTest::keyClick(s.DBGrid1, Qt::Key_Escape);
    });
    s.Open(kProdutos, 1, result, QString(), pgSingle);
    EXPECT_TRUE(result.isNull());

    dlg.expectModal([&](QDialog&) {
        // The current record is moved to the last row first, so the result shows that the
        // double-click picks the clicked row (code 2), not the current one. Column 2 returns its
        // description.
        s.Query->last();
        const QPoint at = s.DBGrid1->visualRect(s.GridModel->index(1, 0)).center();
        QTest::mouseClick(s.DBGrid1->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(s.DBGrid1->viewport(), Qt::LeftButton, {}, at);
    });
    s.Open(kProdutos, 2, result, QStringLiteral("codigo"), pgSingle);
    EXPECT_EQ(result.toString(), QStringLiteral("PICANHA SUÍNA"));
}

TEST_F(SearchTest, RowIdIsNeitherShownNorOffered)
{
    // ctid is cast to text and named rowid. This shifts codigo to column 2 and descricao to column
    // 3.
    const QString sql = QStringLiteral("SELECT ctid::text AS rowid, codigo, descricao FROM teste_produto");
    TF_PesquisaGlobal5 s;
    db::Variant result;
    dlg.expectModal([&](QDialog&) {
        EXPECT_TRUE(s.DBGrid1->isColumnHidden(0));
        EXPECT_FALSE(s.DBGrid1->isColumnHidden(1));
        EXPECT_EQ(s.ComboBox1->count(), 2);
        EXPECT_EQ(s.ComboBox1->findText(QStringLiteral("rowid")), -1);
        EXPECT_EQ(s.ComboBox1->currentText(), QStringLiteral("descricao")); // default column 3
        // still hidden after the query opens again
        s.Word_Search->setText(QStringLiteral("a"));
        s.ComboBox2->setCurrentIndex(2);
        s.B_Localiza->click();
        EXPECT_TRUE(s.DBGrid1->isColumnHidden(0));
        s.B_Cancela->click();
    });
    // Column 2 is codigo here, because the rowid column counts as column 1.
    s.Open(sql, 2, result, QString(), pgWordSearch, 1, 3);

    TF_PesquisaGlobal2 s2;
    dlg.expectModal([&](QDialog&) {
        EXPECT_TRUE(s2.DBGrid1->isColumnHidden(0));
        // TF_PesquisaGlobal2 hides the rowid column in the grid but still offers it first in the
        // column list.
        EXPECT_EQ(s2.ComboBox1->findText(QStringLiteral("rowid")), 0); // this form keeps it in the list
        EXPECT_EQ(s2.ComboBox2->currentText(), QStringLiteral("Contendo"));
        s2.Word_Search->setText(QStringLiteral("costela"));
        s2.ComboBox1->setCurrentText(QStringLiteral("descricao"));
        // "costela" matches only row 3, so the form closes itself and returns codigo "3".
        QTest::keyClick(s2.Word_Search, Qt::Key_Return);
    });
    s2.Open(sql, 2, result);
    EXPECT_EQ(db::Field::plainText(result), QStringLiteral("3"));
}

TEST_F(SearchTest, FailingStatementOrUnknownParameterRaisesBeforeTheScreenShows)
{
    TF_PesquisaGlobal5 s;
    db::Variant result;
    // Each failure is thrown from Open before any modal show. An unknown column raises
    // DatabaseError, an unknown parameter name raises DataSetError, and return column 4 of a
    // three-column statement raises AppError.
    EXPECT_THROW(s.Open(QStringLiteral("SELECT nada FROM teste_produto"), 1, result), db::DatabaseError);
    EXPECT_THROW(s.Open(kProdutos, 1, result, {}, pgWordSearch, 1, 1, {{QStringLiteral("empresa"), 1}}),
                 db::DataSetError);
    EXPECT_THROW(s.Open(kProdutos, 4, result), AppError);
    EXPECT_FALSE(s.Query->active());
    EXPECT_TRUE(dlg.modalShows().isEmpty());
}

// A search the database rejects shows an error message. The form stays open with the six rows it
// had, and the failed condition is dropped from the statement.
TEST_F(SearchTest, SearchErrorKeepsTheRowsAndTheScreen)
{
    TF_PesquisaGlobal5 s;
    db::Variant result;
    dlg.expectModal([&](QDialog&) {
        s.ComboBox1->setCurrentText(QStringLiteral("codigo"));
        s.RadioIdentico->setChecked(true);
        s.ComboBox2->setCurrentIndex(s.operadores().indexOf(QStringLiteral("=")));
        s.Word_Search->setText(QStringLiteral("abc")); // not a number
        // The answer must be queued before the Return that raises the message box, because that
        // box is modal too.
        dlg.answerNext(ui::mrOk); // the database refuses "abc" as a number
        QTest::keyClick(s.Word_Search, Qt::Key_Return);
        EXPECT_EQ(dlg.messages().back().type, ui::MsgType::Error);
        EXPECT_TRUE(s.isVisible());
        EXPECT_TRUE(s.Query->active());
        EXPECT_EQ(codes(*s.Query).size(), 6);
        EXPECT_TRUE(s.Query->sql().filter(QStringLiteral("VALOR_PESQUISA")).isEmpty());
        s.B_Cancela->click();
    });
    s.Open(kProdutos, 1, result);
}

// `Open` returns marked values in the order they were marked. An empty list means OK with no
// marks, and no value at all means the dialog was cancelled.
TEST_F(SearchTest, MultipleSelectionInMarkingOrder)
{
    TF_PesquisaMultiplaSelecao5 s;
    dlg.expectModal([&](QDialog&) {
        EXPECT_TRUE(s.DBGrid1->markedRows().isEmpty()); // the current row is not marked by itself
        clickRow(s.DBGrid1, 4, Qt::NoModifier);
        clickRow(s.DBGrid1, 0);
        clickRow(s.DBGrid1, 2);
        clickRow(s.DBGrid1, 3);
        // Ctrl-clicking a marked row unmarks it, so code 4 is absent from the result.
        clickRow(s.DBGrid1, 3); // marked and unmarked again
        s.B_OK->click();
    });
    EXPECT_EQ(s.Open(kProdutos, 1, QStringLiteral("codigo")), (QStringList{"5", "1", "3"}));

    dlg.expectModal([&](QDialog&) {
        clickRow(s.DBGrid1, 5, Qt::NoModifier);
        // The row marked before "select all" keeps its first place, and the rest follow in grid
        // order, as the result 6, 1, 2, 3, 4, 5 shows.
        s.B_SelecionarTudo->click();
        s.B_OK->click();
    });
    EXPECT_EQ(s.Open(kProdutos, 1, QStringLiteral("codigo")), (QStringList{"6", "1", "2", "3", "4", "5"}));

    // One marked row: that row's value, wherever the current record went since.
    dlg.expectModal([&](QDialog&) {
        clickRow(s.DBGrid1, 1, Qt::NoModifier);
        s.QueryConsulta->last();
        s.B_OK->click();
    });
    EXPECT_EQ(s.Open(kProdutos, 2, QStringLiteral("codigo")), QStringList{"PICANHA SUÍNA"});

    dlg.expectModal([&](QDialog&) { s.B_OK->click(); });
    EXPECT_EQ(s.Open(kProdutos, 1), QStringList());

    dlg.expectModal([&](QDialog&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); });
    EXPECT_FALSE(s.Open(kProdutos, 1).has_value());
}

// A search clears existing marks. Two matches ("picanha") or none ("fralda") keep the form open,
// and one match ("fraldinha") closes it and returns that row.
TEST_F(SearchTest, MultipleSelectionSearchForgetsMarksAndChoosesASingleRow)
{
    TF_PesquisaMultiplaSelecao5 s;
    dlg.expectModal([&](QDialog&) {
        clickRow(s.DBGrid1, 0, Qt::NoModifier);
        s.ComboBox2->setCurrentIndex(s.operadores().indexOf(QStringLiteral("Contendo")));
        s.Word_Search->setText(QStringLiteral("picanha"));
        s.B_Localiza->click();
        EXPECT_TRUE(s.isVisible());
        EXPECT_TRUE(s.DBGrid1->markedRows().isEmpty());
        s.Word_Search->setText(QStringLiteral("fralda"));
        s.B_Localiza->click(); // nothing: stays
        EXPECT_TRUE(s.isVisible());
        s.Word_Search->setText(QStringLiteral("fraldinha"));
        s.B_Localiza->click();
        EXPECT_FALSE(s.isVisible());
    });
    EXPECT_EQ(s.Open(kProdutos, 1, QString(), pgWordSearchMultiplaSelecao, 1, 2), QStringList{"5"});
}

TEST_F(SearchTest, OldestFormFillsWordSearchAndReturnsTheWholeRow)
{
    TF_PesquisaGlobal s;
    // This oldest form takes its statement straight on its query, with a :WordSearch parameter it
    // fills from the typed text.
    s.Query->setSql(kProdutos + QStringLiteral("\nWHERE upper(descricao) LIKE :WordSearch ORDER BY codigo"));
    db::Variant result;
    std::vector<db::Variant> row;
    dlg.expectModal([&](QDialog&) {
        EXPECT_EQ(codes(*s.Query).size(), 6);
        s.RadioGroup1->setItemIndex(1); // "Iniciado por"
        QTest::keyClicks(s.Word_Search, QStringLiteral("  pic "));
        QTest::keyClick(s.Word_Search, Qt::Key_Return);
        // "  pic " is trimmed and upper-cased, and the "Iniciado por" mode appends %.
        EXPECT_EQ(s.Query->paramByName(QStringLiteral("WordSearch")).asString(), QStringLiteral("PIC%"));
        EXPECT_EQ(codes(*s.Query), (QStringList{"1", "2"}));
        s.Query->last();
        s.B_OK->click();
    });
    // Returns column 1 in result and every column of the chosen row in row. The last row here is
    // code 2.
    s.Open(1, result, row);
    EXPECT_EQ(db::Field::plainText(result), QStringLiteral("2"));
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(row[1].toString(), QStringLiteral("PICANHA SUÍNA"));
    // The second argument picks the wildcard placement: 0 wraps both sides and 2 prefixes only.
    EXPECT_EQ(TF_PesquisaGlobal::padraoPesquisa(QStringLiteral(" ab "), 0), QStringLiteral("%AB%"));
    EXPECT_EQ(TF_PesquisaGlobal::padraoPesquisa(QStringLiteral("ab"), 2), QStringLiteral("%AB"));

    dlg.expectModal([&](QDialog&) { s.B_Cancela->click(); });
    s.Open(1, result, row);
    EXPECT_TRUE(result.isNull());
    // Cancelling nulls the result and clears the row vector.
    EXPECT_TRUE(row.empty());
}

// The report form finds the ativo column and filters on it. Radio index 0 shows active rows, 1
// inactive rows and 2 all rows.
TEST_F(SearchTest, ReportFormFiltersActiveRowsAndReturnsTickedRows)
{
    TF_PesquisaGlobal5Report s;
    TParametrosPesquisaReport p;
    p.SQL = kProdutos;
    p.ColunaOrdem = QStringLiteral("codigo");
    p.MultiplaSelecao = true;
    dlg.expectModal([&](QDialog&) {
        EXPECT_EQ(s.colunaAtivo(), QStringLiteral("ativo"));
        EXPECT_EQ(codes(*s.Query), (QStringList{"1", "2", "3", "5"}));
        s.RadioAtivos->setItemIndex(1);
        EXPECT_EQ(codes(*s.Query), (QStringList{"4", "6"}));
        s.RadioAtivos->setItemIndex(2);
        EXPECT_EQ(codes(*s.Query), (QStringList{"1", "2", "3", "4", "5", "6"}));
        const int sel = s.GridModel->columnOfField(TF_PesquisaGlobal5Report::kSelecionado);
        ASSERT_EQ(sel, 0);
        // Grid rows 5 and 1 under the "all" filter, ordered by codigo, are codes 6 and 2. The
        // result lists them in grid order, not in the order they were ticked.
        for (int r : {5, 1}) EXPECT_TRUE(s.GridModel->setData(s.GridModel->index(r, sel), Qt::Checked, Qt::CheckStateRole));
        s.B_OK->click();
    });
    EXPECT_EQ(s.Open(p), (QStringList{"2", "6"}));

    p.MultiplaSelecao = false;
    p.SQL = QStringLiteral("SELECT codigo, descricao FROM teste_produto");
    dlg.expectModal([&](QDialog&) {
        // Without an ativo column the filter radio is hidden. With `MultiplaSelecao` off there is
        // no tick column, and OK returns the current record's code.
        EXPECT_TRUE(s.colunaAtivo().isEmpty());
        EXPECT_TRUE(s.RadioAtivos->isHidden());
        EXPECT_EQ(s.GridModel->columnOfField(TF_PesquisaGlobal5Report::kSelecionado), -1);
        s.Query->setRecNo(4);
        s.B_OK->click();
    });
    EXPECT_EQ(s.Open(p), QStringList{"4"});
}

TEST_F(SearchTest, F3InACodeFieldOpensItsSearch)
{
    ui::Screen w;
    auto* l = new QVBoxLayout(&w);
    auto* edtCodigo = new ui::Edit(&w);
    auto* edtData = new ui::DateEdit(&w);
    auto* b_codigo = new ui::ToolButton(&w);
    l->addWidget(edtCodigo);
    l->addWidget(edtData);
    l->addWidget(b_codigo);
    int clicks = 0, searches = 0;
    QObject::connect(b_codigo, &QAbstractButton::clicked, [&] { ++clicks; });
    // Binding an edit to a button makes plain F3 in the edit click that button. F4, Shift+F3, a
    // disabled button and a hidden button each produce no click.
    SearchKey::bind(edtCodigo, b_codigo);
    // The second call throws, to show that an exception from a bound callback is reported as an
    // error message instead of escaping the key event.
    SearchKey::bind(edtData, [&] {
        ++searches;
        if (searches == 2) throw std::runtime_error("Pesquisa falhou");
    });
    w.show();
    w.activateWindow();
    // Key clicks reach the focused widget only once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

    edtCodigo->setFocus();
    QTest::keyClick(edtCodigo, Qt::Key_F3);
    EXPECT_EQ(clicks, 1);
    QTest::keyClick(edtCodigo, Qt::Key_F4);
    QTest::keyClick(edtCodigo, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(clicks, 1);
    b_codigo->setEnabled(false);
    QTest::keyClick(edtCodigo, Qt::Key_F3);
    b_codigo->setEnabled(true);
    b_codigo->hide();
    QTest::keyClick(edtCodigo, Qt::Key_F3);
    EXPECT_EQ(clicks, 1);

    // The inner edit of a date edit is part of the field; an error goes to the application handler.
    edtData->lineEdit()->setFocus();
    // F3 typed in a date edit's inner line edit still reaches the callback bound to the date edit.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
    EXPECT_EQ(searches, 1);
    dlg.expectMessage(ui::MsgType::Error, QStringLiteral("Pesquisa falhou"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
    EXPECT_EQ(searches, 2);
}

TEST_F(SearchTest, BackslashInTheTextIsNoEscape)
{
    // Row 7's description holds a backslash, and row 8 is the same text without one.
    db().exec(QStringLiteral("INSERT INTO teste_produto VALUES (7, 'Corte A\\B', 1), (8, 'Corte AB', 1)"));
    TF_PesquisaGlobal5 s;
    db::Variant result;
    dlg.expectModal([&](QDialog&) {
        s.ComboBox2->setCurrentIndex(s.operadores().indexOf(QStringLiteral("Contendo")));
        s.Word_Search->setText(QStringLiteral("a\\b"));
        QTest::keyClick(s.Word_Search, Qt::Key_Return);
    });
    s.Open(kProdutos, 1, result, QString(), pgWordSearch, 1, 2);
    // With ESCAPE '' the "\b" in the search text is no escape sequence, so only row 7 matches. The
    // single match closes the form with "7".
    EXPECT_EQ(db::Field::plainText(result), QStringLiteral("7"));
}
