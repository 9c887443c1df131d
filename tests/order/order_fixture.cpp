#include "order/order_fixture.h"

#include "data/DataModule_Library.h"
#include "host/module.h"
#include "platform/db/data_source.h"
#include "platform/db/update_sql.h"
#include "support/test_database.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <atomic>
#include <cstdio>

namespace pcp::test {

namespace {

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
        static DemoTemplate* env = [] {
            auto* e = new DemoTemplate;
            e->create();
            return e;
        }();
        return env->name_;
    }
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
        name_ = QStringLiteral("demo_%1").arg(QCoreApplication::applicationPid());
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
        adminExec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name_, server().templateName));
        const ServerInfo& s = server();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), s.password);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(PCP_BINARY_DIR "/pcp-db"),
                {QStringLiteral("--db"),
                 QStringLiteral("host=%1 port=%2 user=%3 dbname=%4").arg(s.host, s.port, s.user, name_),
                 QStringLiteral("seed-demo")});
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
    static std::atomic<int> counter{0};
    const QString demo = DemoTemplate::name();
    name_ = QStringLiteral("t_%1_o%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
    adminExec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name_, demo));
}

DemoDatabase::~DemoDatabase()
{
    try {
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "could not drop %s: %s\n", qPrintable(name_), e.what());
    }
}

// ---- the list's pieces ------------------------------------------------------------------------------

// Stand-in for the scheduling list while it is built elsewhere: its row of one order with the
// columns the editor reads, its line selection and its write statement.
struct OrderEditorTest::Lista {
    db::Query mainTable;
    db::DataSource ds{&mainTable};
    db::Query empresa;
    db::UpdateSql upd;

    Lista()
    {
        mainTable.setObjectName(QStringLiteral("MainTable"));
        mainTable.setSql(QStringLiteral(
            "SELECT 'P' TIPO, T.OPERACAO, T.JUSTIFICATIVA_REPROCESSO, T.ID_TABELA_PCP, T.CODIGO_EMPRESA, T.SITUACAO,\n"
            "  T.PRIORIDADE, T.ORIGEM, T.DESCRICAO, T.FINALIZA_ORDEM_AUTOMATICO, T.DATA_PROGRAMACAO, T.ID_FAMILIA,\n"
            "  T.QUANTIDADE, TO_CHAR(T.DATA_ABERTURA, 'DD/MM/YYYY HH24:MI:SS') DATA_ABERTURA,\n"
            "  TO_CHAR(T.DATA_ENCERRAMENTO, 'DD/MM/YYYY HH24:MI:SS') DATA_ENCERRAMENTO,\n"
            "  F.CODIGO_FAMILIA, F.DESCRICAO DESCRICAO_FAMILIA, F.PESO_MEDIO, F.RENDIMENTO_TOTAL,\n"
            "  T.QUANTIDADE * F.PESO_MEDIO PESO_TOTAL, T.QUANTIDADE * F.PESO_MEDIO * F.RENDIMENTO_TOTAL / 100 PESO_LIQUIDO,\n"
            "  T.ID_LINHA_PRODUCAO, L.DESCRICAO DESCRICAO_LINHA, L.TIPO_PROCESSO, L.CODIGO_EMPRESA CODIGO_EMPRESA_LINHA,\n"
            "  L.PESAGEM, L.CODIGO_ALMOXARIFADO_INSUMO, L.CODIGO_OBJETO_CUSTO, L.FORMA_ENTRADA_PADRAO,\n"
            "  L.DATA_PRODUCAO_IGUAL_PROGRAM, L.VALIDA_DATA_ENCERRAMENTO_OP, L.OBRIGA_ORDEM_RECEBIMENTO_OP,\n"
            "  T.DATA_FECHAMENTO, T.USUARIO_FECHAMENTO, COALESCE(T.LOTE_ABATE_ETIQUETA, 0) LOTE_ABATE_ETIQUETA,\n"
            "  T.TURNO1, T.TURNO2, T.TURNO3, T.TURNO4, E.CODIGO_ENTIDADE CODIGO_ENTIDADE_TERC, E.NOME_FANTASIA,\n"
            "  T.ID_ENTIDADE_TERCEIRA, T.LIBERADO, T.ID_RECEPCAO_PRODUTO, FORN.NOME NOME_FORNECEDOR, T.PRODUCAO_CONJUNTA,\n"
            "  CAST(CASE WHEN T.DATA_FECHAMENTO IS NOT NULL THEN 'Fechada'\n"
            "            WHEN T.DATA_ENCERRAMENTO IS NOT NULL THEN 'Encerrada'\n"
            "            WHEN T.SITUACAO = 'P' THEN 'Desativada'\n"
            "            WHEN T.SITUACAO = 'A' AND T.LIBERADO = 1 THEN 'Ativa' ELSE 'Programada' END AS VARCHAR(30))\n"
            "    SITUACAO_TABELA_PCP\n"
            "FROM OLVEN_PCP.TABELA_PCP T\n"
            "LEFT JOIN OLVEN_PCP.FAMILIA F ON F.ID_FAMILIA = T.ID_FAMILIA\n"
            "LEFT JOIN OLVEN_PCP.LINHA_PRODUCAO L ON L.ID_LINHA_PRODUCAO = T.ID_LINHA_PRODUCAO\n"
            "LEFT JOIN OLVEN_VEN.ENTIDADE E ON E.ID_ENTIDADE = T.ID_ENTIDADE_TERCEIRA\n"
            "LEFT JOIN OLVEN_VEN.RECEPCAO_PRODUTO RP ON RP.ID_RECEPCAO_PRODUTO = T.ID_RECEPCAO_PRODUTO\n"
            "LEFT JOIN OLVEN_VEN.ENTIDADE FORN ON FORN.ID_ENTIDADE = RP.ID_ENTIDADE\n"
            "WHERE T.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO\n"
            "ORDER BY T.ID_TABELA_PCP"));
        upd.setModifySql(QStringLiteral(
            "UPDATE OLVEN_PCP.TABELA_PCP SET SITUACAO = :SITUACAO, PRIORIDADE = :PRIORIDADE, ORIGEM = :ORIGEM,\n"
            "  DESCRICAO = :DESCRICAO, OPERACAO = :OPERACAO, JUSTIFICATIVA_REPROCESSO = :JUSTIFICATIVA_REPROCESSO,\n"
            "  DATA_PROGRAMACAO = :DATA_PROGRAMACAO, ID_FAMILIA = :ID_FAMILIA, QUANTIDADE = :QUANTIDADE,\n"
            "  ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO, LOTE_ABATE_ETIQUETA = :LOTE_ABATE_ETIQUETA,\n"
            "  TURNO1 = :TURNO1, TURNO2 = :TURNO2, TURNO3 = :TURNO3, TURNO4 = :TURNO4,\n"
            "  ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO, PRODUCAO_CONJUNTA = :PRODUCAO_CONJUNTA\n"
            "WHERE ID_TABELA_PCP = :OLD_ID_TABELA_PCP"));
        upd.setInsertSql(QStringLiteral(
            "INSERT INTO OLVEN_PCP.TABELA_PCP (ID_TABELA_PCP, CODIGO_EMPRESA, SITUACAO, PRIORIDADE, ORIGEM, DESCRICAO,\n"
            "  FINALIZA_ORDEM_AUTOMATICO, DATA_PROGRAMACAO, ID_FAMILIA, QUANTIDADE, ID_LINHA_PRODUCAO, OPERACAO,\n"
            "  JUSTIFICATIVA_REPROCESSO, LOTE_ABATE_ETIQUETA, TURNO1, TURNO2, TURNO3, TURNO4, LIBERADO,\n"
            "  ID_RECEPCAO_PRODUTO, PRODUCAO_CONJUNTA)\n"
            "VALUES (:ID_TABELA_PCP, :CODIGO_EMPRESA, :SITUACAO, :PRIORIDADE, :ORIGEM, :DESCRICAO,\n"
            "  :FINALIZA_ORDEM_AUTOMATICO, :DATA_PROGRAMACAO, :ID_FAMILIA, :QUANTIDADE, :ID_LINHA_PRODUCAO, :OPERACAO,\n"
            "  :JUSTIFICATIVA_REPROCESSO, :LOTE_ABATE_ETIQUETA, :TURNO1, :TURNO2, :TURNO3, :TURNO4, :LIBERADO,\n"
            "  :ID_RECEPCAO_PRODUTO, :PRODUCAO_CONJUNTA)"));
        mainTable.setCachedUpdates(true);
        mainTable.setUpdateObject(&upd);
        mainTable.onNewRecord = [this](db::Query& q) {
            auto set = [&](const char* f, const db::Variant& v) { q.fieldByName(QString::fromLatin1(f)).setValue(v); };
            set("ID_TABELA_PCP", q.database().scalar(QStringLiteral("SELECT nextval('olven_pcp.sq_tabela_pcp')")));
            set("CODIGO_EMPRESA", empresa.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value());
            set("SITUACAO", "A");
            set("ID_LINHA_PRODUCAO", empresa.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).value());
            set("DATA_PROGRAMACAO", q.database().scalar(QStringLiteral("SELECT date_trunc('day', localtimestamp(0))")));
            set("OPERACAO", "P");
            set("LIBERADO", 0);
            set("ORIGEM", "P");
            set("QUANTIDADE", 0);
            for (const char* t : {"TURNO1", "TURNO2", "TURNO3", "TURNO4", "LOTE_ABATE_ETIQUETA"}) set(t, 0);
        };
        empresa.setObjectName(QStringLiteral("Q_Empresa"));
        empresa.setSql(QStringLiteral(
            "SELECT L.ID_LINHA_PRODUCAO, L.CODIGO_EMPRESA, L.DESCRICAO, L.CODIGO_ALMOXARIFADO_PRODUCAO,\n"
            "  L.UTILIZA_TURNO_PRODUCAO, L.TIPO_PROCESSO, L.OPERACAO_PRODUCAO, L.OPERACAO_REPROCESSO,\n"
            "  L.OPERACAO_RECLASSIFICACAO, L.POSSUI_ETAPAS_PRODUCAO, L.DIAS_LIMITE_DATA_ABATE,\n"
            "  L.DIAS_FUTURO_DATA_ETIQUETA, L.PERMITE_FECHAR_OP_ELABORACAO\n"
            "FROM OLVEN_PCP.LINHA_PRODUCAO L WHERE L.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO"));
    }

    void abreLinha(qint64 line)
    {
        empresa.close();
        empresa.paramByName(QStringLiteral("ID_LINHA_PRODUCAO")).setValue(line);
        empresa.open();
        mainTable.close();
        mainTable.paramByName(QStringLiteral("ID_LINHA_PRODUCAO")).setValue(line);
        mainTable.open();
    }
};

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
    shared_->exec(QStringLiteral("SET SESSION AUTHORIZATION \"PLANEJADOR\""));
    shared_->exec(QStringLiteral("SELECT olven.set_nls_parameters()"));
    shared_->exec(QStringLiteral("SELECT pkg_olven.set_empresa(1)"));
    DataModule_Library->Database1->adopt(shared_->handle());

    lista_ = std::make_unique<Lista>();
    MainTable = &lista_->mainTable;
    DS_MainTable = &lista_->ds;
    Q_Empresa = &lista_->empresa;
    editor = new TF_ProgramacaoOrdemProducaoDetalhe(nullptr, DS_MainTable, Q_Empresa);
}

void OrderEditorTest::TearDown()
{
    dlg.verify();
    delete editor;
    editor = nullptr;
    lista_.reset();
    DataModule_Library->Database1->close();
    shared_.reset();
    admin_.reset();
    demo_.reset();
}

void OrderEditorTest::selecionaOrdem(qint64 order)
{
    const db::Variant line =
        admin().scalar(QStringLiteral("SELECT id_linha_producao FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = :id"),
                       {{QStringLiteral("id"), order}});
    ASSERT_FALSE(line.isNull()) << "no order " << order;
    lista_->abreLinha(line.toInt());
    ASSERT_TRUE(MainTable->locate(QStringLiteral("ID_TABELA_PCP"), db::Variant(static_cast<long long>(order))))
        << "order " << order << " not in the list";
}

void OrderEditorTest::sair(TF_ProgramacaoOrdemProducaoDetalhe& f)
{
    if (f.isVisible()) f.B_Sair->click();
}

void OrderEditorTest::altera(qint64 order, const std::function<void(TF_ProgramacaoOrdemProducaoDetalhe&)>& script)
{
    selecionaOrdem(order);
    if (HasFatalFailure()) return;
    dlg.expectModal([&](QDialog&) {
        script(*editor);
        sair(*editor);
    });
    editor->AlteraRegistro(MainTable);
}

void OrderEditorTest::novo(qint64 line, const std::function<void(TF_ProgramacaoOrdemProducaoDetalhe&)>& script)
{
    lista_->abreLinha(line);
    dlg.expectModal([&](QDialog&) {
        script(*editor);
        sair(*editor);
    });
    editor->NovoRegistro(MainTable);
}

} // namespace pcp::test
