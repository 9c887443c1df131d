// The name of an electronic invoice's emission form (olven_nfe.descricao_forma_emissao), which the
// external-processing documents show as their mode.
#include "platform/db/field.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

using namespace pcp;

namespace {

class FormaEmissao : public test::DatabaseTest {};

} // namespace

// Each standard code has its name; no code, or a code outside the list, has none; the result fits
// in 100 characters.
TEST_F(FormaEmissao, NameOfEachStandardCode)
{
    const struct {
        db::Variant codigo;
        const char* esperado; // "null": none
    } casos[] = {
        {1, "Normal"},
        {2, "Contingência FS-IA"},
        {3, "Contingência SCAN"},
        {4, "Contingência EPEC"},
        {5, "Contingência FS-DA"},
        {6, "Contingência SVC-AN"},
        {7, "Contingência SVC-RS"},
        {9, "Contingência off-line da NFC-e"},
        {8, "null"},
        {0, "null"},
        {db::Variant(), "null"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(db().scalar(QStringLiteral("select coalesce(olven_nfe.descricao_forma_emissao(:c), 'null')"),
                              {{QStringLiteral("c"), c.codigo}})
                      .toString(),
                  QString::fromUtf8(c.esperado))
            << db::Field::plainText(c.codigo).toStdString();
    }
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from generate_series(0, 9) c "
                                         "where length(olven_nfe.descricao_forma_emissao(c)) > 100"))
                  .toInt(),
              0);
}
