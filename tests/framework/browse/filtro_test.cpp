/*
 * Drives the TF_FiltroGlobal2 filter dialog against a real query over a six-row table and checks
 * the statement it leaves behind. Each test adds criterion rows to the form's Q_Criterio with
 * criterio, then calls Filtro, which shows the dialog modally. The lambda queued with
 * dlg.expectModal presses OK or Cancel, or edits rows, while the dialog is open. Results are read
 * back through ids() in the query's id-descending order, and through main->sql(), whose lines the
 * filter rewrites between the WHERE and ORDER BY marker comments. Failures must leave the
 * statement, the open state and the rows unchanged.
 */
#include "framework/TF_FiltroGlobal2.h"
#include "platform/ui/guard.h"
#include "support/scripted_dialogs.h"

#include "browse_support.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <array>
#include <cstring>
#include <gtest/gtest.h>

using namespace pcp;
using db::Variant;

namespace {

// The two marker comments bound the place where the tests expect the filter's lines:
// StatementLayout finds them inserted right after the WHERE marker. ID_MIN is the query's own
// parameter, which a filter must leave bound.
const QString kMainSql = QStringLiteral(
    "SELECT * FROM (\n"
    "  SELECT id, descricao, data, qtd FROM filtro_teste WHERE id >= :ID_MIN\n"
    ") x\n"
    "/* Clausula WHERE */\n"
    "/* Clausula ORDER BY */\n"
    "ORDER BY id DESC");

class FiltroTest : public test::BrowseDatabaseTest {
protected:
    // Holds the dialog and message scripts that each test queues before Filtro runs.
    test::ScriptedDialogs dlg;
    // The query under filter; SetUp opens it on all six rows.
    std::unique_ptr<db::Query> main;

    void SetUp() override
    {
        BrowseDatabaseTest::SetUp();
        // Rows are chosen for edge cases: 4 has a null qtd and 6 a null date, for NULO. Row 5
        // holds a quote, for literal matching. Row 1 lies an hour before the month the ENTRE date
        // case asks for and row 5 at the first instant after it, while row 4 falls mid-afternoon
        // on that month's last day.
        db().execScript(QStringLiteral(
            "create table filtro_teste (id numeric(10), descricao varchar(40), data timestamp(0), qtd numeric(12,3));"
            "insert into filtro_teste values"
            " (1, 'Alcatra bovina', '2024-02-29 23:00', 10),"
            " (2, 'Picanha', '2024-03-01 00:00', 20),"
            " (3, 'Costela', '2024-03-15 10:30', 30),"
            " (4, 'Contra-filé', '2024-03-31 15:00', null),"
            " (5, 'D''Ávila', '2024-04-01 00:00', 50),"
            " (6, 'Fraldinha', null, 60);"));
        main = std::make_unique<db::Query>(&db());
        main->setSql(kMainSql);
        // ID_MIN 1 admits every row, so a fresh query shows ids 6 down to 1.
        main->paramByName(QStringLiteral("ID_MIN")).setAsInteger(1);
        main->open();
    }
    void TearDown() override
    {
        // main was built with a pointer to db(), so it is released before the base class tears the
        // database down.
        main.reset();
        BrowseDatabaseTest::TearDown();
    }

    // Appends and posts one criterion row, opening Q_Criterio on first use; rows keep the order of
    // the calls, and omitted values are stored as empty strings.
    static void criterio(TF_FiltroGlobal2& f, const QString& conector, const QString& campo, const QString& operador,
                         const QString& valor1 = {}, const QString& valor2 = {})
    {
        if (!f.Q_Criterio->active()) f.Q_Criterio->open();
        f.Q_Criterio->append();
        f.Q_Criterio->fieldByName(QStringLiteral("CONECTOR")).setAsString(conector);
        f.Q_Criterio->fieldByName(QStringLiteral("CAMPO")).setAsString(campo);
        f.Q_Criterio->fieldByName(QStringLiteral("OPERADOR")).setAsString(operador);
        f.Q_Criterio->fieldByName(QStringLiteral("VALOR1")).setAsString(valor1);
        f.Q_Criterio->fieldByName(QStringLiteral("VALOR2")).setAsString(valor2);
        f.Q_Criterio->post();
    }

    // Runs the filter, confirming the dialog.
    void confirm(TF_FiltroGlobal2& f)
    {
        // The script treats the modal dialog as the TF_FiltroGlobal2 form itself, as the
        // static_cast requires.
        dlg.expectModal([](QDialog& d) { static_cast<TF_FiltroGlobal2&>(d).B_OK->click(); });
        f.Filtro(*main);
    }

    // Reads the ID column of every fetched row in result order; with ORDER BY id DESC the expected
    // lists are descending.
    QList<int> ids() const
    {
        QList<int> out;
        const int c = main->fieldIndex(QStringLiteral("ID"));
        for (int r = 0; r < main->rowCount(); ++r) out << int(main->valueAt(r, c).toInt());
        return out;
    }
};

} // namespace

// An old condition is planted between the markers and an extra tail line is appended. Confirming
// with no criteria must drop the condition, keep every line after the ORDER BY marker, and reopen
// on all six rows.
TEST_F(FiltroTest, NoCriterionRemovesTheOldFilterAndKeepsTheTail)
{
    main->close();
    main->setSql(kMainSql + QStringLiteral("\nFOR READ ONLY")); // anything after the marker stays
    // Insert position 4 follows the first four statement lines, the last of them the WHERE marker,
    // so the condition sits where a filter's lines go.
    main->sql().insert(4, QStringLiteral("WHERE \"id\" = 3"));
    main->open();
    ASSERT_EQ(ids(), QList<int>{3});

    TF_FiltroGlobal2 f;
    confirm(f);
    EXPECT_TRUE(f.OK);
    EXPECT_TRUE(main->active());
    EXPECT_EQ(ids(), (QList<int>{6, 5, 4, 3, 2, 1}));
    // The last three statement lines must be the ORDER BY marker, its clause and the appended
    // tail.
    EXPECT_EQ(main->sql().mid(main->sql().size() - 3),
              (QStringList{QStringLiteral("/* Clausula ORDER BY */"), QStringLiteral("ORDER BY id DESC"),
                           QStringLiteral("FOR READ ONLY")}));
    EXPECT_FALSE(main->sqlText().contains(QStringLiteral("\"id\" = 3")));
    EXPECT_TRUE(f.ParametersValues.empty()) << "the saved parameters are cleared at the end";
}

// Each case uses a fresh form against the same query, so every filter replaces the one before it.
TEST_F(FiltroTest, CriteriaBecomeBoundConditions)
{
    struct Case {
        const char* name;
        std::vector<std::array<const char*, 5>> criteria;
        QList<int> expect;
    };
    // For example, CONTENDO 'ra' matches Alcatra (1), Contra-filé (4) and Fraldinha (6) but not
    // Costela. ENTRE on dates keeps row 4 although it is mid-afternoon of the last day, so the
    // upper bound covers the whole day. DENTRO skips the empty item in '1, 3,,6'. The decimal
    // comma case keeps only qtd 30.
    const Case cases[] = {
        {"CONTENDO anywhere in a text", {{"E", "DESCRICAO", "CONTENDO", "ra", ""}}, {6, 4, 1}},
        {"INICIADO", {{"E", "DESCRICAO", "INICIADO", "Co", ""}}, {4, 3}},
        {"FINALIZADO", {{"E", "DESCRICAO", "FINALIZADO", "ha", ""}}, {6, 2}},
        {"ENTRE the first and last day of a month", {{"E", "DATA", "ENTRE", "01/03/2024", "31/03/2024"}}, {4, 3, 2}},
        {"ENTRE on numbers", {{"E", "QTD", "ENTRE", "15", "50"}}, {5, 3, 2}},
        {"a quotation mark matches literally", {{"E", "DESCRICAO", "IGUAL", "D'Ávila", ""}}, {5}},
        {"an injection attempt is just a text", {{"E", "DESCRICAO", "IGUAL", "x' OR '1'='1", ""}}, {}},
        {"DENTRO a list of numbers", {{"E", "ID", "DENTRO", "1, 3,,6", ""}}, {6, 3, 1}},
        {"DENTRO a list of texts", {{"E", "DESCRICAO", "DENTRO", "Picanha,Costela", ""}}, {3, 2}},
        {"NULO", {{"E", "QTD", "NULO", "", ""}}, {4}},
        {"decimal comma", {{"E", "QTD", "MAIOR IGUAL", "29,5", ""}, {"E", "QTD", "MENOR", "50", ""}}, {3}},
        {"IGUAL on a date", {{"E", "DATA", "IGUAL", "1/3/2024", ""}}, {2}},
        {"DIFERENTE and OU",
         {{"E", "ID", "MAIOR", "4", ""}, {"OU", "ID", "MENOR IGUAL", "1", ""}, {"E", "DESCRICAO", "DIFERENTE", "x", ""}},
         {6, 5, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TF_FiltroGlobal2 f;
        for (const auto& k : c.criteria)
            criterio(f, QString::fromUtf8(k[0]), QString::fromUtf8(k[1]), QString::fromUtf8(k[2]),
                     QString::fromUtf8(k[3]), QString::fromUtf8(k[4]));
        confirm(f);
        EXPECT_TRUE(f.OK);
        EXPECT_EQ(ids(), c.expect);
        // The values never appear in the statement: only parameters and quoted column names.
        for (const auto& k : c.criteria) {
            // Values under three characters, such as '50' or 'x', are skipped because they could
            // occur by chance in parameter names or other statement text.
            if (std::strlen(k[3]) >= 3) {
                EXPECT_FALSE(main->sqlText().contains(QString::fromUtf8(k[3]))) << main->sqlText().toStdString();
            }
        }
        // Binding the filter's parameters must not reset ID_MIN.
        EXPECT_EQ(main->paramByName(QStringLiteral("ID_MIN")).asInteger(), 1) << "the query's own parameter stays";
    }
}

// Four criteria covering LIKE, BETWEEN, IN and IS NULL fix the exact statement lines and parameter
// names.
TEST_F(FiltroTest, StatementLayout)
{
    TF_FiltroGlobal2 f;
    criterio(f, QStringLiteral("E"), QStringLiteral("DESCRICAO"), QStringLiteral("CONTENDO"), QStringLiteral(" a "));
    criterio(f, QStringLiteral("OU"), QStringLiteral("DATA"), QStringLiteral("ENTRE"), QStringLiteral("01/03/2024"),
             QStringLiteral("31/03/2024"));
    criterio(f, QStringLiteral("E"), QStringLiteral("ID"), QStringLiteral("DENTRO"), QStringLiteral("1,2"));
    criterio(f, QStringLiteral("E"), QStringLiteral("QTD"), QStringLiteral("NULO"));
    confirm(f);
    ASSERT_TRUE(f.OK);
    // The first condition drops its connector, and later ones start with it. A single-value
    // criterion gets :PCP_FILTRO_n, where n is its position. Multi-value criteria add _1, _2 and
    // so on.
    const QStringList expected{
        QStringLiteral("SELECT * FROM ("),
        QStringLiteral("  SELECT id, descricao, data, qtd FROM filtro_teste WHERE id >= :ID_MIN"),
        QStringLiteral(") x"),
        QStringLiteral("/* Clausula WHERE */"),
        QStringLiteral("WHERE "),
        QStringLiteral("  \"descricao\" LIKE :PCP_FILTRO_1"),
        QStringLiteral("OR  \"data\" BETWEEN :PCP_FILTRO_2_1 AND :PCP_FILTRO_2_2"),
        QStringLiteral("AND  \"id\" IN (:PCP_FILTRO_3_1, :PCP_FILTRO_3_2)"),
        QStringLiteral("AND  \"qtd\" IS NULL"),
        QStringLiteral("/* Clausula ORDER BY */"),
        QStringLiteral("ORDER BY id DESC"),
    };
    EXPECT_EQ(main->sql(), expected);
    // The value ' a ' is trimmed and wrapped in % for CONTENDO.
    EXPECT_EQ(main->paramByName(QStringLiteral("PCP_FILTRO_1")).value(), Variant(QStringLiteral("%a%")));
    // The date text is bound as a date-time at midnight, not as text.
    EXPECT_EQ(main->paramByName(QStringLiteral("PCP_FILTRO_2_1")).value(), Variant(QDateTime(QDate(2024, 3, 1), QTime(0, 0))));
    // List items for a numeric column are bound as numbers.
    EXPECT_EQ(main->paramByName(QStringLiteral("PCP_FILTRO_3_2")).value(), Variant(2));

    // A second filter replaces the first one.
    TF_FiltroGlobal2 g;
    criterio(g, QStringLiteral("E"), QStringLiteral("ID"), QStringLiteral("IGUAL"), QStringLiteral("5"));
    confirm(g);
    // Six base lines, 'WHERE ' and one condition: the old conditions are gone and numbering
    // restarts at 1.
    EXPECT_EQ(main->sql().size(), 8);
    EXPECT_EQ(main->sql().at(5), QStringLiteral("  \"id\" = :PCP_FILTRO_1"));
    EXPECT_EQ(ids(), QList<int>{5});
}

// These dates fail the DD/MM/AAAA check: an impossible day, year-first order, empty text and a
// two-digit year. Each shows the error and throws ui::Abort, leaving the query untouched.
TEST_F(FiltroTest, InvalidDateCancelsSilently)
{
    const QStringList before = main->sql();
    for (const char* bad : {"31/02/2024", "2024-03-01", "", "1/3/24"}) {
        SCOPED_TRACE(bad);
        TF_FiltroGlobal2 f;
        criterio(f, QStringLiteral("E"), QStringLiteral("DATA"), QStringLiteral("MAIOR"), QString::fromUtf8(bad));
        dlg.expectModal([](QDialog& d) { static_cast<TF_FiltroGlobal2&>(d).B_OK->click(); });
        dlg.expectMessage(ui::MsgType::Error, QStringLiteral("Data Inválida!\nFormato válido : DD/MM/AAAA"));
        EXPECT_THROW(f.Filtro(*main), ui::Abort);
        EXPECT_FALSE(f.OK);
        EXPECT_EQ(main->sql(), before);
        EXPECT_TRUE(main->active());
        EXPECT_EQ(ids().size(), 6);
    }
}

// Unlike a bad date, these failures show a message and return normally with OK false, keeping the
// earlier filter in place.
TEST_F(FiltroTest, FailingCriterionLeavesTheQueryAsItWas)
{
    // A filter in place first.
    {
        TF_FiltroGlobal2 f;
        criterio(f, QStringLiteral("E"), QStringLiteral("ID"), QStringLiteral("MENOR"), QStringLiteral("5"));
        confirm(f);
        ASSERT_EQ(ids(), (QList<int>{4, 3, 2, 1}));
    }
    const QStringList before = main->sql();
    const struct {
        const char* campo;
        const char* operador;
        const char* valor;
    } bad[] = {
        {"ID", "CONTENDO", "3"},     // LIKE on a number: the server refuses it
        {"QTD", "MAIOR", "abc"},     // not a number
        {"ID", "DENTRO", " , "},     // an empty list
        {"NAO_EXISTE", "IGUAL", "1"} // not a column of the query
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.campo);
        TF_FiltroGlobal2 f;
        criterio(f, QStringLiteral("E"), QString::fromUtf8(b.campo), QString::fromUtf8(b.operador),
                 QString::fromUtf8(b.valor));
        dlg.expectModal([](QDialog& d) { static_cast<TF_FiltroGlobal2&>(d).B_OK->click(); });
        dlg.expectMessage(ui::MsgType::Error, QStringLiteral("Erro no Critério de Seleção!"));
        f.Filtro(*main);
        EXPECT_FALSE(f.OK);
        EXPECT_EQ(main->sql(), before);
        EXPECT_TRUE(main->active());
        EXPECT_EQ(ids(), (QList<int>{4, 3, 2, 1}));
    }

    // Inside an open transaction the refused test leaves the transaction usable.
    db().startTransaction();
    db().exec(QStringLiteral("insert into filtro_teste (id, descricao) values (7, 'Acém')"));
    TF_FiltroGlobal2 f;
    criterio(f, QStringLiteral("E"), QStringLiteral("ID"), QStringLiteral("CONTENDO"), QStringLiteral("3"));
    dlg.expectModal([](QDialog& d) { static_cast<TF_FiltroGlobal2&>(d).B_OK->click(); });
    dlg.expectMessage(ui::MsgType::Error, QStringLiteral("Erro no Critério de Seleção!"));
    f.Filtro(*main);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from filtro_teste")).toInt(), 7);
    db().commit();
}

// Cancel leaves OK false and the statement and rows as they were, even with a criterion entered.
TEST_F(FiltroTest, CancelChangesNothing)
{
    const QStringList before = main->sql();
    TF_FiltroGlobal2 f;
    criterio(f, QStringLiteral("E"), QStringLiteral("ID"), QStringLiteral("IGUAL"), QStringLiteral("2"));
    dlg.expectModal([](QDialog& d) { static_cast<TF_FiltroGlobal2&>(d).B_Cancela->click(); });
    f.Filtro(*main);
    EXPECT_FALSE(f.OK);
    EXPECT_EQ(main->sql(), before);
    EXPECT_EQ(ids().size(), 6);
}

// The whole edit runs inside the modal script, driving the row widgets the form shows for each
// criterion.
TEST_F(FiltroTest, EditingCriteriaRows)
{
    TF_FiltroGlobal2 f;
    dlg.expectModal([&](QDialog&) {
        // The columns offered are the query's; a new criterion takes the first one.
        EXPECT_EQ(f.CampoDefault, QStringLiteral("ID"));
        EXPECT_EQ(f.linhaCount(), 0);
        f.DBNavigator1_Insert->click();
        ASSERT_EQ(f.linhaCount(), 1);
        const auto& l = f.linha(0);
        // Four entries, one per column of the query.
        EXPECT_EQ(l.DBComboBox1->count(), 4);
        EXPECT_EQ(l.DBComboBox1->currentText(), QStringLiteral("ID"));
        EXPECT_EQ(l.DBComboBox3->currentText(), QStringLiteral("E"));
        EXPECT_EQ(l.DBComboBox2->currentText(), QStringLiteral("IGUAL"));
        EXPECT_FALSE(l.DBEdit1->isReadOnly());
        EXPECT_TRUE(l.DBEdit2->isReadOnly());

        // The user picks the column and the operator and types the values.
        l.DBComboBox1->setFocus();
        // Down moves from the first column to the second, and the choice is written straight to
        // CAMPO.
        QTest::keyClick(l.DBComboBox1, Qt::Key_Down); // DESCRICAO
        EXPECT_EQ(f.Q_Criterio->fieldByName(QStringLiteral("CAMPO")).asString(), QStringLiteral("DESCRICAO"));
        // ENTRE unlocks the second value; the other operators tried here keep it read-only.
        f.DBComboBox2Change(0, QStringLiteral("ENTRE"));
        EXPECT_FALSE(f.linha(0).DBEdit2->isReadOnly());
        f.linha(0).DBEdit1->setFocus();
        QTest::keyClicks(f.linha(0).DBEdit1, QStringLiteral("B"));
        f.linha(0).DBEdit2->setFocus();
        QTest::keyClicks(f.linha(0).DBEdit2, QStringLiteral("D"));
        EXPECT_EQ(f.Q_Criterio->fieldByName(QStringLiteral("VALOR1")).asString(), QStringLiteral("B"));
        EXPECT_EQ(f.Q_Criterio->fieldByName(QStringLiteral("VALOR2")).asString(), QStringLiteral("D"));

        // Another operator clears the second value; NULO clears both and locks the first.
        f.DBComboBox2Change(0, QStringLiteral("MAIOR"));
        EXPECT_TRUE(f.Q_Criterio->fieldByName(QStringLiteral("VALOR2")).isNull());
        EXPECT_EQ(f.linha(0).DBEdit1->text(), QStringLiteral("B"));
        EXPECT_TRUE(f.linha(0).DBEdit2->isReadOnly());
        // NULO clears VALOR1 and makes its edit read-only with a forbidden cursor.
        f.DBComboBox2Change(0, QStringLiteral("NULO"));
        EXPECT_TRUE(f.Q_Criterio->fieldByName(QStringLiteral("VALOR1")).isNull());
        EXPECT_TRUE(f.linha(0).DBEdit1->isReadOnly());
        EXPECT_EQ(f.linha(0).DBEdit1->cursor().shape(), Qt::ForbiddenCursor);
        // Switching back to ENTRE unlocks both edits; VALOR1 is empty again, so typing gives
        // exactly 'Costela'.
        f.DBComboBox2Change(0, QStringLiteral("ENTRE"));
        QTest::keyClicks(f.linha(0).DBEdit1, QStringLiteral("Costela"));
        QTest::keyClicks(f.linha(0).DBEdit2, QStringLiteral("Picanha"));

        // A second criterion, then removed again.
        f.DBNavigator1_Insert->click();
        ASSERT_EQ(f.linhaCount(), 2);
        // recNo counts from 1, so the new row is current and the Delete that follows removes it.
        EXPECT_EQ(f.Q_Criterio->recNo(), 2);
        f.DBNavigator1_Delete->click();
        EXPECT_EQ(f.linhaCount(), 1);
        f.B_OK->click();
    });
    f.Filtro(*main);
    EXPECT_TRUE(f.OK);
    // Costela (3), D'Ávila (5), Fraldinha (6) and Picanha (2) sort between the bounds, while
    // Alcatra and Contra-filé sort before 'Costela'.
    EXPECT_EQ(ids(), (QList<int>{6, 5, 3, 2})) << "BETWEEN 'Costela' AND 'Picanha', by id descending";
}
