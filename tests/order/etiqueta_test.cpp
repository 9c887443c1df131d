// Product labels from an order's items on the demo plant: the layout turned into one statement
// over the layout's own statement, the file's lines and bytes, the refusals, the raw print jobs
// (recorded by the scripted dialogs, or run for real without a shell).
#include "order/order_fixture.h"

#include "data/app_error.h"
#include "order/TAbaItensProduzir.h"
#include "order/TImpressaoEtiqueta.h"
#include "order/label_settings.h"
#include "platform/ui/guard.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <exception>
#include <optional>
#include <vector>

using namespace pcp;
using test::OrderEditorTest;

namespace {

const QString kParametros = QStringLiteral(
    "O Layout informado não possui os parametros necessários para este processo. Por favor verifique.");

// An environment variable set (a null text: unset) for the lifetime of the object.
class Ambiente {
public:
    // The constructor records whether the variable was already set, and its old value, before
    // changing anything, so the destructor can put it back. A null text unsets the variable. An
    // empty but non-null text sets it to empty, which the invalid-timeout loop below relies on.
    Ambiente(const char* nome, const QString& valor) : nome_(nome), tinha_(qEnvironmentVariableIsSet(nome))
    {
        // The old value must be read before qputenv or qunsetenv overwrites it; `antes_` is only
        // meaningful when `tinha_` is true.
        if (tinha_) antes_ = qgetenv(nome);
        if (valor.isNull()) qunsetenv(nome);
        else qputenv(nome, valor.toLocal8Bit());
    }
    // Restores the old value, or unsets the variable if it had none. Objects on the same name nest
    // correctly because C++ destroys locals in reverse order of construction.
    ~Ambiente()
    {
        if (tinha_) qputenv(nome_, antes_);
        else qunsetenv(nome_);
    }
    // Copying is disabled because two copies would each restore the variable, and the second
    // restore would undo whatever happened after the first.
    Ambiente(const Ambiente&) = delete;
    Ambiente& operator=(const Ambiente&) = delete;

private:
    // The name is borrowed, not copied; every caller here passes a string literal, which outlives
    // the object.
    const char* nome_;
    bool tinha_;
    QByteArray antes_;
};

struct Campo {
    const char* tipo; // "V" a column of the layout statement, anything else a constant
    // A null pointer is stored as a null text. The case table gives formats such as "FM990D000",
    // which turns 12.5 into "12,500".
    const char* formato;
    // The field's fixed width in characters; the value is padded with blanks up to it.
    int tamanho;
    // For a "V" field this is the column name looked up in the statement's row; for any other type
    // it is printed literally.
    const char* conteudo;
};

using Registro = std::vector<Campo>;

// Each test gets its own temporary folder for the label files, and `PCP_LABEL_DIR` points at it
// for the test's duration.
class EtiquetaTest : public OrderEditorTest {
protected:
    void SetUp() override
    {
        OrderEditorTest::SetUp();
        // Runs after the base `SetUp`, so the variable is set before anything prints. The
        // "etiquetas" subfolder does not need to exist yet; the assertions below expect the
        // printing code to create it.
        pasta_ = std::make_unique<Ambiente>("PCP_LABEL_DIR", tmp_.filePath(QStringLiteral("etiquetas")));
    }
    void TearDown() override
    {
        // The variable is restored before the base tears down, the reverse of the order `SetUp`
        // used.
        pasta_.reset();
        OrderEditorTest::TearDown();
    }

    // Layout `id` (its records in order, their fields in order) becomes company 1's layout.
    void layout(int id, const QString& sql, const std::vector<Registro>& registros, int ativo = 1)
    {
        // The layout's header row carries the statement; `descricao` "TESTE <id>" is the name the
        // formatting error quotes.
        admin().exec(QStringLiteral("INSERT INTO olven_ven.layout_exp (id_layout_exp, descricao, ativo, codigo_empresa, sql) "
                                    "VALUES (:id, :descricao, :ativo, 1, :sql)"),
                     {{QStringLiteral("id"), id},
                      {QStringLiteral("descricao"), QStringLiteral("TESTE %1").arg(id)},
                      {QStringLiteral("ativo"), ativo},
                      {QStringLiteral("sql"), sql}});
        // Record ids are `id * 100 + ordem`. Field ids are `registro * 100 + campo`, where `campo`
        // keeps counting across all records of the layout while `ordemCampo` restarts at 1 per
        // record. For example, layout 91's second record is 9102, and its first field, the fourth
        // field of the layout, gets id 910204 with ordem 1.
        int ordem = 0, campo = 0;
        for (const Registro& r : registros) {
            const int registro = id * 100 + ++ordem;
            admin().exec(QStringLiteral("INSERT INTO olven_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem) "
                                        "VALUES (:r, :id, :ordem)"),
                         {{QStringLiteral("r"), registro}, {QStringLiteral("id"), id}, {QStringLiteral("ordem"), ordem}});
            int ordemCampo = 0;
            for (const Campo& c : r)
                admin().exec(QStringLiteral("INSERT INTO olven_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, "
                                            "  ordem, tipo, formato, tamanho, conteudo) "
                                            "VALUES (:c, :r, :ordem, :tipo, :formato, :tamanho, :conteudo)"),
                             {{QStringLiteral("c"), registro * 100 + ++campo},
                              {QStringLiteral("r"), registro},
                              {QStringLiteral("ordem"), ++ordemCampo},
                              {QStringLiteral("tipo"), QString::fromUtf8(c.tipo)},
                              {QStringLiteral("formato"), c.formato ? QString::fromUtf8(c.formato) : QString()},
                              {QStringLiteral("tamanho"), c.tamanho},
                              {QStringLiteral("conteudo"), QString::fromUtf8(c.conteudo)}});
        }
        // Points company 1's parameters at this layout, so each call replaces the layout the
        // previous call installed.
        admin().exec(QStringLiteral("UPDATE olven_pcp.parametros SET id_layout_exp = :id WHERE codigo_empresa = 1"),
                     {{QStringLiteral("id"), id}});
    }

    // Prints one label of company 1; the error it raised, if any.
    std::exception_ptr imprime(const QString& produto)
    {
        try {
            // A fresh printer for company 1 on every call, so no state carries over from the
            // previous case.
            TImpressaoEtiqueta impressao(db::Variant(1));
            impressao.ImprimeEtiqueta(produto);
        } catch (...) {
            // Catches anything, so the caller can tell an `AppError` from a `ui::Abort` by
            // rethrowing it.
            return std::current_exception();
        }
        // A null pointer means the label printed without raising.
        return nullptr;
    }

    // Must name the same folder `SetUp` put into `PCP_LABEL_DIR`.
    QString pastaEtiquetas() const { return tmp_.filePath(QStringLiteral("etiquetas")); }

    // Declared before `pasta_`, so it already exists when `SetUp` reads its path; `QTemporaryDir`
    // removes the folder and its files when the fixture is destroyed.
    QTemporaryDir tmp_;
    std::unique_ptr<Ambiente> pasta_;
};

struct Caso {
    const char* descricao;
    const char* sql;
    std::vector<Registro> registros;
    QByteArray arquivo;           // the label file sent; empty: nothing sent
    // Zero makes the case expect an error message box and a `ui::Abort` instead of an `AppError`.
    int ativo = 1;
    // A "%1" in it is replaced by the case's layout id.
    const char* mensagem = nullptr; // the error raised (or the message box of an inactive layout)
    const char* tecnica = nullptr;  // part of the technical information of the error
};

} // namespace

// Each layout below prints (or refuses) the label of product 6001 through the real database.
TEST_F(EtiquetaTest, LayoutsBecomeLinesOfFixedWidthPieces)
{
    // Trace of the first case. "6001" padded to 6 gives "6001  ", "-" padded to 2 gives "- ", and
    // the 14-character description padded to 16 loses its trailing blanks at the line end. On the
    // second line, "12,500" padded to 8, "kg" padded to 3 and "90" padded to 4 give "12,500  kg
    // 90". Lines end in CRLF; ç and ã become single CP1252 bytes, and "✓", which CP1252 lacks,
    // prints as "?".
    const std::vector<Caso> casos{
        {"two records of three fields: fixed widths side by side, trailing blanks gone, CP1252",
         "SELECT CAST(:codigo_produto AS varchar(20)) AS codigo, 'Coração de boi' AS descricao, 12.5 AS peso, 90 AS dias",
         {{{"V", nullptr, 6, "CODIGO"}, {"C", nullptr, 2, "-"}, {"V", nullptr, 16, "DESCRICAO"}},
          {{"V", "FM990D000", 8, "PESO"}, {"C", nullptr, 3, "kg"}, {"V", "FM990", 4, "DIAS"}}},
         QByteArray("6001  - Cora\xE7\xE3o de boi\r\n12,500  kg 90\r\n")},
        {"a decimal comma and a dot between thousands on a server in the C locale",
         "SELECT 1234.5 AS valor, -9876543.21 AS negativo WHERE CAST(:codigo_produto AS text) <> ''",
         {{{"V", "FM999G990D00", 10, "VALOR"}, {"C", nullptr, 1, "|"}, {"V", "FM999G999G990D00", 14, "NEGATIVO"}}},
         QByteArray("1.234,50  |-9.876.543,21\r\n")},
        {"dates and times with their formats; a date column as well",
         "SELECT TIMESTAMP '2026-03-10 14:30:00' AS fabricacao, DATE '2026-06-08' AS validade "
         "WHERE CAST(:codigo_produto AS text) <> ''",
         {{{"V", "DD/MM/YYYY HH24:MI", 16, "FABRICACAO"}, {"C", nullptr, 1, " "}, {"V", "DD/MM/YY", 8, "VALIDADE"}}},
         QByteArray("10/03/2026 14:30 08/06/26\r\n")},
        {"a constant is text, never statement: quotes and a statement inside it print as they are",
         "SELECT CAST(:codigo_produto AS text) AS c",
         {{{"C", nullptr, 48, "O'Brien'); DROP TABLE olven_ven.produto; --"}, {"C", nullptr, 4, "✓ ok"}}},
         QByteArray("O'Brien'); DROP TABLE olven_ven.produto; --     ? ok\r\n")},
        {"a null value fills its width with blanks",
         "SELECT CAST(NULL AS varchar) AS nada, CAST(NULL AS numeric) AS numero, CAST(NULL AS timestamp) AS quando "
         "WHERE CAST(:codigo_produto AS text) <> ''",
         {{{"C", nullptr, 1, "A"}, {"V", nullptr, 5, "NADA"}, {"V", "FM990", 3, "NUMERO"}, {"V", "DD/MM", 5, "QUANDO"},
           {"C", nullptr, 1, "B"}}},
         QByteArray("A             B\r\n")},
        {"column names quoted as the statement spells them, matched without regard to case",
         "SELECT CAST(:codigo_produto AS text) AS \"cod\"\"igo\", 'x' AS \"Minusculo\", 'y' AS \"MINUSCULO\"",
         {{{"V", nullptr, 6, "cod\"igo"}, {"V", nullptr, 2, "MINUSCULO"}, {"V", nullptr, 1, "minusculo"}}},
         QByteArray("6001  y x\r\n")},
        {"a layout without fields prints an empty line per row",
         "SELECT n FROM generate_series(1, 2) n WHERE CAST(:codigo_produto AS text) <> ''", {}, QByteArray("\r\n\r\n")},
        {"each further row writes its records after the previous row's",
         "SELECT n, 'linha ' || n AS texto FROM generate_series(1, 2) n WHERE CAST(:codigo_produto AS text) <> ''",
         {{{"V", "FM9", 1, "N"}, {"C", nullptr, 1, ":"}}, {{"V", nullptr, 10, "TEXTO"}}},
         QByteArray("1:\r\nlinha 1\r\n2:\r\nlinha 2\r\n")},
        {"no row for the product: no label",
         "SELECT 1 AS x WHERE CAST(:codigo_produto AS text) = 'outro'", {{{"V", "FM9", 1, "X"}}}, QByteArray()},
        {"a statement without :codigo_produto is refused", "SELECT 1 AS x", {{{"V", "FM9", 1, "X"}}}, QByteArray(), 1,
         "O Layout informado não possui os parametros necessários para este processo. Por favor verifique.",
         "codigo_produto"},
        {"an inactive layout is refused", "SELECT CAST(:codigo_produto AS text) AS c", {{{"V", nullptr, 4, "C"}}},
         QByteArray(), 0, "O Layout (%1) encontra-se inativo! Por favor, verifique! "},
        {"a field naming no column of the statement cannot be formatted",
         "SELECT CAST(:codigo_produto AS text) AS c", {{{"V", nullptr, 4, "C"}, {"V", nullptr, 4, "NAO_EXISTE"}}},
         QByteArray(), 1, "Erro ao formatar campo do arquivo! Verifique Lay-Out de Exportação : TESTE %1'!'", "NAO_EXISTE"},
        {"a layout statement that writes runs in a read-only transaction and is refused",
         "WITH d AS (DELETE FROM olven_ven.produto WHERE codigo_produto = :codigo_produto RETURNING codigo_produto) "
         "SELECT * FROM d",
         {{{"V", nullptr, 4, "CODIGO_PRODUTO"}}}, QByteArray(), 1,
         "O Layout informado não possui os parametros necessários para este processo. Por favor verifique.",
         "read-only transaction"},
    };
    // The product count is taken before the cases, so the case whose statement deletes can be
    // shown to have removed nothing.
    const qint64 produtos = count(QStringLiteral("SELECT count(*) FROM olven_ven.produto"));
    // Cases get ids 91 to 103 in order, so the inactive case reports "(101)" and the
    // unknown-column case quotes "TESTE 102".
    int id = 90;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        ++id;
        layout(id, QString::fromUtf8(c.sql), c.registros, c.ativo);
        const QString mensagem = c.mensagem ? QString::fromUtf8(c.mensagem).arg(id) : QString();
        // The message box appears during printing, so it must be expected before `imprime` runs.
        if (c.ativo == 0) dlg.expectMessage(ui::MsgType::Error, mensagem);
        // Cleared so that only this case's job is counted below.
        dlg.clearRawJobs();
        const std::exception_ptr erro = imprime(QStringLiteral("6001"));
        dlg.verify();
        if (c.ativo == 0) {
            ASSERT_TRUE(erro);
            EXPECT_THROW(std::rethrow_exception(erro), ui::Abort);
        } else if (c.mensagem) {
            ASSERT_TRUE(erro);
            // The exact user message is checked, but only a fragment of the technical text, such
            // as the column name or the database's "read-only transaction" wording.
            try {
                std::rethrow_exception(erro);
            } catch (const AppError& e) {
                EXPECT_EQ(e.message(), mensagem);
                EXPECT_TRUE(e.technical().contains(QString::fromUtf8(c.tecnica))) << e.technical().toStdString();
            } catch (const std::exception& e) {
                ADD_FAILURE() << "not the label's error: " << e.what();
            }
        } else if (erro) {
            ADD_FAILURE() << "unexpected error: " << ui::exceptionText(erro).toStdString();
        }
        // A refused or rowless label must neither send a job nor leave a file at the path
        // `CaminhoArquivo` returns.
        if (c.arquivo.isEmpty()) {
            EXPECT_TRUE(dlg.rawJobs().empty()) << "nothing is sent";
            EXPECT_FALSE(QFile::exists(TImpressaoEtiqueta::CaminhoArquivo())) << "no label file is left to send";
        } else {
            ASSERT_EQ(dlg.rawJobs().size(), 1u);
            EXPECT_EQ(dlg.rawJobs()[0].bytes, c.arquivo);
            EXPECT_EQ(dlg.rawJobs()[0].job.filePath, QDir(pastaEtiquetas()).filePath(QStringLiteral("produto.txt")));
            // No printer-command variable is set here, so the default from `labelSettings` is
            // used.
            EXPECT_EQ(dlg.rawJobs()[0].job.command, QStringLiteral("lp -o raw"));
        }
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM olven_ven.produto")), produtos) << "nothing was deleted";
    // The folder of the labels belongs to the user alone, and so does the file.
    EXPECT_EQ(QFileInfo(pastaEtiquetas()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    // Prints one plain label so the label file is written again before its permissions are read.
    layout(200, QStringLiteral("SELECT CAST(:codigo_produto AS text) AS c"), {{{"V", nullptr, 4, "C"}}});
    ASSERT_FALSE(imprime(QStringLiteral("6001")));
    EXPECT_EQ(QFileInfo(TImpressaoEtiqueta::CaminhoArquivo()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              0);
}

// A company whose parameters name no layout gets the inactive-layout message without a number.
TEST_F(EtiquetaTest, CompanyWithoutLayout)
{
    admin().exec(QStringLiteral("UPDATE olven_pcp.parametros SET id_layout_exp = NULL WHERE codigo_empresa = 1"));
    // With no layout id the message is built with an empty pair of parentheses.
    dlg.expectMessage(ui::MsgType::Error, QStringLiteral("O Layout () encontra-se inativo! Por favor, verifique! "));
    EXPECT_THROW(std::rethrow_exception(imprime(QStringLiteral("6001"))), ui::Abort);
    EXPECT_TRUE(dlg.rawJobs().empty());
}

// "Imprime Etiqueta" (and "Imprimir", Ctrl+I) prints one label per selected item, in selection
// order, each sent as its own job once the one before has ended.
TEST_F(EtiquetaTest, SelectedItemsGoOutAsOneJobEachInSelectionOrder)
{
    // The callback receives the detail form for order 10, whose items grid holds the four rows
    // used below.
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        TAbaItensProduzir& itens = *f.TabItensProduzir;
        db::Query& q = *itens.Q_ItemTabelaPCP;
        ASSERT_EQ(q.rowCount(), 4);
        ASSERT_TRUE(itens.b_imprime_etiqueta->isEnabled());
        ui::GridView& g = *itens.cxGrid1DBBandedTableView1;
        QStringList esperados;
        // Rows 0, 2 and 3 are selected, and their codes recorded in that order, so job i can be
        // matched to the i-th selected item.
        for (int r : {0, 2, 3}) {
            g.setRowSelected(r, true);
            esperados << db::RowView(q, r).value(QStringLiteral("CODIGO_PRODUTO")).toString();
        }
        itens.b_imprime_etiqueta->click();
        ASSERT_EQ(dlg.rawJobs().size(), 3u);
        for (int i = 0; i < 3; ++i) {
            // The demo's head label: code and description, then net weight and shelf life.
            const QList<QByteArray> linhas = dlg.rawJobs()[size_t(i)].bytes.split('\n');
            ASSERT_EQ(linhas.size(), 3) << dlg.rawJobs()[size_t(i)].bytes.constData();
            EXPECT_TRUE(linhas[0].startsWith(esperados[i].toLatin1())) << linhas[0].constData();
            EXPECT_TRUE(linhas[1].startsWith("PESO LIQ.: ")) << linhas[1].constData();
        }
        // A second round goes through the menu action with only row 1 selected, and must send
        // exactly one job for that row.
        dlg.clearRawJobs();
        g.clearSelection();
        g.setRowSelected(1, true);
        itens.ImprimirItem1->trigger();
        ASSERT_EQ(dlg.rawJobs().size(), 1u);
        EXPECT_TRUE(dlg.rawJobs()[0].bytes.startsWith(
            db::RowView(q, 1).value(QStringLiteral("CODIGO_PRODUTO")).toString().toLatin1()));
    });
}

// A printer command that cannot start, fails or runs too long stops the labels: the user sees
// why, with the exit status, and the items after it are not printed.
TEST_F(EtiquetaTest, FailingPrinterCommandStopsTheRemainingLabels)
{
    // The label file is appended as the last argument. `false` exits with 1, the missing path
    // cannot start, and `tail -f` follows the file forever, so the 1-second timeout stops it.
    const struct {
        const char* comando;
        const char* tempo;
        const char* motivo;
    } casos[] = {
        {"false", "60", "o comando da impressora terminou com o código de saída 1."},
        {"/nonexistent/printer -o raw", "60", "o comando da impressora não pôde ser iniciado."},
        {"tail -f", "1", "o comando da impressora não terminou em 1 segundos."},
    };
    // With this flag the scripted dialogs run the command for real, while still recording each
    // job.
    dlg.realRawPrint = true;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.comando);
        // Both variables are restored at the end of each iteration, before the next case sets them
        // again.
        Ambiente comando("PCP_LABEL_PRINTER_COMMAND", QString::fromUtf8(c.comando));
        Ambiente tempo("PCP_LABEL_PRINTER_TIMEOUT", QString::fromUtf8(c.tempo));
        dlg.clearRawJobs();
        altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
            TAbaItensProduzir& itens = *f.TabItensProduzir;
            itens.cxGrid1DBBandedTableView1->selectAllRows();
            const QString primeiro = db::RowView(*itens.Q_ItemTabelaPCP, 0).value(QStringLiteral("CODIGO_PRODUTO")).toString();
            // The error names the first selected product, the one whose job fails.
            dlg.expectMessage(ui::MsgType::Error, QStringLiteral("Não foi possível imprimir a etiqueta do produto ") + primeiro
                                                      + QStringLiteral(": ") + QString::fromUtf8(c.motivo));
            itens.b_imprime_etiqueta->click();
        });
        // Only the failed first job is recorded; the loop over the remaining items stops there.
        EXPECT_EQ(dlg.rawJobs().size(), 1u) << "the other three labels are not sent";
    }
}

// The printer command runs as a program with its arguments and the file last, never through a
// shell: a program under a path holding a blank, ";" and "$(...)" runs as it is.
TEST_F(EtiquetaTest, PrinterCommandRunsWithoutAShell)
{
    // If a shell parsed the command, the blank would split the path, ";" would end the command,
    // and "$(touch invadido)" would create a file named "invadido".
    const QString pasta = tmp_.filePath(QStringLiteral("impressora com espaço;$(touch invadido)"));
    ASSERT_TRUE(QDir().mkpath(pasta));
    const QString copia = QDir(pasta).filePath(QStringLiteral("copia"));
    // The program itself lives under the hostile path, so it can only run if that path reaches the
    // system as a single argument.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/cp"), copia));
    const QString saida = tmp_.filePath(QStringLiteral("impressos"));
    ASSERT_TRUE(QDir().mkpath(saida));
    // cp --backup=numbered -t DIR FILE: each job keeps the one before as produto.txt.~1~.
    Ambiente comando("PCP_LABEL_PRINTER_COMMAND", QStringLiteral("\"%1\" --backup=numbered -t \"%2\"").arg(copia, saida));
    // "PRODUTO" padded to 8 plus "6001" padded to 6, with trailing blanks dropped, gives "PRODUTO
    // 6001\r\n".
    layout(95, QStringLiteral("SELECT CAST(:codigo_produto AS text) AS c"), {{{"C", nullptr, 8, "PRODUTO"}, {"V", nullptr, 6, "C"}}});
    dlg.realRawPrint = true;
    ASSERT_FALSE(imprime(QStringLiteral("6001")));
    ASSERT_FALSE(imprime(QStringLiteral("6002")));
    ASSERT_EQ(dlg.rawJobs().size(), 2u);
    auto conteudo = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    };
    EXPECT_EQ(conteudo(QDir(saida).filePath(QStringLiteral("produto.txt.~1~"))), QByteArray("PRODUTO 6001\r\n"));
    EXPECT_EQ(conteudo(QDir(saida).filePath(QStringLiteral("produto.txt"))), QByteArray("PRODUTO 6002\r\n"));
    // "invadido" is looked for in the working directory, the temporary folder and the labels
    // folder, the places a shell might have created it.
    EXPECT_FALSE(QFile::exists(QStringLiteral("invadido")));
    EXPECT_FALSE(QFile::exists(tmp_.filePath(QStringLiteral("invadido"))));
    EXPECT_FALSE(QFile::exists(QDir(pastaEtiquetas()).filePath(QStringLiteral("invadido"))));
}

// The settings of the labels: their defaults, and the environment over them.
TEST(LabelSettingsTest, DefaultsAndEnvironment)
{
    // All four variables are unset only while the lambda runs, so the defaults are read whatever
    // the environment held; they are restored when the lambda returns.
    const LabelSettings padrao = [] {
        Ambiente comando("PCP_LABEL_PRINTER_COMMAND", QString());
        Ambiente tempo("PCP_LABEL_PRINTER_TIMEOUT", QString());
        Ambiente pasta("PCP_LABEL_DIR", QString());
        Ambiente codificacao("PCP_LABEL_ENCODING", QString());
        return labelSettings();
    }();
    EXPECT_EQ(padrao.printerCommand, QStringLiteral("lp -o raw"));
    EXPECT_EQ(padrao.printerTimeoutSeconds, 60);
    EXPECT_TRUE(padrao.directory.endsWith(QStringLiteral("/pcpprogramacao/etiquetas"))) << padrao.directory.toStdString();
    EXPECT_EQ(padrao.encoding, QStringLiteral("windows-1252"));
    {
        // The blanks around the command are expected to be trimmed away.
        Ambiente comando("PCP_LABEL_PRINTER_COMMAND", QStringLiteral(" lpr -P etiquetas "));
        Ambiente tempo("PCP_LABEL_PRINTER_TIMEOUT", QStringLiteral("15"));
        Ambiente pasta("PCP_LABEL_DIR", QStringLiteral("/srv/etiquetas"));
        Ambiente codificacao("PCP_LABEL_ENCODING", QStringLiteral("UTF-8"));
        const LabelSettings s = labelSettings();
        EXPECT_EQ(s.printerCommand, QStringLiteral("lpr -P etiquetas"));
        EXPECT_EQ(s.printerTimeoutSeconds, 15);
        EXPECT_EQ(s.directory, QStringLiteral("/srv/etiquetas"));
        EXPECT_EQ(s.encoding, QStringLiteral("UTF-8"));
        // The file path follows `PCP_LABEL_DIR` at the moment of the call, with "produto.txt"
        // appended.
        EXPECT_EQ(TImpressaoEtiqueta::CaminhoArquivo(), QStringLiteral("/srv/etiquetas/produto.txt"));
    }
    // Zero, a negative number, a non-number and a set-but-empty value all fall back to 60 seconds.
    for (const QString& invalido : {QStringLiteral("0"), QStringLiteral("-3"), QStringLiteral("abc"), QStringLiteral("")}) {
        Ambiente tempo("PCP_LABEL_PRINTER_TIMEOUT", invalido);
        EXPECT_EQ(labelSettings().printerTimeoutSeconds, 60) << invalido.toStdString();
    }
    // Starts as true, so a false result proves the call wrote it.
    bool ok = true;
    EXPECT_TRUE(TImpressaoEtiqueta::ConteudoArquivo({QStringLiteral("x")}, QStringLiteral("nao-existe"), &ok).isEmpty());
    EXPECT_FALSE(ok) << "an unknown character set";
    // In UTF-8, ç and ã each take two bytes (C3 A7 and C3 A3), and the single line still ends in
    // CRLF.
    EXPECT_EQ(TImpressaoEtiqueta::ConteudoArquivo({QStringLiteral("Ação")}, QStringLiteral("UTF-8"), &ok),
              QByteArray("A\xC3\xA7\xC3\xA3o\r\n"));
    EXPECT_TRUE(ok);
}
