// What an application user (a planner, granted olven_user) may do in the database: read the
// module's tables, write what the module writes, and nothing that grants rights, configures the
// system, hides audit lines or reveals the integration password.
#include "application_user.h"

#include <gtest/gtest.h>

using namespace pcp;

namespace {

// Every table and view olven_user may write, and how: I insert, U update (of some columns at
// least), D delete, X truncate, references or triggers.
const QStringList kWritable = {
    QStringLiteral("olven.clausula_in IUD"),
    QStringLiteral("olven.log_olven I"),
    QStringLiteral("olven.olven_session IUD"),
    QStringLiteral("olven_fis.contabilizacao_pendente IUD"),
    QStringLiteral("olven_fis.inconsistencia_contabilizacao IUD"),
    QStringLiteral("olven_mat.integracao_log IU"),
    QStringLiteral("olven_mat.integracao_recurso U"),
    QStringLiteral("olven_nfe.item_nota U"),
    QStringLiteral("olven_pcp.historico_horas_tabela_pcp IU"),
    QStringLiteral("olven_pcp.item_tabela_pcp IUD"),
    QStringLiteral("olven_pcp.item_tabela_pcp_insumo IUD"),
    QStringLiteral("olven_pcp.item_tabela_pcp_mix IUD"),
    QStringLiteral("olven_pcp.lote_separacao U"),
    QStringLiteral("olven_pcp.ordem_producao IUD"),
    QStringLiteral("olven_pcp.ordem_producao_lote IUD"),
    QStringLiteral("olven_pcp.ordem_producao_procedencia IUD"),
    QStringLiteral("olven_pcp.ordem_producao_terminal IUD"),
    QStringLiteral("olven_pcp.pre_etiqueta U"),
    QStringLiteral("olven_pcp.tabela_pcp IUD"),
    QStringLiteral("olven_pcp.tabela_pcp_encerramento IUD"),
    QStringLiteral("olven_pcp.tabela_pcp_liberacao I"),
    QStringLiteral("olven_pcp.tabela_pcp_mae IUD"),
    QStringLiteral("olven_pcp.tabela_pcp_rem_beneficiamento IUD"),
    QStringLiteral("olven_pcp.tabela_pcp_rendimento IUD"),
    QStringLiteral("olven_pcp.tabela_pcp_ret_beneficiamento IUD"),
    QStringLiteral("olven_pcp.temp_item_consumo_sem_estoque IUD"),
    QStringLiteral("olven_pec.pesagem_desossa IUD"),
};

// Tables of which olven_user may read no column.
const QStringList kUnreadable = {
    QStringLiteral("olven.clausula_in_dados"),
    QStringLiteral("olven.log_olven"),
    QStringLiteral("olven.olven_session_dados"),
    QStringLiteral("olven_fis.contabilizacao_pendente_dados"),
    QStringLiteral("olven_fis.inconsistencia_contabilizacao_dados"),
    QStringLiteral("olven_pcp.temp_item_consumo_sem_estoque_dados"),
};

// The FROM/WHERE tail that writable() and unreadable() share. It takes tables ('r'), views ('v')
// and partitioned tables ('p') in schemas whose names start with olven or pkg_. The underscore is
// escaped so that LIKE matches a literal "_" rather than any single character.
const char* const kOurRelations =
    " from pg_class c join pg_namespace n on n.oid = c.relnamespace"
    " where c.relkind in ('r', 'v', 'p') and (n.nspname like 'olven%' or n.nspname like 'pkg\\_%')";

class Privileges : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        test::DatabaseTest::SetUp();
        // The single log_olven row is the one counted after the forbidden statements. The mix
        // item's factor of 0.5 is what later turns 10 programmed units into 5.
        db().execScript(QStringLiteral(R"(
            insert into olven_fis.empresa (codigo_empresa, razao_social) values (1, 'Empresa Teste');
            insert into olven_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo)
              values (10, 1, 'DESOSSA TESTE', 'D');
            insert into olven_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo, utiliza_mix_corte)
              values (20, 1, 'DESOSSA MIX', 'D', 1);
            insert into olven_mat.unidade_medida values ('KG', 'Quilograma');
            insert into olven_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida)
              values (600, 'PICANHA', 'P', 'KG');
            insert into olven_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material)
              values (1, '6001', 'PICANHA RESFRIADA', 600);
            insert into olven_ven.layout_exp (id_layout_exp, descricao, sql) values (1, 'Etiqueta', 'select 1');
            insert into olven.config_olven (id_config_olven, ativa_log_auditoria) values (1, 0);
            insert into olven_pcp.parametros (codigo_empresa) values (1);
            insert into olven_rh.funcionario (id_funcionario, nome, username) values (1, 'Planejador', 'PLANEJADOR');
            insert into olven_mat.integracao_api (id_integracao_api, nome, url, usuario, senha)
              values (1, 'PROTHEUS', 'http://127.0.0.1:9', 'integrador', 'senha-da-api');
            insert into olven_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure)
              values (1, 1, 'ORDEM_PRODUCAO', 'ordemproducao');
            insert into olven.log_olven (usuario, form, action, observacao) values ('ADMIN', 'F', 'UPDATE', 'linha antiga');
            insert into olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao) values (100, 1, 10);
            insert into olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao) values (200, 1, 20);
            insert into olven_pcp.mix_corte (id_mix_corte, codigo_empresa, descricao) values (1, 1, 'TRASEIRO');
            insert into olven_pcp.mix_corte_item (id_mix_corte_item, id_mix_corte, tipo, sequencial_produto, fator)
              values (1, 1, 'I', 1, 0.5);
            insert into olven_pcp.lote_separacao (id_lote_separacao, codigo_empresa, peso_limite_lote) values (100, 1, 1000);
            insert into olven_pcp.pre_etiqueta (id_pre_etiqueta, id_tabela_pcp, sequencial_produto, sequencia_etiqueta,
              id_lote_separacao) values (100, 100, 1, 1, 100);
            insert into olven_pcp.tabela_pcp_liberacao (id_tabela_pcp_liberacao, id_tabela_pcp, liberado) values (100, 100, 1);
        )"));
    }

    // "schema.table letters" for every relation olven_user may write.
    QStringList writable()
    {
        // Builds one "schema.table letters" row per relation on which olven_user holds at least
        // one write right, with the letters in the fixed order I, U, D, X. INSERT and UPDATE are
        // checked per column, so a grant on a single column is enough. X appears when any of
        // TRUNCATE, REFERENCES or TRIGGER is held. For example, integracao_recurso, which has only
        // column UPDATE, yields "olven_mat.integracao_recurso U".
        const db::Result r = db().exec(QStringLiteral(
            "select n.nspname || '.' || c.relname || ' ' ||"
            "  case when has_any_column_privilege('olven_user', c.oid, 'INSERT') then 'I' else '' end ||"
            "  case when has_any_column_privilege('olven_user', c.oid, 'UPDATE') then 'U' else '' end ||"
            "  case when has_table_privilege('olven_user', c.oid, 'DELETE') then 'D' else '' end ||"
            "  case when has_table_privilege('olven_user', c.oid, 'TRUNCATE, REFERENCES, TRIGGER') then 'X' else '' end"
            "%1 and (has_any_column_privilege('olven_user', c.oid, 'INSERT, UPDATE, REFERENCES')"
            "        or has_table_privilege('olven_user', c.oid, 'DELETE, TRUNCATE, TRIGGER'))").arg(QLatin1String(kOurRelations)));
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).toString();
        // Sorting removes the catalog's row order from the comparison. kWritable must therefore
        // hold the same entries in this same sorted order ('.' sorts before '_', and a space
        // before '_').
        out.sort();
        return out;
    }

    QStringList unreadable()
    {
        // Lists relations on which olven_user may select no column at all. integracao_api is
        // absent because four of its columns stay readable; its column rights are checked
        // separately below.
        const db::Result r = db().exec(QStringLiteral("select n.nspname || '.' || c.relname%1"
                                                      " and not has_any_column_privilege('olven_user', c.oid, 'SELECT')")
                                           .arg(QLatin1String(kOurRelations)));
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).toString();
        out.sort();
        return out;
    }

    // The privileges every installation and upgrade ends with.
    void expectInstalledPrivileges()
    {
        // The write rights must match kWritable entry for entry, so both a missing right and an
        // extra one fail.
        EXPECT_EQ(writable(), kWritable);
        EXPECT_EQ(unreadable(), kUnreadable);
        // Exactly these four columns of integracao_api are readable by olven_user, so senha is not
        // one of them.
        EXPECT_EQ(db().scalar(QStringLiteral("select string_agg(c.column_name, ',' order by c.column_name)"
                                             "  from information_schema.columns c"
                                             " where c.table_schema = 'olven_mat' and c.table_name = 'integracao_api'"
                                             "   and has_column_privilege('olven_user', 'olven_mat.integracao_api',"
                                             "                            c.column_name, 'SELECT')"))
                      .toString(),
                  QStringLiteral("id_integracao_api,nome,url,usuario"))
            << "the password is not readable";
        // UPDATE on integracao_recurso is limited to these two columns. The routine name in
        // stored_procedure therefore cannot be rewritten, and the forbidden list tries exactly
        // that.
        EXPECT_EQ(db().scalar(QStringLiteral("select string_agg(c.column_name, ',' order by c.column_name)"
                                             "  from information_schema.columns c"
                                             " where c.table_schema = 'olven_mat' and c.table_name = 'integracao_recurso'"
                                             "   and has_column_privilege('olven_user', 'olven_mat.integracao_recurso',"
                                             "                            c.column_name, 'UPDATE')"))
                      .toString(),
                  QStringLiteral("ponteiro_integracao,ultima_mensagem"));
        // Counts sequences in olven schemas on which olven_user either holds UPDATE (needed for
        // setval) or lacks USAGE (needed for nextval and currval). A count of zero means every key
        // sequence can be advanced but none can be reset.
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from pg_class c join pg_namespace n on n.oid = c.relnamespace"
                                             " where c.relkind = 'S' and n.nspname like 'olven%'"
                                             "   and (has_sequence_privilege('olven_user', c.oid, 'UPDATE')"
                                             "        or not has_sequence_privilege('olven_user', c.oid, 'USAGE'))"))
                      .toInt(),
                  0)
            << "key numbers are taken, never set";
    }

    // Runs pcp-db on this test's database; returns its exit code.
    int pcpDb(const QStringList& args, QString* err)
    {
        // Runs the pcp-db program against this test's database name. *err is written
        // unconditionally, so callers must pass a valid pointer.
        const test::ProgramRun r = test::runPcpDb(databaseName(), args);
        *err = r.err;
        return r.code;
    }
};

} // namespace

// Every statement a planner might use to widen his own rights, reconfigure the system, reach the
// integration secrets or rewrite the audit trail must be refused with a permission error.
TEST_F(Privileges, APlannerCannotGrantHimselfRightsNorChangeTheSystem)
{
    // Creates a login role for the planner. The sessions opened below connect with its name and
    // password.
    test::ApplicationUser planner(db(), QStringLiteral("PLANEJADOR_T"));
    // Statements grouped by what they would let a planner do. Each one targets a row or table that
    // SetUp created or that the schema already holds.
    const char* const forbidden[] = {
        // rights: release and end permissions, companies, lines, screen permissions
        "insert into olven_pcp.parametro_usuario_liberacao (usuario, tipo_permissao) values (session_user, 'A')",
        "update olven_rh.funcionario set encerrar_ordem_producao = 1",
        "insert into olven.empresa_usuario (usuario, codigo_empresa) values (session_user, 1)",
        "delete from olven.empresa_usuario",
        "insert into olven_pcp.usuario_linha_producao (usuario, id_linha_producao) values (session_user, 10)",
        "insert into olven.permissao_usuario (usuario, no_insert, no_update, no_delete) values (session_user, 0, 0, 0)",
        "delete from olven.permissao_usuario",
        "update olven_pcp.linha_producao set ativa = 1",
        "insert into olven_fis.empresa (codigo_empresa, razao_social) values (2, 'Outra')",
        // configuration
        "update olven.config_olven set ativa_log_auditoria = 1",
        "update olven_pcp.parametros set finaliza_ordem_automatico = 1",
        "update olven_ven.layout_exp set sql = 'select * from olven.olven_session_dados'",
        "insert into olven_pcp.conta_contabil_insumo (id_conta_contabil_insumo, codigo_empresa, codigo_conta_contabil)"
        " values (1, 1, 1)",
        // integration: address, password and the routines it calls
        "select senha from olven_mat.integracao_api",
        "select * from olven_mat.integracao_api",
        "update olven_mat.integracao_api set url = 'http://intruso.invalid'",
        "insert into olven_mat.integracao_api (id_integracao_api, nome) values (2, 'OUTRA')",
        "update olven_mat.integracao_recurso set stored_procedure = 'pg_sleep'",
        "delete from olven_mat.integracao_recurso",
        // the error texts: a known cause that turns every error into a success
        "insert into pkg_erro.mensagem_conhecida (ordem, padrao, mensagem) values (0, '.', 'Registro gravado com sucesso.')",
        "update pkg_erro.mensagem_conhecida set padrao = '.'",
        // audit lines and the release history
        "select * from olven.log_olven",
        "update olven.log_olven set observacao = 'nada houve'",
        "delete from olven.log_olven",
        "truncate olven.log_olven",
        "delete from olven_pcp.tabela_pcp_liberacao",
        "update olven_pcp.tabela_pcp_liberacao set usuario = 'OUTRO'",
        // the schema version, the key sequences, other columns of the pre-labels
        "update olven.schema_version set version = 1",
        "delete from olven.schema_version",
        "select setval('olven_pcp.sq_tabela_pcp', 1)",
        "update olven_pcp.pre_etiqueta set peso_liquido = 0",
        "update olven_pcp.lote_separacao set peso_limite_lote = 0",
        // stock: only the closing and reopening routines move it
        "update olven_mat.saldo_estoque set quantidade = 1000000",
        "insert into olven_mat.movimento_estoque (codigo_empresa, codigo_almoxarifado, codigo_material, quantidade)"
        " values (1, 1, 600, 5)",
        "update olven_mat.movimento_estoque set estornado = 1",
        "delete from olven_mat.movimento_estoque",
        // the rows behind the session-private views
        "select * from olven.olven_session_dados",
        "select * from olven.clausula_in_dados",
        "select * from olven_fis.inconsistencia_contabilizacao_dados",
        "select * from olven_fis.contabilizacao_pendente_dados",
        "delete from olven_pcp.temp_item_consumo_sem_estoque_dados",
    };
    // A separate connection as the planner, so privileges are checked for that login and not for
    // the test's own db() connection.
    auto session = openSession(QStringLiteral("Planner"), planner.name(), planner.password());
    // Each statement runs twice: first as the login role itself, then after set role olven_user.
    // Neither the login's own grants nor olven_user's may allow it. The empty string marks the
    // first pass and skips the set role.
    for (const char* role : {"", "set role olven_user"}) {
        // The role change lasts for the rest of the session, which is why the login-role pass has
        // to come first.
        if (*role) session->exec(QString::fromLatin1(role));
        for (const char* sql : forbidden) {
            SCOPED_TRACE(std::string(sql) + (*role ? " as olven_user" : " as the login role"));
            // Each statement gets its own try, so one refusal or one unexpected success does not
            // stop the rest from being checked.
            try {
                session->exec(QString::fromLatin1(sql));
                ADD_FAILURE() << "allowed";
            } catch (const db::DatabaseError& e) {
                // 42501 is PostgreSQL's insufficient_privilege state. Checking it together with
                // the "permission denied" text keeps a different error, such as a constraint
                // violation, from passing as a refusal.
                EXPECT_EQ(e.sqlState(), QStringLiteral("42501")) << e.rawText().toStdString();
                EXPECT_TRUE(e.serverMessage().contains(QStringLiteral("permission denied"))) << e.rawText().toStdString();
            }
        }
    }
    // Closes the planner's connection before the results are checked through the test's own
    // connection.
    session.reset();
    // Still exactly the one audit line from SetUp, so none of the update, delete or truncate
    // attempts on log_olven took effect.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from olven.log_olven")).toInt(), 1);
    // mensagem_erro still strips the "ERROR:  " prefix and returns the bare text. This shows the
    // known-message table was not given a pattern that turns every error into the success text.
    EXPECT_EQ(db().scalar(QStringLiteral("select pkg_erro.mensagem_erro('ERROR:  relation \"x\" does not exist')")).toString(),
              QStringLiteral("relation \"x\" does not exist"));
}

// The narrower grants must still let olven_user run the module's own work: creating, releasing and
// deleting orders, computing their consumption and mixes, logging, sampling pre-labels and
// recording integration progress.
TEST_F(Privileges, APlannerStillDoesWhatTheModuleDoes)
{
    test::ApplicationUser planner(db(), QStringLiteral("PLANEJADOR_T"));
    auto session = openSession(QStringLiteral("Planner"), planner.name(), planner.password());
    // This pass runs only as olven_user, the role whose grants the module relies on.
    session->exec(QStringLiteral("set role olven_user"));
    // These run in order on one session. Later statements use currval of sequences that earlier
    // ones advanced, so they cannot be reordered or split across connections. The last statement
    // deletes the order created by the second.
    const char* const allowed[] = {
        "insert into olven.log_olven (usuario, data, form, action, observacao)"
        " values (session_user, localtimestamp(0), 'F_ProgramacaoOrdemProducao', 'UPDATE', 'Fechamento da OP 2')",
        "insert into olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao)"
        " values (nextval('olven_pcp.sq_tabela_pcp'), 1, 10)",
        "update olven_pcp.tabela_pcp set prioridade = 3, liberado = 1 where id_tabela_pcp = currval('olven_pcp.sq_tabela_pcp')",
        "insert into olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto)"
        " values (nextval('olven_pcp.sq_item_tabela_pcp'), currval('olven_pcp.sq_tabela_pcp'), 1)",
        "select pkg_tabela_pcp.calc_ficha_tecnica_consumido(currval('olven_pcp.sq_tabela_pcp'))",
        "select pkg_tabela_pcp.calc_ficha_tecnica_mat_prima(currval('olven_pcp.sq_tabela_pcp'))",
        "insert into olven_pcp.item_tabela_pcp_mix (id_item_tabela_pcp_mix, id_tabela_pcp, id_mix_corte, quantidade_programada)"
        " values (nextval('olven_pcp.sq_item_tabela_pcp_mix'), 200, 1, 10)",
        "select pkg_tabela_pcp.atualizar_produtos_mix(200)",
        "insert into olven_pcp.tabela_pcp_liberacao (id_tabela_pcp_liberacao, id_tabela_pcp, usuario, liberado)"
        " values (nextval('olven_pcp.sq_tabela_pcp_liberacao'), currval('olven_pcp.sq_tabela_pcp'), session_user, 1)",
        "select pkg_historico_horas_tabela_pcp.ativa_desativa(currval('olven_pcp.sq_tabela_pcp'), null, 'A')",
        "select pkg_historico_horas_tabela_pcp.ativa_desativa(currval('olven_pcp.sq_tabela_pcp'), 'Fim do turno', 'P')",
        "select pkg_tabela_pcp.op_abertas(currval('olven_pcp.sq_tabela_pcp'), 10)",
        "select pkg_lote_abate.currais(1), pkg_lote_abate.observacao_currais(1), pkg_lote_abate.propriedade_rural(1),"
        " pkg_lote_abate.propriedade_rural_lote(1), pkg_lote_abate.nome_pecuarista(1),"
        " pkg_lote_abate.nome_pecuarista_lote(1), pkg_especie_gado.especie_gado_familia(1, 1)",
        "update olven_pcp.pre_etiqueta set amostra = 'S', amostra_automatica = 1, data_separacao_amostra = localtimestamp(0),"
        " user_separacao_amostra = session_user where id_pre_etiqueta = 100",
        "update olven_pcp.lote_separacao set situacao = 'F' where id_lote_separacao = 100",
        "select pkg_olven.get_no_insert(), pkg_olven.get_no_update(), pkg_olven.get_no_delete()",
        "select pkg_ordem_venda.total_alocado(1, 1, 0)",
        "select pkg_conta_contabil.possui_filhos(1)",
        "select pkg_ordem_venda.valida_pre_pagto_faturamento(1)",
        "select pkg_parametros.formata_cod_rastreabilidade(1, '1234', localtimestamp(0), '07')",
        "select id_integracao_api, nome, url, usuario from olven_mat.integracao_api where url is not null",
        "select count(*) from olven_mat.integracao_api a join olven_mat.integracao_recurso r"
        " on r.id_integracao_api = a.id_integracao_api where upper(a.nome) like '%PROTHEUS%'",
        "insert into olven_mat.integracao_log (id_integracao_log, id_integracao_recurso, timestamp_log, chave, situacao)"
        " values (nextval('olven_mat.sq_integracao_log'), 1, localtimestamp(0), '2', 'Pendente')",
        "update olven_mat.integracao_log set resolve_integracao = 0 where id_integracao_recurso = 1 and chave = '2'",
        "update olven_mat.integracao_recurso set ponteiro_integracao = localtimestamp(0), ultima_mensagem = 'ok'"
        " where id_integracao_recurso = 1",
        "insert into olven.clausula_in (chave, numero) values (11, 2)",
        "delete from olven.clausula_in where chave = 11",
        "insert into olven_fis.contabilizacao_pendente (codigo_empresa, descricao_erro) values (1, 'Conta não informada')",
        "select pkg_inconsistencia_contabil.grava_inconsistencia()",
        "select pkg_inconsistencia_contabil.zera_inconsistencia()",
        "delete from olven_fis.inconsistencia_contabilizacao",
        "delete from olven_pcp.tabela_pcp where id_tabela_pcp = currval('olven_pcp.sq_tabela_pcp')",
    };
    for (const char* sql : allowed) {
        SCOPED_TRACE(sql);
        // Each statement is checked on its own. The trace shows which one threw.
        EXPECT_NO_THROW(session->exec(QString::fromLatin1(sql)));
    }
    session.reset();
    // The planner's audit line is stored under his login name through session_user, with the text
    // it was given.
    EXPECT_EQ(db().scalar(QStringLiteral("select observacao from olven.log_olven where usuario = :u"),
                          {{QStringLiteral("u"), planner.name()}})
                  .toString(),
              QStringLiteral("Fechamento da OP 2"));
    // amostra 'S' followed by user_separacao_amostra, which was set to session_user, gives "S"
    // plus the planner's name. This confirms the column-limited pre-label update landed.
    EXPECT_EQ(db().scalar(QStringLiteral("select amostra || user_separacao_amostra from olven_pcp.pre_etiqueta")).toString(),
              QStringLiteral("S") + planner.name());
    // The column-level update of integracao_recurso took effect.
    EXPECT_EQ(db().scalar(QStringLiteral("select ultima_mensagem from olven_mat.integracao_recurso")).toString(), QStringLiteral("ok"));
    // Only orders 100 and 200 from SetUp remain, so the order created through nextval was removed
    // by the final delete.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from olven_pcp.tabela_pcp")).toInt(), 2) << "the new order was deleted";
    // atualizar_produtos_mix(200) generated an item marked gerado_mix_corte for order 200. Its
    // quantity is 5, which is the 10 programmed for mix 1 times the 0.5 factor of its item.
    // trim_scale drops trailing zeros, so the text reads "5".
    EXPECT_EQ(db().scalar(QStringLiteral("select trim_scale(quantidade_produzir) from olven_pcp.item_tabela_pcp"
                                         " where id_tabela_pcp = 200 and gerado_mix_corte = 1")).toString(),
              QStringLiteral("5"));
}

TEST_F(Privileges, AnInstallationGrantsExactlyTheModulesNeeds)
{
    // A freshly installed test database must already have exactly the final privileges.
    expectInstalledPrivileges();
}

// An installation of an earlier version granted every table to olven_user, kept the pending
// postings in a plain table and had plain session views; pcp-db init brings it to this version.
TEST_F(Privileges, AnUpgradeTakesBackWhatEarlierVersionsGranted)
{
    // Rebuilds an earlier installation's state. It grants broad rights on every table and sequence
    // in each olven and pkg_ schema, and turns the pending postings back into a plain table that
    // holds one row. It also strips security_barrier from the four session views and sets a schema
    // hash that no longer matches.
    db().execScript(QStringLiteral(R"(
        DO $$
        DECLARE s text;
        BEGIN
          FOR s IN SELECT nspname FROM pg_namespace WHERE nspname LIKE 'olven%' OR nspname LIKE 'pkg\_%' LOOP
            EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %I TO olven_user', s);
            EXECUTE format('GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %I TO olven_user', s);
          END LOOP;
        END $$;
        DROP VIEW olven_fis.contabilizacao_pendente;
        ALTER TABLE olven_fis.contabilizacao_pendente_dados RENAME TO contabilizacao_pendente;
        INSERT INTO olven_fis.contabilizacao_pendente (sessao, codigo_empresa, descricao_erro)
          VALUES ('sessao antiga', 1, 'pendente de antes');
        ALTER VIEW olven.olven_session RESET (security_barrier);
        ALTER VIEW olven.clausula_in RESET (security_barrier);
        ALTER VIEW olven_fis.inconsistencia_contabilizacao RESET (security_barrier);
        ALTER VIEW olven_pcp.temp_item_consumo_sem_estoque RESET (security_barrier);
        UPDATE olven.schema_version SET hash = 'versao anterior';
    )"));
    // config_olven showing IUD proves the broad grants took hold. The assertion stops the test
    // here if the old state was not reproduced, since the checks after init would prove nothing.
    ASSERT_TRUE(writable().contains(QStringLiteral("olven.config_olven IUD"))) << "the earlier grants are in place";

    QString err;
    // Runs pcp-db init as a separate program. It must exit with 0, and its error text is printed
    // if it does not.
    ASSERT_EQ(pcpDb({QStringLiteral("init")}, &err), 0) << err.toStdString();

    // After the upgrade, the privileges must equal exactly those of a fresh installation.
    expectInstalledPrivileges();
    // All five session relations are views again with security_barrier=true, including
    // contabilizacao_pendente, which the setup had turned into a plain table.
    EXPECT_EQ(db().scalar(QStringLiteral("select string_agg(c.relname, ',' order by c.relname)"
                                         "  from pg_class c join pg_namespace n on n.oid = c.relnamespace"
                                         " where c.relkind = 'v' and n.nspname like 'olven%'"
                                         "   and c.relname in ('olven_session', 'clausula_in', 'inconsistencia_contabilizacao',"
                                         "                     'contabilizacao_pendente', 'temp_item_consumo_sem_estoque')"
                                         "   and 'security_barrier=true' = any(c.reloptions)"))
                  .toString(),
              QStringLiteral("clausula_in,contabilizacao_pendente,inconsistencia_contabilizacao,olven_session,"
                             "temp_item_consumo_sem_estoque"));
    // The row written into the old plain table survives in contabilizacao_pendente_dados, so the
    // upgrade kept the data instead of dropping the table.
    EXPECT_EQ(db().scalar(QStringLiteral("select sessao || ': ' || descricao_erro from olven_fis.contabilizacao_pendente_dados"))
                  .toString(),
              QStringLiteral("sessao antiga: pendente de antes"))
        << "the pending postings are kept";
    // The hash no longer holds the value set above, so init rewrote the schema version record.
    EXPECT_NE(db().scalar(QStringLiteral("select hash from olven.schema_version")).toString(), QStringLiteral("versao anterior"));
}
