// Server routines the checks of an order's items call: the prepayment check of a sales order
// (pkg_ordem_venda.valida_pre_pagto_faturamento) and the traceability code of a slaughter
// (pkg_parametros.formata_cod_rastreabilidade).
#include "support/test_database.h"

#include <gtest/gtest.h>

using namespace pcp;

namespace {

class RotinasItens : public test::DatabaseTest {
protected:
    // The routine's result as text ("null" when it gave none), so that a failure shows it.
    QString texto(const QString& sql, const db::Params& params = {})
    {
        return db().scalar(QStringLiteral("select coalesce((%1)::text, 'null')").arg(sql), params).toString();
    }
};

} // namespace

// 1 only for a prepayment tied to production (P, or not set) whose export payment form asks an
// advance above 0.
TEST_F(RotinasItens, PrepaymentOfASalesOrderTiedToProductionWithAnAdvance)
{
    db().execScript(QStringLiteral(R"(
        insert into olven_fis.empresa (codigo_empresa, razao_social) values (1, 'Matriz');
        insert into olven_ven.forma_pagamento_exportacao (id_forma_pagamento_exportacao, descricao, percentual_adiantamento)
          values (1, '30% ANTECIPADO', 30), (2, 'A PRAZO', 0), (3, 'SEM PERCENTUAL', null), (4, 'SINAL', 0.5);
        insert into olven_ven.ordem_venda (id_ordem_venda, codigo_empresa, pre_pagamento, id_forma_pagamento_exportacao) values
          (1, 1, 'P', 1), (2, 1, null, 1), (3, 1, 'F', 1), (4, 1, 'P', 2), (5, 1, 'P', 3), (6, 1, 'P', null),
          (7, 1, null, 4), (8, 1, 'F', null);
    )"));
    const struct {
        db::Variant ordemVenda;
        const char* esperado;
        const char* caso;
    } casos[] = {
        {1, "1", "prepayment at production, 30% advance"},
        {2, "1", "prepayment not set counts as production"},
        {3, "0", "prepayment at billing"},
        {4, "0", "payment form without advance"},
        {5, "0", "payment form without percentage"},
        {6, "0", "no payment form"},
        {7, "1", "a fraction of a percent is an advance"},
        {8, "0", "at billing, no payment form"},
        {99, "0", "no such sales order"},
        {db::Variant(), "0", "no sales order"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(texto(QStringLiteral("select pkg_ordem_venda.valida_pre_pagto_faturamento(:ov)"),
                        {{QStringLiteral("ov"), c.ordemVenda}}),
                  QString::fromLatin1(c.esperado))
            << c.caso;
}

// SIF in four digits, the slaughter date as DDMMYY and the lot right-padded with 'Ø' to four,
// never cut; nothing without SIF or slaughter date; a SIF that is no number of up to four digits
// is refused with a message for users.
TEST_F(RotinasItens, TraceabilityCode)
{
    const struct {
        const char* sif;
        const char* dataAbate;
        const char* lote;
        const char* esperado;
        const char* caso;
    } casos[] = {
        {"1234", "2025-03-07 00:00:00", "07", "1234070325" "07ØØ", "two-digit lot"},
        {"1234", "2025-03-07 14:35:10", "123", "1234070325" "123Ø", "three-digit lot; the time is left out"},
        {"1234", "2025-12-31 00:00:00", "", "1234311225" "ØØØØ", "no lot"},
        {"1234", "2025-12-31 00:00:00", nullptr, "1234311225" "ØØØØ", "null lot"},
        {"1234", "2025-12-31 00:00:00", "4567", "1234311225" "4567", "four digits fill it"},
        {"1234", "2025-12-31 00:00:00", "12345", "1234311225" "12345", "a longer lot is kept whole"},
        {"77", "2024-02-29 00:00:00", "1", "0077290224" "1ØØØ", "short SIF in four digits"},
        {" 77 ", "2024-02-29 00:00:00", "1", "0077290224" "1ØØØ", "blanks around the SIF"},
        {nullptr, "2025-03-07 00:00:00", "07", "null", "no SIF"},
        {"", "2025-03-07 00:00:00", "07", "null", "empty SIF"},
        {"1234", nullptr, "07", "null", "no slaughter date"},
    };
    auto valor = [](const char* s) { return s ? db::Variant(QString::fromUtf8(s)) : db::Variant(); };
    for (const auto& c : casos)
        EXPECT_EQ(texto(QStringLiteral("select pkg_parametros.formata_cod_rastreabilidade(1, :sif, "
                                       "cast(:data_abate as timestamp), :lote)"),
                        {{QStringLiteral("sif"), valor(c.sif)},
                         {QStringLiteral("data_abate"), valor(c.dataAbate)},
                         {QStringLiteral("lote"), valor(c.lote)}}),
                  QString::fromUtf8(c.esperado))
            << c.caso;
    for (const char* sif : {"12345", "SIF 1234", "12.5"}) {
        try {
            db().scalar(QStringLiteral("select pkg_parametros.formata_cod_rastreabilidade(1, :sif, "
                                       "timestamp '2025-03-07 00:00:00', '07')"),
                        {{QStringLiteral("sif"), QString::fromLatin1(sif)}});
            ADD_FAILURE() << "SIF " << sif << " was taken";
        } catch (const db::DatabaseError& e) {
            EXPECT_TRUE(e.serverMessage().contains(QStringLiteral("inválido para o código de rastreabilidade")))
                << e.serverMessage().toStdString();
        }
    }
}
