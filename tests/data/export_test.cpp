// Grid export to spreadsheets and the integration procedure call.
#include "data/utilities.h"
#include "support/scripted_dialogs.h"
#include "support/test_database.h"

#include <QFile>
#include <QProcess>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace pcp;

namespace {

// A grid of two visible columns and one hidden one.
struct Grid {
    QStandardItemModel model{0, 3};
    QTableView view;
    Grid()
    {
        // Column 1 is the one hidden on the view below, so its header must not appear in either
        // export.
        model.setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Oculta"), QStringLiteral("Descrição")});
        model.appendRow({new QStandardItem(QStringLiteral("x")), new QStandardItem(QStringLiteral("h")),
                         new QStandardItem(QStringLiteral("Picanha"))});
        // Overwrites the "x" text with the integer 10, so the first cell of row 0 holds a number;
        // the .xls check expects it back as "1,0=10".
        model.setData(model.index(0, 0), 10);
        model.appendRow({new QStandardItem(), new QStandardItem(), new QStandardItem(QStringLiteral("Coxão mole"))});
        model.setData(model.index(1, 0), 2.5);
        view.setModel(&model);
        // The column is hidden on the view, not removed from the model, so the export has to read
        // the view's hidden state to leave out "Oculta".
        view.setColumnHidden(1, true);
    }
};

// Prints one zip member to standard output with `unzip -p` and waits up to 30 seconds. If the tool
// is missing or the member is absent, the result is an empty string, so the contains() checks fail
// instead of the test crashing.
QString unzip(const QString& file, const QString& member)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, member});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The cells of a BIFF2 stream: "row,col=value".
QStringList biffCells(const QByteArray& data)
{
    // Each entry is "row,col=value". Rows and columns are counted from 0, and row 0 is the header.
    QStringList cells;
    qsizetype pos = 0;
    // Each record starts with a 4-byte header: a 16-bit id, then a 16-bit body length, both
    // little-endian. A tail shorter than 4 bytes ends the scan.
    while (pos + 4 <= data.size()) {
        const quint16 id = qFromLittleEndian<quint16>(data.constData() + pos);
        const quint16 len = qFromLittleEndian<quint16>(data.constData() + pos + 2);
        const char* body = data.constData() + pos + 4;
        // Only these two ids are read as cells; every other record is skipped by its length. Both
        // kinds start their body with the row and then the column as 16-bit values.
        if (id == 0x0004 || id == 0x0003) {
            const QString at = QStringLiteral("%1,%2=").arg(qFromLittleEndian<quint16>(body)).arg(qFromLittleEndian<quint16>(body + 2));
            // In this kind, body byte 7 holds the text length and the text starts at byte 8, read
            // as Latin-1. So "Código" only round-trips if the writer stores Latin-1 bytes.
            if (id == 0x0004)
                cells << at + QString::fromLatin1(body + 8, quint8(body[7]));
            else
                cells << at + QString::number(qFromLittleEndian<double>(body + 7));
        }
        // The scan stops at this record even if bytes follow; the check comes before the position
        // advances.
        if (id == 0x000A) break;
        // Skips the header and the body to reach the next record. For example, a body of length 12
        // at pos 0 moves pos to 16.
        pos += 4 + len;
    }
    return cells;
}

} // namespace

TEST(GridExport, WritesXlsxAndXlsReadableBack)
{
    QTemporaryDir dir;
    Grid grid;
    test::ScriptedDialogs dlg;

    // The format is chosen from the extension of the path the save dialog returns.
    const QString xlsx = dir.filePath(QStringLiteral("grade.xlsx"));
    // Queues the path the next save dialog returns and the information box expected after a
    // successful export.
    dlg.expectSaveFile(xlsx).expectMessage(ui::MsgType::Information, QStringLiteral("Exportação do grid concluída."));
    ExportaGridExcel(&grid.view);
    // Exactly one file dialog must have been shown, and this is its title.
    EXPECT_EQ(dlg.fileChoices(), QStringList{QStringLiteral("Exportar dados do grid")});
    // An .xlsx is a zip. Text cells are stored in the shared-strings part, while numeric cells
    // keep their value inside the sheet itself.
    const QString strings = unzip(xlsx, QStringLiteral("xl/sharedStrings.xml"));
    const QString sheet = unzip(xlsx, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(strings.contains(QStringLiteral("Código")));
    EXPECT_TRUE(strings.contains(QStringLiteral("Coxão mole")));
    EXPECT_FALSE(strings.contains(QStringLiteral("Oculta")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>2.5</v>"))) << "numbers stay numbers";

    // The extension is upper case here, and this export must still take the .xls path, which
    // writes the record stream read by biffCells instead of a zip.
    const QString xls = dir.filePath(QStringLiteral("grade.XLS"));
    dlg.expectSaveFile(xls).expectMessage(ui::MsgType::Information, QStringLiteral("Exportação do grid concluída."));
    ExportaGridExcel(&grid.view);
    QFile f(xls);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The header sits on row 0 and the data on rows 1 and 2. The hidden column is dropped, so
    // "Descrição" moves to column 1, and the integer 10 prints as "10" through QString::number.
    EXPECT_EQ(biffCells(f.readAll()), (QStringList{QStringLiteral("0,0=Código"), QStringLiteral("0,1=Descrição"),
                                                   QStringLiteral("1,0=10"), QStringLiteral("1,1=Picanha"),
                                                   QStringLiteral("2,0=2.5"), QStringLiteral("2,1=Coxão mole")}));
}

TEST(GridExport, UnsupportedExtensionCancelAndExistingFile)
{
    QTemporaryDir dir;
    Grid grid;
    test::ScriptedDialogs dlg;

    // No message is queued: the unsupported extension must raise AppError before any information
    // box.
    dlg.expectSaveFile(dir.filePath(QStringLiteral("grade.csv")));
    try {
        ExportaGridExcel(&grid.view);
        // Reached only if ExportaGridExcel returned instead of throwing.
        FAIL() << "a .csv was accepted";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Extensão de arquivo não suportada!"));
    }

    // An empty path stands for a cancelled dialog; no message is queued for this call.
    dlg.expectSaveFile(QString()); // cancelled: nothing, silently
    ExportaGridExcel(&grid.view);

    const QString existing = dir.filePath(QStringLiteral("ja.xlsx"));
    // Creates an empty file so that the overwrite question is asked.
    QFile(existing).open(QIODevice::WriteOnly);
    // Answering mrNo declines the replacement, so the file must keep its size of 0.
    dlg.expectSaveFile(existing).expectMessage(ui::MsgType::Confirmation, QStringLiteral("Arquivo já existe. Deseja substituí-lo?"), ui::mrNo);
    ExportaGridExcel(&grid.view);
    EXPECT_EQ(QFileInfo(existing).size(), 0) << "not replaced";
    dlg.verify();
}

class IntegrationCall : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        test::DatabaseTest::SetUp();
        // A second connection object named "Data_Base" adopts the test's own handle. The code
        // under test uses that name, so it runs in the same session and sees the tables created
        // here.
        shared_ = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        shared_->adopt(db().handle());
        // Each fake routine records its call here as key, operation and extra text, so the tests
        // can tell which routine ran and with what arguments.
        db().exec(QStringLiteral("create table public.chamadas (chave text, operacao text, extra text)"));
        db().exec(QStringLiteral("create schema pkg_protheus"));
        // envia is a three-argument procedure. abate is a two-argument function that raises "Chave
        // inválida" for the key 'ruim', which gives the tests a failing call on demand.
        db().exec(QStringLiteral("create procedure pkg_protheus.envia(c text, o text, e text) language sql as "
                                 "$$ insert into public.chamadas values (c, o, e) $$"));
        db().exec(QStringLiteral("create function pkg_protheus.abate(c text, o text) returns void language plpgsql as "
                                 "$$ begin if c = 'ruim' then raise exception 'Chave inválida'; end if; "
                                 "insert into public.chamadas values (c, o, null); end $$"));
        // Every resource registered by resource() is tied to this API row, id 1.
        db().exec(QStringLiteral("insert into olven_mat.integracao_api (id_integracao_api, nome, url) values (1, 'PROTHEUS', 'http://erp')"));
    }
    void resource(const QString& name, const QString& procedure)
    {
        // The id is the current row count plus one, so resources get ids 1, 2, 3… in the order
        // they are registered.
        db().exec(QStringLiteral("insert into olven_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure) "
                                 "values ((select count(*) + 1 from olven_mat.integracao_recurso), 1, :n, :p)"),
                  {{QStringLiteral("n"), name}, {QStringLiteral("p"), procedure}});
    }
    std::unique_ptr<db::Database> shared_;
};

TEST_F(IntegrationCall, ArgumentsAreBoundAndNamesChecked)
{
    test::ScriptedDialogs dlg;
    // A three-part, upper-case name, which the first call below expects to run successfully.
    resource(QStringLiteral("RECLASSIFICACAO"), QStringLiteral("OLVEN_MAT.PKG_PROTHEUS.ENVIA"));
    resource(QStringLiteral("ABATE"), QStringLiteral("pkg_protheus.abate"));
    // A configured name with a trailing statement; it must run nothing and leave the table in
    // place.
    resource(QStringLiteral("DESOSSA"), QStringLiteral("pkg_protheus.abate('x','y'); drop table public.chamadas; --"));

    // The key contains a single quote and must reach the routine intact. Operation 2 is recorded
    // as 'D', and the extra text goes to the procedure's third parameter.
    EXPECT_TRUE(ExecutaRecursoIntegracao(TRecursoIntegracaoProtheus::riRECLASSIFICACAO, QStringLiteral("O'Brien"), 2,
                                         QStringLiteral("extra")));
    // Operation 1 is recorded as 'U'. The extra text is not stored, because abate takes only two
    // arguments, so the row shows '-'.
    EXPECT_TRUE(ExecutaRecursoIntegracao(TRecursoIntegracaoProtheus::riABATE, QStringLiteral("77"), 1, QStringLiteral("ignored")));
    // Rows are joined in key order, so "77" comes before the key with the quote.
    EXPECT_EQ(db().scalar(QStringLiteral("select string_agg(chave || ':' || operacao || ':' || coalesce(extra, '-'), ' ' order by chave) from chamadas"))
                  .toString(),
              QStringLiteral("77:U:- O'Brien:D:extra"));

    // The server's exception text is shown as an information message, and the call returns false.
    dlg.expectMessage(ui::MsgType::Information, QStringLiteral("Chave inválida"));
    EXPECT_FALSE(ExecutaRecursoIntegracao(TRecursoIntegracaoProtheus::riABATE, QStringLiteral("ruim"), 0, {}));
    // The message for the rejected name is answered without its text being checked here.
    dlg.answerNext();
    EXPECT_FALSE(ExecutaRecursoIntegracao(TRecursoIntegracaoProtheus::riDESOSSA, QStringLiteral("1"), 0, {}));
    // Still two rows: the failed call inserted nothing and the appended drop never ran.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from chamadas")).toInt(), 2) << "the table is still there";
    // This resource has no row in the table at all, which produces a different message from a
    // routine that cannot be found.
    dlg.expectMessage(ui::MsgType::Information,
                      QStringLiteral("Recurso (QUARTEIO) não lozalizado no Console de Integração. Por favor verifique."));
    EXPECT_FALSE(ExecutaRecursoIntegracao(TRecursoIntegracaoProtheus::riQUARTEIO, QStringLiteral("1"), 0, {}));
}

// The configured name is resolved in the catalogue, folded to lower case: a procedure is called,
// a function selected, odd names are quoted; a name the catalogue does not know, or knows more
// than once, or only with other arguments, runs nothing and is reported.
TEST_F(IntegrationCall, TheRoutineCalledIsTheOneTheCatalogueNames)
{
    test::ScriptedDialogs dlg;
    // The routines have awkward names (a space, a hyphen, an embedded double quote), one exists
    // only in public, and one is overloaded with two signatures.
    db().execScript(QStringLiteral(
        "create schema \"pkg protheus\";"
        "create procedure \"pkg protheus\".\"envia-ja\"\"x\"(c text, o text) language sql as"
        "  $$ insert into public.chamadas values ('odd ' || c, o, null) $$;"
        "create function public.sem_esquema(c text, o text) returns integer language sql as"
        "  $$ insert into public.chamadas values ('public ' || c, o, null) returning 1 $$;"
        "create function pkg_protheus.dupla(c text, o text) returns void language sql as"
        "  $$ insert into public.chamadas values ('dupla text', o, null) $$;"
        "create function pkg_protheus.dupla(c integer, o text) returns void language sql as"
        "  $$ insert into public.chamadas values ('dupla integer', o, null) $$;"));
    using R = TRecursoIntegracaoProtheus;
    struct Case {
        R recurso;
        const char* configurado;
        bool ok;
    };
    // ok says whether the configured name must resolve and run. Each case uses a different
    // resource, so earlier registrations do not interfere.
    const Case cases[] = {
        {R::riQUARTEIO, R"(Pkg Protheus . Envia-Ja"X)", true},     // procedure, quoted in the call
        {R::riABATE, "PKG_PROTHEUS.ABATE", true},                   // function
        {R::riDESOSSA, "Sem_Esquema", true},                        // found on the search path
        {R::riPRODUTO, "pkg_protheus.nao_existe", false},
        {R::riGRUPO, "pkg_protheus.dupla", false},                  // overloaded: not guessed at
        {R::riFAMILIA, "pkg_protheus.envia", false},                // takes three arguments
        {R::riREPROCESSO, "pkg_protheus.abate('1','I'); drop table public.chamadas; --", false},
        {R::riINVENTARIO, "olven.x.pkg_protheus.abate", false},
        {R::riACERTOPECUARISTA, "\"pkg_protheus\".\"abate\"", false}, // quotes are part of the name
    };
    for (const Case& k : cases) {
        const QString configurado = QString::fromUtf8(k.configurado);
        SCOPED_TRACE(k.configurado);
        resource(nomeRecurso(k.recurso), configurado);
        // The failure message repeats the configured name trimmed, followed by the resource name.
        if (!k.ok)
            dlg.expectMessage(ui::MsgType::Information, QStringLiteral("Rotina de integração (") + configurado.trimmed() +
                                                            QStringLiteral(") do recurso ") + nomeRecurso(k.recurso) +
                                                            QStringLiteral(" não encontrada no banco de dados."));
        EXPECT_EQ(ExecutaRecursoIntegracao(k.recurso, QStringLiteral("1"), 0, {}), k.ok);
        // Verifying inside the loop ties a missing or extra message to the case named by
        // SCOPED_TRACE.
        dlg.verify();
    }
    // Only the three ok cases insert: abate stores "1", and the other two routines add their "odd
    // " and "public " prefixes. Neither dupla body ever runs.
    EXPECT_EQ(db().scalar(QStringLiteral("select string_agg(chave, ',' order by chave) from public.chamadas")).toString(),
              QStringLiteral("1,odd 1,public 1"));
}

// Inside an open transaction a failing call is undone alone: the transaction stays usable and
// keeps what was done before and after.
TEST_F(IntegrationCall, AFailureLeavesTheCallersTransactionUsable)
{
    test::ScriptedDialogs dlg;
    // meia inserts before raising. Its row must be undone together with the failure while the
    // earlier 'antes' row survives.
    db().exec(QStringLiteral("create function pkg_protheus.meia(c text, o text) returns void language plpgsql as "
                             "$$ begin insert into public.chamadas values ('meia', o, null); "
                             "raise exception 'Falhou no meio'; end $$"));
    resource(QStringLiteral("ABATE"), QStringLiteral("pkg_protheus.abate"));
    resource(QStringLiteral("REPROCESSO"), QStringLiteral("pkg_protheus.meia"));
    resource(QStringLiteral("PRODUTO"), QStringLiteral("pkg_protheus.nao_existe"));

    // The transaction is opened on the test's connection, which the adopted "Data_Base" shares, so
    // the calls below run inside it.
    db().startTransaction();
    db().exec(QStringLiteral("insert into public.chamadas values ('antes', 'I', null)"));
    dlg.expectMessage(ui::MsgType::Information, QStringLiteral("Falhou no meio"));
    EXPECT_FALSE(ExecutaRecursoIntegracao(TRecursoIntegracaoProtheus::riREPROCESSO, QStringLiteral("1"), 0, {}));
    dlg.expectMessage(ui::MsgType::Information, QStringLiteral("Chave inválida"));
    EXPECT_FALSE(ExecutaRecursoIntegracao(TRecursoIntegracaoProtheus::riABATE, QStringLiteral("ruim"), 0, {}));
    dlg.answerNext();
    EXPECT_FALSE(ExecutaRecursoIntegracao(TRecursoIntegracaoProtheus::riPRODUTO, QStringLiteral("1"), 0, {}));
    dlg.expectMessage(ui::MsgType::Information,
                      QStringLiteral("Recurso (QUARTEIO) não lozalizado no Console de Integração. Por favor verifique."));
    EXPECT_FALSE(ExecutaRecursoIntegracao(TRecursoIntegracaoProtheus::riQUARTEIO, QStringLiteral("1"), 0, {}));
    dlg.verify();

    // In libpq this status means the session is inside a transaction block that has not failed; an
    // aborted block would report PQTRANS_INERROR.
    EXPECT_EQ(PQtransactionStatus(db().handle()), PQTRANS_INTRANS);
    // A successful call after four failures shows the transaction still accepts statements.
    EXPECT_TRUE(ExecutaRecursoIntegracao(TRecursoIntegracaoProtheus::riABATE, QStringLiteral("bom"), 1, {}));
    db().exec(QStringLiteral("insert into public.chamadas values ('depois', 'I', null)"));
    db().commit();
    // No 'meia' or 'ruim' row: each failure undid only its own work.
    EXPECT_EQ(db().scalar(QStringLiteral("select string_agg(chave, ',' order by chave) from public.chamadas")).toString(),
              QStringLiteral("antes,bom,depois"));
}
