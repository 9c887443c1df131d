// Query rows rendered as JSON for the integration service.

#include "support/test_database.h"
#include "webhooks/json_rows.h"

#include <gtest/gtest.h>

using namespace pcp;

class JsonRowsTest : public pcp::test::DatabaseTest {};

// The column names are written mixed-case but are unquoted, so PostgreSQL folds them and the JSON
// keys come back lower case. The second row holds the NULL of each of the same fifteen kinds.
TEST_F(JsonRowsTest, EachColumnKindHasItsValueAndItsNull)
{
    const db::Result r = db().exec(QStringLiteral(
        "SELECT * FROM (VALUES"
        " ('Ação'::varchar, 'ab'::char(3), 'memo'::text, 7::smallint, 42::integer, 9007199254740993::bigint,"
        "  2.5::float8, 0.1::numeric, 150.000::numeric(15,3), 1e20::numeric, 12.5::money,"
        "  DATE '2024-02-29', TIMESTAMP '2024-03-05 17:08:09', TIME '06:07:08', '\\x00ff10'::bytea),"
        " (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"
        ") AS t(Texto, Fixo, Memo, Pequeno, Inteiro, Grande, Flutuante, Decimal, Inteiro_Decimal, Enorme,"
        "       Dinheiro, Dia, Momento, Hora, Bytes)"));
    const Json filled = rowToJson(r, 0);
    // The char(3) value keeps its padding as "ab ", and a bigint above 2^53 stays exact. Numeric
    // 150.000 trims to 150, 1e20 prints in exponent form, money becomes a two-decimal string, and
    // bytea becomes an array of byte values.
    EXPECT_EQ(filled.dump(),
              R"({"texto":"Ação","fixo":"ab ","memo":"memo","pequeno":7,"inteiro":42,"grande":9007199254740993,)"
              R"("flutuante":2.5,"decimal":0.1,"inteiro_decimal":150,"enorme":1e+20,"dinheiro":"12.50",)"
              R"("dia":"2024-02-29","momento":"2024-03-05 17:08:09","hora":"06:07:08","bytes":[0,255,16]})");
    const Json empty = rowToJson(r, 1);
    // A NULL does not always become null. Text kinds give "", integer and float kinds give 0, and
    // bytea gives an empty array. Numeric, money and the date and time kinds stay null.
    EXPECT_EQ(empty.dump(),
              R"({"texto":"","fixo":"","memo":"","pequeno":0,"inteiro":0,"grande":0,"flutuante":0,"decimal":null,)"
              R"("inteiro_decimal":null,"enorme":null,"dinheiro":null,"dia":null,"momento":null,"hora":null,"bytes":[]})");
}

TEST_F(JsonRowsTest, NumbersInShortestFormAndMoneyWithTwoToFourDecimals)
{
    const db::Result r = db().exec(QStringLiteral(
        "SELECT 1.10::numeric a, -3.000::numeric b, 1234.5678::numeric c, 0.30000000000000004::float8 d,"
        " 1.23456::money e, (-7)::money f"));
    // Numeric drops trailing zeros, so 1.10 gives 1.1 and -3.000 gives -3. Float8 keeps the
    // shortest text that reads back the same value. Money rounds to two places, so 1.23456 gives
    // "1.23" and -7 gives "-7.00".
    EXPECT_EQ(rowToJson(r, 0).dump(), R"({"a":1.1,"b":-3,"c":1234.5678,"d":0.30000000000000004,"e":"1.23","f":"-7.00"})");
}

TEST_F(JsonRowsTest, ArraysAreOmittedWhenEmptyAndUnknownKindsFail)
{
    db::Result r = db().exec(QStringLiteral("SELECT g AS n FROM generate_series(1, 3) g"));
    Json doc = Json::object();
    appendMember(doc, "linhas", rowsToJson(r));
    r = db().exec(QStringLiteral("SELECT 1 AS n WHERE false"));
    appendMember(doc, "vazio", rowsToJson(r));
    // The empty result yields no array, so appendMember leaves "vazio" out of the document.
    EXPECT_EQ(jsonText(doc), QByteArray(R"({"linhas":[{"n":1},{"n":2},{"n":3}]})"));

    r = db().exec(QStringLiteral("SELECT true AS Ativo"));
    try {
        rowToJson(r, 0);
        FAIL() << "a boolean column was rendered";
    } catch (const WebhookError& e) {
        // The error names the column by its folded, lower-case name.
        EXPECT_EQ(e.message(), QStringLiteral("Cannot find type for field \"ativo\""));
    }
}
