/*
 * Checks that translateParameters turns named :parameters in SQL into positional $n placeholders,
 * returning the rewritten text as bytes and the distinct names in order of first use. The cases
 * show names upper-cased, a repeated name reusing its first number, and colons left as they are
 * inside quoted strings, quoted identifiers, line and block comments, dollar-quoted bodies, ::
 * casts, := and a lone colon.
 */
#include "platform/db/sql_parameters.h"

#include <gtest/gtest.h>

using pcp::db::translateParameters;

struct TranslationCase {
    const char* sql;
    const char* expected;
    QStringList names;
};

class ParameterTranslation : public ::testing::TestWithParam<TranslationCase> {};

TEST_P(ParameterTranslation, RewritesOnlyRealParameters)
{
    const TranslationCase& c = GetParam();
    const auto t = translateParameters(QString::fromUtf8(c.sql));
    EXPECT_EQ(t.sql, QByteArray(c.expected));
    EXPECT_EQ(t.names, c.names);
}

// Example: in "select :x, :X, :y, :x", x and X are the one name X, so both become $1, y becomes
// $2, and names is {X, Y}; an unterminated string leaves everything after its quote alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParameterTranslation,
    ::testing::Values(
        TranslationCase{"select * from t where a = :a and b = :B", "select * from t where a = $1 and b = $2", {"A", "B"}},
        TranslationCase{"select :x, :X, :y, :x", "select $1, $1, $2, $1", {"X", "Y"}},
        TranslationCase{"select ':a', 'it''s :b', :c", "select ':a', 'it''s :b', $1", {"C"}},
        TranslationCase{"select \"col:a\" from t where x = :v", "select \"col:a\" from t where x = $1", {"V"}},
        TranslationCase{"select 1 -- :a\n, :b", "select 1 -- :a\n, $1", {"B"}},
        TranslationCase{"select /* :a \n :b */ :c", "select /* :a \n :b */ $1", {"C"}},
        TranslationCase{"/* Clausula WHERE */ select :id::numeric, x::text", "/* Clausula WHERE */ select $1::numeric, x::text", {"ID"}},
        TranslationCase{"select $$ :a $$, $f$ :b $f$, :c", "select $$ :a $$, $f$ :b $f$, $1", {"C"}},
        TranslationCase{"select olven.pkg_erro.mensagem_erro(:1) mensagem", "select olven.pkg_erro.mensagem_erro($1) mensagem", {"1"}},
        TranslationCase{"update t set a = :A where id = :OLD_ID", "update t set a = $1 where id = $2", {"A", "OLD_ID"}},
        TranslationCase{"select a:=1, b: c", "select a:=1, b: c", {}},
        TranslationCase{"select 'unterminated :a", "select 'unterminated :a", {}}));
