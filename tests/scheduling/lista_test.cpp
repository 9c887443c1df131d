// The scheduling list: lines, tabs, the list query and its windows, the planner with its colours
// and moves, the generic grid, the toolbar rules of the current row.
#include "plant.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"
#include "support/scripted_dialogs.h"
#include "support/spreadsheet_cells.h"
#include "support/toolbar_check.h"
#include "support/qt_print.h"
#include "support/test_database.h"

#include "data/utilities.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"

#include <QLineEdit>
#include <QMap>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using namespace pcp;

namespace {

// Fixture for the scheduling list: each test gets the test database, a session on it loaded with
// the plant, and at most one open list screen. The tests seed orders through that session, then
// drive the screen and compare its query rows, planner items and buttons with what the seeded data
// should give.
class ListaTest : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        // The base fixture runs first so the test database exists before the session is opened and
        // the plant is loaded into it.
        DatabaseTest::SetUp();
        shared_ = openSession(QStringLiteral("Data_Base"));
        test::loadPlant(*shared_);
    }
    void TearDown() override
    {
        // The screen is destroyed first, while the session and the test database it was opened
        // against still exist. The base teardown runs last.
        screen_.reset();
        shared_.reset();
        DatabaseTest::TearDown();
    }

    // The session the tests write through. dataNoBanco reads back through it too, so those reads
    // do not depend on the screen's cached rows.
    db::Database& shared() { return *shared_; }

    // Opens the list; the base date (and period) is today unless a date is given.
    TF_ProgramacaoOrdemProducao& abre(const QDate& base = {})
    {
        // Each call builds a new screen. Any earlier one held by screen_ is destroyed when the
        // pointer is replaced, so s() always refers to the latest.
        screen_ = std::make_unique<TF_ProgramacaoOrdemProducao>();
        screen_->resize(1200, 800);
        screen_->show();
        // Lets the show and resize events be handled before the test looks at visibility, geometry
        // or the planner.
        QCoreApplication::processEvents();
        if (base.isValid()) {
            screen_->cxDatePeriodo->setValue(base);
            // Setting the date alone is not asserted to requery; the click is what reloads the
            // list and the planner for that base date.
            screen_->B_LocalizaClick();
        }
        return *screen_;
    }
    TF_ProgramacaoOrdemProducao& s() { return *screen_; }

    // Ids of the list's rows, in list order (mother orders negative).
    QList<qint64> ids()
    {
        // Mother orders are negated so one list of numbers shows both kind and order. For example
        // {-7, 32, 31, 33} means mother order 7 followed by three plain orders.
        QList<qint64> out;
        db::Query* q = s().MainTable;
        for (int r = 0; r < q->rowCount(); ++r) {
            const db::RowView row(*q, r);
            const qint64 id = row.value(QStringLiteral("ID_TABELA_PCP")).toInt();
            out << (row.value(QStringLiteral("TABELA_MAE")).toInt() == 1 ? -id : id);
        }
        return out;
    }
    const ui::PlannerItem* item(qint64 id)
    {
        // Returns null when the planner has no item with that key. Callers that dereference the
        // result check it first, or rely on an earlier expectation that the item exists.
        const int i = s().DBPlanner2->findItem(QVariant(double(id)));
        return i < 0 ? nullptr : &s().DBPlanner2->item(i);
    }
    int itemIndex(qint64 id) { return s().DBPlanner2->findItem(QVariant(double(id))); }
    // Picks a production line the way a user would. QComboBox::setCurrentIndex emits no activated
    // signal, so it is emitted here by hand to run the screen's line-change handling.
    void escolheLinha(int linha)
    {
        const int row = s().Q_Empresa->findRow(QStringLiteral("ID_LINHA_PRODUCAO"), {db::Variant(linha)});
        // A line id missing from the user's lines stops the test at once, so the combo box never
        // gets an index of -1.
        ASSERT_GE(row, 0) << linha;
        s().DBLookupComboBox1->setCurrentIndex(row);
        Q_EMIT s().DBLookupComboBox1->activated(row);
    }
    QDate dataNoBanco(qint64 id)
    {
        // Reads the stored scheduling date straight from the table. A move is therefore checked
        // against what was written, not only against the planner item.
        return shared()
            .scalar(QStringLiteral("SELECT data_programacao FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = :id"),
                    {{QStringLiteral("id"), id}})
            .toDateTime()
            .date();
    }

    // The order editor opens on the current order (modally); it is left at once.
    void esperaEditor()
    {
        // The expectation has to be registered before the action that opens the editor modally.
        // The handler checks the detail form's query is in Edit state, then clicks its exit button
        // so the modal loop ends and the test goes on.
        dlg.expectModal([this](QDialog&) {
            EXPECT_EQ(s().F_ProgramacaoOrdemProducaoDetalhe->MainTable->state(), db::Query::State::Edit);
            s().F_ProgramacaoOrdemProducaoDetalhe->B_Sair->click();
        });
    }

    test::ScriptedDialogs dlg; // every message must be expected
    // Session shared by the fixture helpers, opened in SetUp and released in TearDown after the
    // screen.
    std::unique_ptr<db::Database> shared_;
    std::unique_ptr<TF_ProgramacaoOrdemProducao> screen_;
};

} // namespace

TEST_F(ListaTest, LinesOfTheUserAndParametersOfTheFirstLine)
{
    test::addOrder(shared(), test::ordem(1, 20, QDate(2026, 3, 10)));
    TF_ProgramacaoOrdemProducao& t = abre(QDate(2026, 3, 10));
    EXPECT_EQ(t.windowTitle(), QStringLiteral("Programação de Produção"));
    // Active lines the user may use, of the current company first, then by name.
    QStringList linhas;
    for (int i = 0; i < t.DBLookupComboBox1->count(); ++i) linhas << t.DBLookupComboBox1->itemText(i);
    // The expected order puts the company's three lines before line "DESOSSA DOIS", as the comment
    // above describes. The combo box starts on the first entry.
    EXPECT_EQ(linhas, (QStringList{"DESOSSA UM", "INDUSTRIALIZADOS UM", "MIÚDOS UM", "DESOSSA DOIS"}));
    EXPECT_EQ(t.DBLookupComboBox1->currentText(), QStringLiteral("DESOSSA UM"));
    EXPECT_EQ(t.Q_Parametros->fieldByName(QStringLiteral("DIAS_LIMITE_PROD_RETROATIVA")).asInteger(), 3);

    // Another company's line: its orders, but the first line's company parameters stay.
    escolheLinha(20);
    EXPECT_EQ(t.Q_Empresa->fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asInteger(), 20);
    EXPECT_EQ(ids(), QList<qint64>{1});
    EXPECT_EQ(t.Q_Parametros->fieldByName(QStringLiteral("DIAS_LIMITE_PROD_RETROATIVA")).asInteger(), 3);
    EXPECT_EQ(t.Q_Parametros->fieldByName(QStringLiteral("USA_ORDEM_PRODUCAO_GENERICA")).asInteger(), 0);
    EXPECT_FALSE(t.PageControl1->isTabVisible(t.PageControl1->indexOf(t.TabGenerica)));
    EXPECT_EQ(t.Q_Parametros->paramByName(QStringLiteral("CODIGO_EMPRESA")).asInteger(), 1);
}

TEST_F(ListaTest, UserWithoutLinesGetsAnEmptyList)
{
    test::addOrder(shared(), test::ordem(1, 10, QDate(2026, 3, 10)));
    // With every user-to-line link removed, the user has no lines at all.
    shared().exec(QStringLiteral("DELETE FROM olven_pcp.usuario_linha_producao"));
    TF_ProgramacaoOrdemProducao& t = abre(QDate(2026, 3, 10));
    EXPECT_EQ(t.DBLookupComboBox1->count(), 0);
    // The query is opened even with no line chosen. It stays active but empty, so the planner has
    // no items and "Altera" has no current order.
    EXPECT_TRUE(t.MainTable->active());
    EXPECT_TRUE(t.MainTable->isEmpty());
    EXPECT_EQ(t.DBPlanner2->itemCount(), 0);
    EXPECT_FALSE(t.B_Altera->isEnabled());
}

TEST_F(ListaTest, BaseDateOf31MarchCoversEndOfFebruaryToEndOfApril)
{
    // Around a base date of 31 March the list should cover 28 February to 30 April. The two dates
    // just outside that range check both ends.
    const QDate dias[] = {{2026, 2, 27}, {2026, 2, 28}, {2026, 3, 31}, {2026, 4, 30}, {2026, 5, 1}};
    for (int i = 0; i < 5; ++i) test::addOrder(shared(), test::ordem(i + 1, 10, dias[i]));
    test::addOrder(shared(), test::ordem(9, 11, QDate(2026, 3, 31))); // another line
    TF_ProgramacaoOrdemProducao& t = abre(QDate(2026, 3, 31));

    // Only ids 2, 3 and 4, dated 28/02, 31/03 and 30/04, fall inside the range. Ids 1 and 5 lie
    // just outside it, and 9 is on another line.
    EXPECT_EQ(ids(), (QList<qint64>{2, 3, 4}));
    EXPECT_EQ(t.MainTable->paramByName(QStringLiteral("TIPO")).asString(), QStringLiteral("P"));
    // The planner shows February (the month before) onwards, the day before the base date first.
    EXPECT_EQ(t.DBWeekSource1->month(), 2);
    EXPECT_EQ(t.DBWeekSource1->year(), 2026);
    // The planner starts its source at the month before the base date, here February. It then
    // scrolls so the first visible column is the base date minus one day, here 30 March.
    EXPECT_EQ(t.DBPlanner2->dateOfColumn(t.DBPlanner2->firstVisibleColumn()), QDate(2026, 3, 30));
    EXPECT_EQ(t.DBPlanner2->itemCount(), 3);
    EXPECT_EQ(t.DBPlanner2->dayNames().first(), QStringLiteral("Domingo"));

    // Any other base date: the first visible column is the day before it.
    for (const QDate base : {QDate(2026, 4, 15), QDate(2026, 7, 1), QDate(2026, 3, 1), QDate(2025, 12, 31)}) {
        t.cxDatePeriodo->setValue(base);
        t.B_LocalizaClick();
        EXPECT_EQ(t.DBPlanner2->dateOfColumn(t.DBPlanner2->firstVisibleColumn()), base.addDays(-1)) << base.toString().toStdString();
    }
}

TEST_F(ListaTest, OrdersOfADayTakePositionsMotherFirst)
{
    const QDate dia(2026, 3, 18);
    // The fourth argument of test::ordem is the priority, so order 31 has priority 5 and order 32
    // has priority 2.
    test::addOrder(shared(), test::ordem(31, 10, dia, 5));
    test::addOrder(shared(), test::ordem(32, 10, dia, 2));
    test::addMother(shared(), 7, 10, dia);
    test::addOrder(shared(), test::ordem(33, 10, dia.addDays(1), 9));
    TF_ProgramacaoOrdemProducao& t = abre(dia);

    // Within a day the mother order comes first, then orders by ascending priority: 32 with
    // priority 2 before 31 with priority 5. Order 33 is on the next day and so comes last.
    EXPECT_EQ(ids(), (QList<qint64>{-7, 32, 31, 33}));
    struct Expected {
        qint64 id;
        int position;
        QDate date;
    };
    // Positions count from 0 within each day. Order 33 is alone on its day and so takes position 0
    // again.
    for (const Expected& e : {Expected{7, 0, dia}, Expected{32, 1, dia}, Expected{31, 2, dia}, Expected{33, 0, dia.addDays(1)}}) {
        const ui::PlannerItem* it = item(e.id);
        ASSERT_NE(it, nullptr) << e.id;
        EXPECT_EQ(it->position, e.position) << e.id;
        EXPECT_EQ(it->date, e.date) << e.id;
    }
    // Item text is the OP label with its number, then the process, a blank line, and the
    // description. Mother orders get the "OP Mãe" label.
    EXPECT_EQ(item(7)->text, QStringLiteral("OP Mãe: 7\nProcesso: Desossa\n\nMÃE 7"));
    EXPECT_EQ(item(32)->text, QStringLiteral("OP: 32\nProcesso: Desossa\n\nORDEM 32"));
    // Every branch spells the inputs column the same way.
    EXPECT_NE(t.MainTable->findField(QStringLiteral("POSSUI_INSUMOS")), nullptr);
    EXPECT_EQ(t.MainTable->findField(QStringLiteral("POSSUI_INUSMOS")), nullptr);
}

TEST_F(ListaTest, PlannerColoursByKindOfRow)
{
    const QDate dia(2026, 3, 18);
    struct Row {
        qint64 id;
        int liberado;
        const char* situacao;
        bool processado, fechado;
        QColor color, fontColor;
        bool bold;
    };
    // A default-constructed QColor is invalid. Here it means "no colour set", and for row 46 it
    // means the item keeps the planner's default text colour.
    const QColor none;
    const Row rows[] = {
        {41, 0, "A", false, false, none, QColor(128, 128, 128), true},            // not released: gray
        {42, 1, "A", false, false, QColor(255, 255, 128), QColor(0, 0, 255), true}, // released, active: blue on yellow
        {43, 1, "C", false, false, QColor(255, 255, 128), QColor(0, 0, 0), true},   // concluded: black
        {44, 1, "P", true, false, QColor(207, 251, 200), QColor(255, 0, 0), false}, // processed, paused: red on green
        {45, 1, "A", true, true, QColor(207, 251, 200), QColor(0, 128, 0), false},  // closed: green
        {46, 1, "W", false, false, QColor(255, 255, 128), none, true},             // awaiting approval: default text
    };
    for (const Row& r : rows) {
        test::Order o = test::ordem(r.id, 10, dia);
        o.liberado = r.liberado;
        o.situacao = QString::fromLatin1(r.situacao);
        test::addOrder(shared(), o);
        // An order counts as processed through a product item and a gross requirement marked
        // processed. The same number is reused as the key of both rows and of the order, so each
        // row links to the one above it.
        if (r.processado) {
            shared().exec(QStringLiteral("INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, "
                                         "sequencial_produto) VALUES (:id, :id, 1); "),
                          {{QStringLiteral("id"), r.id}});
            shared().exec(QStringLiteral("INSERT INTO olven_pcp.necessidade_bruta (id_necessidade_bruta, id_item_tabela_pcp, "
                                         "codigo_material, processado) VALUES (:id, :id, 1, 1)"),
                          {{QStringLiteral("id"), r.id}});
        }
        // Closing only needs a closing timestamp and a user on the order row.
        if (r.fechado)
            shared().exec(QStringLiteral("UPDATE olven_pcp.tabela_pcp SET data_fechamento = localtimestamp(0), "
                                         "usuario_fechamento = 'X' WHERE id_tabela_pcp = :id"),
                          {{QStringLiteral("id"), r.id}});
    }
    // A mother order on the same day. It is checked separately below because its colours and
    // read-only flag follow other rules.
    test::addMother(shared(), 40, 10, dia);
    abre(dia);

    for (const Row& r : rows) {
        const ui::PlannerItem* it = item(r.id);
        ASSERT_NE(it, nullptr) << r.id;
        EXPECT_EQ(it->color, r.color) << r.id;
        EXPECT_EQ(it->fontColor, r.fontColor) << r.id;
        EXPECT_EQ(it->font.bold(), r.bold) << r.id;
        // Every kind of row uses a 7-point font. Bold marks the rows that are not processed.
        EXPECT_EQ(it->font.pointSize(), 7) << r.id;
        EXPECT_FALSE(it->readOnly) << r.id;
    }
    const ui::PlannerItem* mae = item(40);
    ASSERT_NE(mae, nullptr);
    // The mother order has no background colour, only its own font colour.
    EXPECT_FALSE(mae->color.isValid());
    EXPECT_EQ(mae->fontColor, QColor(255, 143, 32));
    EXPECT_TRUE(mae->font.bold());
    EXPECT_TRUE(mae->readOnly) << "a mother order is not moved by dragging";
}

TEST_F(ListaTest, MotherOrderRowDisablesTheOrderCommands)
{
    const QDate dia(2026, 3, 18);
    test::addOrder(shared(), test::ordem(51, 10, dia));
    test::addMother(shared(), 5, 10, dia);
    TF_ProgramacaoOrdemProducao& t = abre(dia);
    // The commands that act on a single plain order. With the mother order current, each of them
    // must be refused by comandoPermitido and also shown disabled.
    const QList<QAbstractButton*> comandos{t.b_copiar, t.B_Print, t.B_Insumos, t.B_Encerrar, t.b_fechar, t.btnLiberarOP};

    // Selecting in the planner moves the list's current row. The assertion below checks that the
    // row really is the mother order before the buttons are judged.
    t.DBPlanner2->setSelectedItem(itemIndex(5));
    ASSERT_EQ(t.MainTable->fieldByName(QStringLiteral("TABELA_MAE")).asInteger(), 1);
    for (QAbstractButton* b : comandos) {
        EXPECT_FALSE(t.comandoPermitido(b)) << b->objectName().toStdString();
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    }
    // The print menu entry follows the same rule as the print button.
    EXPECT_FALSE(t.Imprime1->isEnabled());

    t.DBPlanner2->setSelectedItem(itemIndex(51));
    ASSERT_EQ(t.MainTable->fieldByName(QStringLiteral("ID_TABELA_PCP")).asInteger(), 51);
    for (QAbstractButton* b : comandos) {
        // The release acts on marked orders: nothing is marked here.
        if (b != t.btnLiberarOP) {
            EXPECT_TRUE(t.comandoPermitido(b)) << b->objectName().toStdString();
        }
    }
    EXPECT_FALSE(t.comandoPermitido(t.btnLiberarOP));
    // When the row changes, the enabled state of the buttons is refreshed as well as
    // comandoPermitido's answer.
    EXPECT_TRUE(t.B_Print->isEnabled());
    EXPECT_TRUE(t.Imprime1->isEnabled());
    EXPECT_TRUE(t.b_copiar->isEnabled());
    EXPECT_TRUE(t.B_Encerrar->isEnabled());
    EXPECT_TRUE(t.b_fechar->isEnabled());
    EXPECT_TRUE(t.B_Insumos->isEnabled());
    // A new mother order can always be made; the theoretical consumption is off by configuration;
    // nothing is marked for a release.
    EXPECT_TRUE(t.btnOPMae->isEnabled());
    // SpeedButton1 stays disabled here. The comment above ties this to the configuration; the
    // toolbar test later enables theoretical consumption and expects the button to be visible.
    for (QAbstractButton* b : {t.btnLiberarOP, t.SpeedButton1})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
}

TEST_F(ListaTest, IndustrializedLineSwitchesTabsAndUsesThePeriod)
{
    const QDate dia(2026, 3, 18);
    test::addOrder(shared(), test::ordem(61, 10, dia));
    for (int i = 0; i < 4; ++i) test::addOrder(shared(), test::ordem(71 + i, 12, dia.addDays(i * 5), 1));
    test::addMother(shared(), 8, 12, dia.addDays(5));
    TF_ProgramacaoOrdemProducao& t = abre(dia);
    const int abaProgramada = t.PageControl1->indexOf(t.TabProgramada);
    const int abaIndustrializados = t.PageControl1->indexOf(t.TabIndustrializados);
    EXPECT_FALSE(t.PageControl1->isTabVisible(abaIndustrializados));
    // On a scheduled line the closing and release buttons are hidden. isVisibleTo is used so the
    // answer does not depend on whether the window is shown.
    EXPECT_FALSE(t.B_Encerrar->isVisibleTo(&t));
    EXPECT_FALSE(t.btnLiberarOP->isVisibleTo(&t));

    t.edtDataInicio->setValue(dia.addDays(2));
    t.edtDataFinal->setValue(dia.addDays(10));
    escolheLinha(12);
    EXPECT_EQ(t.PageControl1->currentWidget(), t.TabIndustrializados);
    EXPECT_TRUE(t.PageControl1->isTabVisible(abaIndustrializados));
    EXPECT_FALSE(t.PageControl1->isTabVisible(abaProgramada));
    for (QWidget* b : {static_cast<QWidget*>(t.B_Encerrar), static_cast<QWidget*>(t.B_Insumos),
                       static_cast<QWidget*>(t.b_fechar), static_cast<QWidget*>(t.btnLiberarOP)})
        EXPECT_TRUE(b->isVisibleTo(&t)) << b->objectName().toStdString();
    // The period rules the list: orders of the 23rd and the 28th, and the mother order of the 23rd.
    EXPECT_EQ(ids(), (QList<qint64>{-8, 72, 73}));
    EXPECT_EQ(t.MainTable->paramByName(QStringLiteral("DATA_INICIO")).asDateTime().date(), dia.addDays(2));
    // The industrialized list does not feed the planner, so it has no items even though rows were
    // found.
    EXPECT_EQ(t.DBPlanner2->itemCount(), 0) << "the planner's source is off";
    // Unlike the scheduled list, the industrialized list is left in Edit state after opening. This
    // fits its editable grid, which has a check box column.
    EXPECT_EQ(t.MainTable->state(), db::Query::State::Edit);
    // The industrialized branch's own columns.
    t.MainTable->locate(QStringLiteral("ID_TABELA_PCP"), db::Variant(72));
    // These columns exist only in the industrialized branch. A blank process and "-" for inputs
    // are the expected values for a seeded order with no items.
    EXPECT_EQ(t.MainTable->fieldByName(QStringLiteral("SITUACAO_TABELA_PCP")).asString(), QStringLiteral("Programada"));
    EXPECT_EQ(t.MainTable->fieldByName(QStringLiteral("PROCESSO")).asString(), QString());
    EXPECT_EQ(t.MainTable->fieldByName(QStringLiteral("DESC_POSSUI_INSUMOS")).asString(), QStringLiteral("-"));

    // The first row is the mother order: no order command applies to it.
    t.B_LocalizaClick();
    EXPECT_EQ(ids().first(), -8);
    EXPECT_FALSE(t.comandoPermitido(t.B_Encerrar));
    EXPECT_FALSE(t.comandoPermitido(t.btnLiberarOP));

    // Extending the end of the period to base+20 brings in order 74 at base+15.
    t.edtDataFinal->setValue(dia.addDays(20));
    t.B_LocalizaClick();
    EXPECT_EQ(ids(), (QList<qint64>{-8, 72, 73, 74}));

    escolheLinha(10);
    EXPECT_EQ(t.PageControl1->currentWidget(), t.TabProgramada);
    EXPECT_FALSE(t.PageControl1->isTabVisible(t.PageControl1->indexOf(t.TabGenerica)));
    EXPECT_TRUE(t.PageControl1->isTabVisible(abaProgramada));
    EXPECT_FALSE(t.PageControl1->isTabVisible(abaIndustrializados));
    EXPECT_FALSE(t.B_Encerrar->isVisibleTo(&t));
    EXPECT_FALSE(t.btnLiberarOP->isVisibleTo(&t));
    EXPECT_EQ(ids(), QList<qint64>{61});
    EXPECT_EQ(t.DBPlanner2->itemCount(), 1);
    EXPECT_EQ(t.MainTable->state(), db::Query::State::Browse);
}

TEST_F(ListaTest, GenericTabListsUnscheduledOrdersOfTheChosenSituation)
{
    const QDate dia(2026, 3, 18);
    test::addOrder(shared(), test::ordem(81, 10, dia));
    // An invalid QDate seeds an order with no scheduling date. Only such orders belong to the
    // generic tab.
    test::addOrder(shared(), test::ordem(82, 10, QDate()));
    test::Order concluida = test::ordem(83, 10, QDate());
    concluida.situacao = QStringLiteral("C");
    test::addOrder(shared(), concluida);
    test::Order pausa = test::ordem(84, 10, QDate());
    pausa.situacao = QStringLiteral("P");
    test::addOrder(shared(), pausa);
    // An unscheduled order on another line. It must never appear, whatever situation is chosen.
    test::addOrder(shared(), test::ordem(85, 11, QDate())); // another line
    // The generic tab is offered only when the company parameters enable generic production
    // orders.
    shared().exec(QStringLiteral("UPDATE olven_pcp.parametros SET usa_ordem_producao_generica = 1 WHERE codigo_empresa = 1"));
    TF_ProgramacaoOrdemProducao& t = abre(dia);

    // The list opens on the planner; the generic tab is there to be chosen.
    EXPECT_TRUE(t.PageControl1->isTabVisible(t.PageControl1->indexOf(t.TabGenerica)));
    EXPECT_EQ(t.PageControl1->currentWidget(), t.TabProgramada);
    // Until the generic tab is chosen, the list holds only scheduled orders, here 81.
    EXPECT_EQ(ids(), QList<qint64>{81});
    t.PageControl1->setCurrentWidget(t.TabGenerica);
    EXPECT_EQ(t.PageControl1->currentWidget(), t.TabGenerica);
    // Switching tabs requeries with TIPO "G". Only unscheduled orders of the default situation
    // remain, here 82.
    EXPECT_EQ(t.MainTable->paramByName(QStringLiteral("TIPO")).asString(), QStringLiteral("G"));
    EXPECT_EQ(ids(), QList<qint64>{82});
    t.B_LocalizaClick();
    EXPECT_EQ(t.PageControl1->currentWidget(), t.TabGenerica);
    EXPECT_EQ(ids(), QList<qint64>{82});

    struct Case {
        QRadioButton* radio;
        qint64 id;
        QColor color;
    };
    // Each radio button picks a situation and refreshes the list. Completed orders show in black,
    // paused ones in red and active ones in blue. The last case brings the list back to order 82
    // for the checks that follow.
    for (const Case& c : {Case{t.RadioButton2, 83, QColor(0, 0, 0)}, Case{t.RadioButton3, 84, QColor(255, 0, 0)},
                          Case{t.RadioButton1, 82, QColor(0, 0, 255)}}) {
        c.radio->click();
        EXPECT_EQ(t.PageControl1->currentWidget(), t.TabGenerica) << "the refresh keeps the generic tab";
        EXPECT_EQ(ids(), QList<qint64>{c.id});
        const QModelIndex cell = t.cxGrid1DBTableView1->model()->index(0, 0);
        EXPECT_EQ(cell.data(Qt::ForegroundRole).value<QBrush>().color(), c.color) << c.id;
    }
    // The first grid column holds the order number.
    EXPECT_EQ(t.cxGrid1DBTableView1->model()->data(t.cxGrid1DBTableView1->model()->index(0, 0)).toString(),
              QStringLiteral("82"));

    // A double click in the grid clicks "Altera" while it is enabled.
    QSignalSpy altera(t.B_Altera, &QAbstractButton::clicked);
    esperaEditor();
    // A double click while "Altera" is enabled clicks it, which opens the editor that esperaEditor
    // dismisses. Once the button is disabled, a double click does nothing and needs no dialog.
    t.cxGrid1DBTableView1DblClick();
    EXPECT_EQ(altera.count(), 1);
    t.B_Altera->setEnabled(false);
    t.cxGrid1DBTableView1DblClick();
    EXPECT_EQ(altera.count(), 1);

    // The planner tab lists the scheduled orders.
    t.PageControl1->setCurrentWidget(t.TabProgramada);
    // Returning to the planner tab switches the query back to TIPO "P".
    EXPECT_EQ(t.MainTable->paramByName(QStringLiteral("TIPO")).asString(), QStringLiteral("P"));
    EXPECT_EQ(ids(), QList<qint64>{81});
    t.B_LocalizaClick();
    EXPECT_EQ(t.PageControl1->currentWidget(), t.TabProgramada);
}

TEST_F(ListaTest, DraggingAnItemReschedulesItsOrder)
{
    const QDate dia(2026, 3, 18);
    test::addOrder(shared(), test::ordem(91, 10, dia));
    test::addOrder(shared(), test::ordem(92, 10, dia.addDays(3)));
    // An order of another line on the target day. If it counted, it would take a position in the
    // day the order is dropped on.
    test::addOrder(shared(), test::ordem(93, 11, dia.addDays(3))); // another line, same day
    TF_ProgramacaoOrdemProducao& t = abre(dia);

    // Drag with the mouse from the 18th to the 21st.
    ui::WeekPlanner* p = t.DBPlanner2;
    // Drag start and target are computed from the planner's own geometry: the item's rectangle and
    // the cell of row 0 on base+3.
    const QPoint from = p->itemRect(itemIndex(91)).center();
    const QPoint to = p->cellRect(dia.addDays(3), 0).center();
    QWidget* vp = p->viewport();
    auto send = [vp](QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
        // Events go to the viewport, which receives the planner's mouse input. The buttons
        // argument carries the held state: the left button is down for the press and moves, and
        // nothing is held on release.
        QMouseEvent e(type, QPointF(at), vp->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // A short move away from the press point comes before the move to the target, so the planner
    // sees a drag begin before the drop.
    send(QEvent::MouseMove, from + QPoint(20, 0), Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);

    EXPECT_EQ(dataNoBanco(91), dia.addDays(3));
    EXPECT_EQ(item(91)->date, dia.addDays(3));
    // Where the refresh puts it: the other order of the line that day has a higher number (the
    // order of another line is no row of this list).
    EXPECT_EQ(item(91)->position, 0);
    EXPECT_EQ(item(92)->position, 1);
    // The move is written and the query returned to Browse with nothing pending, and no message
    // was shown.
    EXPECT_FALSE(t.MainTable->updatesPending());
    EXPECT_EQ(t.MainTable->state(), db::Query::State::Browse);
    EXPECT_TRUE(dlg.messages().empty());

    // The line was deactivated meanwhile: the move is refused and the order keeps its date.
    shared().exec(QStringLiteral("UPDATE olven_pcp.linha_producao SET ativa = 0 WHERE id_linha_producao = 10"));
    // The message expectation is registered before the move that triggers it. dlg.verify then
    // checks it was actually shown.
    dlg.expectMessage(ui::MsgType::Error, QStringLiteral("ATENÇÃO: A linha de produção informada está desativada !"));
    // moveItem returns false when the move is refused. The stored date, the planner item and the
    // current row all stay on base+3.
    EXPECT_FALSE(p->moveItem(itemIndex(92), dia.addDays(5), 0));
    dlg.verify();
    EXPECT_EQ(dataNoBanco(92), dia.addDays(3));
    EXPECT_EQ(item(92)->date, dia.addDays(3));
    EXPECT_EQ(t.MainTable->fieldByName(QStringLiteral("DATA_PROGRAMACAO")).asDateTime().date(), dia.addDays(3));
    EXPECT_EQ(t.MainTable->state(), db::Query::State::Browse);
    EXPECT_FALSE(t.MainTable->updatesPending());
}

// A moved order stands where the next refresh will show it, on its new day and on the old one:
// what the planner shows after the drop is what stays.
TEST_F(ListaTest, MovedOrderStandsWhereTheRefreshPutsIt)
{
    const QDate a(2026, 3, 18), b(2026, 3, 20);
    test::addOrder(shared(), test::ordem(156, 10, a, 1));
    test::addOrder(shared(), test::ordem(151, 10, a, 2));
    test::addOrder(shared(), test::ordem(152, 10, b, 1));
    test::addOrder(shared(), test::ordem(153, 10, b, 3));
    // Eight orders of another line on the target day. If they counted, the moved order would land
    // far below its real position.
    for (qint64 id = 160; id < 168; ++id) test::addOrder(shared(), test::ordem(id, 11, b)); // another line
    test::addMother(shared(), 9, 10, b);
    TF_ProgramacaoOrdemProducao& t = abre(a);
    auto posicoes = [&] {
        QMap<qint64, QPair<QDate, int>> out;
        for (const ui::PlannerItem& it : t.DBPlanner2->items()) out.insert(it.key.toLongLong(), {it.date, it.position});
        return out;
    };
    using P = QPair<QDate, int>;
    // Order 156 has priority 1 and 151 priority 2 on day a. On day b the mother order 9 comes
    // first, then 152 with priority 1 and 153 with priority 3.
    EXPECT_EQ(posicoes(), (QMap<qint64, P>{{156, {a, 0}}, {151, {a, 1}}, {9, {b, 0}}, {152, {b, 1}}, {153, {b, 2}}}));

    // Dropped in the tenth row of the 20th: it goes between the orders of priority 1 and 3.
    ASSERT_TRUE(t.DBPlanner2->moveItem(itemIndex(156), b, 9));
    EXPECT_EQ(dataNoBanco(156), b);
    const QMap<qint64, P> depois{{151, {a, 0}}, {9, {b, 0}}, {152, {b, 1}}, {156, {b, 2}}, {153, {b, 3}}};
    EXPECT_EQ(posicoes(), depois);
    t.B_LocalizaClick();
    // The refresh must give the same positions, so the planner's arrangement right after the drop
    // already matches the query order.
    EXPECT_EQ(posicoes(), depois) << "the refresh shows the same";

    // A second move within the day, to the top: the priorities decide again.
    ASSERT_TRUE(t.DBPlanner2->moveItem(itemIndex(153), b, 0));
    EXPECT_EQ(posicoes(), depois);
    t.B_LocalizaClick();
    EXPECT_EQ(posicoes(), depois);
    EXPECT_TRUE(dlg.messages().empty());
}

TEST_F(ListaTest, PlannerSelectionOpensAndFollowsTheRefresh)
{
    const QDate dia(2026, 3, 18);
    test::addOrder(shared(), test::ordem(101, 10, dia));
    test::addOrder(shared(), test::ordem(102, 10, dia, 2));
    TF_ProgramacaoOrdemProducao& t = abre(dia);
    QSignalSpy altera(t.B_Altera, &QAbstractButton::clicked);

    // Key presses go to the widget with focus, so the planner is given focus first.
    t.DBPlanner2->setFocus();
    t.DBPlanner2->setSelectedItem(itemIndex(101));
    // The Down key moves the selection from 101 to 102, the next item of the same day, and the
    // list's current row follows.
    QTest::keyClick(t.DBPlanner2, Qt::Key_Down);
    EXPECT_EQ(t.MainTable->fieldByName(QStringLiteral("ID_TABELA_PCP")).asInteger(), 102);
    esperaEditor();
    // Return opens the editor through "Altera". Afterwards the current row is still order 102.
    QTest::keyClick(t.DBPlanner2, Qt::Key_Return);
    EXPECT_EQ(altera.count(), 1);
    EXPECT_EQ(t.MainTable->fieldByName(QStringLiteral("ID_TABELA_PCP")).asInteger(), 102) << "back on the order";
    esperaEditor();
    // A double click on another item both selects it and opens the editor, so "Altera" fires a
    // second time and the current row becomes 101.
    QTest::mouseDClick(t.DBPlanner2->viewport(), Qt::LeftButton, {},
                       t.DBPlanner2->itemRect(itemIndex(101)).center());
    EXPECT_EQ(altera.count(), 2);
    EXPECT_EQ(t.MainTable->fieldByName(QStringLiteral("ID_TABELA_PCP")).asInteger(), 101);
}

TEST_F(ListaTest, FailedRefreshStillClearsTheOpeningFlag)
{
    test::addOrder(shared(), test::ordem(111, 10, QDate(2026, 3, 18)));
    TF_ProgramacaoOrdemProducao& t = abre(QDate(2026, 3, 18));
    // Dropping a database function the list query uses makes the next refresh fail with a
    // DatabaseError.
    shared().exec(QStringLiteral("DROP FUNCTION pkg_historico_horas_tabela_pcp.situacao_historico(numeric)"));
    EXPECT_THROW(t.B_LocalizaClick(), db::DatabaseError);
    // The flag that is set while the query opens must be cleared even when the refresh throws.
    EXPECT_FALSE(t.vAbrindoQuery);
}

TEST_F(ListaTest, LineFieldLockedWhileAnOrderIsEdited)
{
    test::addOrder(shared(), test::ordem(121, 10, QDate(2026, 3, 18)));
    TF_ProgramacaoOrdemProducao& t = abre(QDate(2026, 3, 18));
    ASSERT_NE(t.F_ProgramacaoOrdemProducaoDetalhe, nullptr);
    // The screen's line field and search button are the same objects as the detail form's, so
    // locking them on the screen locks them in the editor too.
    ASSERT_EQ(t.DBEdit6, t.F_ProgramacaoOrdemProducaoDetalhe->DBEdit6);
    ASSERT_EQ(t.b_linha, t.F_ProgramacaoOrdemProducaoDetalhe->b_linha);
    QLineEdit& linha = *t.DBEdit6;
    QAbstractButton& busca = *t.b_linha;

    // Editing an existing order locks its line. Cancelling unlocks it, and appending a new order
    // leaves it open so the line can be chosen.
    t.MainTable->edit();
    EXPECT_TRUE(linha.isReadOnly());
    EXPECT_FALSE(busca.isEnabled());
    t.MainTable->cancel();
    EXPECT_FALSE(linha.isReadOnly());
    EXPECT_TRUE(busca.isEnabled());
    t.MainTable->append();
    EXPECT_FALSE(linha.isReadOnly()) << "a new order chooses its line";
    t.MainTable->cancel();
}

TEST_F(ListaTest, ProductionAndConcludedItemsOfTheCurrentOrder)
{
    const QDate dia(2026, 3, 18);
    test::addOrder(shared(), test::ordem(131, 10, dia));
    test::addOrder(shared(), test::ordem(132, 10, dia, 2));
    // Order 131 gets an item with situation "A" and two input lots weighing 12.5 and 99, only the
    // first marked as production. Order 132 gets one item with situation "C".
    shared().execScript(QStringLiteral(
        "INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao, "
        "tipo_unidade_medida) VALUES (1, 131, 1, 'A', 'P'), (2, 132, 1, 'C', 'U');"
        "INSERT INTO olven_pcp.lote_entrada (id_tabela_pcp, id_item_tabela_pcp, sequencial_produto, producao, peso) "
        "VALUES (131, 1, 1, 1, 12.5), (131, 1, 1, 0, 99)"));
    TF_ProgramacaoOrdemProducao& t = abre(dia);
    ASSERT_TRUE(t.MainTable->locate(QStringLiteral("ID_TABELA_PCP"), db::Variant(131)));
    EXPECT_TRUE(t.VerificaProducao());
    // Only the lot marked as production counts, so the quantity produced is 12.5, not 111.5.
    EXPECT_DOUBLE_EQ(t.qryQtde_Produzida->fieldByName(QStringLiteral("QTDE_PRODUZIDA")).asFloat(), 12.5);
    // Order 131 gives false and order 132, whose only item has situation "C" and unit "U", gives
    // true.
    EXPECT_FALSE(t.VerificaItensPC());
    ASSERT_TRUE(t.MainTable->locate(QStringLiteral("ID_TABELA_PCP"), db::Variant(132)));
    EXPECT_FALSE(t.VerificaProducao());
    EXPECT_TRUE(t.VerificaItensPC());
}

TEST_F(ListaTest, TextsFollowTheLanguage)
{
    TF_ProgramacaoOrdemProducao& t = abre(QDate(2026, 3, 18));
    struct Case {
        int language;
        const char *title, *tab, *day, *close, *release;
    };
    const Case cases[] = {
        {ui::English, "Production Scheduling", "Scheduled", "Sunday", "&Close", "&Release P.O."},
        {ui::Spanish, "Programación de Producción", "Programadas", "Domingo", "&Cerrar", "&Liberar OP"},
        {ui::Portuguese, "Programação de Produção", "Programadas", "Domingo", "&Fechar", "&Liberar OP"},
    };
    for (const Case& c : cases) {
        // The language is changed while the screen is open, so every text below has to be updated
        // in place. The last case leaves the global language in Portuguese for the tests that
        // follow.
        ui::LanguageDispatcher::global().setActiveLanguage(c.language);
        EXPECT_EQ(t.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(t.PageControl1->tabText(t.PageControl1->indexOf(t.TabProgramada)), QString::fromUtf8(c.tab));
        EXPECT_EQ(t.DBPlanner2->dayNames().first(), QString::fromUtf8(c.day));
        // The close button's caption is translated but keeps the stage of the current order. Here
        // that is the plain "Close" form.
        EXPECT_EQ(t.b_fechar->text(), QString::fromUtf8(c.close)) << "the caption keeps the order's stage";
        EXPECT_EQ(t.btnLiberarOP->text(), QString::fromUtf8(c.release));
    }
    EXPECT_EQ(t.estadoBotaoFechar(), TF_ProgramacaoOrdemProducao::EstadoFechar::Fechar);
}

// Every caption of the tool bar fits its button in every language, buttons side by side; the
// English list is rendered to a PNG file in the build folder (looked at by eye).
TEST_F(ListaTest, ToolbarCaptionsFitInEveryLanguage)
{
    const QDate dia(2026, 3, 18);
    test::addOrder(shared(), test::ordem(141, 10, dia));
    // Every button of the list shown, "Gerar Consumo" included.
    shared().exec(QStringLiteral("INSERT INTO olven.config_olven (id_config_olven, gerar_consumo_teorico) VALUES (1, 1) "
                                 "ON CONFLICT (id_config_olven) DO UPDATE SET gerar_consumo_teorico = 1"));
    // Opened in each language, and switched to each language while open.
    for (int language : {ui::English, ui::Spanish, ui::Portuguese}) {
        ui::LanguageDispatcher::global().setActiveLanguage(language);
        // A new screen in each language checks the captions as built at opening. abre destroys the
        // previous screen each time.
        TF_ProgramacaoOrdemProducao& t = abre(dia);
        ASSERT_TRUE(t.btnOPMae->isVisible());
        ASSERT_TRUE(t.SpeedButton1->isVisible());
        EXPECT_EQ(test::toolbarFaults(t), QStringList()) << "opened in language " << language;
    }
    // The last screen opened, in Portuguese, is now switched through every language. The loop ends
    // on English, which is why the caption below is English.
    TF_ProgramacaoOrdemProducao& t = s();
    for (int language : {ui::English, ui::Spanish, ui::Portuguese, ui::English}) {
        ui::LanguageDispatcher::global().setActiveLanguage(language);
        QCoreApplication::processEvents();
        EXPECT_EQ(test::toolbarFaults(t), QStringList()) << "switched to language " << language;
    }
    EXPECT_EQ(t.btnOPMae->text(), QStringLiteral("N&ew Mother P.O."));
    // A line of another kind shows other buttons: they fit too.
    escolheLinha(12);
    QCoreApplication::processEvents();
    ASSERT_TRUE(t.B_Encerrar->isVisible());
    EXPECT_EQ(test::toolbarFaults(t), QStringList());
    escolheLinha(10);
    QCoreApplication::processEvents();
    EXPECT_EQ(test::toolbarFaults(t), QStringList());
    // The image path is under the build folder given by PCP_BINARY_DIR. The save must succeed.
    EXPECT_TRUE(t.grab().toImage().save(QStringLiteral(PCP_BINARY_DIR "/scheduling_list_en.png")));
    // The global language is put back to Portuguese because the dispatcher outlives this test.
    ui::LanguageDispatcher::global().setActiveLanguage(ui::Portuguese);
}

TEST_F(ListaTest, CloseCaptionFollowsTheOrderStage)
{
    const QDate dia(2026, 3, 18);
    shared().exec(QStringLiteral("UPDATE olven_pcp.linha_producao SET permite_fechar_op_elaboracao = 1 "
                                 "WHERE id_linha_producao = 11"));
    test::addOrder(shared(), test::ordem(141, 10, dia));
    test::addOrder(shared(), test::ordem(142, 10, dia, 2));
    shared().exec(QStringLiteral("UPDATE olven_pcp.tabela_pcp SET data_fechamento = localtimestamp(0) "
                                 "WHERE id_tabela_pcp = 142"));
    // Line 11 closes by closing records: none, in elaboration (open, closed), finished (open, closed).
    struct Case {
        qint64 id;
        const char* tipo;
        bool fechado;
        const char* caption;
    };
    const Case parciais[] = {{151, nullptr, false, "&Fechar Parcial"}, {152, "E", false, "&Fechar Parcial"},
                             {153, "E", true, "&Reabrir Parcial"},     {154, "F", false, "&Fechar"},
                             {155, "F", true, "&Reabrir"}};
    int prioridade = 1;
    for (const Case& c : parciais) {
        test::addOrder(shared(), test::ordem(c.id, 11, dia, prioridade++));
        // Order 151 has no closing records, which is the first case of the comment above.
        if (!c.tipo) continue;
        // Each order with records gets an open "F" record numbered id×10 and a second record
        // numbered id×10+1 with the case's type, closed at 09:00 or left open. For example 153
        // gets 1530 ('F', open) and 1531 ('E', closed).
        shared().exec(QStringLiteral("INSERT INTO olven_pcp.tabela_pcp_encerramento (id_tabela_pcp_encerramento, "
                                     "id_tabela_pcp, tipo_encerramento, data_fechamento) VALUES "
                                     "(:id * 10, :id, 'F', NULL), (:id * 10 + 1, :id, :tipo, :fechamento)"),
                      {{QStringLiteral("id"), c.id},
                       {QStringLiteral("tipo"), QString::fromLatin1(c.tipo)},
                       {QStringLiteral("fechamento"), c.fechado ? db::Variant(QDateTime(dia, QTime(9, 0))) : db::Variant()}});
    }
    TF_ProgramacaoOrdemProducao& t = abre(dia);
    auto caption = [&](qint64 id) {
        EXPECT_TRUE(t.MainTable->locate(QStringLiteral("ID_TABELA_PCP"), db::Variant(id))) << id;
        // The caption is set by an explicit call for the located row. The lambda returns the text
        // that call produced.
        t.setarCaptionBotaoFechar(t.b_fechar);
        return t.b_fechar->text();
    };
    EXPECT_EQ(caption(141), QStringLiteral("&Fechar"));
    EXPECT_EQ(caption(142), QStringLiteral("&Reabrir"));
    // The state follows the last caption set, which was order 142's "Reabrir".
    EXPECT_EQ(t.estadoBotaoFechar(), TF_ProgramacaoOrdemProducao::EstadoFechar::Reabrir);
    escolheLinha(11);
    // Order 151 has no records and 152 has an open elaboration record, so both show "Fechar
    // Parcial"; 153's closed elaboration record gives "Reabrir Parcial". Finished records give the
    // full captions: "Fechar" while open (154), "Reabrir" once closed (155).
    for (const Case& c : parciais) EXPECT_EQ(caption(c.id), QString::fromUtf8(c.caption)) << c.id;
}

// The list's grids exported to both spreadsheet formats: numbers are number cells with the
// column's grouping and decimals, dates date cells, check boxes the numbers 1 and 0.
TEST_F(ListaTest, GridsExportTypedCells)
{
    const QDate dia(2026, 3, 18);
    test::addOrder(shared(), test::ordem(82, 10, QDate()));
    test::addOrder(shared(), test::ordem(71, 12, dia));
    // A quantity with a fractional part. The grid's ",0" format is expected to export as "#,##0"
    // while the cell keeps the value 1234.5.
    shared().exec(QStringLiteral("UPDATE olven_pcp.tabela_pcp SET quantidade = 1234.5 WHERE id_tabela_pcp = 82"));
    // Order 71 gets a scheduling time of 06:30, so the date cell carries a time. Its closing date
    // is set, so the "Encerrada" check box exports as 1.
    shared().exec(QStringLiteral("UPDATE olven_pcp.tabela_pcp SET data_programacao = data_programacao + "
                                 "INTERVAL '6 hours 30 minutes', data_encerramento = data_programacao "
                                 "WHERE id_tabela_pcp = 71"));
    shared().exec(QStringLiteral("UPDATE olven_pcp.parametros SET usa_ordem_producao_generica = 1 WHERE codigo_empresa = 1"));
    TF_ProgramacaoOrdemProducao& t = abre(dia);
    QTemporaryDir dir;
    // Each export expects a save-file dialog answered with the path and then this information
    // message. dlg.verify checks both were shown.
    const QString done = QStringLiteral("Exportação do grid concluída.");
    auto export_ = [&](ui::GridView* grid, const QString& name) {
        const QString path = dir.filePath(name);
        dlg.expectSaveFile(path).expectMessage(ui::MsgType::Information, done);
        ExportaGridExcel(grid->view());
        dlg.verify();
        // The file extension selects the reader, so the same expectations are checked against both
        // formats.
        return path.endsWith(QLatin1String(".xlsx")) ? test::readXlsxCells(path) : test::readXlsCells(path);
    };
    struct Expected {
        const char* ref;
        test::SheetCell::Kind kind;
        const char* text;
        double number;
        const char* format;
    };
    // Text cells are compared by text and every other kind by number within 1e-6. The number
    // format is compared in both cases.
    auto check = [](const test::SheetCells& cells, const std::vector<Expected>& expected, const QString& file) {
        for (const Expected& e : expected) {
            SCOPED_TRACE(file.toStdString() + " " + e.ref);
            ASSERT_TRUE(cells.contains(QString::fromLatin1(e.ref)));
            const test::SheetCell& c = cells[QString::fromLatin1(e.ref)];
            EXPECT_EQ(c.kind, e.kind);
            if (e.kind == test::SheetCell::Text) EXPECT_EQ(c.text, QString::fromUtf8(e.text));
            else EXPECT_NEAR(c.number, e.number, 1e-6);
            EXPECT_EQ(c.format, QString::fromLatin1(e.format));
        }
    };
    const auto N = test::SheetCell::Number;
    const auto T = test::SheetCell::Text;

    // Generic grid: O.P., Data Abertura, Descrição, Família, Quantidade (",0"), Prioridade, ...
    t.PageControl1->setCurrentWidget(t.TabGenerica);
    ASSERT_EQ(ids(), QList<qint64>{82});
    const std::vector<Expected> generica{
        {"A1", T, "O.P.", 0, "General"},
        {"E1", T, "Quantidade", 0, "General"},
        {"A2", N, "", 82, "General"},
        {"C2", T, "ORDEM 82", 0, "General"},
        {"E2", N, "", 1234.5, "#,##0"},
        {"F2", N, "", 1, "General"},
    };
    for (const char* name : {"generica.xlsx", "generica.xls"})
        check(export_(t.cxGrid1DBTableView1, QString::fromLatin1(name)), generica, QString::fromLatin1(name));
    // The column's own format wins over the field's.
    db::QueryModel* m = t.cxGrid1DBTableView1->model();
    // A display format set on the grid column overrides the field's own. ",0.000" is expected to
    // export as "#,##0.000".
    m->setColumnDisplayFormat(m->columnOfField(QStringLiteral("QUANTIDADE")), QStringLiteral(",0.000"));
    for (const char* name : {"decimais.xlsx", "decimais.xls"})
        check(export_(t.cxGrid1DBTableView1, QString::fromLatin1(name)), {{"E2", N, "", 1234.5, "#,##0.000"}},
              QString::fromLatin1(name));

    // Industrialized grid: a check box, O. P., Programação (a date with its time), Descrição, Ent,
    // Saí, Situação, Insumos, Encerrada (a check box), ... (no shifts in this plant)
    t.edtDataInicio->setValue(dia);
    t.edtDataFinal->setValue(dia);
    escolheLinha(12);
    ASSERT_EQ(ids(), QList<qint64>{71});
    // 46099 is the spreadsheet day number of 18/03/2026 and 390/1440 ≈ 0.2708333 is 06:30, giving
    // about 46099.2708333.
    const double programacao = 46099 + (6 * 60 + 30) / 1440.0; // 18/03/2026 06:30
    // Check box columns export as the numbers 0 or 1 with format "0": A2 and E2 are unchecked, I2
    // ("Encerrada") is checked because a closing date was set, and J2 is unchecked.
    const std::vector<Expected> industrializados{
        {"B1", T, "O. P.", 0, "General"},
        {"C1", T, "Programação", 0, "General"},
        {"A2", N, "", 0, "0"},
        {"B2", N, "", 71, "General"},
        {"C2", N, "", programacao, "dd/mm/yyyy hh:mm:ss"},
        {"D2", T, "ORDEM 71", 0, "General"},
        {"E2", N, "", 0, "0"},
        {"H2", T, "-", 0, "General"},
        {"I2", N, "", 1, "0"},
        {"J2", N, "", 0, "0"},
    };
    for (const char* name : {"industrializados.xlsx", "industrializados.xls"})
        check(export_(t.cxGrid2DBBandedTableView1, QString::fromLatin1(name)), industrializados, QString::fromLatin1(name));
}
