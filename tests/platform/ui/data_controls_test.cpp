/*
 * Tests data-aware controls bound to a cached-update query over a produto table: each control
 * shows the current row's field, follows navigation and closing, and writes user changes back to
 * the field. Text controls hold typed input until focus leaves, clearActiveControl runs or the
 * query posts, while clicks and list choices write at once. The tests also cover invalid input,
 * cancel, auto-edit off, read-only fields and a validator whose error goes to a scripted dialog.
 * Each test gets fresh tables and a freshly built screen from SetUp.
 */
#include "platform/db/data_source.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"
#include "platform/ui/data_controls.h"
#include "platform/ui/guard.h"
#include "platform/ui/screen.h"
#include "support/qt_print.h"
#include "support/scripted_dialogs.h"
#include "support/test_database.h"

#include <QApplication>
#include <QLocale>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace pcp;
using db::Query;
using db::Variant;

namespace {

// One row per product; the screen edits the current row with every kind of data-aware control.
class DataControlsTest : public test::DatabaseTest {
protected:
    // The locale is set to Brazilian Portuguese before any control is built, so numbers show and
    // parse with a decimal comma and dot thousands separators.
    void SetUp() override
    {
        test::DatabaseTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // Product 10 has every column filled and product 20 mostly nulls, so moving between them
        // checks both filled and empty display.
        db().execScript(QStringLiteral(
            "create table produto (id numeric(10) primary key, descricao varchar(20), obs text, ativo varchar(1),"
            "  unidade varchar(2), embalagem varchar(10), linha numeric(10), validade timestamp(0), peso numeric(15,3));"
            "create table linha (id numeric(10) primary key, nome varchar(30));"
            "insert into linha values (1, 'Abate'), (2, 'Desossa'), (3, 'Embutidos');"
            "insert into produto values"
            "  (10, 'Picanha', 'linha 1', '1', 'KG', 'Caixa', 2, '2026-03-31', 1234.5),"
            "  (20, 'Linguiça', null, '0', 'PC', null, null, null, null);"));
        qp = std::make_unique<Query>(&db());
        linesp = std::make_unique<Query>(&db());
        ds.setDataSet(qp.get());
        linesDs.setDataSet(linesp.get());
        Query& q = *qp;
        Query& lines = *linesp;
        q.setSql(QStringLiteral("select * from produto order by id"));
        // Posts stay in the query's cache until applyUpdates runs these statements; the update
        // matches the row by :old_id, the id as it was before editing.
        q.setCachedUpdates(true);
        upd.setModifySql(QStringLiteral(
            "update produto set descricao = :descricao, obs = :obs, ativo = :ativo, unidade = :unidade,"
            " embalagem = :embalagem, linha = :linha, validade = :validade, peso = :peso where id = :old_id"));
        upd.setInsertSql(QStringLiteral(
            "insert into produto values (:id, :descricao, :obs, :ativo, :unidade, :embalagem, :linha, :validade, :peso)"));
        q.setUpdateObject(&upd);
        q.open();
        // With this format 1234.5 shows as 1.234,500 under the Brazilian locale.
        q.fieldByName(QStringLiteral("PESO")).setDisplayFormat(QStringLiteral(",0.000"));
        lines.setSql(QStringLiteral("select id, nome from linha order by id"));
        lines.open();
        buildScreen();
    }
    // Destroys the screen before the queries its controls are bound to, then restores the C locale
    // set in SetUp.
    void TearDown() override
    {
        screen.reset();
        qp.reset();
        linesp.reset();
        QLocale::setDefault(QLocale::c());
        test::DatabaseTest::TearDown();
    }

    void buildScreen()
    {
        screen = std::make_unique<ui::Screen>();
        auto* l = new QVBoxLayout(screen.get());
        // Binds any control type to the product data source and a field, adds it to the layout and
        // returns it with the type passed in.
        auto add = [&](auto* w, const char* field) {
            w->setDataSource(&ds);
            w->setDataField(QString::fromUtf8(field));
            l->addWidget(w);
            return w;
        };
        DBEdit1 = add(new ui::DBEdit, "DESCRICAO");
        DBEditPeso = add(new ui::DBEdit, "PESO");
        DBMemo1 = add(new ui::DBMemo, "OBS");
        DBCheckBox1 = new ui::DBCheckBox;
        // The box is ticked when ATIVO is "1" and writes "0" when cleared.
        DBCheckBox1->setValueChecked(QStringLiteral("1"));
        DBCheckBox1->setValueUnchecked(QStringLiteral("0"));
        add(DBCheckBox1, "ATIVO");
        DBRadioGroup1 = new ui::DBRadioGroup;
        // Items and values pair by index: Quilo stores KG and Peça stores PC.
        DBRadioGroup1->setItems({QStringLiteral("Quilo"), QStringLiteral("Peça")});
        DBRadioGroup1->setValues({QStringLiteral("KG"), QStringLiteral("PC")});
        add(DBRadioGroup1, "UNIDADE");
        DBComboBox1 = new ui::DBComboBox;
        DBComboBox1->addItems({QStringLiteral("Caixa"), QStringLiteral("Saco"), QStringLiteral("Bandeja")});
        add(DBComboBox1, "EMBALAGEM");
        DBLookup1 = new ui::DBLookupComboBox;
        // The lookup lists linha rows by NOME and stores the chosen row's ID into LINHA; product
        // 10's LINHA of 2 shows Desossa.
        DBLookup1->setListSource(&linesDs);
        DBLookup1->setKeyField(QStringLiteral("ID"));
        DBLookup1->setListField(QStringLiteral("NOME"));
        add(DBLookup1, "LINHA");
        DBDate1 = add(new ui::DBDateEdit, "VALIDADE");
        // An unbound edit: moving focus here makes the bound control lose focus and write its
        // input.
        Edit1 = new ui::Edit;
        l->addWidget(Edit1);
        screen->show();
        screen->activateWindow();
        // Focus changes and key events need the window to be active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    }

    Query& q() { return *qp; }
    Variant value(const char* field) { return qp->fieldByName(QString::fromUtf8(field)).value(); }
    // Types into whatever widget holds the focus after setFocus, which may be an inner editor of
    // the control.
    void type(QWidget* w, const QString& text)
    {
        w->setFocus();
        QTest::keyClicks(QApplication::focusWidget(), text);
    }

    // Answers message boxes raised during a test and checks the messages expected.
    test::ScriptedDialogs dlg;
    // Built in SetUp, once the database is there.
    std::unique_ptr<Query> qp, linesp;
    db::UpdateSql upd;
    db::DataSource ds, linesDs;
    std::unique_ptr<ui::Screen> screen;
    ui::DBEdit* DBEdit1 = nullptr;
    ui::DBEdit* DBEditPeso = nullptr;
    ui::DBMemo* DBMemo1 = nullptr;
    ui::DBCheckBox* DBCheckBox1 = nullptr;
    ui::DBRadioGroup* DBRadioGroup1 = nullptr;
    ui::DBComboBox* DBComboBox1 = nullptr;
    ui::DBLookupComboBox* DBLookup1 = nullptr;
    ui::DBDateEdit* DBDate1 = nullptr;
    ui::Edit* Edit1 = nullptr;
};

} // namespace

TEST_F(DataControlsTest, EveryControlShowsTheCurrentRecordAndFollowsTheQuery)
{
    EXPECT_EQ(DBEdit1->text(), QStringLiteral("Picanha"));
    EXPECT_EQ(DBEditPeso->text(), QStringLiteral("1.234,500")); // display format while not focused
    // The numeric field is right-aligned, and the edit's maximum length follows descricao's
    // varchar(20).
    EXPECT_EQ(DBEditPeso->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(DBEdit1->maxLength(), 20);
    EXPECT_EQ(DBMemo1->toPlainText(), QStringLiteral("linha 1"));
    EXPECT_TRUE(DBCheckBox1->isChecked());
    EXPECT_EQ(DBRadioGroup1->itemIndex(), 0);
    EXPECT_EQ(DBComboBox1->currentText(), QStringLiteral("Caixa"));
    EXPECT_EQ(DBLookup1->currentText(), QStringLiteral("Desossa"));
    EXPECT_EQ(DBDate1->value(), QDate(2026, 3, 31));

    DBEditPeso->setFocus();
    EXPECT_EQ(DBEditPeso->text(), QStringLiteral("1234,5")); // plain text while editing
    // Moving focus away before navigating brings back the formatted display.
    Edit1->setFocus();

    q().next();
    EXPECT_EQ(DBEdit1->text(), QStringLiteral("Linguiça"));
    EXPECT_TRUE(DBEditPeso->text().isEmpty());
    EXPECT_TRUE(DBMemo1->toPlainText().isEmpty());
    EXPECT_FALSE(DBCheckBox1->isChecked());
    // PC is the second value, index 1; the null fields of product 20 clear the other controls.
    EXPECT_EQ(DBRadioGroup1->itemIndex(), 1);
    EXPECT_TRUE(DBComboBox1->currentText().isEmpty());
    EXPECT_EQ(DBLookup1->currentIndex(), -1);
    EXPECT_TRUE(DBDate1->isEmpty());

    // With the query closed the controls show nothing.
    q().close();
    EXPECT_TRUE(DBEdit1->text().isEmpty());
    EXPECT_FALSE(DBCheckBox1->isChecked());
}

TEST_F(DataControlsTest, TypedTextReachesTheFieldOnExitBeforeTheExitHandlerRuns)
{
    Variant seenByHandler;
    int exits = 0;
    // Runs when focus leaves the edit and records the field value it finds then.
    DBEdit1->onExit = [&](QWidget*) {
        ++exits;
        seenByHandler = value("DESCRICAO");
    };
    DBEdit1->setFocus();
    DBEdit1->selectAll();
    QTest::keyClicks(DBEdit1, QStringLiteral("Alcatra"));
    EXPECT_EQ(q().state(), Query::State::Edit); // the first key put the record into edit
    EXPECT_EQ(value("DESCRICAO").toString(), QStringLiteral("Picanha")); // not yet written
    Edit1->setFocus();
    EXPECT_EQ(exits, 1);
    // The handler saw Alcatra, so the field was written before onExit ran.
    EXPECT_EQ(seenByHandler.toString(), QStringLiteral("Alcatra"));
    EXPECT_EQ(value("DESCRICAO").toString(), QStringLiteral("Alcatra"));
    // post keeps the change in cache; applyUpdates sends it to the database.
    q().post();
    q().applyUpdates();
    EXPECT_EQ(db().scalar(QStringLiteral("select descricao from produto where id = 10")).toString(),
              QStringLiteral("Alcatra"));
}

TEST_F(DataControlsTest, ClearActiveControlWritesTheFieldAndInvalidInputKeepsTheFocus)
{
    DBEditPeso->setFocus();
    DBEditPeso->selectAll();
    QTest::keyClicks(DBEditPeso, QStringLiteral("2,5"));
    // "2,5" parses under the decimal-comma locale to 2.5, and the edit then shows 2,500 with the
    // field's format.
    screen->clearActiveControl();
    EXPECT_DOUBLE_EQ(value("PESO").toDouble(), 2.5);
    EXPECT_EQ(DBEditPeso->text(), QStringLiteral("2,500"));

    DBEditPeso->setFocus();
    DBEditPeso->selectAll();
    QTest::keyClicks(DBEditPeso, QStringLiteral("abc"));
    // "abc" is not a number: clearActiveControl throws, focus stays on the edit and the field
    // keeps 2.5.
    EXPECT_THROW(screen->clearActiveControl(), std::exception);
    EXPECT_EQ(QApplication::focusWidget(), DBEditPeso);
    EXPECT_EQ(DBEditPeso->text(), QStringLiteral("abc")); // the input stays for correction
    EXPECT_DOUBLE_EQ(value("PESO").toDouble(), 2.5);
}

TEST_F(DataControlsTest, PostWritesPendingInputOfTheFocusedControl)
{
    DBMemo1->setFocus();
    // Ctrl+End puts the cursor after "linha 1" so the typed text is appended.
    QTest::keyClick(DBMemo1, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(DBMemo1, QStringLiteral(" e 2"));
    EXPECT_EQ(q().state(), Query::State::Edit);
    q().post(); // the focus never left the memo
    EXPECT_EQ(value("OBS").toString(), QStringLiteral("linha 1 e 2"));
}

TEST_F(DataControlsTest, InvalidPendingInputStopsThePost)
{
    DBEditPeso->setFocus();
    DBEditPeso->selectAll();
    QTest::keyClicks(DBEditPeso, QStringLiteral("x1"));
    // The unparsable text stops the post: the record stays in Edit with the old weight and nothing
    // is cached.
    EXPECT_THROW(q().post(), std::exception);
    EXPECT_EQ(q().state(), Query::State::Edit);
    EXPECT_DOUBLE_EQ(value("PESO").toDouble(), 1234.5);
    EXPECT_FALSE(q().updatesPending());
    EXPECT_EQ(DBEditPeso->text(), QStringLiteral("x1"));
}

TEST_F(DataControlsTest, CancelDropsPendingInput)
{
    DBEdit1->setFocus();
    DBEdit1->selectAll();
    QTest::keyClicks(DBEdit1, QStringLiteral("Maminha"));
    // Cancel drops the record edit and the typed text, so the edit shows Picanha again and leaving
    // it writes nothing.
    q().cancel();
    EXPECT_EQ(DBEdit1->text(), QStringLiteral("Picanha"));
    Edit1->setFocus();
    EXPECT_EQ(q().state(), Query::State::Browse);
    EXPECT_EQ(value("DESCRICAO").toString(), QStringLiteral("Picanha"));
}

TEST_F(DataControlsTest, ClicksWriteAtOnceInEditAndInsertStates)
{
    // Clicking the ticked box puts the record into edit and writes "0" at once.
    DBCheckBox1->click();
    EXPECT_EQ(q().state(), Query::State::Edit);
    EXPECT_EQ(value("ATIVO").toString(), QStringLiteral("0"));
    EXPECT_FALSE(DBCheckBox1->isChecked());
    DBRadioGroup1->button(1)->click();
    EXPECT_EQ(value("UNIDADE").toString(), QStringLiteral("PC"));
    DBComboBox1->setCurrentIndex(2);
    Q_EMIT DBComboBox1->activated(2); // the user's choice from the list
    EXPECT_EQ(value("EMBALAGEM").toString(), QStringLiteral("Bandeja"));
    DBLookup1->setCurrentIndex(2);
    // Index 2 in the lookup is Embutidos, whose ID is 3.
    Q_EMIT DBLookup1->activated(2);
    EXPECT_EQ(value("LINHA").toInt(), 3);
    q().post();

    // The new record starts with null fields, which the controls show as empty.
    q().append();
    q().fieldByName(QStringLiteral("ID")).setValue(30);
    EXPECT_FALSE(DBCheckBox1->isChecked()); // null reads as unticked
    EXPECT_EQ(DBRadioGroup1->itemIndex(), -1);
    EXPECT_EQ(DBLookup1->currentIndex(), -1);
    DBCheckBox1->click();
    EXPECT_EQ(q().state(), Query::State::Insert);
    EXPECT_EQ(value("ATIVO").toString(), QStringLiteral("1"));
    DBRadioGroup1->button(0)->click();
    EXPECT_EQ(value("UNIDADE").toString(), QStringLiteral("KG"));
    DBLookup1->setFocus();
    QTest::keyClick(DBLookup1, Qt::Key_Down); // keyboard choice in a closed list
    EXPECT_EQ(value("LINHA").toInt(), 1);
    // Delete clears the lookup, writing null.
    QTest::keyClick(DBLookup1, Qt::Key_Delete);
    EXPECT_TRUE(value("LINHA").isNull());
    // Text typed into the edit, combo and memo is written as focus moves between them and by the
    // post.
    type(DBEdit1, QStringLiteral("Cupim"));
    type(DBComboBox1, QStringLiteral("Pote"));
    type(DBMemo1, QStringLiteral("novo"));
    DBDate1->setValue(QDate(2026, 12, 1));
    q().post();
    EXPECT_EQ(value("OBS").toString(), QStringLiteral("novo"));
    EXPECT_EQ(value("DESCRICAO").toString(), QStringLiteral("Cupim"));
    EXPECT_EQ(value("EMBALAGEM").toString(), QStringLiteral("Pote"));
    EXPECT_EQ(value("VALIDADE").toDateTime(), QDateTime(QDate(2026, 12, 1), QTime(0, 0)));

    // applyUpdates runs the insert statement; the row read back holds the clicked values and the
    // null line.
    q().applyUpdates();
    const db::Result r = db().exec(QStringLiteral("select ativo, unidade, linha, descricao from produto where id = 30"));
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, 0).toString(), QStringLiteral("1"));
    EXPECT_EQ(r.value(0, 1).toString(), QStringLiteral("KG"));
    EXPECT_TRUE(r.value(0, 2).isNull());
    EXPECT_EQ(r.value(0, 3).toString(), QStringLiteral("Cupim"));
}

TEST_F(DataControlsTest, DateEditWritesAtMidnightAndEmptiesToNull)
{
    DBDate1->setFocus();
    // Setting a date starts the edit; clearActiveControl stores it as a timestamp at midnight.
    DBDate1->setValue(QDate(2027, 1, 15));
    EXPECT_EQ(q().state(), Query::State::Edit);
    screen->clearActiveControl();
    EXPECT_EQ(value("VALIDADE").toDateTime(), QDateTime(QDate(2027, 1, 15), QTime(0, 0)));
    DBDate1->setFocus();
    DBDate1->lineEdit()->selectAll();
    // Deleting all the editor's text leaves the control empty, which is written as null.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    EXPECT_TRUE(DBDate1->isEmpty());
    screen->clearActiveControl();
    EXPECT_TRUE(value("VALIDADE").isNull());
}

TEST_F(DataControlsTest, ChangesAreRefusedWithoutAutoEditOrOnAReadOnlyField)
{
    // With auto-edit off a browsing record refuses changes: typing is ignored and a click leaves
    // the box ticked.
    ds.setAutoEdit(false);
    type(DBEdit1, QStringLiteral("x"));
    EXPECT_EQ(DBEdit1->text(), QStringLiteral("Picanha"));
    DBCheckBox1->click();
    EXPECT_TRUE(DBCheckBox1->isChecked());
    EXPECT_EQ(q().state(), Query::State::Browse);
    EXPECT_EQ(value("ATIVO").toString(), QStringLiteral("1"));

    ds.setAutoEdit(true);
    // A read-only field refuses the radio click even with auto-edit on, and the record stays in
    // Browse.
    q().fieldByName(QStringLiteral("UNIDADE")).setReadOnly(true);
    DBRadioGroup1->button(1)->click();
    EXPECT_EQ(DBRadioGroup1->itemIndex(), 0);
    EXPECT_EQ(q().state(), Query::State::Browse);
}

TEST_F(DataControlsTest, AFieldRefusingTheValueShowsTheErrorAndKeepsTheOldValue)
{
    // The validator always throws; the message must appear as an error dialog, and the box and
    // field both keep "1".
    q().fieldByName(QStringLiteral("ATIVO")).onValidate = [](db::Field&) {
        throw std::runtime_error("Produto inativo não pode ser alterado");
    };
    dlg.expectMessage(ui::MsgType::Error, QStringLiteral("Produto inativo não pode ser alterado"));
    DBCheckBox1->click();
    EXPECT_TRUE(DBCheckBox1->isChecked());
    EXPECT_EQ(value("ATIVO").toString(), QStringLiteral("1"));
}
