// The production planning data model: every named table, column and sequence is installed,
// the code values and defaults hold, order children follow their order, and the session-private
// scratch table of inputs without stock keeps each session's rows to itself.
#include "support/test_database.h"

#include <QFile>
#include <QSet>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace pcp;

namespace {

// Parsed form of the expected-columns file. Columns are keyed by "schema.table". Several lines
// naming one table add to the same list. Sequences are kept as bare names. Two tests compare this
// against the live database.
struct ExpectedSchema {
    QMap<QString, QStringList> columns; // "schema.table" -> columns
    QStringList sequences;
};

// Reads the file line by line. Blank lines and lines starting with '#' are skipped. "sequence
// <name>" lines go to sequences, and any other line must hold a colon, with column names after it.
// For example, "olven_pcp.tabela_pcp: situacao origem" gives the key olven_pcp.tabela_pcp with two
// columns.
ExpectedSchema readExpected()
{
    ExpectedSchema e;
    QFile f(QStringLiteral(PCP_SOURCE_DIR "/tests/db/expected_columns.txt"));
    // An unreadable file gives an empty result instead of throwing. The callers' minimum-size
    // assertions then report it: more than 100 tables, and at least 16 sequences.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return e;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        if (line.startsWith(QLatin1String("sequence "))) {
            // mid(9) drops the nine characters of "sequence ", and trimming then removes any
            // further blanks before the name.
            e.sequences << line.mid(9).trimmed();
            continue;
        }
        const qsizetype colon = line.indexOf(u':');
        // A line that is not a comment, a sequence or a "table: columns" line is ignored without
        // notice.
        if (colon < 0) continue;
        // operator[] creates the entry the first time a table is seen and returns a reference, so
        // the following append lands in the map. A table with nothing after its colon is still
        // registered, so only its existence is checked.
        QStringList& cols = e.columns[line.left(colon).trimmed()];
        // SkipEmptyParts stops runs of spaces from producing empty column names that could never
        // match.
        cols << line.mid(colon + 1).split(u' ', Qt::SkipEmptyParts);
    }
    return e;
}

class Schema : public test::DatabaseTest {
protected:
    // A minimal plant: one company line with a product, enough to hang orders on.
    void seedLine()
    {
        db().execScript(QStringLiteral(R"(
            insert into olven_fis.empresa (codigo_empresa, razao_social) values (1, 'Empresa Teste');
            insert into olven_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo)
              values (10, 1, 'DESOSSA TESTE', 'D');
            insert into olven_mat.unidade_medida values ('KG', 'Quilograma');
            insert into olven_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida)
              values (500, 'CAIXA PAPELAO', 'E', 'KG'), (600, 'PICANHA', 'P', 'KG');
            insert into olven_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material)
              values (1, '6001', 'PICANHA RESFRIADA', 600);
        )"));
    }

    qint64 newOrder(const QString& extraColumns = {}, const QString& extraValues = {})
    {
        const qint64 id = db().scalar(QStringLiteral("select nextval('olven_pcp.sq_tabela_pcp')")).toInt();
        db().exec(QStringLiteral("insert into olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao%1)"
                                 " values (:id, 1, 10%2)")
                      .arg(extraColumns, extraValues),
                  {{QStringLiteral("id"), id}});
        // Returns the key so callers can add children to the order or delete it by key.
        return id;
    }
};

} // namespace

// Compares every expected table and column with the live columns in schemas whose names start with
// "olven". It collects all gaps before failing, so a single run lists everything that is missing.
TEST_F(Schema, EveryNamedTableHasItsColumns)
{
    const ExpectedSchema expected = readExpected();
    // Guards against a missing or truncated file, which would otherwise let the check pass with
    // nothing to compare.
    ASSERT_GT(expected.columns.size(), 100) << "tests/db/expected_columns.txt not found or empty";

    // Built with the same "schema.table" keys as the expected file, so lookups match directly.
    QHash<QString, QSet<QString>> installed;
    const db::Result r = db().exec(QStringLiteral(
        "select table_schema || '.' || table_name, column_name from information_schema.columns"
        " where table_schema like 'olven%'"));
    for (int i = 0; i < r.rowCount(); ++i) installed[r.value(i, 0).toString()].insert(r.value(i, 1).toString());

    QStringList missing;
    for (auto it = expected.columns.cbegin(); it != expected.columns.cend(); ++it) {
        // A missing table is reported once by name, not once for each of its columns.
        if (!installed.contains(it.key())) {
            missing << it.key();
            continue;
        }
        for (const QString& c : it.value())
            if (!installed[it.key()].contains(c)) missing << it.key() + u'.' + c;
    }
    // One message lists every gap as table or table.column.
    EXPECT_TRUE(missing.isEmpty()) << "missing: " << missing.join(QStringLiteral(", ")).toStdString();
}

// Uses a fresh login role that is a member of olven_user to call nextval on each listed sequence.
// This shows that application users, and not only the owner of the test connection, may draw keys.
// It also checks that the second value exceeds the first.
TEST_F(Schema, EveryKeySequenceGivesNumbersToApplicationUsers)
{
    const ExpectedSchema expected = readExpected();
    ASSERT_GE(expected.sequences.size(), 16);
    // Dropping the role first clears one left behind by an interrupted earlier run, which would
    // otherwise make the create fail.
    db().exec(QStringLiteral("drop role if exists \"SEQ_TESTE\""));
    db().exec(QStringLiteral("create role \"SEQ_TESTE\" login password 'seq-pass' in role olven_user"));
    // The destructor runs even when an assertion or an exception leaves the test early. "drop
    // owned by" removes what the role owns and the privileges granted to it, which has to happen
    // before the role can be dropped.
    struct DropRole {
        db::Database& d;
        ~DropRole()
        {
            d.exec(QStringLiteral("drop owned by \"SEQ_TESTE\""));
            d.exec(QStringLiteral("drop role if exists \"SEQ_TESTE\""));
        }
    } cleanup{db()};
    // A separate connection logged in as the new role, while the fixture's own connection keeps
    // its owner rights.
    auto user = openSession(QStringLiteral("User"), QStringLiteral("SEQ_TESTE"), QStringLiteral("seq-pass"));
    // Switches the session to olven_user's privileges explicitly, so the grants being tested are
    // that role's.
    user->exec(QStringLiteral("set role olven_user"));
    for (const QString& s : expected.sequences) {
        SCOPED_TRACE(s.toStdString());
        // The screens read keys with "SELECT <name>.NEXTVAL": the name is code, never user data.
        const qint64 a = user->scalar(QStringLiteral("select nextval(:s::regclass)"), {{QStringLiteral("s"), s}}).toInt();
        const qint64 b = user->scalar(QStringLiteral("select nextval(:s::regclass)"), {{QStringLiteral("s"), s}}).toInt();
        // A sequence that returns the same number twice or counts down fails here.
        EXPECT_GT(b, a);
    }
    // Closes the role's session before cleanup drops the role at the end of the scope.
    user.reset();
}

// With nothing but the key, company and line given, a new order must default to situacao 'A',
// origem 'P' and operacao 'P'. Its data_abertura must be filled by the database. The listed
// updates then probe which code values the check constraints accept.
TEST_F(Schema, OrdersTakeOnlyTheirCodeValuesAndDefaults)
{
    seedLine();
    const qint64 id = newOrder();
    // Gives 1 only for an opening time no later than now and less than a minute old. This
    // tolerates a slow run, and a null time compares as null and falls to 0.
    const db::Result r = db().exec(QStringLiteral(
        "select situacao, origem, operacao, case when data_abertura <= localtimestamp(0)"
        "       and data_abertura > localtimestamp(0) - interval '1 minute' then 1 else 0 end"
        "  from olven_pcp.tabela_pcp where id_tabela_pcp = :id"),
        {{QStringLiteral("id"), id}});
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, 0).toString(), QStringLiteral("A"));
    EXPECT_EQ(r.value(0, 1).toString(), QStringLiteral("P"));
    EXPECT_EQ(r.value(0, 2).toString(), QStringLiteral("P"));
    EXPECT_EQ(r.value(0, 3).toInt(), 1) << "DATA_ABERTURA is filled by the database";

    // An update statement, and whether the check constraints must let it through.
    struct Case {
        const char* update;
        bool accepted;
    };
    // The updates have no where clause and so touch the single seeded order or line. An accepted
    // value stays in place for the cases after it. For example, situacao goes to 'W', then to 'X',
    // and 'F' is refused.
    const Case cases[] = {
        {"update olven_pcp.tabela_pcp set situacao = 'W'", true},
        {"update olven_pcp.tabela_pcp set situacao = 'X'", true},
        {"update olven_pcp.tabela_pcp set situacao = 'F'", false},
        {"update olven_pcp.tabela_pcp set origem = 'I'", true},
        {"update olven_pcp.tabela_pcp set origem = 'D'", false},
        {"update olven_pcp.tabela_pcp set operacao = 'C'", true},
        {"update olven_pcp.tabela_pcp set operacao = 'X'", false},
        {"update olven_pcp.linha_producao set tipo_processo = 'I'", true},
        {"update olven_pcp.linha_producao set tipo_processo = 'P'", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.update);
        // Only a DatabaseError clears ok, so a statement that runs counts as accepted. Any other
        // exception leaves the loop and fails the test.
        bool ok = true;
        try {
            db().exec(QString::fromLatin1(c.update));
        } catch (const db::DatabaseError& e) {
            ok = false;
            // 23514 is PostgreSQL's check_violation, so the refusal must come from a check
            // constraint, not from a foreign key or a syntax error.
            EXPECT_EQ(e.sqlState(), QStringLiteral("23514"));
        }
        EXPECT_EQ(ok, c.accepted);
    }
}

// Items take situacao 'P' and 'C' with unit types 'U' and 'P'. Two inserts with other codes must
// throw. Closings take the types 'E' and 'F' but not 'X'.
TEST_F(Schema, ItemsAndClosingsTakeOnlyTheirCodeValues)
{
    seedLine();
    const qint64 order = newOrder();
    // Each item takes its key from the item sequence and belongs to the given order with product
    // 1. Situation and unit type are bound as parameters.
    auto insertItem = [&](const char* situacao, const char* unidade) {
        db().exec(QStringLiteral("insert into olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto,"
                                 " situacao, tipo_unidade_medida) values (nextval('olven_pcp.sq_item_tabela_pcp'), :o, 1, :s, :u)"),
                  {{QStringLiteral("o"), order}, {QStringLiteral("s"), situacao}, {QStringLiteral("u"), unidade}});
    };
    EXPECT_NO_THROW(insertItem("P", "U"));
    EXPECT_NO_THROW(insertItem("C", "P"));
    EXPECT_THROW(insertItem("W", "P"), db::DatabaseError);
    EXPECT_THROW(insertItem("A", "K"), db::DatabaseError);
    // Each closing takes its key from its own sequence and is stamped with the current time to the
    // second.
    auto insertClosing = [&](const char* tipo) {
        db().exec(QStringLiteral("insert into olven_pcp.tabela_pcp_encerramento (id_tabela_pcp_encerramento, id_tabela_pcp,"
                                 " data_encerramento, tipo_encerramento)"
                                 " values (nextval('olven_pcp.sq_tabela_pcp_encerramento'), :o, localtimestamp(0), :t)"),
                  {{QStringLiteral("o"), order}, {QStringLiteral("t"), tipo}});
    };
    EXPECT_NO_THROW(insertClosing("E"));
    EXPECT_NO_THROW(insertClosing("F"));
    EXPECT_THROW(insertClosing("X"), db::DatabaseError);
}

// Deleting an order must remove its items, production orders, the origins of those production
// orders, its inputs and its hours history. Once an entry lot has been recorded for its item, the
// delete must be refused and nothing removed.
TEST_F(Schema, DeletingAnOrderTakesItsChildrenButNotRecordedProduction)
{
    seedLine();
    // Origin 1 is the one the production orders and their origin rows point at.
    db().execScript(QStringLiteral(R"(
        insert into olven_pcp.procedencia values (1, 'PROPRIA', 'AB');
        insert into olven_pec.destino_abate (id_destino_abate, sigla, descricao) values (1, 'MI', 'Mercado interno');
    )"));
    // Gives an order one row of each child kind. The origin row is selected from the order's
    // production orders, so it must be inserted after the production order.
    auto addChildren = [&](qint64 order) {
        const db::Variant o(order);
        db().exec(QStringLiteral("insert into olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto)"
                                 " values (nextval('olven_pcp.sq_item_tabela_pcp'), :o, 1)"), {{QStringLiteral("o"), o}});
        db().exec(QStringLiteral("insert into olven_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, id_procedencia, sequencial_produto)"
                                 " values (nextval('olven_pcp.sq_ordem_producao'), :o, 1, 1)"), {{QStringLiteral("o"), o}});
        // No column list is given, so the values go in by position: key, production order, origin
        // 1.
        db().exec(QStringLiteral("insert into olven_pcp.ordem_producao_procedencia"
                                 " select nextval('olven_pcp.sq_ordem_producao_procedencia'), id_ordem_producao, 1"
                                 "   from olven_pcp.ordem_producao where id_tabela_pcp = :o"), {{QStringLiteral("o"), o}});
        db().exec(QStringLiteral("insert into olven_pcp.item_tabela_pcp_insumo (id_item_tabela_pcp_insumo, id_tabela_pcp,"
                                 " sequencial_produto, codigo_material, origem, especie)"
                                 " values (nextval('olven_pcp.sq_item_tabela_pcp_insumo'), :o, 1, 500, 'A', 'E')"),
                  {{QStringLiteral("o"), o}});
        db().exec(QStringLiteral("insert into olven_pcp.historico_horas_tabela_pcp (id_tabela_pcp, data_inicio, situacao)"
                                 " values (:o, localtimestamp(0), 'A')"), {{QStringLiteral("o"), o}});
    };
    const qint64 plain = newOrder();
    addChildren(plain);
    db().exec(QStringLiteral("delete from olven_pcp.tabela_pcp where id_tabela_pcp = :o"), {{QStringLiteral("o"), plain}});
    // The counts cover the whole table. They can be compared with zero because the deleted order
    // is the only one at this point.
    for (const char* child : {"item_tabela_pcp", "ordem_producao", "item_tabela_pcp_insumo", "historico_horas_tabela_pcp"})
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from olven_pcp.%1").arg(QLatin1String(child))).toInt(), 0) << child;
    // These rows hang off the production order, not the order, so a zero here shows the delete
    // cascaded two levels down.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from olven_pcp.ordem_producao_procedencia")).toInt(), 0);

    const qint64 produced = newOrder();
    addChildren(produced);
    // One entry lot of 18.5 for the order's only item, copying its order, item and product keys.
    db().exec(QStringLiteral("insert into olven_pcp.lote_entrada (id_tabela_pcp, id_item_tabela_pcp, sequencial_produto, peso)"
                             " select id_tabela_pcp, id_item_tabela_pcp, sequencial_produto, 18.5"
                             "   from olven_pcp.item_tabela_pcp where id_tabela_pcp = :o"),
              {{QStringLiteral("o"), produced}});
    try {
        // Must fail with 23503, PostgreSQL's foreign_key_violation, because the entry lot still
        // points at the order or at its item.
        db().exec(QStringLiteral("delete from olven_pcp.tabela_pcp where id_tabela_pcp = :o"), {{QStringLiteral("o"), produced}});
        ADD_FAILURE() << "an order with production entries was deleted";
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.sqlState(), QStringLiteral("23503"));
    }
    // The failed delete left the one item in place.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from olven_pcp.item_tabela_pcp where id_tabela_pcp = :o"),
                          {{QStringLiteral("o"), produced}}).toInt(), 1);
}

// Two sessions write to the same table name, yet each reads and deletes only its own rows. The
// shared rows are stored in temp_item_consumo_sem_estoque_dados.
TEST_F(Schema, InputsWithoutStockStayPrivateToTheirSession)
{
    // A second connection, and so a second session, to the same database.
    auto other = openSession();
    db().exec(QStringLiteral("insert into olven_pcp.temp_item_consumo_sem_estoque"
                             " (codigo_material, descricao, codigo_almoxarifado, codigo_unidade_medida, qtde, qtde_estoque)"
                             " values (500, 'CAIXA PAPELAO', 3, 'UN', 120, 80)"));
    // The other session fills only material and quantities, leaving the remaining columns unset.
    other->exec(QStringLiteral("insert into olven_pcp.temp_item_consumo_sem_estoque (codigo_material, qtde, qtde_estoque)"
                               " values (501, 10, 0)"));
    // string_agg lists the materials each session sees: "500" here and "501" in the other session.
    EXPECT_EQ(db().scalar(QStringLiteral("select string_agg(codigo_material::text, ',') from olven_pcp.temp_item_consumo_sem_estoque")).toString(),
              QStringLiteral("500"));
    EXPECT_EQ(other->scalar(QStringLiteral("select string_agg(codigo_material::text, ',') from olven_pcp.temp_item_consumo_sem_estoque")).toString(),
              QStringLiteral("501"));
    other->exec(QStringLiteral("delete from olven_pcp.temp_item_consumo_sem_estoque"));
    // After the other session's unqualified delete, this session's row is still visible, and the
    // data table holds just that one row.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from olven_pcp.temp_item_consumo_sem_estoque")).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from olven_pcp.temp_item_consumo_sem_estoque_dados")).toInt(), 1);
}
