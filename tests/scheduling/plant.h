/*
 * Helpers that load the scheduling tests' plant from plant.sql in the source tree and then add
 * production orders and mother orders on its lines. Each insert reads its production line, so
 * `loadPlant` must run first.
 */
#pragma once
// The plant of the scheduling tests (plant.sql) and helpers that add orders to it.

#include "platform/db/database.h"

#include <QDate>
#include <QFile>
#include <QString>

namespace pcp::test {

inline void loadPlant(db::Database& db)
{
    // The path is fixed at build time through PCP_SOURCE_DIR, so the tests read the script from
    // the source tree and not the working directory. A missing file throws rather than leaving an
    // empty plant.
    QFile f(QStringLiteral(PCP_SOURCE_DIR "/tests/scheduling/plant.sql"));
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("plant.sql not found");
    db.execScript(QString::fromUtf8(f.readAll()));
}

// Default values for a row of olven_pcp.tabela_pcp. `ordem` sets the four most common fields, and
// callers change the rest directly.
struct Order {
    qint64 id = 0;
    int line = 10;
    QDate date;                   // null: a generic (unscheduled) order
    int prioridade = 1;
    QString situacao = QStringLiteral("A");
    int liberado = 0;
    int empresa = 1;
    QString descricao;            // default "ORDEM <id>"
    QString origem;               // default: the line's type ('P' for deboning)
    qint64 mae = 0;               // mother order
};

inline Order ordem(qint64 id, int line, const QDate& date, int prioridade = 1)
{
    Order o;
    o.id = id;
    o.line = line;
    o.date = date;
    o.prioridade = prioridade;
    return o;
}

inline void addOrder(db::Database& db, const Order& o)
{
    // INSERT ... SELECT from linha_producao, so an unknown line inserts no row. When :origem binds
    // as NULL, the origin is the line's tipo_processo, with 'D' stored as 'P'. Family 1 and
    // quantity 10 are fixed. An invalid date and a mae of 0 are bound as NULL.
    db.exec(QStringLiteral(
                "INSERT INTO olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, situacao, prioridade, origem, descricao, "
                "  data_programacao, id_familia, quantidade, id_linha_producao, liberado, id_tabela_pcp_mae) "
                "SELECT :id, :empresa, :situacao, :prioridade, "
                "       coalesce(:origem, CASE l.tipo_processo WHEN 'D' THEN 'P' ELSE l.tipo_processo END), "
                "       coalesce(:descricao, 'ORDEM ' || :id), :data, 1, 10, :linha, :liberado, :mae "
                "  FROM olven_pcp.linha_producao l WHERE l.id_linha_producao = :linha"),
            {{QStringLiteral("id"), o.id},
             {QStringLiteral("empresa"), o.empresa},
             {QStringLiteral("situacao"), o.situacao},
             {QStringLiteral("prioridade"), o.prioridade},
             {QStringLiteral("origem"), o.origem},
             {QStringLiteral("descricao"), o.descricao},
             {QStringLiteral("data"), o.date.isValid() ? db::Variant(o.date) : db::Variant()},
             {QStringLiteral("linha"), o.line},
             {QStringLiteral("liberado"), o.liberado},
             {QStringLiteral("mae"), o.mae ? db::Variant(o.mae) : db::Variant()}});
}

inline void addMother(db::Database& db, qint64 id, int line, const QDate& date, const QString& descricao = {})
{
    // The company comes from the line and not from a parameter. The date is bound as given, with
    // no null check as in addOrder.
    db.exec(QStringLiteral("INSERT INTO olven_pcp.tabela_pcp_mae (id_tabela_pcp_mae, codigo_empresa, descricao, "
                           "  id_linha_producao, data_programacao, id_familia) "
                           "SELECT :id, l.codigo_empresa, coalesce(:descricao, 'MÃE ' || :id), :linha, :data, 1 "
                           "  FROM olven_pcp.linha_producao l WHERE l.id_linha_producao = :linha"),
            {{QStringLiteral("id"), id},
             {QStringLiteral("linha"), line},
             {QStringLiteral("data"), date},
             {QStringLiteral("descricao"), descricao}});
}

} // namespace pcp::test
