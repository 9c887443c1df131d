/*
 * Gives each test its own copy of a seeded demo database, with the scheduling list open on it.
 * DemoTemplate creates and seeds one database per process, on the first call to name().
 * DemoDatabase clones that database for each test. OrderEditorTest opens an admin session and a
 * planner session on the clone, hands the planner's connection to the library's data module, and
 * shows the list. The helpers then drive the list and the editor, and TearDown releases everything
 * in the reverse order.
 */
#include "order/order_fixture.h"

#include "data/DataModule_Library.h"
#include "host/module.h"
#include "platform/db/data_source.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"
#include "support/test_database.h"

#include <QApplication>
#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <atomic>
#include <cstdio>

namespace pcp::test {

namespace {

// Opens a fresh raw connection to the "postgres" database for each statement, so test databases
// can be dropped while no session sits in them. The connection is closed before throwing. Any
// status other than PGRES_COMMAND_OK throws, including a query that returns rows.
void adminExec(const QString& sql)
{
    PGconn* c = connectRaw(QStringLiteral("postgres"));
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    const QString msg = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
    PQfinish(c);
    if (!ok) throw db::DatabaseError(QString(), msg, msg);
}

// The demo plant, seeded once per test binary; every test clones it.
class DemoTemplate : public ::testing::Environment {
public:
    static const QString& name()
    {
        // A function-local static is initialised once, so only the first caller creates and seeds
        // the database; every later call returns the same name.
        static DemoTemplate* env = [] {
            auto* e = new DemoTemplate;
            e->create();
            return e;
        }();
        return env->name_;
    }
    // Runs when the whole test run ends. An empty name means create() never set one. A failed drop
    // is only reported, so the remaining teardown still runs.
    void TearDown() override
    {
        if (name_.isEmpty()) return;
        try {
            adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "could not drop %s: %s\n", qPrintable(name_), e.what());
        }
    }

private:
    void create()
    {
        // The process id keeps concurrent test binaries apart; pid 4242 gives demo_4242. The drop
        // first clears a leftover from an earlier process that had the same pid.
        name_ = QStringLiteral("demo_%1").arg(QCoreApplication::applicationPid());
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
        adminExec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name_, server().templateName));
        const ServerInfo& s = server();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), s.password);
        p.setProcessEnvironment(env);
        // The password goes through PGPASSWORD rather than the command line. The seeder gets a
        // libpq-style connection string for the new database.
        p.start(QStringLiteral(PCP_BINARY_DIR "/pcp-db"),
                {QStringLiteral("--db"),
                 QStringLiteral("host=%1 port=%2 user=%3 dbname=%4").arg(s.host, s.port, s.user, name_),
                 QStringLiteral("seed-demo")});
        // Waits up to 300000 ms. No test can run without the plant, so a failed seed ends the
        // whole binary with exit code 2.
        p.waitForFinished(300000);
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            std::fprintf(stderr, "pcp-db seed-demo failed: %s\n", p.readAllStandardError().constData());
            std::exit(2);
        }
        // Released at the end of the run.
        ::testing::AddGlobalTestEnvironment(this);
    }
    QString name_;
};

} // namespace

DemoDatabase::DemoDatabase()
{
    // Numbers the clones within one process: the third test under pid 4242 gets t_4242_o3. name()
    // is called first so the template exists before it is cloned.
    static std::atomic<int> counter{0};
    const QString demo = DemoTemplate::name();
    name_ = QStringLiteral("t_%1_o%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
    adminExec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name_, demo));
}

// A failed drop is only reported, because an exception must not leave a destructor.
DemoDatabase::~DemoDatabase()
{
    try {
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "could not drop %s: %s\n", qPrintable(name_), e.what());
    }
}

// ---- the list ---------------------------------------------------------------------------------------

OrderEditorTest::OrderEditorTest() = default;
OrderEditorTest::~OrderEditorTest() = default;

void OrderEditorTest::SetUp()
{
    host::LibraryStartup();
    demo_ = std::make_unique<DemoDatabase>();
    admin_ = std::make_unique<db::Database>(QStringLiteral("Admin_Base"));
    admin_->setParams(connectionParams(demo_->name()));
    admin_->open();
    // The planner's session, prepared the way the host prepares it.
    shared_ = std::make_unique<db::Database>(QStringLiteral("Planejador"));
    shared_->setParams(connectionParams(demo_->name()));
    shared_->open();
    // The planner identity and company are set before the connection is adopted, so the list's
    // queries run as PLANEJADOR for company 1.
    shared_->exec(QStringLiteral("SET SESSION AUTHORIZATION \"PLANEJADOR\""));
    shared_->exec(QStringLiteral("SELECT olven.set_nls_parameters()"));
    shared_->exec(QStringLiteral("SELECT pkg_olven.set_empresa(1)"));
    // From here on Database1 works on the same connection as shared_.
    DataModule_Library->Database1->adopt(shared_->handle());

    lista = std::make_unique<TF_ProgramacaoOrdemProducao>();
    lista->show();
    // Lets show-time handlers run before the list's members are read.
    QCoreApplication::processEvents();
    MainTable = lista->MainTable;
    DS_MainTable = lista->DS_MainTable;
    Q_Empresa = lista->Q_Empresa;
    editor = lista->F_ProgramacaoOrdemProducaoDetalhe;
    ASSERT_NE(editor, nullptr) << "the list creates its order editor";
}

void OrderEditorTest::TearDown()
{
    // Scripted dialogs are checked first. Database1 is closed before shared_ is reset because it
    // uses that connection. demo_ goes last, so the drop comes after every connection is closed.
    dlg.verify();
    editor = nullptr;
    lista.reset();
    DataModule_Library->Database1->close();
    shared_.reset();
    admin_.reset();
    demo_.reset();
}

void OrderEditorTest::abreLinha(qint64 line, const QDate& dia)
{
    // findRow gives a negative row when the planner is not offered the line.
    const int row = Q_Empresa->findRow(QStringLiteral("ID_LINHA_PRODUCAO"), {db::Variant(static_cast<long long>(line))});
    ASSERT_GE(row, 0) << "line " << line << " is not offered to the planner";
    // An invalid date, as novo passes, leaves the list's period as it is.
    if (dia.isValid()) {
        lista->cxDatePeriodo->setValue(dia);
        lista->edtDataInicio->setValue(dia);
        lista->edtDataFinal->setValue(dia);
    }
    lista->DBLookupComboBox1->setCurrentIndex(row);
    // setCurrentIndex does not emit activated, so the signal is sent by hand to load the line.
    Q_EMIT lista->DBLookupComboBox1->activated(row);
    ASSERT_EQ(Q_Empresa->fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asInteger(), line);
}

void OrderEditorTest::selecionaOrdem(qint64 order)
{
    const db::Result r = admin().exec(
        QStringLiteral("SELECT id_linha_producao, data_programacao FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = :id"),
        {{QStringLiteral("id"), order}});
    ASSERT_EQ(r.rowCount(), 1) << "no order " << order;
    abreLinha(r.value(0, 0).toInt(), r.value(0, 1).toDateTime().date());
    // A fatal assertion inside abreLinha only returns from that helper, so this check stops
    // selecionaOrdem as well.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(MainTable->locate(QStringLiteral("ID_TABELA_PCP"), db::Variant(static_cast<long long>(order))))
        << "order " << order << " not in the list";
}

void digita(TF_ProgramacaoOrdemProducaoDetalhe& f, QWidget* edit, const QString& text, QWidget* depois)
{
    // Ctrl+A then Delete clears the edit. Focus is then moved away so the edit's exit handler
    // runs.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    if (!text.isEmpty()) QTest::keyClicks(edit, text);
    (depois ? depois : f.DBEdit4)->setFocus();
}

db::Field& campo(TF_ProgramacaoOrdemProducaoDetalhe& f, const char* name)
{
    return f.MainTable->fieldByName(QString::fromLatin1(name));
}

void OrderEditorTest::ativa(QWidget& screen)
{
    // A dialog owned by an active window counts as active for Qt's wait; the keyboard follows
    // the application's active window, so wait for that one.
    screen.activateWindow();
    // Polls for up to 2000 ms; a timeout is a failure but does not stop the test.
    if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == &screen; }, 2000))
        ADD_FAILURE() << screen.objectName().toStdString() << " did not become the active window";
}

void OrderEditorTest::sair(TF_ProgramacaoOrdemProducaoDetalhe& f)
{
    // A script that already closed the editor leaves nothing to click.
    if (f.isVisible()) f.B_Sair->click();
}

void OrderEditorTest::altera(qint64 order, const std::function<void(TF_ProgramacaoOrdemProducaoDetalhe&)>& script)
{
    selecionaOrdem(order);
    if (HasFatalFailure()) return;
    // The script is registered before AlteraRegistro because the editor's modal loop blocks that
    // call; the callback runs inside the loop.
    dlg.expectModal([&](QDialog&) {
        ativa(*editor);
        script(*editor);
        sair(*editor);
    });
    editor->AlteraRegistro(MainTable);
}

void OrderEditorTest::novo(qint64 line, const std::function<void(TF_ProgramacaoOrdemProducaoDetalhe&)>& script)
{
    abreLinha(line, {});
    if (HasFatalFailure()) return;
    // The same scheme as altera, with NovoRegistro opening the editor on a new order.
    dlg.expectModal([&](QDialog&) {
        ativa(*editor);
        script(*editor);
        sair(*editor);
    });
    editor->NovoRegistro(MainTable);
}

} // namespace pcp::test
