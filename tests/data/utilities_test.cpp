/*
 * Exercises the utility routines in two ways. The database routines run through a fixture whose
 * named shared connection adopts the test's session, so their writes and the test's transactions
 * are one and the same. The widget and environment routines run without any database. Many cases
 * pass hostile names or values to check that keys are bound as parameters and names are checked
 * rather than pasted into SQL. LogAuditoriaAtivo is a global that tests switch on and TearDown
 * switches off, so it does not carry over between tests.
 */
#include "data/utilities.h"
#include "support/test_database.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QTableView>
#include <gtest/gtest.h>

using namespace pcp;
using db::Variant;

// The utilities run on the module's shared connection "Data_Base", here adopted from the test's own.
class Utilities : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        // The base SetUp must run first, because it opens the connection whose handle is adopted
        // next.
        test::DatabaseTest::SetUp();
        shared_ = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        shared_->adopt(db().handle());
    }
    void TearDown() override
    {
        // The borrowing connection is released before the base TearDown closes the handle it
        // shares.
        shared_.reset();
        LogAuditoriaAtivo = false;
        test::DatabaseTest::TearDown();
    }
    int count(const QString& sql) { return int(db().scalar(sql).toInt()); }
    std::unique_ptr<db::Database> shared_;
};

TEST_F(Utilities, AuditLineOnlyWhenSwitchedOnForOrdinaryUsers)
{
    // The setting starts as null, the first of three states checked below.
    db().exec(QStringLiteral("insert into olven.config_olven (id_config_olven, ativa_log_auditoria) values (1, null)"));
    auto lines = [&] { return count(QStringLiteral("select count(*) from olven.log_olven")); };

    // The global flag is on but the setting is null, so no line may be written.
    LogAuditoriaAtivo = true;
    GravaLogAuditoria(QStringLiteral("x"), QStringLiteral("UPDATE"), QStringLiteral("F_ProgramacaoOrdemProducao"));
    EXPECT_EQ(lines(), 0) << "null setting";
    db().exec(QStringLiteral("update olven.config_olven set ativa_log_auditoria = 1"));
    GravaLogAuditoria(QStringLiteral("x"), QStringLiteral("UPDATE"), QStringLiteral("F_ProgramacaoOrdemProducao"));
    EXPECT_EQ(lines(), 0) << "a value of 1 means off here";

    // The setting now allows logging but the flag is off; both conditions are needed for a line.
    db().exec(QStringLiteral("update olven.config_olven set ativa_log_auditoria = 0"));
    LogAuditoriaAtivo = false;
    GravaLogAuditoria(QStringLiteral("x"), QStringLiteral("UPDATE"), QStringLiteral("F_ProgramacaoOrdemProducao"));
    EXPECT_EQ(lines(), 0) << "no browse screen opened yet";

    LogAuditoriaAtivo = true;
    // A pending insert in an open transaction shows what the audit write does to uncommitted work.
    db().exec(QStringLiteral("create table pendente (id int)"));
    db().startTransaction();
    db().exec(QStringLiteral("insert into pendente values (1)"));
    GravaLogAuditoria(QStringLiteral("Fechamento da OP 10"), QStringLiteral("UPDATE"), QStringLiteral("F_ProgramacaoOrdemProducao"));
    EXPECT_FALSE(db().inTransaction()) << "the audit line commits what the session had pending";
    // A separate session only sees committed rows, so a count of 1 there proves the commit
    // happened.
    auto other = openSession();
    EXPECT_EQ(other->scalar(QStringLiteral("select count(*) from pendente")).toInt(), 1);
    db::Result r = other->exec(QStringLiteral("select usuario, form, action, observacao from olven.log_olven"));
    ASSERT_EQ(r.rowCount(), 1);
    // The user column holds the role the session connected as.
    EXPECT_EQ(r.value(0, 0).toString(), test::server().user);
    EXPECT_EQ(r.value(0, 1).toString(), QStringLiteral("F_ProgramacaoOrdemProducao"));
    EXPECT_EQ(r.value(0, 2).toString(), QStringLiteral("UPDATE"));
    EXPECT_EQ(r.value(0, 3).toString(), QStringLiteral("Fechamento da OP 10"));
}

TEST_F(Utilities, AuditSkipsTheSystemUser)
{
    db().exec(QStringLiteral("insert into olven.config_olven (id_config_olven, ativa_log_auditoria) values (1, 0)"));
    // Roles are shared by the whole cluster, so a leftover from an earlier run is dropped first.
    db().exec(QStringLiteral("drop role if exists \"OLVEN\""));
    db().exec(QStringLiteral("create role \"OLVEN\" login password 'olven-test' in role olven_user"));
    {
        // The shared connection is released so that the name "Data_Base" can be taken by a session
        // logged in as the new role.
        shared_.reset();
        auto olven = openSession(QStringLiteral("Data_Base"), QStringLiteral("OLVEN"), QStringLiteral("olven-test"));
        LogAuditoriaAtivo = true;
        EXPECT_EQ(UsuarioAtual(), QStringLiteral("OLVEN"));
        // The inner scope closes that session before the count is taken through the test's own
        // connection.
        GravaLogAuditoria(QStringLiteral("x"), QStringLiteral("UPDATE"), QStringLiteral("F"));
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven.log_olven")), 0);
    // PostgreSQL refuses to drop a role that still owns objects or holds privileges, so those go
    // first.
    db().exec(QStringLiteral("drop owned by \"OLVEN\""));
    db().exec(QStringLiteral("drop role \"OLVEN\""));
}

TEST_F(Utilities, CompanyNameAndLogo)
{
    // An 8×4 PNG is stored as bytea; reading the logo back must decode it to the same size.
    QImage logo(8, 4, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    db().exec(QStringLiteral("insert into olven_fis.empresa (codigo_empresa, razao_social, logotipo) values "
                             "(1, 'Frigorífico Açu Ltda', :logo), (2, 'Sem Logo', null)"),
              {{QStringLiteral("logo"), png}});
    // Zero and negative codes mean all companies, an unknown code gives an empty string, and known
    // names come back upper-cased.
    EXPECT_EQ(NomeEmpresa(0), QStringLiteral("<Todas>"));
    EXPECT_EQ(NomeEmpresa(-3), QStringLiteral("<Todas>"));
    EXPECT_EQ(NomeEmpresa(1), QStringLiteral("FRIGORÍFICO AÇU LTDA"));
    EXPECT_EQ(NomeEmpresa(99), QString());

    // No current company has been set in this session yet.
    EXPECT_FALSE(LogotipoEmpresa().has_value()) << "no current company";
    db().exec(QStringLiteral("select pkg_olven.set_empresa(1)"));
    EXPECT_EQ(EmpresaAtual(), 1);
    auto image = LogotipoEmpresa();
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->size(), QSize(8, 4));
    // Company 2 exists but its logo is null, so no image is returned.
    db().exec(QStringLiteral("select pkg_olven.set_empresa(2)"));
    EXPECT_FALSE(LogotipoEmpresa().has_value());
}

TEST_F(Utilities, SequenceNamesAreTrimmedAndBound)
{
    db().exec(QStringLiteral("create sequence olven_pcp.sq_teste"));
    // Surrounding spaces are trimmed and case is folded. The sequence yields 1 and then 2,
    // returned as doubles.
    EXPECT_EQ(ProximoSequencial(QStringLiteral("  olven_pcp.sq_teste ")), 1.0);
    EXPECT_EQ(ProximoSequencial(QStringLiteral("OLVEN_PCP.SQ_TESTE")), 2.0);
    // A missing sequence and a name followed by an extra statement fail the same way, with the
    // trimmed name in the message.
    for (const char* bad : {"  olven_pcp.sq_nada  ", "olven_pcp.sq_teste; drop table x"}) {
        try {
            ProximoSequencial(QString::fromUtf8(bad));
            FAIL() << bad;
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Sequence ") + QString::fromUtf8(bad).trimmed() + QStringLiteral(" não existe!"));
        }
    }
}

TEST_F(Utilities, InListValuesGoToTheColumnOfTheirType)
{
    // Integers and doubles go to numero, dates to data and strings to caracter. The key-99 row
    // checks that keys are kept apart.
    InsereClausulaIn(11, 42);
    InsereClausulaIn(11, 2.5);
    InsereClausulaIn(11, QDate(2026, 12, 15));
    InsereClausulaIn(11, QStringLiteral("ABC"));
    InsereClausulaIn(99, 7);
    // Ascending order in PostgreSQL puts nulls last, so the two numbers come first (2.5, then 42),
    // then the date row, then the text row.
    EXPECT_EQ(db().scalar(QStringLiteral("select string_agg(coalesce(numero::text, '-') || '/' || coalesce(to_char(data, 'DD/MM/YYYY'), '-') "
                                         "|| '/' || coalesce(caracter, '-'), ' ' order by numero, data, caracter) from olven.clausula_in where chave = 11"))
                  .toString(),
              QStringLiteral("2.5/-/- 42/-/- -/15/12/2026/- -/-/ABC"));
    // Booleans, 64-bit integers and invalid variants are rejected, and none of them may leave a
    // row behind.
    for (const QVariant& bad : {QVariant(true), QVariant(qlonglong(5)), QVariant()}) {
        try {
            InsereClausulaIn(12, bad);
            FAIL() << bad.typeName();
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Tipo de dado inválido!"));
        }
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven.clausula_in where chave = 12")), 0);
    // Only key 11 is cleared; the key-99 row is the one left.
    LimpaClausulaIn(11);
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven.clausula_in")), 1);
}

TEST_F(Utilities, SessionParametersAreImportedInOrderAndRemoved)
{
    // The marker in the middle of the second name is removed as well, so that line reads LANGUAGE.
    // Lines follow n_value order (1, 2, 3), a null value gives an empty right side, and the
    // unmarked row is neither imported nor deleted.
    db().exec(QStringLiteral("insert into olven.olven_session (name, c_value, n_value) values "
                             "('*BDE*USER NAME', 'PLANEJADOR', 2), ('*BDE*LANG*BDE*UAGE', '3', 1), "
                             "('OUTRO', 'x', 0), ('*BDE*PASSWORD', null, 3)"));
    EXPECT_EQ(ImportaParametrosSessao(), QStringLiteral("LANGUAGE=3\r\nUSER NAME=PLANEJADOR\r\nPASSWORD="));
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven.olven_session")), 1);
    // The imported rows were removed, so a second call finds nothing.
    EXPECT_EQ(ImportaParametrosSessao(), QString());
}

TEST_F(Utilities, LookupsBindTheirKey)
{
    // Company 2's name contains a single quote and its uf is null; both cases are used below.
    db().exec(QStringLiteral("insert into olven_fis.empresa (codigo_empresa, razao_social, uf) values (1, 'Um', 'MT'), (2, 'O''Dois', null)"));
    EXPECT_EQ(BuscaCampo(QStringLiteral("OLVEN_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_EMPRESA"),
                         QString(), 2).toString(),
              QStringLiteral("O'Dois"));
    // The extra condition excludes company 2, whose uf is null, so nothing is found.
    EXPECT_TRUE(BuscaCampo(QStringLiteral("OLVEN_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_EMPRESA"),
                           QStringLiteral("UF = 'MT'"), 2).isNull());
    // The injection-like text is bound as a plain key value and matches no row.
    EXPECT_TRUE(BuscaCampo(QStringLiteral("OLVEN_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("RAZAO_SOCIAL"),
                           QString(), QStringLiteral("x' or '1'='1")).isNull());
    // Names come from the field list. The null uf comes back as empty text, still typed as Text.
    auto fields = BuscaCampos(QStringLiteral("OLVEN_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL, UF"), QStringLiteral("CODIGO_EMPRESA"),
                              QString(), 2);
    ASSERT_TRUE(fields.has_value());
    ASSERT_EQ(fields->size(), 2u);
    EXPECT_EQ((*fields)[0].name, QStringLiteral("RAZAO_SOCIAL"));
    EXPECT_EQ((*fields)[1].value.type(), Variant::Type::Text);
    EXPECT_EQ((*fields)[1].value.toString(), QString());
    // No row for key 9, so the optional is empty.
    EXPECT_FALSE(BuscaCampos(QStringLiteral("OLVEN_FIS.EMPRESA"), QStringLiteral("UF"), QStringLiteral("CODIGO_EMPRESA"), QString(), 9));

    db().exec(QStringLiteral("insert into olven.config_olven (id_config_olven, ativa_log_auditoria) values (1, 1)"));
    EXPECT_EQ(ValorConfiguracao(QStringLiteral("ATIVA_LOG_AUDITORIA")).toInt(), 1);
    // A value that is not a column name must throw instead of being put into the query.
    EXPECT_THROW(ValorConfiguracao(QStringLiteral("1 FROM pg_authid --")), AppError);
    // With no layout rows the result is 0.
    EXPECT_EQ(LayoutExportacaoAtivo(5), 0);
}

TEST_F(Utilities, IntegrationConfiguration)
{
    // No API rows exist yet.
    EXPECT_FALSE(IntegracaoProtheusAtiva());
    db().exec(QStringLiteral("insert into olven_mat.integracao_api (id_integracao_api, nome, url) values "
                             "(1, 'Protheus ERP', 'http://erp'), (2, 'BrivantaWebhooks', null)"));
    db().exec(QStringLiteral("insert into olven_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso) values "
                             "(1, 1, 'RECLASSIFICACAO'), (2, 2, 'OrdemProducao')"));
    EXPECT_TRUE(IntegracaoProtheusAtiva());
    // Lower-case API and resource names still match the configured rows.
    EXPECT_TRUE(RecursoIntegracaoConfigurado(QStringLiteral("protheus"), QStringLiteral("reclassificacao")));
    // "%" gets no wildcard meaning.
    EXPECT_FALSE(RecursoIntegracaoConfigurado(QStringLiteral("%"), QStringLiteral("reclassificacao")));
    EXPECT_FALSE(RecursoIntegracaoConfigurado(QStringLiteral("BrivantaWebhooks"), QStringLiteral("OrdemProducao"))) << "no URL";
    EXPECT_EQ(nomeRecurso(TRecursoIntegracaoProtheus::riRECLASSIFICACAO), QStringLiteral("RECLASSIFICACAO"));
}

TEST(UtilitiesNoDatabase, StationName)
{
    // The fallback is the host name cut to 15 characters and upper-cased.
    const QString machine = QSysInfo::machineHostName().left(15).toUpper();
    // Every value except the last falls back to the machine name; the accepted value comes back
    // upper-cased.
    struct Case { const char* client; QString expected; } cases[] = {
        {"AB", machine}, {"Console", machine}, {"  ", machine}, {"MS Sans Serif", machine}, {"est?cao", machine},
        {"estacao-07", QStringLiteral("ESTACAO-07")},
    };
    for (const auto& c : cases) {
        qputenv("ClientName", c.client);
        EXPECT_EQ(NomeEstacao(), c.expected) << c.client;
    }
    // With the variable unset, the machine name is used too.
    qunsetenv("ClientName");
    EXPECT_EQ(NomeEstacao(), machine);
}

TEST(UtilitiesNoDatabase, ChooseVariant)
{
    // A true selector picks the first value, and so does the string "True". A null selector picks
    // the second.
    EXPECT_EQ(EscolheVariant(1, QStringLiteral("a"), QStringLiteral("b")), Variant(QStringLiteral("a")));
    EXPECT_EQ(EscolheVariant(0, QStringLiteral("a"), QStringLiteral("b")), Variant(QStringLiteral("b")));
    EXPECT_EQ(EscolheVariant(QStringLiteral("True"), 1, 2), Variant(1));
    EXPECT_EQ(EscolheVariant(Variant(), 1, 2), Variant(2));
}

TEST(UtilitiesNoDatabase, HiddenButtonsLeaveNoGap)
{
    QWidget bar;
    QList<QPushButton*> buttons;
    // Buttons are placed right to left with reverse tags, so only the tag order can explain the
    // result.
    for (int t = 0; t < 4; ++t) {
        auto* b = new QPushButton(QStringLiteral("B%1").arg(t), &bar);
        b->setProperty("tag", 3 - t); // created in reverse tag order
        b->setGeometry(500 - 50 * t, 2, 40 + t, 26);
        buttons.prepend(b);         // buttons[i] has tag i
    }
    buttons[2]->hide();
    OrganizaBotoes(&bar);
    // Visible buttons are packed from x 0 in tag order, each starting at the sum of the widths
    // before it, and they keep their y.
    EXPECT_EQ(buttons[0]->x(), 0);
    EXPECT_EQ(buttons[1]->x(), buttons[0]->width());
    EXPECT_EQ(buttons[3]->x(), buttons[0]->width() + buttons[1]->width()) << "tag 3 takes the place of hidden tag 2";
    EXPECT_EQ(buttons[3]->y(), 2);
}

TEST(UtilitiesNoDatabase, EnablingControlsByKind)
{
    QWidget form;
    auto* edit = new QLineEdit(&form);
    auto* memo = new QPlainTextEdit(&form);
    auto* button = new QPushButton(&form);
    auto* label = new QLabel(QStringLiteral("x"), &form);
    auto* panel = new QGroupBox(&form);
    auto* check = new QCheckBox(panel);
    auto* date = new QDateEdit(panel);
    auto* grid = new QTableView(panel);

    // Disabling makes the line edit read-only but leaves it enabled. The label stays enabled, and
    // the controls inside the group box are reached too.
    HabilitaControles(&form, false);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_FALSE(memo->isEnabled());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(label->isEnabled());
    EXPECT_TRUE(panel->isEnabled()) << "a plain container is not touched";
    EXPECT_FALSE(check->isEnabled());
    EXPECT_FALSE(date->isEnabled());
    EXPECT_FALSE(grid->isEnabled());

    // Enabling undoes each change.
    HabilitaControles(&form, true);
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_TRUE(memo->isEnabled());
    EXPECT_TRUE(check->isEnabled());
    EXPECT_TRUE(grid->isEnabled());
}

TEST_F(Utilities, RecordChangedByState)
{
    // The bytea column lets binary content be compared as well as text.
    db().exec(QStringLiteral("create table r (id numeric primary key, nome varchar(20), foto bytea)"));
    db().exec(QStringLiteral("insert into r values (1, 'a', null)"));
    db::Query q;
    // A null pointer and a closed dataset both count as unchanged.
    EXPECT_FALSE(RegistroAlterado(nullptr));
    EXPECT_FALSE(RegistroAlterado(&q)) << "closed";
    q.setSql(QStringLiteral("select id, nome, foto from r where id = :id"));
    // No row has id 9, so the dataset opens empty.
    q.paramByName(QStringLiteral("id")).setValue(9);
    q.open();
    EXPECT_FALSE(RegistroAlterado(&q)) << "empty";
    q.close();
    q.paramByName(QStringLiteral("id")).setValue(1);
    q.open();
    q.setCachedUpdates(true);
    EXPECT_FALSE(RegistroAlterado(&q)) << "browsing";
    q.edit();
    EXPECT_FALSE(RegistroAlterado(&q));
    q.fieldByName(QStringLiteral("nome")).setValue(QStringLiteral("a"));
    // Writing the value the field already holds is not a change.
    EXPECT_FALSE(RegistroAlterado(&q)) << "same text";
    q.fieldByName(QStringLiteral("nome")).setValue(QStringLiteral("b"));
    EXPECT_TRUE(RegistroAlterado(&q));
    q.cancel();
    q.edit();
    // Binary values count as changed when their bytes differ.
    q.fieldByName(QStringLiteral("foto")).setValue(QByteArray("\x01", 1));
    EXPECT_TRUE(RegistroAlterado(&q)) << "binary content";
    q.cancel();
    q.append();
    // After append, nothing is changed until a field is filled.
    EXPECT_FALSE(RegistroAlterado(&q)) << "new record, nothing filled";
    q.fieldByName(QStringLiteral("nome")).setValue(QStringLiteral("x"));
    EXPECT_TRUE(RegistroAlterado(&q));
    q.cancel();
}
