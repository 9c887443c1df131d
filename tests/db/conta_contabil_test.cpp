// The ledger-account routines on the server.

#include "support/test_database.h"

#include <gtest/gtest.h>

namespace pcp::test {
namespace {

// Fixture with nothing of its own; the database and db() come from DatabaseTest.
class ContaContabilTest : public DatabaseTest {};

// 100 has the sub-accounts 110 and 120; 110 has 111; 120 and 111 are of the last level.
TEST_F(ContaContabilTest, AnAccountsChildrenAreCountedOneLevelDown)
{
    // Seeds a four-account tree whose parent links run through codigo_conta_pai, all in company 1.
    db().execScript(QStringLiteral(R"SQL(
INSERT INTO olven_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'UM');
INSERT INTO olven_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, conta, descricao, codigo_conta_pai) VALUES
  (100, 1, '1', 'ATIVO', NULL),
  (110, 1, '1.1', 'CIRCULANTE', 100),
  (120, 1, '1.2', 'NAO CIRCULANTE', 100),
  (111, 1, '1.1.1', 'CAIXA', 110);
)SQL"));
    // Each case pairs an account with its count of direct children. Account 100 expects 2 (110 and
    // 120), not 3, because 111 is a grandchild. The key 999 does not exist and expects 0, the same
    // as a leaf.
    const struct {
        int conta;
        int filhos;
    } casos[] = {{100, 2}, {110, 1}, {120, 0}, {111, 0}, {999, 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.conta);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT pkg_conta_contabil.possui_filhos(:c)"), {{QStringLiteral("c"), c.conta}})
                      .toInt(),
                  c.filhos);
    }
    // A null key is checked apart from the loop and counts as having no children.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT pkg_conta_contabil.possui_filhos(NULL)")).toInt(), 0);
}

} // namespace
} // namespace pcp::test
