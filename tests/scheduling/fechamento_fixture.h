#pragma once
// The closing tests' plant (plant.sql and fechamento.sql) with a planner of its own, who works on
// the list's shared connection "Data_Base" as an application user (no write rights on stock),
// orders of the industrialized line 12 scheduled for the server's today, and the helpers that
// tick orders and read what the database holds.

#include "plant.h"
#include "db/application_user.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"
#include "support/http_server.h"
#include "support/qt_print.h"
#include "support/scripted_dialogs.h"
#include "support/statement_faults.h"
#include "support/test_database.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

namespace pcp::test {

class FechamentoTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        loadPlant(db());
        QFile f(QStringLiteral(PCP_SOURCE_DIR "/tests/scheduling/fechamento.sql"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        db().execScript(QString::fromUtf8(f.readAll()));
        planner_ = std::make_unique<ApplicationUser>(db(), QStringLiteral("PLANEJADOR_E"));
        const db::Params u{{QStringLiteral("u"), planner_->name()}};
        db().exec(QStringLiteral("INSERT INTO olven.empresa_usuario (usuario, codigo_empresa) VALUES (:u, 1), (:u, 2)"), u);
        db().exec(QStringLiteral("INSERT INTO olven_pcp.usuario_linha_producao (usuario, id_linha_producao) "
                                 "SELECT :u, l FROM unnest(ARRAY[10, 11, 12, 14, 20]) l"),
                  u);
        db().exec(QStringLiteral("INSERT INTO olven_rh.funcionario (id_funcionario, nome, username, encerrar_ordem_producao) "
                                 "VALUES (1, 'Planejador', :u, 1)"),
                  u);
        hoje_ = db().scalar(QStringLiteral("SELECT CAST(current_date AS timestamp)")).toDateTime().date();

        const ServerInfo& s = server();
        shared_ = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        shared_->setParams({QStringLiteral("SERVER NAME=host=%1 port=%2 dbname=%3").arg(s.host, s.port, databaseName()),
                            QStringLiteral("USER NAME=") + planner_->name(),
                            QStringLiteral("PASSWORD=") + planner_->password(), QStringLiteral("DEFAULT COMPANY=1"),
                            QStringLiteral("LANGUAGE=1")});
        shared_->open();
        shared_->exec(QStringLiteral("SELECT pkg_olven.set_empresa(1)"));
        qputenv("PCP_WEBHOOK_CONNECT_TIMEOUT", "5");
        qputenv("PCP_WEBHOOK_TIMEOUT", "15");
        qputenv("PCP_WEBHOOK_ALLOW_HTTP_AUTH", "1");
    }
    void TearDown() override
    {
        dlg.verify();
        lista.reset();
        shared_.reset();
        planner_.reset();
        qunsetenv("PCP_WEBHOOK_CONNECT_TIMEOUT");
        qunsetenv("PCP_WEBHOOK_TIMEOUT");
        qunsetenv("PCP_WEBHOOK_ALLOW_HTTP_AUTH");
        DatabaseTest::TearDown();
    }

    // The planner's session: the list's shared connection.
    db::Database& shared() { return *shared_; }
    const QString& planejador() const { return planner_->name(); }
    const QDate& hoje() const { return hoje_; }

    // An order of line 12 for today: "A" active, "E" ended this morning, "F" also closed (by
    // OUTRO) this morning.
    void ordem(qint64 id, const char* estagio = "E")
    {
        Order o = test::ordem(id, 12, hoje_, int(id));
        o.liberado = 1;
        addOrder(db(), o);
        const QString e = QString::fromLatin1(estagio);
        if (e != QLatin1String("A"))
            db().exec(QStringLiteral("UPDATE olven_pcp.tabela_pcp SET situacao = 'C', "
                                     "data_encerramento = CAST(current_date AS timestamp) + interval '8 hours' "
                                     "WHERE id_tabela_pcp = :id"),
                      {{QStringLiteral("id"), id}});
        if (e == QLatin1String("F"))
            db().exec(QStringLiteral("UPDATE olven_pcp.tabela_pcp SET usuario_fechamento = 'OUTRO', "
                                     "data_fechamento = CAST(current_date AS timestamp) + interval '9 hours' "
                                     "WHERE id_tabela_pcp = :id"),
                      {{QStringLiteral("id"), id}});
    }
    // A requisitioned input of an order, its theoretical consumption from `almoxarifado`.
    void insumo(qint64 id, qint64 ordem, int material, const db::Variant& almoxarifado, double teorico)
    {
        db().exec(QStringLiteral("INSERT INTO olven_pcp.item_tabela_pcp_insumo (id_item_tabela_pcp_insumo, id_tabela_pcp,"
                                 " codigo_material, codigo_almoxarifado, consumo_teorico, requisicao, descartar, origem)"
                                 " VALUES (:id, :ordem, :material, :almox, :teorico, 1, 0, 'M')"),
                  {{QStringLiteral("id"), id},
                   {QStringLiteral("ordem"), ordem},
                   {QStringLiteral("material"), material},
                   {QStringLiteral("almox"), almoxarifado},
                   {QStringLiteral("teorico"), teorico}});
    }

    // The list on line 12.
    TF_ProgramacaoOrdemProducao& abre()
    {
        lista = std::make_unique<TF_ProgramacaoOrdemProducao>();
        lista->resize(1200, 800);
        lista->show();
        QCoreApplication::processEvents();
        atualiza();
        return *lista;
    }
    // Refreshes the list on line 12 (the ticks go).
    void atualiza()
    {
        lista->Q_Empresa->close();
        lista->Q_Empresa->open();
        const int row = lista->Q_Empresa->findRow(QStringLiteral("ID_LINHA_PRODUCAO"), {db::Variant(12)});
        ASSERT_GE(row, 0);
        lista->DBLookupComboBox1->setCurrentIndex(row);
        Q_EMIT lista->DBLookupComboBox1->activated(row);
    }
    // Makes `id` the current order, as selecting it does (the close caption follows it).
    void corrente(qint64 id)
    {
        ASSERT_TRUE(lista->MainTable->locate(QStringLiteral("ID_TABELA_PCP;TABELA_MAE"), {db::Variant(id), db::Variant(0)}))
            << id;
        lista->setarCaptionBotaoFechar(lista->b_fechar);
    }
    // Ticks the orders on the industrialized grid.
    void marca(std::initializer_list<qint64> ids)
    {
        db::Query* q = lista->MainTable;
        for (const qint64 id : ids) {
            ASSERT_TRUE(q->locate(QStringLiteral("ID_TABELA_PCP;TABELA_MAE"), {db::Variant(id), db::Variant(0)})) << id;
            if (q->state() != db::Query::State::Edit) q->edit();
            q->fieldByName(QStringLiteral("SELECIONADO")).setAsInteger(1);
            q->post();
        }
    }
    // The current order of the list.
    qint64 atual() { return lista->MainTable->fieldByName(QStringLiteral("ID_TABELA_PCP")).asInteger(); }

    // "stage" of an order: A active, E ended, F closed (with the closing user), as stored.
    QString etapa(qint64 id)
    {
        return db().scalar(QStringLiteral("SELECT CASE WHEN data_fechamento IS NOT NULL THEN 'F:' || coalesce(usuario_fechamento, '')"
                                          " WHEN data_encerramento IS NOT NULL THEN 'E' ELSE situacao END"
                                          " FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = :id"),
                           {{QStringLiteral("id"), id}})
            .toString();
    }
    QString saldo(int almoxarifado, int material)
    {
        return db().scalar(QStringLiteral("SELECT trim_scale(quantidade)::text FROM olven_mat.saldo_estoque"
                                          " WHERE codigo_empresa = 1 AND codigo_almoxarifado = :a AND codigo_material = :m"),
                           {{QStringLiteral("a"), almoxarifado}, {QStringLiteral("m"), material}})
            .toString();
    }
    // The audit lines, oldest first.
    QStringList auditoria()
    {
        const db::Result r = db().exec(QStringLiteral("SELECT observacao FROM olven.log_olven ORDER BY id_log_olven"));
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).toString();
        return out;
    }
    // Every table the commands write; the audit lines and the integration log are kept apart.
    QStringList estado()
    {
        return snapshot(db(), {QStringLiteral("olven_pcp.tabela_pcp"), QStringLiteral("olven_pcp.item_tabela_pcp"),
                               QStringLiteral("olven_pcp.historico_horas_tabela_pcp"),
                               QStringLiteral("olven_pcp.tabela_pcp_encerramento"),
                               QStringLiteral("olven_pcp.item_tabela_pcp_insumo"), QStringLiteral("olven_pcp.pre_etiqueta"),
                               QStringLiteral("olven_pcp.lote_separacao"), QStringLiteral("olven_mat.saldo_estoque"),
                               QStringLiteral("olven_mat.movimento_estoque")});
    }

    // The webhook API "BrivantaWebhooks" with its order resource on the loopback server.
    void configuraWebhook()
    {
        db().exec(QStringLiteral("INSERT INTO olven_mat.integracao_api (id_integracao_api, nome, url, usuario, senha)"
                                 " VALUES (1, 'BrivantaWebhooks', :url, 'integra', 's3nha')"),
                  {{QStringLiteral("url"), http.baseUrl()}});
        db().exec(QStringLiteral("INSERT INTO olven_mat.integracao_recurso (id_integracao_recurso, id_integracao_api,"
                                 " nome_recurso, stored_procedure) VALUES (10, 1, 'OrdemProducao', 'webhooks/ordemproducao')"));
    }
    // The "operacao" of each document the service received, in order.
    QStringList operacoesRecebidas()
    {
        QStringList out;
        for (const ReceivedRequest& r : http.requests()) {
            const QByteArray& b = r.body;
            const int at = b.indexOf("\"operacao\":\"");
            out << (at < 0 ? QStringLiteral("?") : QString::fromUtf8(b.mid(at + 12, b.indexOf('"', at + 12) - at - 12)));
        }
        return out;
    }

    ScriptedDialogs dlg; // every message must be expected
    HttpTestServer http;
    std::unique_ptr<TF_ProgramacaoOrdemProducao> lista;

private:
    std::unique_ptr<ApplicationUser> planner_;
    std::unique_ptr<db::Database> shared_;
    QDate hoje_;
};

} // namespace pcp::test
