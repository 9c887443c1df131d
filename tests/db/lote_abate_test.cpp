// Slaughter-lot and livestock-reception texts (pkg_lote_abate, pkg_especie_gado): pens and their
// notes, farms and ranchers of a reception or of a lot, the species of a yield family.

#include "support/test_database.h"

#include <gtest/gtest.h>

namespace pcp::test {
namespace {

// Seeds the data behind the texts. Species 1 and 2 are received as material 1001, species 3 as
// 1004, and species 4 has no material. Families 10 and 20 have those raw materials; family 30 has
// none. Purchase 1 has rancher JOÃO and farm 1; purchase 2 has neither. Lot 1 has its own farm 3
// and five pen rows, lot 2 has one pen, and lot 3 has none.
class LoteAbateTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        db().execScript(QStringLiteral(R"SQL(
INSERT INTO olven_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'UM');
INSERT INTO olven_mat.unidade_medida VALUES ('KG', 'Quilograma');
INSERT INTO olven_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida)
  VALUES (1001, 'BOVINO EM PE', 'M', 'KG'), (1004, 'SUINO EM PE', 'M', 'KG');
INSERT INTO olven_pec.especie_gado (id_especie_gado, descricao, codigo_material_recebimento)
  VALUES (1, 'BOVINO MACHO', 1001), (2, 'BOVINO FÊMEA', 1001), (3, 'SUÍNO', 1004), (4, 'BUBALINO', NULL);
INSERT INTO olven_pcp.familia (id_familia, codigo_familia, descricao, tipo_processo)
  VALUES (10, 'BOI', 'BOI', 'D'), (20, 'PORCO', 'PORCO', 'E'), (30, 'VAZIA', 'VAZIA', 'D');
INSERT INTO olven_pcp.familia_materia_prima (id_familia, codigo_material) VALUES (10, 1001), (20, 1004);
INSERT INTO olven_ven.entidade (id_entidade, codigo_entidade, nome) VALUES (1, 1, 'FRIGO FORNECEDOR');
INSERT INTO olven_pec.pecuarista (id_pecuarista, codigo_pecuarista, nome) VALUES (1, 2001, 'JOÃO'), (2, 2002, 'MARIA');
INSERT INTO olven_pec.propriedade_rural (id_propriedade_rural, nome, municipio, uf, id_pecuarista)
  VALUES (1, 'FAZENDA SANTA RITA', 'Jaciara', 'MT', 1), (2, 'SÍTIO SEM CIDADE', NULL, NULL, 2),
         (3, 'FAZENDA SEM UF', 'Itiquira', NULL, 2);
-- Purchase 1 (rancher João, farm 1) bought males and pigs; purchase 2 has no rancher nor farm.
INSERT INTO olven_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, id_pecuarista, id_propriedade_rural)
  VALUES (1, 1, 1, 1), (2, 1, NULL, NULL);
INSERT INTO olven_pec.item_ordem_compra_gado (id_item_ordem_compra_gado, id_ordem_compra_gado, id_especie_gado, quantidade)
  VALUES (1, 1, 1, 10), (2, 1, 3, 5), (3, 2, 2, 8);
-- Lot 1: purchase 1 with its own farm 3; lot 2: purchase 1, the purchase's farm; lot 3: no pens.
INSERT INTO olven_pec.lote_abate (id_lote_abate, codigo_empresa, id_ordem_compra_gado, numero_lote, data_abate, id_propriedade_rural)
  VALUES (1, 1, 1, 1, '2026-03-10', 3), (2, 1, 1, 2, '2026-03-10', NULL), (3, 1, 2, 3, '2026-03-10', NULL);
INSERT INTO olven_pec.lote_abate_curral (id_lote_abate_curral, id_lote_abate, curral, quantidade, observacao)
  VALUES (1, 1, 'C10', 4, 'Animais agitados'), (2, 1, 'C02', 3, NULL), (3, 1, 'C10', 3, '  '),
         (4, 1, 'C05', 3, ' Dois mancos '), (5, 2, 'C01', 5, NULL);
INSERT INTO olven_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, id_entidade, id_pecuarista, id_propriedade_rural)
  VALUES (1, 1, 1, 2, 2), (2, 1, 1, NULL, NULL), (3, 1, 1, 1, 1);
)SQL"));
    }
    // Prefixes SELECT to the call and maps SQL null to "<null>", so a missing value cannot be
    // mistaken for an empty string.
    QString texto(const QString& call)
    {
        const db::Variant v = db().scalar(QStringLiteral("SELECT ") + call);
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }
};

// currais lists each pen once, sorted: lot 1's rows C10, C02, C10 and C05 give "C02, C05, C10".
// observacao_currais trims the notes and drops null or blank ones. For lot 1, C10 keeps 'Animais
// agitados' and loses its '  ' row, C05's ' Dois mancos ' is trimmed, and C02 is dropped.
TEST_F(LoteAbateTest, TextsOfLotsAndReceptions)
{
    // propriedade_rural takes a reception and writes the farm name, then " - city", then "/UF"
    // when present. Reception 1's farm 2 has no city, so only its name shows.
    // propriedade_rural_lote uses the lot's own farm first and falls back to the purchase's farm.
    // The nome_pecuarista functions read the rancher from the reception or from the lot's
    // purchase; reception 2 and purchase 2 have none, giving null.
    const struct {
        const char* call;
        const char* expected;
    } cases[] = {
        {"pkg_lote_abate.currais(1)", "C02, C05, C10"}, // each pen once, in order
        {"pkg_lote_abate.currais(2)", "C01"},
        {"pkg_lote_abate.currais(3)", "<null>"},
        {"pkg_lote_abate.currais(99)", "<null>"},
        {"pkg_lote_abate.observacao_currais(1)", "C05: Dois mancos; C10: Animais agitados"}, // blank notes left out
        {"pkg_lote_abate.observacao_currais(2)", "<null>"},
        {"pkg_lote_abate.propriedade_rural(1)", "SÍTIO SEM CIDADE"},
        {"pkg_lote_abate.propriedade_rural(3)", "FAZENDA SANTA RITA - Jaciara/MT"},
        {"pkg_lote_abate.propriedade_rural(2)", "<null>"},
        {"pkg_lote_abate.propriedade_rural(99)", "<null>"},
        {"pkg_lote_abate.propriedade_rural_lote(1)", "FAZENDA SEM UF - Itiquira"}, // the lot's own farm
        {"pkg_lote_abate.propriedade_rural_lote(2)", "FAZENDA SANTA RITA - Jaciara/MT"}, // the purchase's
        {"pkg_lote_abate.propriedade_rural_lote(3)", "<null>"},
        {"pkg_lote_abate.nome_pecuarista(1)", "MARIA"},
        {"pkg_lote_abate.nome_pecuarista(2)", "<null>"},
        {"pkg_lote_abate.nome_pecuarista(NULL)", "<null>"},
        {"pkg_lote_abate.nome_pecuarista_lote(1)", "JOÃO"},
        {"pkg_lote_abate.nome_pecuarista_lote(3)", "<null>"},
        {"pkg_lote_abate.nome_pecuarista_lote(99)", "<null>"},
        {"pkg_especie_gado.especie_gado_familia(10)", "BOVINO FÊMEA, BOVINO MACHO"},
        {"pkg_especie_gado.especie_gado_familia(20)", "SUÍNO"},
        {"pkg_especie_gado.especie_gado_familia(30)", "<null>"}, // no raw material
        {"pkg_especie_gado.especie_gado_familia(10, 1)", "BOVINO MACHO"}, // what the purchase bought
        {"pkg_especie_gado.especie_gado_familia(20, 2)", "<null>"},
        {"pkg_especie_gado.especie_gado_familia(NULL, 1)", "BOVINO MACHO, SUÍNO"},
        {"pkg_especie_gado.especie_gado_familia(NULL, NULL)", "<null>"},
    };
    // especie_gado_familia lists, sorted and joined by ", ", the species whose receiving material
    // is a raw material of the family. A purchase argument narrows this to species it bought, and
    // a null family with a purchase lists every species bought. Example (20, 2): purchase 2 bought
    // only species 2, whose material 1001 is not in family 20, so the result is null.
    for (const auto& c : cases) {
        // Names the call in any failure message.
        SCOPED_TRACE(c.call);
        EXPECT_EQ(texto(QString::fromUtf8(c.call)), QString::fromUtf8(c.expected));
    }
}

} // namespace
} // namespace pcp::test
