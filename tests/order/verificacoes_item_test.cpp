// The checks before an order item is stored, on the demo plant: each check's refusal with its
// message, kind and title (one fresh database per case), what a grid post skips, the error of a
// sales order changed under production, the shipped sales order cancelling the edit.
//
// The item checked is 101 of order 10 (deboning line 1, typing, no sales order): product 6001 on
// step 3, lot 101, language 1, addressed automatically to address 1; counter-mark cases use item
// 111 of order 11 (sales order 3 to China, counter-mark item 1 of 3500 kg).
#include "order/order_fixture.h"

#include "data/TF_Erro.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "host/module.h"
#include "order/TAbaItensProduzir.h"
#include "platform/db/query_model.h"
#include "platform/ui/guard.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"

#include <QDateTime>
#include <QTest>
#include <functional>

using namespace pcp;
using test::OrderEditorTest;

namespace {

// Box titles that some checks set instead of their kind's default; RefusesWithItsMessage compares
// them with the last message's caption.
const QString kAtencao = QStringLiteral("Atenção");
const QString kAdvertencia = QStringLiteral(".:: Advertência ::.");

// The helpers are public because Recusa's change functions, built by define and the lambdas in
// recusas(), take an ItemTest& from outside the class and call item() and data().
class ItemTest : public OrderEditorTest {
public:
    TAbaItensProduzir& itens() { return *editor->TabItensProduzir; }
    db::Query& Q() { return *itens().Q_ItemTabelaPCP; }
    db::Field& item(const char* campo) { return Q().fieldByName(QString::fromLatin1(campo)); }
    void editaItem(qint64 id)
    {
        // On a failed locate, the streamed id names the missing item; the helper then returns, and
        // its caller runs on the current row.
        ASSERT_TRUE(Q().locate(QStringLiteral("ID_ITEM_TABELA_PCP"), db::Variant(static_cast<long long>(id))))
            << "item " << id;
        Q().edit();
    }
    // The stored item as one text, to tell whether anything of it changed.
    QString guardado(qint64 id)
    {
        // row_to_json turns the whole stored row into one text. A change in any column, including
        // one a check might write before it refuses, makes the texts differ.
        return scalar(QStringLiteral("SELECT row_to_json(i)::text FROM olven_pcp.item_tabela_pcp i "
                                     "WHERE id_item_tabela_pcp = %1")
                          .arg(id))
            .toString();
    }
    // Records production for an item: one lote_entrada row copying the item's company, order, item
    // and product, with production 1 and the given weight. The values are bound as named
    // parameters. This gives the item produced quantity for the checks that look at it.
    void produzido(qint64 item, double peso)
    {
        admin().exec(QStringLiteral("INSERT INTO olven_pcp.lote_entrada (codigo_empresa, id_tabela_pcp, id_item_tabela_pcp, "
                                    "sequencial_produto, producao, peso) SELECT codigo_empresa, id_tabela_pcp, "
                                    "id_item_tabela_pcp, sequencial_produto, 1, :peso FROM olven_pcp.item_tabela_pcp "
                                    "WHERE id_item_tabela_pcp = :item"),
                     {{QStringLiteral("peso"), peso}, {QStringLiteral("item"), item}});
    }
    // The current edit value of a date field moved by a number of days. For example,
    // data("DATA_ABATE", -1) is the day before slaughter, one day outside the allowed range.
    QDateTime data(const char* campo, int dias) { return item(campo).asDateTime().addDays(dias); }
};

// One refusal: what is set up, the item changed, and what the user is told.
struct Recusa {
    const char* nome;       // test name
    const char* antes;      // run on the database before the editor opens (may be null)
    std::function<void(ItemTest&)> muda; // changes of the item in edit
    // Also picks the expected title when titulo is empty, through ui::messageCaption.
    ui::MsgType tipo;
    QString titulo;         // the box's title; empty: the kind's own
    // Compared exactly, including spaces and \r. Empty stands for the production-date message,
    // which the test builds at run time from the schedule date.
    QString texto;
    // Defaults to item 101 of order 10. Counter-mark cases use 11/111 and the destination cases
    // 12/121.
    qint64 ordem = 10;
    qint64 item = 101;
    // False only in c32_SecondaryLayoutWithoutStandard, so that check is shown to refuse on a grid
    // post as well.
    bool editorItem = true; // the item editor shows
};

// googletest calls this to print a parameter in failure output and test listings; only the name is
// printed.
void PrintTo(const Recusa& r, std::ostream* os)
{
    *os << r.nome;
}

using Muda = std::function<void(ItemTest&)>;
// Captures the field name pointer and a copy of the value. The names are string literals, so the
// pointer outlives the test. Passing {} gives a default Variant, which clears the field: c33 and
// the null-process case of the rules test expect the same message.
Muda define(const char* campo, const db::Variant& valor)
{
    return [campo, valor](ItemTest& t) { t.item(campo).setValue(valor); };
}
// For cases where the setup SQL alone makes the unchanged stored item fail.
Muda nada()
{
    return [](ItemTest&) {};
}

// Shared by c33 and by the product-change test, where the same refusal comes after the product
// check.
const QString kProcessoObrigatorio =
    QStringLiteral("Operação não permitida! É obrigatório informar o Processo. Por favor verifique.");

// Built once when the suite is instantiated. Each entry becomes its own test, named by nome, so
// names must be unique and use only letters, digits and underscores: the four c25 cases differ by
// suffix.
std::vector<Recusa> recusas()
{
    using ui::MsgType;
    return {
        {"c01_CounterMarkRequiredByTheDestination", "UPDATE olven_pcp.item_tabela_pcp SET id_ordem_venda = 3 "
                                                    "WHERE id_item_tabela_pcp = 101",
         nada(), MsgType::Warning, {}, QStringLiteral("ATENÇÃO!  É necessário informar a Contra Marca. Por favor verifique.")},
        {"c02_PriorityRequired", nullptr, define("PRIORIDADE_PRODUCAO", {}), MsgType::Warning, {},
         QStringLiteral("ATENÇÃO!  É necessário informar a prioridade de produção. Por favor verifique.")},
        {"c03_PriorityOfTheProductTaken", "UPDATE olven_pcp.item_tabela_pcp SET sequencial_produto = 1 "
                                          "WHERE id_item_tabela_pcp = 102",
         nada(), MsgType::Error, {},
         QStringLiteral("ATENÇÃO! Já existe um produto \"6001\" com a prioridade \"1\" cadastrado para está ordem de "
                        "produção. Por favor verifique.")},
        {"c04_MinimumPieces", nullptr, define("QTD_MINIMA_PECAS", 0), MsgType::Warning, kAtencao,
         QStringLiteral("Atenção! Quantidade mínima peças não informada na Aba Parâmetros Adicionais")},
        {"c05_MaximumPieces", nullptr, define("QTD_MAXIMA_PECAS", {}), MsgType::Warning, kAtencao,
         QStringLiteral("Atenção! Quantidade máxima peças não informada na Aba Parâmetros Adicionais")},
        {"c06_MinimumWeight", nullptr, define("LIMITE_MINIMO_PESO", 0), MsgType::Warning, kAtencao,
         QStringLiteral("Atenção! Limite Peso Mínimo não informado na Aba Parâmetros Adicionais.")},
        {"c07_MaximumWeight", nullptr, define("LIMITE_MAXIMO_PESO", {}), MsgType::Warning, kAtencao,
         QStringLiteral("Atenção! Limite Peso Máximo não informado na Aba Parâmetros Adicionais.")},
        {"c08_LabelBeforeSlaughter", nullptr,
         [](ItemTest& t) { t.item("DATA_ETIQUETA").setValue(t.data("DATA_ABATE", -1)); }, MsgType::Warning, kAtencao,
         QStringLiteral("Atenção! Data Etiqueta inválida! A Data deve ser igual ou maior que a Data de Abate.")},
        {"c09_ProductionBeforeSlaughter", nullptr,
         [](ItemTest& t) { t.item("DATA_PRODUCAO").setValue(t.data("DATA_ABATE", -1)); }, MsgType::Warning, kAtencao,
         QStringLiteral("Atenção! Data de Produção inválida! A Data deve ser igual ou maior que a Data de Abate.")},
        {"c10_PalletLabelOnALineWithSlaughterLots", nullptr,
         [](ItemTest& t) {
             // The quantity is set so that only the line's slaughter-lot control can refuse. c11
             // switches that control off and leaves the quantity out.
             t.item("IMPRIME_ETIQUETA_PALLET").setValue(1);
             t.item("QUANTIDADE_PRODUZIDA_PALLET").setValue(48);
         },
         MsgType::Warning, kAtencao,
         QStringLiteral("Atenção! Não é possível utilizar impressão de etiqueta Pallet em uma Linha de Produção com o "
                        "Controle de Lote Abate ativo!")},
        {"c11_PalletLabelWithoutQuantity",
         "UPDATE olven_pcp.linha_producao SET lote_abate_etiqueta = 0 WHERE id_linha_producao = 1;"
         "UPDATE olven_pcp.tabela_pcp SET lote_abate_etiqueta = 0 WHERE id_tabela_pcp = 10",
         define("IMPRIME_ETIQUETA_PALLET", 1), MsgType::Warning, kAtencao,
         QStringLiteral("Atenção! Foi marcado para gerar Etiqueta Pallet porém não foi informado a quantidade de produção!")},
        {"c12_AutomaticAddressingWithoutAddress", nullptr, define("ID_ENDERECO_ALMOXARIFADO", {}), MsgType::Warning,
         kAtencao,
         QStringLiteral("Atenção! Foi marcado para Endereçar Automaticamente porém não foi informado o Endereço!")},
        {"c13_AddressWithoutAutomaticAddressing", nullptr, define("ENDERECAR_AUTOMATICAMENTE", 0), MsgType::Warning,
         kAtencao,
         QStringLiteral("Atenção! Foi informado o Endereço porém não foi marcado para Endereçar Automaticamente!")},
        {"c14_BlockedAddress", nullptr, define("ID_ENDERECO_ALMOXARIFADO", 4), MsgType::Warning, {},
         QStringLiteral("ATENÇÃO!  Endereço não pode ser utilizado porque ele está bloqueado pelo Motivo: \"Manutenção da "
                        "estrutura porta-pallet\" !")},
        {"c15_LabelTooFarAfterProduction", nullptr,
         [](ItemTest& t) { t.item("DATA_ETIQUETA").setValue(t.data("DATA_PRODUCAO", 4)); }, MsgType::Warning, kAtencao,
         QStringLiteral("Data Etiqueta não pode ser maior que ( 3) dias da Data Produção, conforme parametrizado na "
                        "Linha de Produção. Verifique! ")},
        {"c16_LanguageRequired", nullptr, define("ID_IDIOMA", {}), MsgType::Warning, {},
         QStringLiteral("Atenção! Informe o Idioma na aba \"Layout Etiquetas\"")},
        {"c17_LanguageTheProductDoesNotTake", nullptr, define("ID_IDIOMA", 4), MsgType::Warning, kAdvertencia,
         QStringLiteral(" Operação não permitida!\rÉ necessário cadastrar o idioma CHINÊS no cadastro de produtos.")},
        {"c18a_DistributionMissing",
         "UPDATE olven_ven.parametro_exportacao SET distribui_producao_encomendada = 1 WHERE codigo_empresa = 1",
         define("ID_ORDEM_VENDA", 1), MsgType::Warning, kAdvertencia,
         QStringLiteral("Não existe Distribuição de Produção cadastrada para a empresa (1)\rAcesse os cadastros de "
                        "\"Ordem de Venda\" e \"Distribuição de Produção de Venda\" para poder continuar.")},
        {"c18b_DistributionTooSmall",
         "UPDATE olven_ven.parametro_exportacao SET distribui_producao_encomendada = 1 WHERE codigo_empresa = 1;"
         "INSERT INTO olven_ven.item_distribuicao_producao (id_item_distribuicao_producao, id_ordem_venda, "
         "codigo_empresa, sequencial_produto, quantidade) VALUES (1, 1, 1, 1, 1500.5)",
         [](ItemTest& t) {
             // A quota of 1500.5 against 1600 to produce. Both are shown with three decimals in
             // the message, 1.500,500 and 1.600,000.
             t.item("ID_ORDEM_VENDA").setValue(1);
             t.item("QUANTIDADE_PRODUZIR").setValue(1600);
         },
         MsgType::Warning, kAdvertencia,
         QStringLiteral("A quantidade distribuida na Ordem de Venda (1.500,500) é menor do que a quantidade a produzir "
                        "informada(1.600,000)")},
        {"c18c_PrepaymentWithoutAdvanceOrder", "DELETE FROM olven_fin.ordem_pagamento_item WHERE id_ordem_venda = 2",
         define("ID_ORDEM_VENDA", 2), MsgType::Warning, kAdvertencia,
         QStringLiteral("Ordem Venda (2) está utilizando o Pré-Pagamento como \"Produção\" e a mesma não possui uma ordem "
                        "de pagamento de adiantamento vinculada!")},
        {"c18d_AdvanceShortNothingPaid",
         // Prepayment at billing passes the prepayment check; nothing of the advance was paid.
         "INSERT INTO olven_ven.ordem_venda (id_ordem_venda, codigo_empresa, descricao, id_destino_abate, pre_pagamento, "
         "id_forma_pagamento_exportacao) VALUES (90, 1, 'OV 90', 1, 'F', 1);"
         "INSERT INTO olven_ven.ordem_venda_item (id_ordem_venda_item, id_ordem_venda, sequencial_produto, quantidade, "
         "valor_unitario) VALUES (90, 90, 1, 5000, 69.90)",
         [](ItemTest& t) {
             // 1000 kg × 69,90 = 69.900,00, and 30% of that is the 20.970,00 in the message,
             // against nothing paid.
             t.item("ID_ORDEM_VENDA").setValue(90);
             t.item("QUANTIDADE_PRODUZIR").setValue(1000);
         },
         MsgType::Warning, kAdvertencia,
         // 30% of product 1: this item's 1000 kg at 69,90 (its stored quantity left out).
         QStringLiteral("Ordem Venda de Destino, esta utilizando o Pré-Pagamento como \"Produção\" e o valor referente "
                        "ao Adiantamento pago não corresponde aos 30% conforme condição de pagamento! Valor Adiantamento "
                        "Calculado R$20.970,00 Valor Adiantamento Pago R$0")},
        {"c18e_AdvanceShortOfWhatWasPaid",
         "UPDATE olven_fin.ordem_pagamento_item SET total_valor_vinculado = 3407.99 WHERE id_ordem_venda = 2;"
         "INSERT INTO olven_ven.ordem_venda_item (id_ordem_venda_item, id_ordem_venda, sequencial_produto, quantidade, "
         "valor_unitario) VALUES (90, 2, 1, 100, 10)",
         [](ItemTest& t) {
             // With 0 kg here, product 1 adds nothing, even though the inserted sales-order row
             // gives it a price. 800 × 14,20 = 11.360,00, and 30% of that is 3.408,00, one cent
             // over the 3.407,99 paid.
             t.item("ID_ORDEM_VENDA").setValue(2);
             t.item("QUANTIDADE_PRODUZIR").setValue(0);
         },
         MsgType::Warning, kAdvertencia,
         // Product 51: order 12's 800 kg at 14,20; product 1: this item's 0 kg.
         QStringLiteral("Ordem Venda de Destino, esta utilizando o Pré-Pagamento como \"Produção\" e o valor referente "
                        "ao Adiantamento pago não corresponde aos 30% conforme condição de pagamento! Valor Adiantamento "
                        "Calculado R$3.408,00 Valor Adiantamento Pago R$3.407,99")},
        {"c18f_CounterMarkSum", "UPDATE olven_pcp.item_tabela_pcp SET id_ov_contra_marca_item = 1, quantidade_produzir = 1000 "
                                "WHERE id_item_tabela_pcp = 112",
         define("QUANTIDADE_PRODUZIR", 2500.5), MsgType::Error, {},
         QStringLiteral("Atenção! A Soma dos Itens a Produzir 3500,50 Kg, não pode ser maior que 3500,00 Kg Informado na "
                        "contra marca! "),
         11, 111},
        {"c18g_CounterMarkOfAnotherProduct", nullptr, define("ID_OV_CONTRA_MARCA_ITEM", 3), MsgType::Error, {},
         QStringLiteral("Atenção! Produto informado no item é diferente do produto da contra marca! "), 11, 111},
        {"c18h_CounterMarkOfAnotherSalesOrder",
         "INSERT INTO olven_ven.ordem_venda_item (id_ordem_venda_item, id_ordem_venda, sequencial_produto, quantidade) "
         "VALUES (90, 1, 3, 5000);"
         "INSERT INTO olven_ven.ordem_venda_contra_marca VALUES (9, 1, 'BP-01');"
         "INSERT INTO olven_ven.ordem_venda_contra_marca_item VALUES (9, 9, 90, 5000)",
         define("ID_OV_CONTRA_MARCA_ITEM", 9), MsgType::Error, {},
         QStringLiteral("Atenção! Ordem de Venda informada no item é diferente do produto da contra marca! "), 11, 111},
        {"c20_ProductNotRegistered", nullptr, define("CODIGO_PRODUTO", QStringLiteral("9999")), MsgType::Error, {},
         QStringLiteral("Produto não cadastrado. Informe um produto para inclusão da ordem de produção.")},
        {"c21_BlockedProduct",
         "INSERT INTO olven_mat.historico_bloqueio_material (id_historico_bloqueio_material, codigo_material, tipo) "
         "VALUES (90, 6001, 'L'), (91, 6001, 'B')",
         nada(), MsgType::Error, {},
         QStringLiteral("Operação não permitida. Este produto esta bloqueado: \r\nVerifique o cadastro de produtos.")},
        {"c22_LessToProduceThanProduced", nullptr, define("QUANTIDADE_PRODUZIR", 40.0005), MsgType::Information, {},
         QStringLiteral(" Atenção: Quantidade à produzir menor que Quantidade produzida! ")},
        {"c23_ProductNotInTheSalesOrder", nullptr, define("ID_ORDEM_VENDA", 2), MsgType::Error, {},
         QStringLiteral("Produto inexistente nesta ordem de venda !")},
        {"c25_LotOfAnotherKind", nullptr, define("NUMERO_LOTE", 201), MsgType::Warning, {},
         QStringLiteral("Lote não permitido! Utilize lotes que sejam do tipo \"Produção\".")},
        {"c25_ProductionLotOnAReprocessingOrder", "UPDATE olven_pcp.tabela_pcp SET operacao = 'R' WHERE id_tabela_pcp = 10",
         nada(), MsgType::Warning, {}, QStringLiteral("Lote não permitido! Utilize lotes que sejam do tipo \"Reprocesso\".")},
        {"c25_LeftoverLotOnAReclassificationOrder", "UPDATE olven_pcp.tabela_pcp SET operacao = 'C' WHERE id_tabela_pcp = 10",
         define("NUMERO_LOTE", 901), MsgType::Warning, {},
         QStringLiteral("Lote não permitido! Utilize lotes que sejam do tipo \"Reclassificação\".")},
        {"c25_NoLot", nullptr, define("NUMERO_LOTE", {}), MsgType::Warning, {},
         QStringLiteral("Lote não permitido! Utilize lotes que sejam do tipo \"Produção\".")},
        {"c26_LogisticsCode", nullptr, define("CODIGO_LOGISTICA", QStringLiteral("10")), MsgType::Information, {},
         QStringLiteral("O valor do Campo Código Logística só pode assumir os valores de 0 à 9! ")},
        {"c27_ReprocessingSlaughterDateWithProduction", nullptr, define("IMPRIMIR_DATA_ABATE_REPROCESSO", 1),
         MsgType::Warning, {},
         QStringLiteral("Não é permitido alterar o parâmetro \"Imprime data abate na saída da produção para ordens de "
                        "reprocesso\" , pois existem  40,001 peças produzidas.")},
        {"c28_ProductionDateTooFarBack",
         "UPDATE olven.config_olven SET estoque_on_line = 1;"
         "UPDATE olven_pcp.parametros SET dias_limite_prod_retroativa = 2 WHERE codigo_empresa = 1",
         [](ItemTest& t) {
             // The slaughter date is cleared so the slaughter-date checks cannot refuse the
             // earlier production date first. Three days back is one past the two-day limit that
             // c28's setup stores.
             t.item("DATA_ABATE").clear();
             t.item("DATA_PRODUCAO").setValue(t.data("DATA_PRODUCAO", -3));
         },
         MsgType::Warning, {}, QString()},
        {"c29_StandardLayoutRequired", nullptr, define("ID_LAYOUT_EXP", {}), MsgType::Error, {},
         QStringLiteral("Atenção! Layout Etiqueta Testeita Padrão não informado! ")},
        {"c30_InactiveStandardLayout", nullptr, define("ID_LAYOUT_EXP", 5), MsgType::Error, {},
         QStringLiteral("O Layout (5) encontra-se inativo! Por favor, verifique! ")},
        {"c30_InactiveReprocessingLayout", nullptr, define("ID_LAYOUT_EXP_REPROCESSO", 5), MsgType::Error, {},
         QStringLiteral("O Layout (5) encontra-se inativo! Por favor, verifique! ")},
        {"c30_InactivePalletLayout", nullptr, define("ID_LAYOUT_ETIQUETA_PALLET", 5), MsgType::Error, {},
         QStringLiteral("O Layout Etiqueta Pallet (5) encontra-se inativo! Por favor, verifique! ")},
        {"c31_GroupedByLotWithoutPalletLabels",
         "UPDATE olven_ven.produto SET forma_movimentacao = 'L' WHERE sequencial_produto = 1", nada(), MsgType::Warning,
         {},
         QStringLiteral("Atenção! Este produto está configurado para gerar movimentação \"Agrupada por Lote\". Obrigatório "
                        "marcar para gerar etiqueta pallet nos parametros adicionais. Verifique!")},
        {"c32_InactiveSecondaryLayout", nullptr, define("ID_LAYOUT_EXP_SECUNDARIO", 5), MsgType::Error, {},
         QStringLiteral("O Layout (5) encontra-se inativo! Por favor, verifique! ")},
        {"c32_SecondaryLayoutWithoutStandard", nullptr,
         [](ItemTest& t) {
             // The secondary layout is set with no standard one, on a post from the grid
             // (editorItem false).
             t.item("ID_LAYOUT_EXP").clear();
             t.item("ID_LAYOUT_EXP_SECUNDARIO").setValue(4);
         },
         MsgType::Error, {},
         QStringLiteral("Não é permitido informar o Layout Testeira Secundário sem informar o Layout Testeira Padrão! "
                        "Por favor, verifique! "),
         10, 101, false},
        {"c32_SecondaryLayoutEqualToStandard", nullptr, define("ID_LAYOUT_EXP_SECUNDARIO", 1), MsgType::Error, {},
         QStringLiteral("Não é permitido informar o Layout Testeira Secundário igual ao Layout Testeira Padrão! Por "
                        "favor, verifique! ")},
        {"c33_ProcessRequired", nullptr, define("ID_PROCESSO", {}), MsgType::Warning, {}, kProcessoObrigatorio},
        {"c34_DestinationLineRequired", nullptr, define("GERA_CONSUMO_AUTO_OP_DESTINO", 1), MsgType::Warning, {},
         QStringLiteral("Operação não permitida! É obrigatório informar a Linha Produção Destino. Por favor verifique.")},
        {"c34_DestinationProcessRequired", nullptr,
         [](ItemTest& t) {
             // The automatic destination consumption is asked for and a line is given, but no
             // destination process.
             t.item("GERA_CONSUMO_AUTO_OP_DESTINO").setValue(1);
             t.item("ID_LINHA_PRODUCAO_DESTINO").setValue(4);
         },
         MsgType::Warning, {},
         QStringLiteral("Operação não permitida! É obrigatório informar o Processo Destino. Por favor verifique.")},
        {"c34_DestinationProcessEnteringByHand", nullptr,
         [](ItemTest& t) {
             t.item("GERA_CONSUMO_AUTO_OP_DESTINO").setValue(1);
             t.item("ID_LINHA_PRODUCAO_DESTINO").setValue(4);
             t.item("ID_PROCESSO_DESTINO").setValue(6);
         },
         MsgType::Warning, {},
         QStringLiteral("Operação não permitida! O Processo Destino informado não está configurado como Entrada "
                        "Automática. Por favor verifique.")},
        {"c35_ProcessChangedWhileInProductionControl",
         "INSERT INTO olven_pcp.historico_horas_tabela_pcp (id_tabela_pcp, data_inicio, situacao) "
         "VALUES (10, localtimestamp(0), 'A')",
         define("ID_PROCESSO", 2), MsgType::Error, {},
         QStringLiteral("Operação não Permitida! Esta O.P. esta Ativa no Controle de Produção.")},
        {"c36_ExportProductWithoutSalesOrder",
         "UPDATE olven_ven.linha SET produto_exportacao = 1 WHERE sequencial_linha = 1", nada(), MsgType::Warning, {},
         QStringLiteral("O Produto 6001 pertence a uma linha de exportação, sendo obrigatório informar a Ordem de Venda "
                        "para produção!")},
        {"c37_DestinationInUnits", nullptr,
         [](ItemTest& t) {
             // Units instead of kilograms, on order 12's item, whose sales order 2 has a
             // destination that requires kilograms.
             t.item("ID_ORDEM_VENDA").setValue(2);
             t.item("TIPO_UNIDADE_MEDIDA").setValue(QStringLiteral("U"));
         },
         MsgType::Error, {},
         QStringLiteral("Para esse Destino da Ordem de Venda, é necessário informar a quantidade a produzir por KG"), 12,
         121},
        {"c37_MoreThanTheDestinationTakesPerOrder",
         "UPDATE olven_fin.ordem_pagamento_item SET total_valor_vinculado = 6000 WHERE id_ordem_venda = 2",
         define("QUANTIDADE_PRODUZIR", 1200), MsgType::Error, {},
         QStringLiteral("Atenção! A Quantidade a Produzir não pode ser maior que a quantidade do Destino da Ordem de "
                        "Venda!"),
         12, 121},
    };
}

// Combines the item fixture with googletest's parameter interface; GetParam() gives the Recusa of
// each instance.
class RecusaItemTest : public ItemTest, public ::testing::WithParamInterface<Recusa> {};

} // namespace

// Item 101 as the demo holds it passes every check, from the grid and from the item editor, and
// stores nothing it was not given.
TEST_F(ItemTest, TheDemoItemsPassEveryCheck)
{
    // Taken before the editor opens, to compare after both posts.
    const QString antes = guardado(101);
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        // false posts as from the grid; true posts as through the item editor, which adds that
        // screen's own checks.
        for (bool editorItem : {false, true}) {
            // The post reads this flag to decide which checks to run. It is reset afterwards so
            // the next test starts from a grid post.
            itens().editorItemExibido = editorItem;
            editaItem(101);
            // Both posts store the item's own values, so the stored text must come out unchanged.
            EXPECT_NO_THROW(Q().post()) << (editorItem ? "through the item editor" : "from the grid");
        }
        itens().editorItemExibido = false;
    });
    EXPECT_EQ(guardado(101), antes);
    // The items of an order serving a sales order, with counter-marks and advance payments.
    for (qint64 ordem : {11, 12}) {
        altera(ordem, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
            itens().editorItemExibido = true;
            // Items 111 and 121 are the first items of orders 11 and 12.
            editaItem(ordem * 10 + 1);
            EXPECT_NO_THROW(Q().post()) << "order " << ordem;
            itens().editorItemExibido = false;
        });
    }
}

// Each check refuses with its message, kind and title; the item stays in edit with what was
// typed and nothing is stored.
TEST_P(RecusaItemTest, RefusesWithItsMessage)
{
    // Each instance starts from the fresh database described at the top, so no case's setup
    // reaches another.
    const Recusa& c = GetParam();
    if (c.antes) {
        // execScript runs the semicolon-separated statements of a setup one after another.
        admin().execScript(QString::fromUtf8(c.antes));
        // The list reads the company parameters as it shows.
        lista->Q_Parametros->close();
        lista->Q_Parametros->open();
    }
    // Only c22 and c27 depend on production. With 40.001 produced, c22's 40.0005 to produce is
    // smaller, and c27's message reads "40,001 peças". The cases are matched by name prefix, so
    // renaming them changes which get production.
    if (QString::fromLatin1(c.nome).startsWith(QLatin1String("c22")) || QString::fromLatin1(c.nome).startsWith(QLatin1String("c27")))
        produzido(c.item, 40.001);
    // Taken after the setup SQL, so that only what the post might store is compared.
    const QString antes = guardado(c.item);
    altera(c.ordem, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        editaItem(c.item);
        // Applied in edit before the flag is set; the changes themselves do not depend on it.
        c.muda(*this);
        itens().editorItemExibido = c.editorItem;
        QString texto = c.texto;
        // c28 alone leaves texto empty. Its limit is the schedule date minus the two days its
        // setup stores, written as dd/MM/yyyy.
        if (texto.isEmpty()) {
            // The production date limit: two days before the schedule date.
            const QDate limite = test::campo(*editor, "DATA_PROGRAMACAO").asDateTime().date().addDays(-2);
            texto = QStringLiteral("Operação não permitida!\r\nInforme uma data de produção maior ou igual a %1 (data de "
                                   "programação menos 2 dias)")
                        .arg(limite.toString(QStringLiteral("dd/MM/yyyy")));
        }
        // Queued before post() because the box shows while the post runs its checks.
        dlg.expectMessage(c.tipo, texto);
        // The post shows its one message and then throws ui::Abort, not an exception for the error
        // screen.
        EXPECT_THROW(Q().post(), ui::Abort);
        ASSERT_FALSE(dlg.messages().empty());
        // The caption of the last box shown: the case's own title, or ui::messageCaption of its
        // kind.
        EXPECT_EQ(dlg.messages().back().caption, c.titulo.isEmpty() ? ui::messageCaption(c.tipo) : c.titulo);
        // A refused post leaves the row in edit, so what the user typed is still there.
        EXPECT_EQ(Q().state(), db::Query::State::Edit) << "the item stays in edit";
        // Cancel drops the edit, so closing the editor stores nothing. The flag is reset
        // afterwards for the next instance.
        Q().cancel();
        itens().editorItemExibido = false;
    });
    EXPECT_EQ(guardado(c.item), antes) << "nothing stored";
}

// The name generator returns nome as it is, which is why the names must be unique and valid.
INSTANTIATE_TEST_SUITE_P(Verificacoes, RecusaItemTest, ::testing::ValuesIn(recusas()),
                         [](const ::testing::TestParamInfo<Recusa>& i) { return std::string(i.param.nome); });

// A grid post (the item editor not showing, or never opened) skips the checks of the fields only
// that screen edits: priority, lot, logistics code, reprocessing slaughter date, production date
// limit, layouts, grouping by lot. Every other check reads the posted row itself.
TEST_F(ItemTest, AGridPostSkipsTheItemEditorsOwnChecks)
{
    // Conditions that would refuse in the item editor. Stock on line with a retroactive limit of 0
    // days makes any earlier production date fail, and product 2 is set to be grouped by lot.
    admin().execScript(QStringLiteral(
        "UPDATE olven.config_olven SET estoque_on_line = 1;"
        "UPDATE olven_pcp.parametros SET dias_limite_prod_retroativa = 0 WHERE codigo_empresa = 1;"
        "UPDATE olven_ven.produto SET forma_movimentacao = 'L' WHERE sequencial_produto = 2;"));
    // Reopened for the same reason as in RefusesWithItsMessage: the list reads the company
    // parameters as it shows.
    lista->Q_Parametros->close();
    lista->Q_Parametros->open();
    // 40 produced, so the reprocessing slaughter-date check would apply.
    produzido(101, 40);
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        // Starts from an editor that was never shown, so the flag still has its initial false.
        ASSERT_FALSE(editor->F_ProgramacaoOrdemProducaoDetalheItem->isVisible()) << "the item editor never opened";
        ASSERT_FALSE(itens().editorItemExibido);
        editaItem(101);
        item("PRIORIDADE_PRODUCAO").clear();                    // 2
        item("NUMERO_LOTE").setValue(201);                      // 25
        item("CODIGO_LOGISTICA").setValue(QStringLiteral("12")); // 26
        item("IMPRIMIR_DATA_ABATE_REPROCESSO").setValue(1);     // 27
        // Clearing the slaughter date keeps checks 8 and 9 from refusing the earlier dates. It
        // also empties the traceability code on store. The label date equals the production date,
        // so check 15 stays in range.
        item("DATA_ABATE").clear();
        item("DATA_PRODUCAO").setValue(data("DATA_PRODUCAO", -5)); // 28
        item("DATA_ETIQUETA").setValue(item("DATA_PRODUCAO").value());
        item("ID_LAYOUT_EXP_REPROCESSO").setValue(5);           // 30
        // The quantity typed in the grid's cell posts as the grid leaves the row.
        db::QueryModel* m = itens().cxGrid1DBBandedTableView1->model();
        // The edited row's index in the grid's model, so the cell typed into is item 101's.
        const int linha = Q().currentRow();
        // Going through the model's setData takes the grid's path for a typed cell. The text
        // "2222" is stored as 2222.000.
        ASSERT_TRUE(m->setData(m->index(linha, m->columnOfField(QStringLiteral("QUANTIDADE_PRODUZIR"))),
                               QStringLiteral("2222")));
        // With the flag false, none of the skipped checks refuse, although each field set above
        // would fail in the item editor.
        EXPECT_NO_THROW(Q().post());
        EXPECT_TRUE(dlg.messages().empty());
        // A product grouped by lot without pallet labels (31) and without a standard layout (29),
        // by the row's own product.
        editaItem(102);
        // Without a standard layout, check 29 would refuse through the item editor.
        item("ID_LAYOUT_EXP").clear();
        EXPECT_NO_THROW(Q().post());
    });
    // concat_ws joins the values with ';', and coalesce shows nulls as '-'. The result gives:
    // quantity typed in the cell, no priority, logistics code 12 outside 0 to 9, reprocessing flag
    // 1, inactive layout 5, no traceability.
    EXPECT_EQ(scalar(QStringLiteral("SELECT concat_ws(';', quantidade_produzir, coalesce(prioridade_producao::text, '-'), "
                                    "codigo_logistica, imprimir_data_abate_reprocesso, id_layout_exp_reprocesso, "
                                    "coalesce(rastreabilidade, '-')) FROM olven_pcp.item_tabela_pcp "
                                    "WHERE id_item_tabela_pcp = 101"))
                  .toString(),
              QStringLiteral("2222.000;-;12;1;5;-"))
        << "stored, the traceability emptied with the slaughter date";
    // Item 102's post stored the cleared standard layout.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT id_layout_exp FROM olven_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 102"))
                    .isNull());
}

// A sales order changed on an item with production raises an error the application's error
// screen shows; nothing is stored.
TEST_F(ItemTest, ASalesOrderChangedUnderProductionGoesToTheErrorScreen)
{
    // Exceptions caught by ui::guard go to F_Erro->Translate, which shows the error screen as a
    // modal dialog.
    ui::setExceptionHandler([](std::exception_ptr e) { F_Erro->Translate(e); });
    // The handler is global. Its destructor resets it on every exit from the test, including a
    // fatal assertion, so later tests are not routed to the error screen.
    struct Restaura {
        ~Restaura() { ui::setExceptionHandler({}); }
    } restaura;
    // Production on item 101 is what makes changing its sales order an error.
    produzido(101, 12.5);
    const QString antes = guardado(101);
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        editaItem(101);
        item("ID_ORDEM_VENDA").setValue(1);
        QString mostrada;
        // Runs when the error screen opens modally: it keeps the text shown and closes the screen
        // with SpeedButton1.
        dlg.expectModal([&](QDialog&) {
            mostrada = F_Erro->Memo1->toPlainText();
            F_Erro->SpeedButton1->click();
        });
        // guard returns false when the call threw and the exception went to the handler set above.
        EXPECT_FALSE(ui::guard([&] { Q().post(); }));
        EXPECT_EQ(mostrada, QStringLiteral("Não é possível alterar a \"Ordem de Venda\", pois já existem itens Produzidos !!!"));
        // Even after the error screen, the row is still in edit.
        EXPECT_EQ(Q().state(), db::Query::State::Edit);
        Q().cancel();
    });
    EXPECT_EQ(guardado(101), antes);
}

// A shipped sales order taken anew: the item's edit is cancelled (its stored values come back)
// and the order header is in edit again.
TEST_F(ItemTest, AShippedSalesOrderCancelsTheItemsEdit)
{
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        editaItem(101);
        // Sales order 4, which the sales-order cell test shows as shipped, with a quantity to tell
        // whether stored values come back.
        item("ID_ORDEM_VENDA").setValue(4);
        item("QUANTIDADE_PRODUZIR").setValue(77);
        // The header leaves edit before the item posts, so the check must bring it back.
        f.MainTable->cancel();
        ASSERT_FALSE(f.editando());
        dlg.expectMessage(ui::MsgType::Warning, QStringLiteral("Operação não Permitida!\r\nOrdem de Venda Expedida."));
        EXPECT_THROW(Q().post(), ui::Abort);
        // The check cancels the item's edit itself before throwing: the row is in Browse with its
        // stored values.
        EXPECT_EQ(Q().state(), db::Query::State::Browse);
        EXPECT_TRUE(item("ID_ORDEM_VENDA").isNull());
        EXPECT_NE(item("QUANTIDADE_PRODUZIR").asFloat(), 77);
        EXPECT_TRUE(f.editando()) << "the header back in edit";
    });
    // The shipped sales order never reached the database.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT id_ordem_venda FROM olven_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 101"))
                    .isNull());
}

// The allocation of an item: a new one adds its whole quantity, an edited one its change, one
// moved to another sales order its whole quantity; the sales order is the order's before the
// item's; none gives 0 and 0.
TEST_F(ItemTest, AllocationOfANewAnEditedAndAMovedItem)
{
    // Allocated totals read before the editor opens, as baselines for the expected values.
    const double alocado11 = scalar(QStringLiteral("SELECT pkg_ordem_venda.total_alocado(3, 3, 0)")).toDouble();
    const double alocado1 = scalar(QStringLiteral("SELECT pkg_ordem_venda.total_alocado(1, 1, 0)")).toDouble();
    // A positive baseline lets the test tell an added change from an added whole quantity.
    ASSERT_GT(alocado11, 0);
    altera(11, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        // Edited: its stored quantity gives way to the new one.
        editaItem(111);
        const double guardada = item("QUANTIDADE_PRODUZIR").asFloat();
        // The stored quantity is already in alocado11, so only the 100 added counts. For example,
        // with alocado11 at 1000, the total is 1100 and the balance 6000 − 1100 = 4900.
        item("QUANTIDADE_PRODUZIR").setValue(guardada + 100);
        itens().AtualizaValoresItem();
        EXPECT_DOUBLE_EQ(item("TOTAL_ALOCADO").asFloat(), alocado11 + 100);
        EXPECT_DOUBLE_EQ(item("SALDO_CONTRATO").asFloat(), 6000 - alocado11 - 100);
        // The item's own sales order gives way to its order's.
        item("ID_ORDEM_VENDA").setValue(1);
        itens().AtualizaValoresItem();
        EXPECT_EQ(itens().vIdOrdemVenda.toInt(), 3);
        EXPECT_DOUBLE_EQ(item("TOTAL_ALOCADO").asFloat(), alocado11 + guardada + 100) << "a changed sales order";
        Q().cancel();
        // New: all of it.
        itens().sender_insert = QStringLiteral("b_addItem");
        Q().append();
        itens().sender_insert.clear();
        item("SEQUENCIAL_PRODUTO").setValue(3);
        item("CODIGO_PRODUTO").setValue(QStringLiteral("6003"));
        // A new row has nothing stored, so all 250 are added to the allocation.
        item("QUANTIDADE_PRODUZIR").setValue(250);
        itens().AtualizaValoresItem();
        EXPECT_DOUBLE_EQ(item("TOTAL_ALOCADO").asFloat(), alocado11 + 250);
        EXPECT_DOUBLE_EQ(item("SALDO_CONTRATO").asFloat(), 6000 - alocado11 - 250);
        Q().cancel();
    });
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        editaItem(101);
        // An item with no sales order is given 0 allocated and 0 balance.
        itens().AtualizaValoresItem();
        EXPECT_EQ(item("TOTAL_ALOCADO").asFloat(), 0) << "no sales order";
        EXPECT_EQ(item("SALDO_CONTRATO").asFloat(), 0);
        // Moved to a sales order.
        item("ID_ORDEM_VENDA").setValue(1);
        // Moved from no sales order to sales order 1, so its whole 300 count: with alocado1 at
        // 500, the total is 800 and the balance 2000 − 800 = 1200.
        item("QUANTIDADE_PRODUZIR").setValue(300);
        itens().AtualizaValoresItem();
        EXPECT_DOUBLE_EQ(item("TOTAL_ALOCADO").asFloat(), alocado1 + 300);
        EXPECT_DOUBLE_EQ(item("SALDO_CONTRATO").asFloat(), 2000 - alocado1 - 300);
        Q().cancel();
    });
}

// With the sales order's company distributing its production, an item going beyond what is left
// of the quota is told how much is scheduled and how much was left, and is stored.
TEST_F(ItemTest, NegativeBalanceOfADistributedSalesOrderIsToldAndStored)
{
    // Turns on distribution for company 1, with a quota of 3000 for sales order 1 and product 1.
    admin().execScript(QStringLiteral(
        "UPDATE olven_ven.parametro_exportacao SET distribui_producao_encomendada = 1 WHERE codigo_empresa = 1;"
        "INSERT INTO olven_ven.item_distribuicao_producao (id_item_distribuicao_producao, id_ordem_venda, codigo_empresa, "
        "sequencial_produto, quantidade) VALUES (1, 1, 1, 1, 3000)"));
    const double alocado = scalar(QStringLiteral("SELECT pkg_ordem_venda.total_alocado(1, 1, 1)")).toDouble();
    // The item's 1000 must overshoot the quota, or no message would show.
    ASSERT_GT(alocado + 1000, 3000) << "other items took on most of the quota";
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        editaItem(101);
        item("ID_ORDEM_VENDA").setValue(1);
        item("QUANTIDADE_PRODUZIR").setValue(1000);
        // Formatted with the same pattern the message uses. For example, with alocado at 2500:
        // 3500 programmed, 500 left to program, and a balance of −500.
        const QString programado = db::Field::formatNumber(alocado + 1000, QStringLiteral(",0.000"));
        const QString aProgramar = db::Field::formatNumber(3000 - alocado, QStringLiteral(",0.000"));
        dlg.expectMessage(ui::MsgType::Information,
                          QStringLiteral("A quantidade a produzir ultrapassou a quantidade programada para esta Ordem de "
                                         "Venda!\rProgramado: %1 A Programar: %2")
                              .arg(programado, aProgramar));
        // The message is information only, and the post stores the item.
        EXPECT_NO_THROW(Q().post());
        EXPECT_DOUBLE_EQ(item("SALDO_CONTRATO").asFloat(), 3000 - alocado - 1000);
    });
    EXPECT_EQ(scalar(QStringLiteral("SELECT id_ordem_venda FROM olven_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 101"))
                  .toInt(),
              1);
}

// A changed product resets the stored produced quantity with the item's save: a later check
// refusing the change keeps it, the stored change clears it.
TEST_F(ItemTest, AProductChangeResetsTheProducedQuantityOnlyWhenStored)
{
    // A stored produced quantity of 55, to see when the product change resets it.
    admin().exec(QStringLiteral("UPDATE olven_pcp.item_tabela_pcp SET quantidade_produzida = 55 WHERE id_item_tabela_pcp = 101"));
    const QString produzida =
        QStringLiteral("SELECT coalesce(quantidade_produzida::text, '-') FROM olven_pcp.item_tabela_pcp "
                       "WHERE id_item_tabela_pcp = 101");
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        itens().editorItemExibido = true;
        editaItem(101);
        item("SEQUENCIAL_PRODUTO").setValue(2);
        item("CODIGO_PRODUTO").setValue(QStringLiteral("6002"));
        item("PRIORIDADE_PRODUCAO").setValue(2);
        // With no process, the post refuses after the product check has run, so a reset written by
        // that check would already show.
        item("ID_PROCESSO").clear();
        dlg.expectMessage(ui::MsgType::Warning, kProcessoObrigatorio);
        EXPECT_THROW(Q().post(), ui::Abort);
        // Still 55 after the refusal: the reset belongs to the store, not to the check.
        EXPECT_EQ(scalar(produzida).toString(), QStringLiteral("55.000")) << "refused after the product check";
        item("ID_PROCESSO").setValue(3);
        // With a process the post stores, and the produced quantity goes to null with the new
        // product.
        EXPECT_NO_THROW(Q().post());
        itens().editorItemExibido = false;
    });
    EXPECT_EQ(scalar(produzida).toString(), QStringLiteral("-"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT sequencial_produto FROM olven_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 101"))
                  .toInt(),
              2);
}

// An item with a slaughter date and no traceability code gets one: the SIF, the slaughter date
// and the slaughter lot of the order's raw material with the lowest id that has one, at least
// two digits and never cut.
TEST_F(ItemTest, TraceabilityCodeWithTheOrdersSlaughterLot)
{
    // Slaughter lots numbered 7, 123 and 30. Raw material 100 has no lot and 109 has lot 930, so
    // 109 gives the lot whenever 101 has none.
    admin().execScript(QStringLiteral(
        "INSERT INTO olven_pec.lote_abate (id_lote_abate, codigo_empresa, id_ordem_compra_gado, numero_lote, data_abate) "
        "VALUES (907, 1, 1, 7, localtimestamp(0)), (923, 1, 1, 123, localtimestamp(0)), (930, 1, 1, 30, localtimestamp(0));"
        "INSERT INTO olven_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, codigo_empresa, id_lote_abate) "
        "VALUES (100, 10, 1, NULL), (109, 10, 1, 930);"));
    const struct {
        const char* lotes; // raw material 101's lot
        const char* lote;  // in the code
    } casos[] = {{"NULL", "30ØØ"}, {"907", "07ØØ"}, {"923", "123Ø"}};
    for (const auto& c : casos) {
        // Set before each opening so the editor reads the case's raw materials.
        admin().exec(QStringLiteral("UPDATE olven_pcp.ordem_producao SET id_lote_abate = %1 WHERE id_ordem_producao = 101")
                         .arg(QString::fromLatin1(c.lotes)));
        altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
            editaItem(101);
            // Cleared so the post builds a new code. SIF 77 becomes 0077, padded to four digits.
            item("RASTREABILIDADE").clear();
            item("SIF").setValue(QStringLiteral("77"));
            const QString esperado = QStringLiteral("0077") + item("DATA_ABATE").asDateTime().toString(QStringLiteral("ddMMyy"))
                                     + QString::fromUtf8(c.lote);
            EXPECT_NO_THROW(Q().post());
            EXPECT_EQ(item("RASTREABILIDADE").asString(), esperado) << c.lotes;
            // The order's lot number without the Ø padding: 30, 07 or 123.
            EXPECT_EQ(itens().NumeroLoteAbateOrdem(10), QString::fromUtf8(c.lote).remove(QChar(0xD8))) << c.lotes;
        });
    }
    // An order that does not exist gives an empty text.
    altera(11, [&](TF_ProgramacaoOrdemProducaoDetalhe&) { EXPECT_EQ(itens().NumeroLoteAbateOrdem(999), QString()); });
}

// The release walk of the destination limits: every item with a sales order whose destination
// limits lots per order, measured in kilograms and within its quantity.
TEST_F(ItemTest, DestinationLimitsOfEveryItemOfTheOrder)
{
    // The first call runs on the demo as stored and passes.
    altera(12, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        EXPECT_TRUE(f.validaDestinoOP(0)) << "800 kg against 1000";
    });
    const struct {
        const char* muda;
        QString texto;
    } casos[] = {
        {"tipo_unidade_medida = 'U'",
         QStringLiteral("Para esse Destino da Ordem de Venda, é necessário informar a quantidade a produzir por KG")},
        {"quantidade_produzir = 1200",
         QStringLiteral("Atenção! A Quantidade a Produzir não pode ser maior que a quantidade do Destino da Ordem de Venda!")},
    };
    for (const auto& c : casos) {
        // Resets item 121 to kilograms and 800 before each case, so only the case's own change
        // differs from the stored demo.
        admin().exec(QStringLiteral("UPDATE olven_pcp.item_tabela_pcp SET tipo_unidade_medida = 'P', quantidade_produzir = 800 "
                                    "WHERE id_item_tabela_pcp = 121"));
        admin().exec(QStringLiteral("UPDATE olven_pcp.item_tabela_pcp SET %1 WHERE id_item_tabela_pcp = 121")
                         .arg(QString::fromLatin1(c.muda)));
        altera(12, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
            // Closing the items query shows that validaDestinoOP reopens it for the order itself.
            itens().Q_ItemTabelaPCP->close();
            dlg.expectMessage(ui::MsgType::Error, c.texto);
            // Each limit shows its Error message and then throws Abort.
            EXPECT_THROW(f.validaDestinoOP(0), ui::Abort) << c.muda;
            EXPECT_TRUE(itens().Q_ItemTabelaPCP->active()) << "opened for the order";
        });
    }
}

// The grid's sales-order cell: a typed sales order goes into the item, an empty one clears it,
// each time with the item's allocation; its search (F3) offers the sales orders not yet shipped
// that have the item's product, only while the order has none of its own.
TEST_F(ItemTest, SalesOrderCellOfTheGrid)
{
    // Adds product 1 to sales order 3 with only 10 kg, so it is offered by the search and its
    // balance is easy to predict.
    admin().exec(QStringLiteral("INSERT INTO olven_ven.ordem_venda_item (id_ordem_venda_item, id_ordem_venda, "
                                "sequencial_produto, quantidade) VALUES (90, 3, 1, 10)"));
    const double alocado = scalar(QStringLiteral("SELECT pkg_ordem_venda.total_alocado(1, 1, 0)")).toDouble();
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        ui::GridView* g = itens().cxGrid1DBBandedTableView1;
        db::QueryModel* m = g->model();
        const int coluna = m->columnOfField(QStringLiteral("ID_ORDEM_VENDA"));
        // The model row of item 101, so the cell typed into is that item's.
        const int linha = Q().findRow(QStringLiteral("ID_ITEM_TABELA_PCP"), {db::Variant(101)});
        // Typing into the cell puts the row in edit, sets the sales order and recomputes the
        // allocation against sales order 1's 2000.
        ASSERT_TRUE(m->setData(m->index(linha, coluna), QStringLiteral("1")));
        EXPECT_EQ(Q().state(), db::Query::State::Edit);
        EXPECT_EQ(item("ID_ORDEM_VENDA").asInteger(), 1);
        const double quantidade = item("QUANTIDADE_PRODUZIR").asFloat();
        EXPECT_DOUBLE_EQ(item("TOTAL_ALOCADO").asFloat(), alocado + quantidade);
        EXPECT_DOUBLE_EQ(item("SALDO_CONTRATO").asFloat(), 2000 - alocado - quantidade);
        // Empty text clears the sales order, and the allocation and balance drop to 0.
        ASSERT_TRUE(m->setData(m->index(linha, coluna), QString()));
        EXPECT_TRUE(item("ID_ORDEM_VENDA").isNull());
        EXPECT_EQ(item("TOTAL_ALOCADO").asFloat(), 0);
        EXPECT_EQ(item("SALDO_CONTRATO").asFloat(), 0);
        // Cancelled so the search starts from the stored row.
        Q().cancel();

        // The focused column decides which search F3 opens.
        g->setFocusedColumn(coluna);
        g->view()->setFocus();
        QStringList oferecidas;
        // Runs inside the search dialog: it collects every code offered, picks 3 and confirms.
        dlg.expectModal([&](QDialog&) {
            TF_PesquisaGlobal5& s = *F_PesquisaGlobal5;
            for (int r = 0; r < s.Query->rowCount(); ++r)
                oferecidas << db::Field::plainText(s.Query->valueAt(r, s.Query->fieldIndex(QStringLiteral("Código"))));
            s.Query->locate(QStringLiteral("Código"), db::Variant(3));
            s.B_OK->click();
        });
        // F3 opens the search modally; the handler above runs before keyClick returns.
        QTest::keyClick(g->view(), Qt::Key_F3);
        EXPECT_EQ(oferecidas, (QStringList{QStringLiteral("1"), QStringLiteral("3")})) << "sales order 4 was shipped";
        EXPECT_EQ(Q().state(), db::Query::State::Edit);
        EXPECT_EQ(item("ID_ORDEM_VENDA").asInteger(), 3);
        // Sales order 3 has 10 kg of product 1, so the balance is 10 minus the item's quantity:
        // for example, 10 − 1000 = −990.
        EXPECT_DOUBLE_EQ(item("SALDO_CONTRATO").asFloat(), 10 - quantidade);
        Q().cancel();
    });
    // An order with a sales order of its own offers no search.
    altera(11, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        ui::GridView* g = itens().cxGrid1DBBandedTableView1;
        g->setFocusedColumn(g->model()->columnOfField(QStringLiteral("ID_ORDEM_VENDA")));
        g->view()->setFocus();
        // Order 11 has sales order 3 of its own, so F3 opens no search and the row stays in
        // Browse.
        QTest::keyClick(g->view(), Qt::Key_F3);
        EXPECT_EQ(Q().state(), db::Query::State::Browse);
    });
}
