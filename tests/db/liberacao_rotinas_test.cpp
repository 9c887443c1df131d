// The release's certificate routine on the server.

#include "support/test_database.h"

#include <gtest/gtest.h>

namespace pcp::test {
namespace {

// Seeds companies 1 and 2, each with an active line, and receptions 7 and 8 of company 1 carrying
// certificates CERT-7 and CERT-8.
class LiberacaoRotinasTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        db().execScript(QStringLiteral(R"SQL(
INSERT INTO olven_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'UM'), (2, 'DOIS');
INSERT INTO olven_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo, ativa)
  VALUES (1, 1, 'L1', 'I', 1), (2, 2, 'L2', 'I', 1);
INSERT INTO olven_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, certificado_sanitario) VALUES
  (7, 1, 'CERT-7'), (8, 1, 'CERT-8');
)SQL"));
    }
    // Lists the numero_certificado values of an order's production rows in id order, with '-'
    // standing for null. Example: "CERT-7,CERT-8,RASTREADO,-".
    QString certificados(int ordem)
    {
        return db().scalar(QStringLiteral("SELECT string_agg(coalesce(numero_certificado, '-'), ',' ORDER BY id_ordem_producao)"
                                          " FROM olven_pcp.ordem_producao WHERE id_tabela_pcp = :o"),
                           {{QStringLiteral("o"), ordem}})
            .toString();
    }
};

// atualizar_certificado_recepcao(1) copies the reception's certificate onto order 1's rows that
// have a reception and no traced item, overwriting any earlier value such as 'VELHO'. Traced rows,
// rows without a reception, and order 2's row stay as they were.
TEST_F(LiberacaoRotinasTest, CertificateGoesToUntracedRawMaterialsWithAReception)
{
    db().execScript(QStringLiteral(R"SQL(
INSERT INTO olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao) VALUES (1, 1, 1), (2, 1, 1);
INSERT INTO olven_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, id_recepcao_produto, id_recepcao_item_rastreado,
  numero_certificado) VALUES
  (1, 1, 7, NULL, NULL),      -- takes CERT-7
  (2, 1, 8, NULL, 'VELHO'),   -- takes CERT-8
  (3, 1, 8, 1, 'RASTREADO'),  -- traced: stays
  (4, 1, NULL, NULL, NULL),   -- no reception: stays
  (5, 2, 7, NULL, NULL);      -- another order: stays
)SQL"));
    db().exec(QStringLiteral("SELECT pkg_tabela_pcp.atualizar_certificado_recepcao(1)"));
    EXPECT_EQ(certificados(1), QStringLiteral("CERT-7,CERT-8,RASTREADO,-"));
    EXPECT_EQ(certificados(2), QStringLiteral("-"));
    // The call for order 99 must throw, and the server message must name 99. Reaching FAIL means
    // the call was accepted.
    try {
        db().exec(QStringLiteral("SELECT pkg_tabela_pcp.atualizar_certificado_recepcao(99)"));
        FAIL() << "an unknown order is refused";
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(e.serverMessage().contains(QStringLiteral("99"))) << e.serverMessage().toStdString();
    }
}

} // namespace
} // namespace pcp::test
