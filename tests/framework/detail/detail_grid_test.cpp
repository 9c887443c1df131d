/*
 * Checks TF_DetailGrid5, the base for modal record-editing screens. TF_Teste builds a typical
 * screen on it over a cached-update query whose UpdateSql writes to teste_detalhe. Each test opens
 * the screen with NovoRegistro, AlteraRegistro, ConsultaRegistro or ExcluiRegistro.
 * ScriptedDialogs runs the test's callback inside the modal loop and answers the screen's
 * questions and errors in the order they are expected. The tests cover saving inside one
 * transaction with the OnCommit hook, rollback and the state left after failures, the closing
 * question, the read-only mode for users without update permission and how it is undone, routing
 * of the Ins key, and sorting on a title click.
 */
#include "framework/TF_DetailGrid5.h"
#include "platform/db/data_source.h"
#include "platform/db/query_model.h"
#include "platform/db/update_sql.h"
#include "platform/ui/controls.h"
#include "platform/ui/data_controls.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/dialogs.h"
#include "support/scripted_dialogs.h"
#include "support/test_database.h"

#include <QAction>
#include <QApplication>
#include <QTableView>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace pcp;

namespace {

// The question the screen asks when it closes with unsaved changes. The tests expect it by exact
// text.
const QString kIds1 = QStringLiteral("Dados alterados. Deseja gravar o registro?");

// A detail screen the way the module's editors are built on the base: a data-aware name edit
// with an exit handler, an extra speed button, a plain grid and a grid view over the query.
class TF_Teste : public TF_DetailGrid5 {
public:
    // Its exit handler runs when it loses focus and when a save finishes the focused control.
    ui::DBEdit* edtNome;
    ui::ToolButton* b_extra;
    // Disabled before any showing, so the read-only tests can check that undoing the mode leaves
    // it disabled.
    ui::ToolButton* b_desligado;
    QTableView* grdItens;
    ui::GridView* cxGridItens;
    // Parented to the screen. It feeds both the edit and the two grids from the query passed in.
    db::DataSource* DS_MainTable;
    db::QueryModel* model;
    // Counts FormShow calls, including ones that then throw.
    int shows = 0;
    int exits = 0;
    bool falhaAoMostrar = false; // the show's preparation fails
    // The NOME value the exit handler read from MainTable.
    QString exitedText;

    explicit TF_Teste(db::Query* table)
    {
        setObjectName(QStringLiteral("F_Teste"));
        b_extra = Panel_ToolBar->addButton(QStringLiteral("b_extra"), QStringLiteral("&Extra"));
        b_desligado = Panel_ToolBar->addButton(QStringLiteral("b_desligado"), QStringLiteral("&Desligado"));
        b_desligado->setEnabled(false);
        auto* l = new QVBoxLayout(clientArea());
        // The query's ownership stays with the fixture; the screen only points at it.
        DS_MainTable = new db::DataSource(table, this);
        edtNome = new ui::DBEdit(clientArea());
        edtNome->setObjectName(QStringLiteral("edtNome"));
        edtNome->setDataSource(DS_MainTable);
        edtNome->setDataField(QStringLiteral("NOME"));
        l->addWidget(edtNome);
        model = new db::QueryModel(DS_MainTable, this);
        grdItens = new QTableView(clientArea());
        grdItens->setModel(model);
        l->addWidget(grdItens);
        cxGridItens = new ui::GridView(clientArea());
        cxGridItens->setDataSource(DS_MainTable);
        l->addWidget(cxGridItens);
        // The field the screen focuses on showing. One test checks the focus lands here.
        FirstTabField = edtNome;
        // The exit handler sees the typed text already in the field.
        edtNome->onExit = [this](QWidget* sender) {
            EXPECT_EQ(sender, edtNome);
            ++exits;
            exitedText = MainTable->fieldByName(QStringLiteral("NOME")).asString();
        };
    }

protected:
    // The base's preparation runs first and shows is counted before the throw. A failing show is
    // therefore still counted.
    void FormShow() override
    {
        TF_DetailGrid5::FormShow();
        ++shows;
        if (falhaAoMostrar) throw std::runtime_error("preparação falhou");
    }
};

// Each test gets two committed rows, 1 PRIMEIRO and 2 SEGUNDO, a cached-update query over them,
// and a fresh screen on that query.
class DetailGridTest : public test::DatabaseTest {
protected:
    std::unique_ptr<db::Query> table;
    std::unique_ptr<db::UpdateSql> upd;
    std::unique_ptr<TF_Teste> screen;
    // Records expected modals and messages in order. verify() in TearDown fails the test if any
    // are left unused.
    test::ScriptedDialogs dlg;

    void SetUp() override
    {
        DatabaseTest::SetUp();
        db().execScript(QStringLiteral(
            "CREATE TABLE teste_detalhe (id numeric PRIMARY KEY, nome varchar(30) NOT NULL);"
            "CREATE TABLE teste_log (texto varchar(60));"
            "INSERT INTO teste_detalhe VALUES (1, 'PRIMEIRO'), (2, 'SEGUNDO');"));
        upd = std::make_unique<db::UpdateSql>();
        upd->setInsertSql(QStringLiteral("INSERT INTO teste_detalhe (id, nome) VALUES (:ID, :NOME)"));
        // Keyed by :OLD_ID, so an update may change id. One test uses this to force a
        // duplicate-key failure.
        upd->setModifySql(QStringLiteral("UPDATE teste_detalhe SET id = :ID, nome = :NOME WHERE id = :OLD_ID"));
        upd->setDeleteSql(QStringLiteral("DELETE FROM teste_detalhe WHERE id = :OLD_ID"));
        table = std::make_unique<db::Query>(&db());
        table->setObjectName(QStringLiteral("MainTable"));
        table->setSql(QStringLiteral("SELECT id, nome FROM teste_detalhe ORDER BY id"));
        // Inserts, edits and deletes stay in the query until the screen applies them through upd.
        // updatesPending() reports any left unapplied.
        table->setCachedUpdates(true);
        table->setUpdateObject(upd.get());
        // New ids from a counter, as the owner's insert handler would fill them.
        table->onNewRecord = [this](db::Query& q) { q.fieldByName(QStringLiteral("ID")).setAsInteger(nextId++); };
        table->open();
        // Built after the query is open, since the screen's controls bind to it at once.
        screen = std::make_unique<TF_Teste>(table.get());
    }
    void TearDown() override
    {
        dlg.verify();
        // The screen goes before the query its controls point at.
        screen.reset();
        table.reset();
        DatabaseTest::TearDown();
    }

    // The first new record gets 10 and the next 11. Tests read these back to tell which record is
    // current.
    qint64 nextId = 10;

    // Reads committed rows from the database, not the query's cache, so it shows only what was
    // really saved.
    QStringList names()
    {
        QStringList out;
        db::Result r = db().exec(QStringLiteral("SELECT nome FROM teste_detalhe ORDER BY id"));
        for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).toString();
        return out;
    }
    qint64 count(const QString& sql) { return db().scalar(sql).toInt(); }
    // Selecting all first makes the typed text replace the field's contents rather than append to
    // it.
    void typeName(const QString& text)
    {
        screen->edtNome->setFocus();
        screen->edtNome->selectAll();
        QTest::keyClicks(screen->edtNome, text);
    }
    // Upserts the session user's flags, where 1 denies the action. Each named parameter is used
    // twice, once for the insert and once for the conflict update.
    void setPermission(int noInsert, int noUpdate, int noDelete)
    {
        db().exec(QStringLiteral("INSERT INTO olven.permissao_usuario (usuario, no_insert, no_update, no_delete) "
                                 "VALUES (session_user, :i, :u, :d) ON CONFLICT (usuario) DO UPDATE SET "
                                 "no_insert = :i, no_update = :u, no_delete = :d"),
                  {{QStringLiteral("i"), noInsert}, {QStringLiteral("u"), noUpdate}, {QStringLiteral("d"), noDelete}});
    }
};

} // namespace

TEST_F(DetailGridTest, SaveWritesRecordAndHookInOneTransactionAndRunsTheExitHandlerOnce)
{
    // The hook runs inside the save's transaction; its insert counts only if that transaction
    // commits.
    screen->OnCommit = [this](bool deleting) {
        EXPECT_FALSE(deleting);
        EXPECT_TRUE(db().inTransaction());
        db().exec(QStringLiteral("INSERT INTO teste_log VALUES ('gravado')"));
    };
    dlg.expectModal([this](QDialog&) {
        EXPECT_EQ(table->state(), db::Query::State::Insert);
        EXPECT_EQ(QApplication::focusWidget(), screen->edtNome); // FirstTabField
        typeName(QStringLiteral("TERCEIRO"));
        screen->B_Grava->click();
    });
    screen->NovoRegistro(table.get());
    // Clicking save finishes the focused edit exactly once, so the handler sees the typed name
    // before the record is posted.
    EXPECT_EQ(screen->exits, 1);
    EXPECT_EQ(screen->exitedText, QStringLiteral("TERCEIRO"));
    EXPECT_EQ(names(), (QStringList{"PRIMEIRO", "SEGUNDO", "TERCEIRO"}));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM teste_log")), 1);
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(table->state(), db::Query::State::Browse);
    EXPECT_FALSE(table->updatesPending());
}

// B_Novo saves the current record, opens another with id 11, and runs FormShow again to prepare
// it.
TEST_F(DetailGridTest, SaveAndNewStartsAFreshRecordAndPreparesItAgain)
{
    dlg.expectModal([this](QDialog&) {
        typeName(QStringLiteral("TERCEIRO"));
        screen->B_Novo->click();
        EXPECT_EQ(names(), (QStringList{"PRIMEIRO", "SEGUNDO", "TERCEIRO"}));
        EXPECT_EQ(table->state(), db::Query::State::Insert);
        EXPECT_EQ(table->fieldByName(QStringLiteral("ID")).asInteger(), 11);
        EXPECT_EQ(screen->shows, 2); // the show handler prepared the new record
        EXPECT_EQ(screen->edtNome->text(), QString());
        // A new record with its defaults counts as changed: the question comes.
        dlg.expectMessage(ui::MsgType::Confirmation, kIds1, ui::mrNo);
        // Answering No discards the fresh record. The query ends with the two old rows and the
        // saved one.
        QTest::keyClick(screen.get(), Qt::Key_Escape);
    });
    screen->NovoRegistro(table.get());
    EXPECT_EQ(table->state(), db::Query::State::Browse);
    EXPECT_EQ(table->recordCount(), 3);
}

// The hook's second insert repeats key 1 and fails. The rollback must also undo the hook's own log
// row.
TEST_F(DetailGridTest, FailingSaveRollsBackAndLeavesTheUsersInputInEdit)
{
    // The hook writes, then the database refuses: nothing of the transaction may stay.
    screen->OnCommit = [this](bool) {
        db().exec(QStringLiteral("INSERT INTO teste_log VALUES ('antes da falha')"));
        db().exec(QStringLiteral("INSERT INTO teste_detalhe (id, nome) VALUES (1, 'DUPLICADO')"));
    };
    dlg.expectModal([this](QDialog&) {
        typeName(QStringLiteral("NOVO NOME"));
        // Answers the error message the failed save shows.
        dlg.answerNext(ui::mrOk); // the application handler shows the database error
        screen->B_Grava->click();
        EXPECT_TRUE(screen->isVisible());
        // Save and new with the same failure: the error again, and no new record.
        dlg.answerNext(ui::mrOk);
        screen->B_Novo->click();
        EXPECT_TRUE(screen->isVisible());
        // After the failed saves the typed record is still there in edit state with id 10. The
        // second click did not start record 11.
        EXPECT_EQ(table->state(), db::Query::State::Edit);
        EXPECT_EQ(table->recordCount(), 3);
        EXPECT_EQ(table->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("NOVO NOME"));
        EXPECT_EQ(table->fieldByName(QStringLiteral("ID")).asInteger(), 10);
        EXPECT_EQ(screen->edtNome->text(), QStringLiteral("NOVO NOME"));
        EXPECT_FALSE(db().inTransaction());
        // Zero log rows and two table rows show the whole transaction was rolled back.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM teste_log")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM teste_detalhe")), 2);
        // The user gives up: the question, "No", the new record is gone.
        dlg.expectMessage(ui::MsgType::Confirmation, kIds1, ui::mrNo);
        screen->B_Sair->click();
    });
    screen->NovoRegistro(table.get());
    // Two errors, one from each failed save, then the closing question.
    ASSERT_EQ(dlg.messages().size(), 3u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(dlg.messages()[size_t(i)].type, ui::MsgType::Error);
        EXPECT_TRUE(dlg.messages()[size_t(i)].text.contains(QStringLiteral("teste_detalhe"))) << dlg.messageTexts()[i].toStdString();
    }
    EXPECT_EQ(table->recordCount(), 2);
    EXPECT_FALSE(table->updatesPending());
    EXPECT_EQ(names(), (QStringList{"PRIMEIRO", "SEGUNDO"}));
}

// A record whose screen cannot be prepared is not edited: the error reaches the user, the screen
// closes at once without a question, the new record is dropped and the edited one stays as it
// was. The next opening prepares the screen again.
TEST_F(DetailGridTest, AShowThatFailsClosesTheScreenAndLeavesTheRecord)
{
    screen->falhaAoMostrar = true;
    // Fails the test if the screen ever reaches its modal loop.
    dlg.expectModal([](QDialog&) { ADD_FAILURE() << "the screen was worked on"; });
    dlg.expectMessage(ui::MsgType::Error, QStringLiteral("preparação falhou"));
    screen->NovoRegistro(table.get());
    EXPECT_FALSE(screen->isVisible());
    EXPECT_EQ(table->state(), db::Query::State::Browse);
    EXPECT_EQ(table->recordCount(), 2);

    dlg.expectModal([](QDialog&) { ADD_FAILURE() << "the screen was worked on"; });
    dlg.expectMessage(ui::MsgType::Error, QStringLiteral("preparação falhou"));
    // The same show failure on an edit leaves the existing record untouched and no update pending.
    screen->AlteraRegistro(table.get());
    EXPECT_EQ(table->state(), db::Query::State::Browse);
    EXPECT_FALSE(table->updatesPending());
    EXPECT_EQ(names(), (QStringList{"PRIMEIRO", "SEGUNDO"}));

    screen->falhaAoMostrar = false;
    dlg.expectModal([this](QDialog&) {
        typeName(QStringLiteral("TERCEIRO"));
        screen->B_Grava->click();
    });
    screen->NovoRegistro(table.get());
    EXPECT_EQ(names(), (QStringList{"PRIMEIRO", "SEGUNDO", "TERCEIRO"}));
}

// A new record whose insert handler fails is dropped before the screen would show it: the error
// reaches the caller, nothing is left in insert state.
TEST_F(DetailGridTest, ANewRecordWhoseDefaultsFailIsDropped)
{
    // The failure happens after the insert starts but before the screen shows.
    table->afterInsert = [](db::Query&) { throw std::runtime_error("padrões falharam"); };
    // Counted before the call, so the check below sees that no modal showing was added.
    const size_t mostradas = dlg.modalShows().size();
    // The exception reaches the caller rather than a message box.
    EXPECT_THROW(screen->NovoRegistro(table.get()), std::runtime_error);
    EXPECT_EQ(dlg.modalShows().size(), mostradas) << "the screen was not shown";
    EXPECT_EQ(table->state(), db::Query::State::Browse);
    EXPECT_EQ(table->rowCount(), 2);
    EXPECT_FALSE(table->updatesPending());

    table->afterInsert = nullptr;
    dlg.expectModal([this](QDialog&) {
        typeName(QStringLiteral("TERCEIRO"));
        screen->B_Grava->click();
    });
    screen->NovoRegistro(table.get());
    EXPECT_EQ(names(), (QStringList{"PRIMEIRO", "SEGUNDO", "TERCEIRO"}));
}

// Grava called directly commits a transaction the caller had already started. On failure it rolls
// that transaction back, the caller's work included.
TEST_F(DetailGridTest, SaveCommitsATransactionTheCallerOpenedAndRollsItBackOnFailure)
{
    table->first();
    table->edit();
    table->fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("ALTERADO"));
    // Grava saves MainTable, which NovoRegistro and AlteraRegistro would otherwise set.
    screen->MainTable = table.get();
    db().startTransaction();
    db().exec(QStringLiteral("INSERT INTO teste_log VALUES ('do chamador')"));
    screen->Grava();
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM teste_log")), 1);
    EXPECT_EQ(names().first(), QStringLiteral("ALTERADO"));

    table->edit();
    // Changing row 1's id to 2 makes the UPDATE hit the primary key of the existing second row.
    table->fieldByName(QStringLiteral("ID")).setAsInteger(2); // the key of the second row
    db().startTransaction();
    db().exec(QStringLiteral("INSERT INTO teste_log VALUES ('perdido')"));
    EXPECT_THROW(screen->Grava(), db::DatabaseError);
    EXPECT_FALSE(db().inTransaction());
    // Still one log row: the caller's "perdido" insert was rolled back with the failed save.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM teste_log")), 1);
    EXPECT_EQ(table->state(), db::Query::State::Edit);
    EXPECT_EQ(table->fieldByName(QStringLiteral("ID")).asInteger(), 2);
    // Discards the failed edit and the cached change so TearDown finds the query clean.
    table->cancel();
    table->cancelUpdates();
}

// Cancel keeps the screen open with the edit intact, No discards the change, and Yes saves it.
TEST_F(DetailGridTest, ClosingQuestionAnswers)
{
    struct Case {
        int answer;
        bool staysOpen;
        QStringList stored;
    };
    const Case cases[] = {
        {ui::mrCancel, true, {"PRIMEIRO", "SEGUNDO"}},
        {ui::mrNo, false, {"PRIMEIRO", "SEGUNDO"}},
        {ui::mrYes, false, {"MUDADO", "SEGUNDO"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Each case edits row 1 again. Row 1 keeps its name until the Yes case saves MUDADO last.
        table->first();
        dlg.expectModal([&](QDialog&) {
            typeName(QStringLiteral("MUDADO"));
            dlg.expectMessage(ui::MsgType::Confirmation, kIds1, c.answer);
            QTest::keyClick(screen->edtNome, Qt::Key_Escape);
            EXPECT_EQ(screen->isVisible(), c.staysOpen);
            // In the Cancel case the screen is still open and is closed with No, so that case
            // stores nothing.
            if (screen->isVisible()) {
                EXPECT_EQ(table->state(), db::Query::State::Edit);
                EXPECT_EQ(table->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("MUDADO"));
                dlg.expectMessage(ui::MsgType::Confirmation, kIds1, ui::mrNo);
                screen->B_Sair->click();
            }
        });
        screen->AlteraRegistro(table.get());
        EXPECT_EQ(names(), c.stored);
        EXPECT_EQ(table->state(), db::Query::State::Browse);
        EXPECT_FALSE(table->updatesPending());
        table->first();
        EXPECT_EQ(table->fieldByName(QStringLiteral("NOME")).asString(), c.stored.first());
    }
}

// Answering Yes runs the save, and the hook throws. The error is shown and the screen stays open
// in edit, to be left with No.
TEST_F(DetailGridTest, FailingSaveFromTheClosingQuestionKeepsTheScreenOpen)
{
    table->first();
    screen->OnCommit = [](bool) { throw std::runtime_error("Registro recusado"); };
    dlg.expectModal([this](QDialog&) {
        typeName(QStringLiteral("MUDADO"));
        dlg.expectMessage(ui::MsgType::Confirmation, kIds1, ui::mrYes);
        dlg.expectMessage(ui::MsgType::Error, QStringLiteral("Registro recusado"));
        screen->B_Sair->click();
        EXPECT_TRUE(screen->isVisible());
        EXPECT_EQ(table->state(), db::Query::State::Edit);
        dlg.expectMessage(ui::MsgType::Confirmation, kIds1, ui::mrNo);
        screen->B_Sair->click();
    });
    screen->AlteraRegistro(table.get());
    EXPECT_EQ(names(), (QStringList{"PRIMEIRO", "SEGUNDO"}));
}

// A user without update permission gets a read-only screen. Opening it twice must not record the
// disabled states as the real ones, and a later opening for a user who may update restores
// everything.
TEST_F(DetailGridTest, ReadOnlyModeForUsersWithoutUpdateAndItsUndoing)
{
    setPermission(0, 1, 0);
    // Each control is made editable first, so the checks below can see read-only mode switch them
    // off.
    screen->model->setReadOnly(false);
    screen->grdItens->setEditTriggers(QAbstractItemView::DoubleClicked);
    screen->cxGridItens->setReadOnly(false);
    auto expectReadOnly = [this] {
        EXPECT_TRUE(screen->NO_Update);
        for (QWidget* b : {static_cast<QWidget*>(screen->B_Novo), static_cast<QWidget*>(screen->B_Grava),
                           static_cast<QWidget*>(screen->b_extra), static_cast<QWidget*>(screen->b_desligado)})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_TRUE(screen->B_Sair->isEnabled());
        EXPECT_FALSE(screen->Novo1->isEnabled());
        EXPECT_FALSE(screen->Grava1->isEnabled());
        EXPECT_FALSE(screen->Exclui1->isEnabled());
        EXPECT_TRUE(screen->Sair1->isEnabled());
        EXPECT_EQ(screen->grdItens->editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_TRUE(screen->model->isReadOnly());
        EXPECT_TRUE(screen->cxGridItens->isReadOnly());
        EXPECT_TRUE(screen->cxGridItens->model()->isReadOnly());
        // The read-only mode detaches the screen's OnShow handler.
        EXPECT_FALSE(screen->OnShow);
    };
    dlg.expectModal([&](QDialog&) {
        expectReadOnly();
        typeName(QStringLiteral("MUDADO"));
        QTest::keyClick(screen->edtNome, Qt::Key_Escape); // no question for a read-only user
    });
    screen->AlteraRegistro(table.get());
    EXPECT_EQ(names(), (QStringList{"PRIMEIRO", "SEGUNDO"}));
    EXPECT_EQ(table->state(), db::Query::State::Browse);
    EXPECT_FALSE(table->updatesPending());

    // A second read-only opening must not take the disabled states for the real ones.
    dlg.expectModal([&](QDialog&) {
        expectReadOnly();
        screen->B_Sair->click();
    });
    screen->AlteraRegistro(table.get());
    // FormShow ran on both read-only openings; only OnShow was withheld.
    EXPECT_EQ(screen->shows, 2);

    // The next new record gives everything back as it was, the show handler included.
    dlg.expectModal([&](QDialog&) {
        EXPECT_EQ(screen->shows, 3);
        EXPECT_TRUE(screen->B_Novo->isEnabled());
        EXPECT_TRUE(screen->B_Grava->isEnabled());
        EXPECT_TRUE(screen->b_extra->isEnabled());
        // It stays disabled, which shows the restore puts back the saved state rather than
        // enabling everything.
        EXPECT_FALSE(screen->b_desligado->isEnabled()); // it was disabled before
        EXPECT_TRUE(screen->Novo1->isEnabled());
        EXPECT_TRUE(screen->Exclui1->isEnabled());
        EXPECT_EQ(screen->grdItens->editTriggers(), QAbstractItemView::DoubleClicked);
        EXPECT_FALSE(screen->model->isReadOnly());
        EXPECT_FALSE(screen->cxGridItens->isReadOnly());
        EXPECT_FALSE(screen->cxGridItens->model()->isReadOnly());
        // After the restore no saved control states remain.
        EXPECT_EQ(screen->SavedObjectsCount, 0);
        typeName(QStringLiteral("NOVO"));
        dlg.expectMessage(ui::MsgType::Confirmation, kIds1, ui::mrNo); // a user who may update is asked
        screen->B_Sair->click();
    });
    // Permission is given back before the opening, so this opening is the one that restores the
    // controls.
    setPermission(0, 0, 0);
    screen->NovoRegistro(table.get());
    EXPECT_FALSE(screen->NO_Update);
    EXPECT_EQ(table->recordCount(), 2);
}

// A dialog the screen owns (the item and raw-material editors are built so) is no control of the
// screen: in the screen's read-only mode it keeps its buttons, menu items, Esc and grids.
TEST_F(DetailGridTest, ReadOnlyModeLeavesTheScreensOwnDialogsAlone)
{
    // A TF_DetailGrid5 parented to the screen, so the read-only pass walks past it among the
    // screen's children.
    auto* sub = new TF_DetailGrid5(screen.get());
    sub->setObjectName(QStringLiteral("F_Sub"));
    ui::ToolButton* b_sub = sub->Panel_ToolBar->addButton(QStringLiteral("b_sub"), QStringLiteral("&Sub"));
    auto* l = new QVBoxLayout(sub->clientArea());
    auto* grid = new ui::GridView(sub->clientArea());
    grid->setDataSource(screen->DS_MainTable);
    l->addWidget(grid);
    auto* plain = new QTableView(sub->clientArea());
    plain->setModel(new db::QueryModel(screen->DS_MainTable, plain));
    plain->setEditTriggers(QAbstractItemView::DoubleClicked);
    l->addWidget(plain);
    auto* edit = new ui::Edit(sub->clientArea());
    l->addWidget(edit);

    setPermission(0, 1, 0);
    bool closedByEsc = false;
    dlg.expectModal([&](QDialog&) {
        EXPECT_FALSE(screen->B_Grava->isEnabled()) << "the screen itself is read-only";
        EXPECT_FALSE(screen->Novo1->isEnabled());
        for (QAbstractButton* b : {static_cast<QAbstractButton*>(sub->B_Novo), static_cast<QAbstractButton*>(sub->B_Grava),
                                   static_cast<QAbstractButton*>(sub->B_Sair), static_cast<QAbstractButton*>(b_sub)})
            EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        for (QAction* a : {sub->Novo1, sub->Grava1, sub->Sair1, sub->Adiciona1, sub->Exclui1})
            EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
        EXPECT_FALSE(grid->isReadOnly());
        EXPECT_EQ(plain->editTriggers(), QAbstractItemView::DoubleClicked);
        EXPECT_FALSE(db::queryModelBehind(plain->model())->isReadOnly());

        // A nested expectation, consumed by sub->showModal() inside the outer modal loop.
        dlg.expectModal([&](QDialog& d) {
            EXPECT_EQ(&d, sub);
            // The keyboard follows the application's active window.
            sub->activateWindow();
            // Waits up to 2000 ms for the window manager to make the dialog active.
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == sub; }, 2000));
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_Escape); // its own Sair
            closedByEsc = !sub->isVisible();
        });
        sub->showModal();
        screen->B_Sair->click();
    });
    screen->AlteraRegistro(table.get());
    EXPECT_TRUE(closedByEsc);
    // More than one saved object shows the screen did save its own controls. The walk below checks
    // that none lies inside the dialog.
    ASSERT_GT(screen->SavedObjectsCount, 1);
    for (const TSavedObject& saved : screen->SavedObjects)
        for (const QObject* o = saved.Component; o; o = o->parent())
            EXPECT_NE(o, sub) << "the dialog's " << saved.Component->objectName().toStdString() << " was taken";
}

// Ins is the window's "Novo" and an inner grid's "Adiciona": the focused grid's command gets the
// key, anywhere else the window's does.
TEST_F(DetailGridTest, InsGoesToTheFocusedGridsCommandElseToTheWindows)
{
    QTreeView* view = screen->cxGridItens->view();
    // Adds the command to both grid widgets, so Ins reaches it while either grid has focus.
    view->addAction(screen->Adiciona1);
    screen->grdItens->addAction(screen->Adiciona1);
    int adiciona = 0;
    QObject::connect(screen->Adiciona1, &QAction::triggered, screen.get(), [&] { ++adiciona; });
    QSignalSpy novo(screen->B_Novo, &QAbstractButton::clicked);
    dlg.expectModal([&](QDialog&) {
        for (QWidget* grid : {static_cast<QWidget*>(view), static_cast<QWidget*>(screen->grdItens)}) {
            grid->setFocus();
            ASSERT_EQ(QApplication::focusWidget(), grid);
            QTest::keyClick(grid, Qt::Key_Insert);
        }
        EXPECT_EQ(adiciona, 2);
        EXPECT_EQ(novo.count(), 0);

        typeName(QStringLiteral("TERCEIRO"));
        // Outside the grids Ins means the window's Novo: TERCEIRO is saved and record 11 starts.
        QTest::keyClick(screen->edtNome, Qt::Key_Insert); // saves and starts the next record
        EXPECT_EQ(novo.count(), 1);
        EXPECT_EQ(adiciona, 2);
        EXPECT_EQ(table->state(), db::Query::State::Insert);

        // A disabled grid command leaves the key to the window.
        screen->Adiciona1->setEnabled(false);
        typeName(QStringLiteral("QUARTO"));
        view->setFocus();
        // With its command disabled the grid passes Ins on. Novo saves QUARTO and starts a third
        // new record, which the No below discards.
        QTest::keyClick(view, Qt::Key_Insert);
        EXPECT_EQ(novo.count(), 2);
        EXPECT_EQ(adiciona, 2);
        dlg.expectMessage(ui::MsgType::Confirmation, kIds1, ui::mrNo);
        screen->B_Sair->click();
    });
    screen->NovoRegistro(table.get());
    EXPECT_EQ(names(), (QStringList{"PRIMEIRO", "SEGUNDO", "TERCEIRO", "QUARTO"}));
}

// After a read-only opening, an opening with update permission gives back the save commands.
// Ctrl+S then saves.
TEST_F(DetailGridTest, EditingAfterAReadOnlyOpeningGivesTheCommandsBack)
{
    setPermission(0, 1, 0);
    dlg.expectModal([&](QDialog&) { screen->B_Sair->click(); });
    screen->AlteraRegistro(table.get());
    setPermission(0, 0, 0);
    dlg.expectModal([&](QDialog&) {
        EXPECT_TRUE(screen->B_Grava->isEnabled());
        EXPECT_TRUE(screen->Grava1->isEnabled());
        typeName(QStringLiteral("GRAVADO"));
        QTest::keyClick(screen->edtNome, Qt::Key_S, Qt::ControlModifier);
    });
    screen->AlteraRegistro(table.get());
    EXPECT_EQ(names().first(), QStringLiteral("GRAVADO"));
}

// Without the question only mrYes deletes, and mrNo, mrOk and mrNone keep the row. With the
// question the user's answer decides.
TEST_F(DetailGridTest, ExcluiRegistroAnswers)
{
    struct Case {
        bool ask;
        int answer;      // given by the caller, or the user's answer to the question
        bool deleted;
    };
    const Case cases[] = {
        {false, ui::mrYes, true}, {false, ui::mrNo, false}, {false, ui::mrOk, false}, {false, ui::mrNone, false},
        {true, ui::mrYes, true},  {true, ui::mrNo, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("ask %1 answer %2").arg(c.ask).arg(c.answer).toStdString());
        // Puts row 5 back if a previous case deleted it; ON CONFLICT keeps the insert from failing
        // when the row is still there.
        db().exec(QStringLiteral("INSERT INTO teste_detalhe VALUES (5, 'EXCLUIR') ON CONFLICT DO NOTHING"));
        // Reopened so the query sees row 5 before locating it.
        table->close();
        table->open();
        ASSERT_TRUE(table->locate(QStringLiteral("ID"), db::Variant(5LL)));
        int commits = 0;
        screen->OnCommit = [&](bool deleting) {
            EXPECT_TRUE(deleting);
            EXPECT_TRUE(db().inTransaction());
            ++commits;
        };
        if (c.ask) {
            dlg.expectMessage(ui::MsgType::Confirmation, QStringLiteral("Deseja excluir registro?"), c.answer);
            screen->ExcluiRegistro(table.get(), true, ui::mrYes); // the caller's answer does not count
        } else {
            screen->ExcluiRegistro(table.get(), false, c.answer);
        }
        dlg.verify();
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM teste_detalhe WHERE id = 5")), c.deleted ? 0 : 1);
        EXPECT_EQ(commits, c.deleted ? 1 : 0);
        // Three rows with row 5, two after it is deleted.
        EXPECT_EQ(table->recordCount(), c.deleted ? 2 : 3);
        EXPECT_FALSE(table->updatesPending());
        EXPECT_FALSE(db().inTransaction());
    }
}

// A delete that fails, either in the database or in the hook, rolls the transaction back and drops
// the cached delete. The row reappears in the query.
TEST_F(DetailGridTest, FailingDeleteRollsBackAndDiscardsTheCachedDelete)
{
    db().execScript(QStringLiteral("CREATE TABLE teste_filho (id numeric REFERENCES teste_detalhe);"
                                   "INSERT INTO teste_filho VALUES (2);"));
    // The last row is id 2, which teste_filho references, so its DELETE violates the foreign key.
    table->last();
    screen->OnCommit = [this](bool) { db().exec(QStringLiteral("INSERT INTO teste_log VALUES ('x')")); };
    EXPECT_THROW(screen->ExcluiRegistro(table.get(), false, ui::mrYes), db::DatabaseError);
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM teste_log")), 0);
    EXPECT_EQ(table->recordCount(), 2); // the deleted row is back
    EXPECT_FALSE(table->updatesPending());

    // A hook that fails after a delete that would succeed: the same.
    table->first();
    screen->OnCommit = [](bool) { throw std::runtime_error("falha no gancho"); };
    EXPECT_THROW(screen->ExcluiRegistro(table.get(), false, ui::mrYes), std::runtime_error);
    EXPECT_EQ(names(), (QStringList{"PRIMEIRO", "SEGUNDO"}));
    EXPECT_EQ(table->recordCount(), 2);
}

// Viewing a record disables saving and new only while the screen is shown. Other toolbar buttons
// stay enabled, and the disabled commands come back afterwards.
TEST_F(DetailGridTest, ConsultaRegistroDisablesTheSaveCommandsForTheShowOnly)
{
    dlg.expectModal([&](QDialog&) {
        EXPECT_FALSE(screen->B_Grava->isEnabled());
        EXPECT_FALSE(screen->B_Novo->isEnabled());
        EXPECT_FALSE(screen->Grava1->isEnabled());
        EXPECT_FALSE(screen->Novo1->isEnabled());
        EXPECT_TRUE(screen->b_extra->isEnabled());
        QTest::keyClick(screen.get(), Qt::Key_Escape);
    });
    screen->ConsultaRegistro(table.get());
    EXPECT_TRUE(screen->B_Grava->isEnabled());
    EXPECT_TRUE(screen->Novo1->isEnabled());
}

// When the focused field's exit handler throws, the save stops. The error is shown and focus stays
// on the field, and once the field has been left normally a later save does not run the handler
// again.
TEST_F(DetailGridTest, FailingExitHandlerStopsTheSaveAndKeepsTheFocus)
{
    int exits = 0;
    screen->edtNome->onExit = [&](QWidget*) {
        ++exits;
        // A new record's NOME is null until typed, so the first save throws here.
        if (table->fieldByName(QStringLiteral("NOME")).isNull()) throw std::runtime_error("Nome obrigatório");
    };
    dlg.expectModal([&](QDialog&) {
        screen->edtNome->setFocus();
        dlg.answerNext(ui::mrOk);
        screen->B_Grava->click();
        EXPECT_EQ(exits, 1);
        EXPECT_EQ(dlg.messages().back().text, QStringLiteral("Nome obrigatório"));
        EXPECT_TRUE(screen->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), screen->edtNome);
        // The base removes the handler while running it and attaches it again after the failure.
        EXPECT_TRUE(screen->edtNome->onExit); // attached again
        QTest::keyClicks(screen->edtNome, QStringLiteral("OK"));
        QTest::keyClick(screen->edtNome, Qt::Key_Return); // Enter: next control, the handler runs
        EXPECT_EQ(exits, 2);
        // Enter moves focus to the next control in tab order, the plain grid.
        EXPECT_EQ(QApplication::focusWidget(), screen->grdItens);
        screen->B_Grava->click();
        EXPECT_EQ(exits, 2); // not focused any more: nothing to finish
    });
    screen->NovoRegistro(table.get());
    EXPECT_EQ(names(), (QStringList{"PRIMEIRO", "SEGUNDO", "OK"}));
}

// The query text is a list of lines. A title click replaces the line after the ORDER BY marker
// with the clicked column's quoted name, then reopens the query.
TEST_F(DetailGridTest, TitleClickSortsByTheColumn)
{
    table->sql() = QStringList{QStringLiteral("SELECT id, nome FROM teste_detalhe"), QStringLiteral("/* Clausula WHERE */"),
                               QStringLiteral("/* Clausula ORDER BY */"), QStringLiteral("ORDER BY id")};
    table->close();
    table->open();
    // Column 1 of the plain grid is the query's second field, nome.
    screen->CliqueTitulo(screen->grdItens, 1);
    EXPECT_EQ(table->sql().mid(1),
              (QStringList{"/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"nome\""}));
    EXPECT_TRUE(table->active());
}

// The model names the field NOME, but the ORDER BY uses the lower-case name the query result gives
// it, quoted.
TEST_F(DetailGridTest, TitleClickUsesTheResultsNameOfAColumnNamedInUpperCase)
{
    table->sql() = QStringList{QStringLiteral("SELECT id, nome FROM teste_detalhe"), QStringLiteral("/* Clausula WHERE */"),
                               QStringLiteral("/* Clausula ORDER BY */"), QStringLiteral("ORDER BY id")};
    db::DataSource source(table.get());
    db::QueryModel upper(&source);
    upper.addColumn(QStringLiteral("NOME"), QStringLiteral("Nome"));
    QTableView grid;
    grid.setModel(&upper);
    table->close();
    table->open();
    screen->CliqueTitulo(&grid, 0);
    EXPECT_EQ(table->sql().last(), QStringLiteral("ORDER BY \"nome\""));
    EXPECT_TRUE(table->active());
}
