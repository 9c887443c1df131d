// The order editor's raw-material tab on the demo plant: the checks before a raw material is
// stored, each refusing at its place; the items taking the raw material's slaughter data with
// its save (and not without it); deleting; a new raw material's defaults; the traced items'
// balance; the manual weighings; and the tab's writes with every statement failing in turn.
#include "order/order_fixture.h"

#include "data/DataModule_Library.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheMateria.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual.h"
#include "host/module.h"
#include "order/TAbaItensProduzir.h"
#include "order/TAbaMateriaPrima.h"
#include "platform/ui/guard.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"
#include "support/statement_faults.h"

#include <QTabWidget>

using namespace pcp;
using test::OrderEditorTest;

namespace {

// Drives the order editor's raw-material tab through the shared OrderEditorTest fixture.
// MateriaPrimaTest adds accessors that reach the tab's query, its fields and the raw-material
// editor dialog through the fixture's editor, plus a helper that inserts a second raw material as
// administrator. A parameterised suite runs each Caso: it seeds rows, opens the order with altera,
// edits one raw material, types values and expects post either to store the row or to abort with a
// scripted message while the snapshotted tables stay unchanged. The other tests cover item
// rewrites, deletion, defaults, the traced-item balance and manual weighings. The last two tests
// repeat a save and a delete while each statement fails in turn, and check that each run writes
// everything or nothing. The scripted dialogs (dlg) need each expected message queued before the
// click or post that shows it.
const QString kDadosAlterados = QStringLiteral("Dados alterados. Deseja gravar o registro?");
// Confirmation asked before a deletion; the tests answer it with mrYes when the deletion should go
// on, and responde below recognises it by its opening words.
const QString kExcluiRegistro = QStringLiteral("Deseja excluir registro?");
// Slaughter data of the items of order 10: date, SIF, traceability.
const QString kAbateItens = QStringLiteral(
    "select string_agg(distinct concat_ws(';', data_abate::date, sif, rastreabilidade), ' | ') "
    "from olven_pcp.item_tabela_pcp where id_tabela_pcp = 10");

// Re-exports admin and lista as public so that the plain functions stored in Caso, which only
// receive a MateriaPrimaTest reference, can seed rows and reach the list's queries.
class MateriaPrimaTest : public OrderEditorTest {
public:
    using OrderEditorTest::admin;
    using OrderEditorTest::lista;
    // Each accessor goes through editor on every call, so it reaches whatever editor the fixture
    // has open at that moment rather than a reference captured earlier.
    TAbaMateriaPrima& aba() { return *editor->TabMateriaPrima; }
    db::Query& Q() { return *aba().Q_MateriaPrima; }
    // Field lookup by its Latin-1 name on the raw-material query; every digita function types its
    // values through this.
    db::Field& mp(const char* campo) { return Q().fieldByName(QString::fromLatin1(campo)); }
    TF_ProgramacaoOrdemProducaoDetalheMateria& dialogo() { return *editor->F_ProgramacaoOrdemProducaoDetalheMateria; }
    // Puts raw material `id` into edit.
    void edita(qint64 id)
    {
        // An ASSERT inside a void helper returns only from the helper, so a caller that must stop
        // on a missing row checks HasFatalFailure afterwards, as RefusedAtItsCheck does.
        ASSERT_TRUE(Q().locate(QStringLiteral("ID_ORDEM_PRODUCAO"), db::Variant(static_cast<long long>(id))))
            << "raw material " << id;
        // Edit comes after locate so that the typed values land on the located raw material and
        // not on whichever row was current before.
        Q().edit();
    }
    // Runs one query through the fixture's scalar and returns it as text; used mostly with
    // kAbateItens to compare the items' aggregated slaughter data against a literal.
    QString texto(const QString& sql) { return scalar(sql).toString(); }
    // The date comes from the database's current_date, so it agrees with the current_date
    // arithmetic used in the seeding SQL rather than with the client clock.
    QDate hoje() { return scalar(QStringLiteral("select current_date")).toDate(); }
    // A second raw material (102) of order 10: product 92, on slaughter lot 19 (number 1 of the
    // line-2 purchases, slaughtered on raw material 101's day) unless `semLote`.
    void segundaMateria(bool semLote)
    {
        admin().exec(QStringLiteral(
                         "INSERT INTO olven_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, codigo_empresa, id_procedencia,"
                         "  quantidade, data, situacao, data_abate, sif, id_lote_abate, id_linha_producao_abate,"
                         "  sequencial_produto, sobra, ignora_pesagem_conferencia, ignora_leitura_etiqueta, id_parametro_lote,"
                         "  id_processo)"
                         " SELECT 102, 10, 1, 1, 10, data, 'P', data_abate, '1234', %1, %2, 92, 0, 0, 0, 1, 1"
                         "   FROM olven_pcp.ordem_producao WHERE id_ordem_producao = 101")
                         .arg(semLote ? QStringLiteral("NULL") : QStringLiteral("19"),
                              semLote ? QStringLiteral("NULL") : QStringLiteral("2")));
    }
};

// ---- the checks before a raw material is stored -------------------------------------------------------

struct Caso {
    // Case name, printed by PrintTo and used as the generated test name, so it has to be unique
    // and a valid identifier.
    const char* nome;
    // Order opened by altera; the raw material edited has to belong to it.
    qint64 ordem;
    const char* preparo;     // run as administrator before the editor opens
    qint64 materia;          // the raw material edited
    // Types the values under test into the row already in edit; it gets the server date so that
    // relative dates stay stable whatever day the suite runs.
    void (*digita)(MateriaPrimaTest& t, const QDate& hoje);
    // Kind of the expected message; it is read only when texto is set, so stored cases carry an
    // arbitrary kind.
    ui::MsgType tipo;
    const char* texto;       // nullptr: the row is stored; "%1": today plus `dias`, dd/MM/yyyy
    const char* titulo;      // the box's own title, or nullptr
    // Days added to the server date to fill %1 in the expected text; -2 in the hanging-carcass
    // case gives the earliest slaughter date the line allows.
    int dias = 0;
};

// Lets GoogleTest print a failing parameter by its name instead of dumping the struct's bytes.
void PrintTo(const Caso& c, std::ostream* os)
{
    *os << c.nome;
}

// Removes the slaughter lots of raw materials 101 and 111, so that the refusal for changing a date
// while lots exist does not fire before the check a case is aiming at.
const char* const kSemLotes = "DELETE FROM olven_pcp.ordem_producao_lote WHERE id_ordem_producao IN (101, 111);";
const char* const kProduziuItem101 =
    "INSERT INTO olven_pcp.lote_entrada (codigo_empresa, id_tabela_pcp, id_item_tabela_pcp, sequencial_produto,"
    "  producao, peso) VALUES (1, 10, 101, 1, 1, 20);";
// Inserts raw material 722 on order 72 with reception 2, copying 721's date; %1 sets its traced
// item, NULL for none or 2 for a second traced item.
const char* const kSegundaRecepcao =
    "INSERT INTO olven_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, codigo_empresa, id_procedencia, quantidade,"
    "  data, situacao, sif, sequencial_produto, sobra, ignora_pesagem_conferencia, ignora_leitura_etiqueta,"
    "  id_parametro_lote, id_processo, id_recepcao_produto, id_recepcao_item_rastreado)"
    " SELECT 722, 72, 1, 2, 5, data, 'P', '2202', 94, 0, 0, 0, 1, 2, 2, %1"
    "   FROM olven_pcp.ordem_producao WHERE id_ordem_producao = 721;";
// Order 10 running in production control.
const char* const kEmControle = "INSERT INTO olven_pcp.historico_horas_tabela_pcp (id_tabela_pcp, data_inicio, situacao)"
                                "  VALUES (10, localtimestamp(0), 'A');";
// Traced item 1 (reception 2, product 93) received 100 kg.
const char* const kSaldoItem1 =
    "INSERT INTO olven_pcp.lote_entrada (codigo_empresa, sequencial_produto, peso, id_rastreio_origem,"
    "  id_item_recepcao_produto) VALUES (1, 93, 100, 1, 2);";

// Changes only the plate, so the row is modified without touching any checked field; cases use it
// where the seeded data alone must trigger, or pass, a check.
void nada(MateriaPrimaTest& t, const QDate&)
{
    t.mp("PLACA").setValue(QStringLiteral("QBX4C21"));
}

// Points the edited row at reception 2; an item of 0 leaves the traced item unset, which is the
// input for the missing-item check.
void recepcaoRastreada(MateriaPrimaTest& t, qint64 item)
{
    t.mp("ID_RECEPCAO_PRODUTO").setValue(2);
    if (item) t.mp("ID_RECEPCAO_ITEM_RASTREADO").setValue(static_cast<long long>(item));
}

// Each case stands alone: it names the order, the seeding SQL, the raw material, what is typed and
// the message expected, or nullptr when the row must be stored.
const Caso kCasos[] = {
    {"DateChangeWithDeboningWeighings", 10,
     "INSERT INTO olven_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, id_tabela_pcp, sequencial_produto,"
     "  numero, peso, forma_entrada) VALUES (990001, 101, 10, 91, 1, 120, 'A');",
     101, [](MateriaPrimaTest& t, const QDate& hoje) { t.mp("DATA_ABATE").setValue(hoje.addDays(-1)); },
     ui::MsgType::Warning,
     "Atenção! A Data de Abate da Pesagem Matéria-Prima não pode ser alterada, existe pesagem da Desossa!", nullptr},
    {"DateChangeWithSlaughterLots", 10, "", 101,
     [](MateriaPrimaTest& t, const QDate& hoje) { t.mp("DATA_ABATE").setValue(hoje.addDays(-1)); },
     ui::MsgType::Warning, "Não é permitido alterar a Data de Abate, existem lotes de abate informados!", nullptr},
    {"ItemsWithTwoSlaughterDates", 10,
     "DELETE FROM olven_pcp.ordem_producao_lote WHERE id_ordem_producao = 101;"
     "UPDATE olven_pcp.item_tabela_pcp SET data_abate = current_date - 3 WHERE id_item_tabela_pcp = 102;"
     "INSERT INTO olven_pcp.lote_entrada (codigo_empresa, id_tabela_pcp, id_item_tabela_pcp, sequencial_produto,"
     "  producao, peso) VALUES (1, 10, 101, 1, 1, 20);",
     101, nada, ui::MsgType::Error,
     "Existem itens à produzir com \"data de abate\" diferentes.\rAcerte os itens para deixar com uma data de abate única!",
     ".:: Advertência ::."},
    {"ItemsOfAnotherSlaughterDate", 10,
     "DELETE FROM olven_pcp.ordem_producao_lote WHERE id_ordem_producao = 101;"
     "UPDATE olven_pcp.item_tabela_pcp SET data_abate = '2026-03-05 00:00:00' WHERE id_tabela_pcp = 10;"
     "INSERT INTO olven_pcp.lote_entrada (codigo_empresa, id_tabela_pcp, id_item_tabela_pcp, sequencial_produto,"
     "  producao, peso) VALUES (1, 10, 101, 1, 1, 20);",
     101, [](MateriaPrimaTest& t, const QDate&) { t.mp("DATA_ABATE").setValue(QDate(2026, 3, 4)); },
     ui::MsgType::Error,
     "A \"data de abate\" informada é diferente da cadastrada nos itens à serem produzidos.\rTodos os itens possuem "
     "data de abate \"05/03/2026\"!",
     ".:: Advertência ::."},
    {"ItemsOfTheSameSlaughterDate", 10,
     "DELETE FROM olven_pcp.ordem_producao_lote WHERE id_ordem_producao = 101;"
     "UPDATE olven_pcp.item_tabela_pcp SET data_abate = '2026-03-05 00:00:00' WHERE id_tabela_pcp = 10;"
     "INSERT INTO olven_pcp.lote_entrada (codigo_empresa, id_tabela_pcp, id_item_tabela_pcp, sequencial_produto,"
     "  producao, peso) VALUES (1, 10, 101, 1, 1, 20);",
     101, [](MateriaPrimaTest& t, const QDate&) { t.mp("DATA_ABATE").setValue(QDate(2026, 3, 5)); },
     ui::MsgType::Information, nullptr, nullptr},
    {"SalesOrderDemandsTheSlaughterDate", 11, kSemLotes, 111,
     [](MateriaPrimaTest& t, const QDate&) { t.mp("DATA_ABATE").clear(); }, ui::MsgType::Information,
     "Operação não realizada! Data Abate não foi informada. Por favor Verifique!", ".:: Advertência  ::."},
    {"ALeftoverOnAnOrderDemandingTheSlaughterDate", 11, "", 111,
     [](MateriaPrimaTest& t, const QDate& h) {
         // Puts the raw-material editor in leftover mode; order 11 still refuses the row with the
         // same missing-date message as when the date is cleared.
         t.dialogo().vSobra = true;
         nada(t, h);
     },
     ui::MsgType::Information, "Operação não realizada! Data Abate não foi informada. Por favor Verifique!",
     ".:: Advertência  ::."},
    {"NoOrigin", 10, "", 101, [](MateriaPrimaTest& t, const QDate&) { t.mp("ID_PROCEDENCIA").clear(); },
     ui::MsgType::Information, "Operação não realizada! Procedência não foi informada.", ".:: Informação ::."},
    {"PurchaseInvoiceWithoutReception", 10, "", 101,
     [](MateriaPrimaTest& t, const QDate&) { t.mp("ID_PROCEDENCIA").setValue(2); }, ui::MsgType::Information,
     "Operação não realizada! Ordem de Recebimento deve ser informada.", ".:: Informação ::."},
    {"SlaughterOfTheDayWithoutDate", 10, kSemLotes, 101,
     [](MateriaPrimaTest& t, const QDate&) { t.mp("DATA_ABATE").clear(); }, ui::MsgType::Information,
     "Operação não realizada! Data do Abate deve ser informada.", ".:: Informação ::."},
    {"SlaughterLotWithoutDate", 10, kSemLotes, 101,
     [](MateriaPrimaTest& t, const QDate&) {
         // Origin 3 with a lot number and no slaughter date reaches the lot's own date warning
         // rather than the slaughter-of-the-day message of the previous case.
         t.mp("ID_PROCEDENCIA").setValue(3);
         t.mp("DATA_ABATE").clear();
         t.mp("NUMERO_LOTE").setValue(1);
     },
     ui::MsgType::Warning, "Atenção, informe a data do Abate!", nullptr},
    {"NoProduct", 10, "", 101, [](MateriaPrimaTest& t, const QDate&) { t.mp("CODIGO_PRODUTO").clear(); },
     ui::MsgType::Warning, "É Necessário Informar o Produto!", nullptr},
    {"ProductTwice", 10, "", 101,
     [](MateriaPrimaTest& t, const QDate&) {
         // Raw material 102 is added on lot 19, then 101 is switched to product 1002, which the
         // expected message treats as a product already on the order.
         t.segundaMateria(false);
         t.mp("CODIGO_PRODUTO").setValue(QStringLiteral("1002"));
     },
     ui::MsgType::Warning, "Produto Informado já Cadastrado para Esta O.P.", nullptr},
    {"ProductTwiceOnAnotherSlaughterLotWhenLabelsPrintIt", 10,
     "UPDATE olven_pcp.parametros SET imprime_lote_abate_testeira = 1 WHERE codigo_empresa = 1;", 101,
     [](MateriaPrimaTest& t, const QDate&) {
         // With the slaughter lot printed on labels, the same product on 101 and on 102's lot 19
         // is stored, since texto is nullptr here.
         t.segundaMateria(false);
         t.mp("CODIGO_PRODUTO").setValue(QStringLiteral("1002"));
     },
     ui::MsgType::Warning, nullptr, nullptr},
    {"ProductTwiceOnTheSameSlaughterLotWhenLabelsPrintIt", 10,
     "UPDATE olven_pcp.parametros SET imprime_lote_abate_testeira = 1 WHERE codigo_empresa = 1;", 101,
     [](MateriaPrimaTest& t, const QDate&) {
         // Here 102 has no lot, so the repeated product is refused even though labels print the
         // slaughter lot.
         t.segundaMateria(true);
         t.mp("CODIGO_PRODUTO").setValue(QStringLiteral("1002"));
     },
     ui::MsgType::Warning, "Produto Informado já Cadastrado para Esta O.P.", nullptr},
    {"LotOfAnotherFamily", 10, "UPDATE olven.config_olven SET utiliza_rendimento = 1;", 101,
     [](MateriaPrimaTest& t, const QDate&) { t.mp("NUMERO_LOTE_PRODUCAO").setValue(102); }, ui::MsgType::Error,
     "Este Lote não pertence à Família BOVINO MACHO TERMINADO!", nullptr},
    {"LotOfTheFamily", 10, "UPDATE olven.config_olven SET utiliza_rendimento = 1;", 101, nada,
     ui::MsgType::Error, nullptr, nullptr},
    {"ReprocessingLotOnAProductionOrder", 10, "", 101,
     [](MateriaPrimaTest& t, const QDate&) { t.mp("NUMERO_LOTE_PRODUCAO").setValue(201); }, ui::MsgType::Warning,
     "Lote não permitido! Utilize lotes que sejam do tipo \"Produção\".", nullptr},
    {"ProductionLotOnAReprocessingOrder", 13, "", 131,
     [](MateriaPrimaTest& t, const QDate& hoje) {
         // The date is set to today first so that no date check fires before the lot-type check on
         // this reprocessing order.
         t.mp("DATA_ABATE").setValue(hoje);
         t.mp("NUMERO_LOTE_PRODUCAO").setValue(101);
     },
     ui::MsgType::Warning, "Lote não permitido! Utilize lotes que sejam do tipo \"Reprocesso\".", nullptr},
    {"NoLot", 10, "", 101, [](MateriaPrimaTest& t, const QDate&) { t.mp("NUMERO_LOTE_PRODUCAO").clear(); },
     ui::MsgType::Warning, "É Necessário Informar o Lote!", nullptr},
    {"BothIgnoreFlags", 10, "", 101,
     [](MateriaPrimaTest& t, const QDate&) {
         // Setting both ignore flags to 1 is what gets refused; either flag alone is accepted.
         t.mp("IGNORA_PESAGEM_CONFERENCIA").setValue(1);
         t.mp("IGNORA_LEITURA_ETIQUETA").setValue(1);
     },
     ui::MsgType::Warning,
     "Operação não Permitida! É Necessário informar somente um dos campos \"Ignorar Pesagem Conferência\" ou "
     "\"Ignorar Leitura Etiqueta\"!",
     nullptr},
    {"ProductChangedWhileTheOrderRunsInProductionControl", 10, kEmControle, 101,
     [](MateriaPrimaTest& t, const QDate&) { t.mp("CODIGO_PRODUTO").setValue(QStringLiteral("1002")); },
     ui::MsgType::Error, "Operação não Permitida! Esta O.P. esta Ativa no Controle de Produção.", nullptr},
    {"ProductKeptWhileTheOrderRunsInProductionControl", 10, kEmControle, 101, nada, ui::MsgType::Error, nullptr,
     nullptr},
    {"ProductChangedWithoutLocatingRawMaterialsInDeboning", 10,
     "INSERT INTO olven_pcp.historico_horas_tabela_pcp (id_tabela_pcp, data_inicio, situacao)"
     "  VALUES (10, localtimestamp(0), 'A');"
     "UPDATE olven_pcp.parametros SET localiza_materia_prima_desossa = 0 WHERE codigo_empresa = 1;",
     101,
     [](MateriaPrimaTest& t, const QDate&) {
         // The list reads its parameters as it opens.
         t.lista->Q_Parametros->close();
         t.lista->Q_Parametros->open();
         // With localiza_materia_prima_desossa set to 0, the product change is stored even though
         // the order runs in production control, unlike the case just before it.
         t.mp("CODIGO_PRODUTO").setValue(QStringLiteral("1002"));
     },
     ui::MsgType::Error, nullptr, nullptr},
    {"NoProcessOnALineWithStages", 10, "", 101, [](MateriaPrimaTest& t, const QDate&) { t.mp("ID_PROCESSO").clear(); },
     ui::MsgType::Warning, "Operação não permitida! É obrigatório informar o Processo. Por favor verifique.", nullptr},
    {"ProcessNotOnTheLine", 10, "", 101, [](MateriaPrimaTest& t, const QDate&) { t.mp("ID_PROCESSO").setValue(12); },
     ui::MsgType::Warning,
     "ATENÇÃO! Processo não localizado ou não parametrizado na Linha de Produção. Por favor verifique.", nullptr},
    {"ProcessOfAnotherGroupThanTheItems", 10, "", 101,
     [](MateriaPrimaTest& t, const QDate&) { t.mp("ID_PROCESSO").setValue(4); }, ui::MsgType::Error,
     "OPERAÇÃO NÃO PERMITIDA! Já foi(ram) incluído(s) iten(s) a produzir para o Grupo de Processo \"1\", somente é "
     "permitido incluír processos pertencentes a este grupo. Por favor verifique.",
     nullptr},
    {"ProcessOfAnotherGroupThanTheOtherRawMaterials", 10,
     "UPDATE olven_pcp.item_tabela_pcp SET id_processo = 4 WHERE id_tabela_pcp = 10;", 101,
     [](MateriaPrimaTest& t, const QDate&) {
         // The preparation moved every item to process 4, so the check against the items passes;
         // raw material 102 keeps group 1, and giving 101 process 4 conflicts with it.
         t.segundaMateria(true);
         t.mp("ID_PROCESSO").setValue(4);
     },
     ui::MsgType::Error,
     "OPERAÇÃO NÃO PERMITIDA! Já foi(ram) incluído(s) matéria(s)-prima(s) para o Grupo de Processo \"1\", somente "
     "é permitido incluír processos pertencentes a este grupo. Por favor verifique.",
     nullptr},
    {"HangingCarcassSlaughteredBeforeTheLineAllows", 34, "", 341,
     [](MateriaPrimaTest& t, const QDate& hoje) { t.mp("DATA_ABATE").setValue(hoje.addDays(-3)); }, ui::MsgType::Error,
     "OPERAÇÃO NÃO PERMITIDA! A Data do Abate tem que ser maior ou igual a %1", nullptr, -2},
    {"HangingCarcassSlaughteredOnTheLastDayAllowed", 34, "", 341,
     [](MateriaPrimaTest& t, const QDate& hoje) { t.mp("DATA_ABATE").setValue(hoje.addDays(-2)); }, ui::MsgType::Error,
     nullptr, nullptr},
    {"DemandedReceptionMissing", 72, "", 721,
     [](MateriaPrimaTest& t, const QDate&) {
         // Origin 4 demands a reception, so clearing the reception is refused.
         t.mp("ID_PROCEDENCIA").setValue(4);
         t.mp("ID_RECEPCAO_PRODUTO").clear();
     },
     ui::MsgType::Error, "Necessário informar o campo Ordem Recebimento!", nullptr},
    {"DemandedReceptionDivergent", 72, "", 721,
     [](MateriaPrimaTest& t, const QDate& h) {
         // Raw material 722 carries reception 2 while 721 keeps its own, so the refusal names
         // reception 2 as the one already on the order.
         t.admin().execScript(QString::fromLatin1(kSegundaRecepcao).arg(QStringLiteral("NULL")));
         nada(t, h);
     },
     ui::MsgType::Warning,
     "Operação não Permitida! Esta O.P já possui uma Matéria-Prima com a Ordem de Recebimento ( 2 ), divergente da que "
     "esta inserindo!",
     nullptr},
    {"TracedReceptionWithoutItem", 72, "", 721, [](MateriaPrimaTest& t, const QDate&) { recepcaoRastreada(t, 0); },
     ui::MsgType::Error,
     "Atenção é Obrigatório informar o ID Rastreamento para Ordens de Recebimento com Rastreabilidade Produto "
     "Acabado! Verifique.",
     nullptr},
    {"TracedItemWithoutBalance", 72, "", 721, [](MateriaPrimaTest& t, const QDate&) { recepcaoRastreada(t, 1); },
     ui::MsgType::Error, "Atenção! O ID Rastreamento não possui saldo a produzir", nullptr},
    {"TracedItemOtherThanTheOrders", 72, kSaldoItem1, 721,
     [](MateriaPrimaTest& t, const QDate&) {
         // Raw material 722 was inserted with traced item 2, so giving 721 traced item 1 is
         // refused and the message names 2.
         t.admin().execScript(QString::fromLatin1(kSegundaRecepcao).arg(QStringLiteral("2")));
         recepcaoRastreada(t, 1);
     },
     ui::MsgType::Error, "ID Rastreamento não pode ser diferente do Inserido Inicialmente ( 2 ) ! Verifique.", nullptr},
    {"TracedItemOfAnotherProduct", 72, kSaldoItem1, 721,
     [](MateriaPrimaTest& t, const QDate&) {
         // The traced item is of product 93 per kSaldoItem1, so switching the raw material to
         // product 1002 makes the two diverge.
         recepcaoRastreada(t, 1);
         t.mp("CODIGO_PRODUTO").setValue(QStringLiteral("1002"));
     },
     ui::MsgType::Error, "Produto informado no Rastreamento divergênte do produto da Matéria-Prima! Verifique.",
     nullptr},
    {"TracedItemOfAnotherReception", 72,
     "INSERT INTO olven_pcp.recepcao_item_rastreado (id_recepcao_item_rastreado, id_recepcao_produto,"
     "  sequencial_produto, sif) VALUES (3, 1, 93, '2202');"
     "INSERT INTO olven_pcp.lote_entrada (codigo_empresa, sequencial_produto, peso, id_rastreio_origem,"
     "  id_item_recepcao_produto) VALUES (1, 93, 100, 3, 1);",
     721, [](MateriaPrimaTest& t, const QDate&) { recepcaoRastreada(t, 3); }, ui::MsgType::Error,
     "ID Rastreamento não cadastrado para a Ordem Recebimento Informado! Verifique.", nullptr},
    {"TracedItemOfTheReceptionWithBalance", 72, kSaldoItem1, 721,
     [](MateriaPrimaTest& t, const QDate&) { recepcaoRastreada(t, 1); }, ui::MsgType::Error, nullptr, nullptr},
};

// Joins the fixture and the parameter interface so each Caso runs on a fresh fixture.
class VerificacoesTest : public MateriaPrimaTest, public ::testing::WithParamInterface<Caso> {};

} // namespace

// A raw material posted with one thing wrong is refused at that check with its message (title
// and kind), stays in edit and nothing is written; the cases without a message are stored.
TEST_P(VerificacoesTest, RefusedAtItsCheck)
{
    // Each case runs in a fresh fixture, so its preparation SQL does not carry over to the next
    // case.
    const Caso& c = GetParam();
    // An empty preparation string is skipped by testing its first character rather than sent as an
    // empty script.
    if (*c.preparo) admin().execScript(QString::fromUtf8(c.preparo));
    // Read before the editor opens, so the typed dates and the expected text use the same day.
    const QDate dia = hoje();
    // Only the raw materials and the items are compared; a refused post must leave both untouched.
    const QStringList tabelas = {QStringLiteral("olven_pcp.ordem_producao"), QStringLiteral("olven_pcp.item_tabela_pcp")};
    altera(c.ordem, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        ASSERT_TRUE(Q().active());
        edita(c.materia);
        // Stops the lambda when edita failed to locate the row; typing into some other row would
        // make the case meaningless.
        if (HasFatalFailure()) return;
        c.digita(*this, dia);
        // A stored case has to leave the query in Browse with nothing pending, which means the row
        // was written and not just kept in the cache.
        if (!c.texto) {
            EXPECT_NO_THROW(Q().post());
            EXPECT_EQ(Q().state(), db::Query::State::Browse);
            EXPECT_FALSE(Q().updatesPending());
            return;
        }
        QString esperado = QString::fromUtf8(c.texto);
        // Only the hanging-carcass case has %1; with dias -2 the expected date is two days before
        // the server date, written as day/month/year.
        if (esperado.contains(QLatin1String("%1")))
            esperado = esperado.arg(dia.addDays(c.dias).toString(QStringLiteral("dd/MM/yyyy")));
        // The snapshot is taken right before the post, so any difference afterwards is something
        // the refused post wrote.
        const QStringList antes = test::snapshot(admin(), tabelas);
        // Queued before post, since the scripted dialogs compare each message as it is shown.
        dlg.expectMessage(c.tipo, esperado);
        // ui::Abort is what a refusing check throws; the query has to stay in Edit with the typed
        // values so the user can correct them.
        EXPECT_THROW(Q().post(), ui::Abort);
        EXPECT_EQ(Q().state(), db::Query::State::Edit);
        // The caption is compared only when the case names one and a message was actually
        // recorded, so a missing message fails on expectMessage rather than on back() of an empty
        // list.
        if (c.titulo && !dlg.messages().empty()) {
            EXPECT_EQ(dlg.messages().back().caption, QString::fromUtf8(c.titulo));
        }
        EXPECT_EQ(test::changes(antes, test::snapshot(admin(), tabelas)), QStringList());
        // Cancelling returns the query to Browse, so closing the editor inside altera does not ask
        // to save the refused row.
        Q().cancel();
    });
}

// The name generator returns nome, so each test shows up as
// MateriaPrima/VerificacoesTest.RefusedAtItsCheck/<nome>.
INSTANTIATE_TEST_SUITE_P(MateriaPrima, VerificacoesTest, ::testing::ValuesIn(kCasos),
                         [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nome); });

// A second origin on a reclassification order is refused before the raw-material editor opens;
// a first one opens it on a new row.
TEST_F(MateriaPrimaTest, ASecondOriginOfAReclassificationIsRefusedBeforeTheEditorOpens)
{
    // Operation 'C' makes order 11 a reclassification; the tab's title turns to "Origem", as
    // asserted below.
    admin().exec(QStringLiteral("UPDATE olven_pcp.tabela_pcp SET operacao = 'C' WHERE id_tabela_pcp = 11"));
    // Frees the add command, so the button is enabled when the order opens and the refusal has to
    // come from the click itself.
    editor->LiberaComando(aba().b_addMateria);
    altera(11, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        EXPECT_EQ(f.PageControl1->tabText(f.PageControl1->indexOf(f.TabMateriaPrima)), QStringLiteral("Origem"));
        ASSERT_TRUE(aba().b_addMateria->isEnabled());
        // Counting the modal shows before the click proves afterwards that the raw-material editor
        // never opened.
        const qsizetype modais = dlg.modalShows().size();
        dlg.expectMessage(ui::MsgType::Error,
                          QStringLiteral("Atenção! Para reclassificação de Produtos só é permitido um produto de origem "
                                         "para cada Ordem de Produção!"));
        aba().b_addMateria->click();
        EXPECT_EQ(dlg.modalShows().size(), modais) << "the raw-material editor did not open";
        EXPECT_EQ(Q().state(), db::Query::State::Browse);
        // Order 11 already holds one origin, the same count the database query below confirms.
        EXPECT_EQ(Q().recordCount(), 1);
    });
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.ordem_producao where id_tabela_pcp = 11")), 1);

    // With no raw material left, the next add is the first origin and the editor opens.
    admin().exec(QStringLiteral("DELETE FROM olven_pcp.ordem_producao WHERE id_tabela_pcp = 11"));
    altera(11, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        // The callback runs when the raw-material editor is shown modally; leaving it prompts
        // kDadosAlterados, which is answered No, so the new row is discarded.
        dlg.expectModal([&](QDialog&) {
            EXPECT_EQ(Q().state(), db::Query::State::Insert);
            dlg.expectMessage(ui::MsgType::Confirmation, kDadosAlterados, ui::mrNo);
            dialogo().B_Sair->click();
        });
        aba().b_addMateria->click();
        // Nothing was stored by the discarded insert.
        EXPECT_EQ(Q().recordCount(), 0);
    });
}

// A raw material stored with a slaughter date gives every item of the order that date, its SIF
// and the traceability code; one refused at a later check, or whose save fails, changes no item.
// Through a post of its own and through the raw-material editor's save (one transaction).
TEST_F(MateriaPrimaTest, ASaveWithSlaughterDateRewritesEveryItem)
{
    // Without slaughter lots on 101, its date may be changed and the item rewrite can be observed.
    admin().exec(QStringLiteral("DELETE FROM olven_pcp.ordem_producao_lote WHERE id_ordem_producao = 101"));
    editor->LiberaComando(aba().b_modificaMateria);
    TAbaItensProduzir* itens = editor->TabItensProduzir;
    // Reads the SIF from the items tab's own query, not from the database, so it shows whether the
    // tab re-read its items; an empty string means the item is not listed.
    auto sifNoItem = [&](qint64 id) {
        const int r = itens->Q_ItemTabelaPCP->findRow(QStringLiteral("ID_ITEM_TABELA_PCP"),
                                                      {db::Variant(static_cast<long long>(id))});
        return r < 0 ? QString() : db::RowView(*itens->Q_ItemTabelaPCP, r).value(QStringLiteral("SIF")).toString();
    };
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        edita(101);
        mp("DATA_ABATE").setValue(QDate(2026, 3, 5));
        mp("SIF").setValue(QStringLiteral("123"));
        EXPECT_NO_THROW(Q().post());
        // The traceability code is the SIF padded to four digits, then the date as ddMMyy: SIF 123
        // on 05/03/2026 gives 0123 followed by 050326.
        EXPECT_EQ(texto(kAbateItens), QStringLiteral("2026-03-05;123;0123050326ØØØØ"));
        // All four items of order 10 carry the same code; the distinct aggregate above would also
        // match if only some did.
        EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.item_tabela_pcp where id_tabela_pcp = 10 "
                                       "and rastreabilidade = '0123050326ØØØØ'")),
                  4);
        EXPECT_EQ(texto(QStringLiteral("select data_abate::date || ';' || sif from olven_pcp.ordem_producao "
                                       "where id_ordem_producao = 101")),
                  QStringLiteral("2026-03-05;123"));
        // Checked in the cache, so the tab must have re-read after the post.
        EXPECT_EQ(sifNoItem(101), QStringLiteral("123")) << "the items are read again";

        // Refused at a later check: the items keep what they have.
        edita(101);
        // The new date 06/03 is typed together with the forbidden pair of flags, so the date alone
        // would be accepted but the flags refuse the row.
        mp("DATA_ABATE").setValue(QDate(2026, 3, 6));
        mp("IGNORA_PESAGEM_CONFERENCIA").setValue(1);
        mp("IGNORA_LEITURA_ETIQUETA").setValue(1);
        // Answers the refusal's message without checking its text; the point here is what the
        // items keep.
        dlg.answerNext();
        EXPECT_THROW(Q().post(), ui::Abort);
        Q().cancel();
        // The 06/03 date never reached the items, so the rewrite did not run ahead of the later
        // check or was undone with it.
        EXPECT_EQ(texto(kAbateItens), QStringLiteral("2026-03-05;123;0123050326ØØØØ"));

        // Through the editor's save: written with the raw material, committed once; the items
        // are read again once it committed.
        dlg.expectModal([&](QDialog&) {
            mp("DATA_ABATE").setValue(QDate(2026, 3, 7));
            mp("SIF").setValue(QStringLiteral("45"));
            // The log counts statements on Database1 from here on, so the counts below cover only
            // this save.
            test::StatementLog log(*DataModule_Library->Database1);
            dialogo().B_Grava->click();
            EXPECT_FALSE(dialogo().isVisible());
            // One update of the raw material, one of the items and a single commit show both
            // writes shared one transaction.
            EXPECT_EQ(log.count(QStringLiteral("UPDATE OLVEN_PCP.ORDEM_PRODUCAO")), 1);
            EXPECT_EQ(log.count(QStringLiteral("UPDATE OLVEN_PCP.ITEM_TABELA_PCP")), 1);
            EXPECT_EQ(log.count(QStringLiteral("COMMIT")), 1);
        });
        // The modal callback was registered above, so it runs when this click opens the
        // raw-material editor.
        aba().b_modificaMateria->click();
        // SIF 45 padded to 0045 plus 070326 for 07/03/2026.
        EXPECT_EQ(texto(kAbateItens), QStringLiteral("2026-03-07;45;0045070326ØØØØ"));
        EXPECT_EQ(sifNoItem(103), QStringLiteral("45"));

        // A save failing after the items were written leaves them as they were.
        admin().execScript(QStringLiteral(
            "CREATE FUNCTION public.recusa_materia() RETURNS trigger LANGUAGE plpgsql AS $$"
            " BEGIN RAISE EXCEPTION 'matéria-prima recusada'; END $$;"
            "CREATE TRIGGER recusa_materia BEFORE UPDATE ON olven_pcp.ordem_producao"
            "  FOR EACH ROW WHEN (new.placa = 'RECUSA') EXECUTE FUNCTION public.recusa_materia();"));
        // The trigger raises only when the plate is RECUSA, so this save is the only one that
        // fails, after the items' update statement has been sent.
        dlg.expectModal([&](QDialog&) {
            mp("DATA_ABATE").setValue(QDate(2026, 3, 8));
            mp("PLACA").setValue(QStringLiteral("RECUSA"));
            dlg.answerNext();
            dialogo().B_Grava->click();
            // The database's error text reaches the user, and the editor stays open in Edit with
            // the typed values.
            ASSERT_FALSE(dlg.messages().empty());
            EXPECT_TRUE(dlg.messages().back().text.contains(QStringLiteral("matéria-prima recusada")));
            EXPECT_TRUE(dialogo().isVisible());
            EXPECT_EQ(Q().state(), db::Query::State::Edit);
            // Leaving the editor without saving discards the 08/03 values.
            dlg.expectMessage(ui::MsgType::Confirmation, kDadosAlterados, ui::mrNo);
            dialogo().B_Sair->click();
        });
        aba().b_modificaMateria->click();
        // The items still show the 07/03 save, so the failed transaction took their update with
        // it.
        EXPECT_EQ(texto(kAbateItens), QStringLiteral("2026-03-07;45;0045070326ØØØØ"));
        EXPECT_EQ(sifNoItem(103), QStringLiteral("45"));
    });
}

// A leftover, or a raw material without slaughter date, leaves the items' slaughter data alone.
TEST_F(MateriaPrimaTest, ALeftoverOrARawMaterialWithoutDateLeavesTheItemsAlone)
{
    // Lots are removed so that the date can be cleared without the lot refusal.
    admin().exec(QStringLiteral("DELETE FROM olven_pcp.ordem_producao_lote WHERE id_ordem_producao = 101"));
    const QString antes = texto(kAbateItens);
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        edita(101);
        // Origin 4 with no slaughter date is stored, and the items keep what they had.
        mp("ID_PROCEDENCIA").setValue(4);
        mp("DATA_ABATE").clear();
        EXPECT_NO_THROW(Q().post());
        EXPECT_EQ(texto(kAbateItens), antes);
        // A leftover: the editor in leftover mode lists and takes leftover lots.
        dialogo().vSobra = true;
        edita(101);
        mp("DATA_ABATE").setValue(QDate(2026, 3, 5));
        // Lot 901 is chosen together with leftover mode, since the editor in that mode lists and
        // takes leftover lots.
        mp("NUMERO_LOTE_PRODUCAO").setValue(901);
        EXPECT_NO_THROW(Q().post());
        // A dated leftover is stored, yet the items are not rewritten with its date.
        EXPECT_EQ(texto(kAbateItens), antes);
        EXPECT_TRUE(mp("ID_PROCESSO").isNull()) << "a leftover has no process";
    });
}

// Deleting looks at the slaughter lots and terminals of the row being deleted, whatever the
// raw-material editor showed last; deboning weighings, or the order running in production
// control, keep a raw material; under the European Union control the user is told that the items
// go first, and the deletion goes on.
TEST_F(MateriaPrimaTest, ADeleteLooksAtTheListsOfTheRowDeleted)
{
    // Raw material 102 has no lots; enabling the European Union control adds the warning that the
    // items go first to every deletion below.
    segundaMateria(true);
    admin().exec(QStringLiteral("UPDATE olven_pec.parametros SET habilitado_ue = 1 WHERE codigo_empresa = 1"));
    const QString materias = QStringLiteral("select string_agg(id_ordem_producao::text, ',' order by id_ordem_producao) "
                                            "from olven_pcp.ordem_producao where id_tabela_pcp = 10");
    const QString excluirItens = QStringLiteral("Necessário excluir os Itens");
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        ASSERT_TRUE(aba().b_excluiMateria->isEnabled());
        // The editor last showed raw material 102, which has no lists.
        dialogo().AbreListas(102);
        ASSERT_TRUE(dialogo().Q_LoteAbate->isEmpty());
        ASSERT_TRUE(Q().locate(QStringLiteral("ID_ORDEM_PRODUCAO"), db::Variant(101)));
        dlg.expectMessage(ui::MsgType::Warning, excluirItens);
        // The lots of 101 are found even though the dialog last listed 102's.
        dlg.expectMessage(ui::MsgType::Warning, QStringLiteral("É Necessário excluir os Lotes Vinculados a Matéria-Prima"));
        aba().b_excluiMateria->click();
        ASSERT_GE(dlg.messages().size(), 2u);
        // The second-to-last message is the European Union warning and the last one is the lot
        // refusal; their captions differ.
        EXPECT_EQ(dlg.messages()[dlg.messages().size() - 2].caption, QStringLiteral("Excluir!"));
        EXPECT_EQ(dlg.messages().back().caption, QStringLiteral("Atenção"));

        // Once the lots are gone, the terminals of 101 are what block the deletion next.
        admin().exec(QStringLiteral("DELETE FROM olven_pcp.ordem_producao_lote WHERE id_ordem_producao = 101"));
        dialogo().AbreListas(102);
        dlg.expectMessage(ui::MsgType::Warning, excluirItens);
        dlg.expectMessage(ui::MsgType::Warning,
                          QStringLiteral("É Necessário excluir os Terminais Vinculados a Matéria-Prima"));
        aba().b_excluiMateria->click();

        // With the terminals also gone, a deboning weighing on 101 is the last obstacle; now the
        // deletion is confirmed before being refused.
        admin().execScript(QStringLiteral(
            "DELETE FROM olven_pcp.ordem_producao_terminal WHERE id_ordem_producao = 101;"
            "INSERT INTO olven_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, id_tabela_pcp,"
            "  sequencial_produto, numero, peso, forma_entrada) VALUES (990001, 101, 10, 91, 1, 120, 'A');"));
        dlg.expectMessage(ui::MsgType::Warning, excluirItens);
        dlg.expectMessage(ui::MsgType::Confirmation, kExcluiRegistro, ui::mrYes);
        dlg.expectMessage(ui::MsgType::Warning,
                          QStringLiteral("Atenção! Pesagem Matéria-Prima não pode ser excluída, existe pesagem da Desossa!"));
        aba().b_excluiMateria->click();
        // Both raw materials remain, and no deletion is left pending in the cache.
        EXPECT_EQ(texto(materias), QStringLiteral("101,102"));
        EXPECT_FALSE(Q().updatesPending());

        // An order running in production control keeps its raw materials.
        admin().exec(QString::fromLatin1(kEmControle));
        // Raw material 102 has no lists, so the production-control check is the only thing that
        // keeps it.
        ASSERT_TRUE(Q().locate(QStringLiteral("ID_ORDEM_PRODUCAO"), db::Variant(102)));
        dlg.expectMessage(ui::MsgType::Warning, excluirItens);
        dlg.expectMessage(ui::MsgType::Confirmation, kExcluiRegistro, ui::mrYes);
        dlg.expectMessage(ui::MsgType::Error, QStringLiteral("Operação não Permitida! Esta O.P. esta Ativa no Controle de "
                                                             "Produção."));
        aba().b_excluiMateria->click();
        EXPECT_EQ(texto(materias), QStringLiteral("101,102"));

        // Once the order leaves production control, the same deletion of 102 goes through after
        // the confirmation.
        admin().exec(QStringLiteral("DELETE FROM olven_pcp.historico_horas_tabela_pcp WHERE id_tabela_pcp = 10"));
        ASSERT_TRUE(Q().locate(QStringLiteral("ID_ORDEM_PRODUCAO"), db::Variant(102)));
        dlg.expectMessage(ui::MsgType::Warning, excluirItens);
        dlg.expectMessage(ui::MsgType::Confirmation, kExcluiRegistro, ui::mrYes);
        aba().b_excluiMateria->click();
        EXPECT_EQ(texto(materias), QStringLiteral("101"));
        EXPECT_EQ(Q().recordCount(), 1);
    });
}

// A new raw material's defaults: key, order, schedule date, situation, flags, shifts, reception
// and certificate; the SIF of the current item, else of the company of the list's line, and for
// a leftover without either the SIF of the order's first raw material.
TEST_F(MateriaPrimaTest, ANewRawMaterialsDefaults)
{
    // Item 101 carries SIF 777, item 102 none, and raw material 101 carries 5151, so each source
    // of the default SIF can be told apart.
    admin().execScript(QStringLiteral(
        "UPDATE olven_pcp.item_tabela_pcp SET sif = '777' WHERE id_item_tabela_pcp = 101;"
        "UPDATE olven_pcp.item_tabela_pcp SET sif = NULL WHERE id_item_tabela_pcp = 102;"
        "UPDATE olven_pcp.ordem_producao SET sif = '5151' WHERE id_ordem_producao = 101;"));
    TAbaItensProduzir* itens = editor->TabItensProduzir;
    // Makes the given item current in the items tab, sets or clears leftover mode, appends a raw
    // material, reads the SIF default and cancels, so nothing is stored.
    auto sifNovo = [&](qint64 item, bool sobra) {
        EXPECT_TRUE(itens->Q_ItemTabelaPCP->locate(QStringLiteral("ID_ITEM_TABELA_PCP"),
                                                   db::Variant(static_cast<long long>(item))));
        dialogo().vSobra = sobra;
        Q().append();
        const QString sif = mp("SIF").asString();
        Q().cancel();
        return sif;
    };
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        Q().append();
        // The key is filled when the row is appended, before any save.
        EXPECT_GT(mp("ID_ORDEM_PRODUCAO").asInteger(), 0);
        EXPECT_EQ(mp("CODIGO_EMPRESA").asInteger(), 1);
        EXPECT_EQ(mp("ID_TABELA_PCP").asInteger(), 10);
        // The schedule date is copied from the order's DATA_PROGRAMACAO.
        EXPECT_EQ(mp("DATA").value(), f.MainTable->fieldByName(QStringLiteral("DATA_PROGRAMACAO")).value());
        EXPECT_EQ(mp("SITUACAO").asString(), QStringLiteral("P"));
        for (const char* c : {"SOBRA", "IGNORA_PESAGEM_CONFERENCIA", "IGNORA_LEITURA_ETIQUETA"}) {
            EXPECT_FALSE(mp(c).isNull()) << c;
            EXPECT_EQ(mp(c).asInteger(), 0) << c;
        }
        for (const char* c : {"TURNO1", "TURNO2", "TURNO3", "TURNO4"})
            EXPECT_EQ(mp(c).asInteger(), f.MainTable->fieldByName(QString::fromLatin1(c)).asInteger() == 1 ? 1 : 0) << c;
        Q().cancel();
        EXPECT_EQ(sifNovo(101, false), QStringLiteral("777")) << "the current item's";
        // Item 102 has no SIF, so the company's 1234 is used.
        EXPECT_EQ(sifNovo(102, false), QStringLiteral("1234")) << "the company's";
        // A leftover still prefers the company's SIF when there is one.
        EXPECT_EQ(sifNovo(102, true), QStringLiteral("1234")) << "a leftover with the company's";
    });
    // Without the company's (or with 0), a leftover takes the first raw material's.
    admin().exec(QStringLiteral("UPDATE olven_fis.empresa SET sif = '0' WHERE codigo_empresa = 1"));
    Q_Empresa->close();
    Q_Empresa->open();
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        EXPECT_EQ(sifNovo(102, true), QStringLiteral("5151"));
        // A raw material that is not a leftover takes the company's '0' as it is.
        EXPECT_EQ(sifNovo(102, false), QStringLiteral("0")) << "only a leftover looks further";
    });
    // Hanging carcasses being reprocessed skip the label reading; the order's reception and its
    // certificate.
    admin().exec(QStringLiteral("UPDATE olven_pcp.tabela_pcp SET operacao = 'R' WHERE id_tabela_pcp = 34"));
    altera(34, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        Q().append();
        EXPECT_EQ(mp("IGNORA_LEITURA_ETIQUETA").asInteger(), 1);
        EXPECT_TRUE(mp("ID_RECEPCAO_PRODUTO").isNull());
        Q().cancel();
    });
    altera(72, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        Q().append();
        EXPECT_EQ(mp("IGNORA_LEITURA_ETIQUETA").asInteger(), 0);
        // Order 72 supplies reception 1 and its certificate number to a new raw material.
        EXPECT_EQ(mp("ID_RECEPCAO_PRODUTO").asInteger(), 1);
        EXPECT_EQ(mp("NUMERO_CERTIFICADO").asString(), QStringLiteral("CSI-2025/04471"));
        Q().cancel();
    });
}

// The balance of a traced reception item: the weight received with the reception less the weight
// orders consumed; returns and entries that are neither are not counted; nothing for an item
// without entries, an unknown one, or one the reception ignores.
TEST_F(MateriaPrimaTest, TheBalanceOfATracedItem)
{
    // Item 4 is marked as ignored by its reception, so its 40 kg must not count anywhere.
    admin().execScript(QStringLiteral(
        "INSERT INTO olven_pcp.recepcao_item_rastreado (id_recepcao_item_rastreado, id_recepcao_produto,"
        "  sequencial_produto, ignorar_recepcao) VALUES (4, 2, 93, 1);"
        "INSERT INTO olven_pcp.lote_entrada (codigo_empresa, id_tabela_pcp, sequencial_produto, peso, id_rastreio_origem,"
        "  id_item_recepcao_produto, id_item_lote_devolucao) VALUES"
        "  (1, NULL, 93, 100, 1, 2, NULL), (1, NULL, 93, 50.5, 1, 2, NULL),"   // received
        "  (1, 72, 93, 30, 1, NULL, NULL),"                                  // consumed
        "  (1, 72, 93, 20, 1, NULL, 1),"                                     // a return
        "  (1, NULL, 93, 7, 1, NULL, NULL),"                                 // neither
        "  (1, NULL, 93, 40, 4, 2, NULL);"));
    // Received 100 + 50.5 = 150.5, less 30 consumed by order 72, gives 120.5; the 20 kg return and
    // the 7 kg entry without order or reception item are left out.
    EXPECT_DOUBLE_EQ(editor->SaldoRastreamento(1), 120.5);
    // Item 2 has no entries with origin 2, so its balance is 0 rather than null.
    EXPECT_EQ(editor->SaldoRastreamento(2), 0) << "no entries";
    EXPECT_EQ(editor->SaldoRastreamento(4), 0) << "ignored by the reception";
    EXPECT_EQ(editor->SaldoRastreamento(999), 0) << "unknown";
    admin().exec(QStringLiteral("INSERT INTO olven_pcp.lote_entrada (codigo_empresa, id_tabela_pcp, sequencial_produto, "
                                "peso, id_rastreio_origem) VALUES (1, 72, 93, 200, 1)"));
    // A further 200 kg consumed gives 120.5 - 200 = -79.5, so the balance can go negative.
    EXPECT_DOUBLE_EQ(editor->SaldoRastreamento(1), -79.5);
}

// Manual weighings: only of a raw material of the order, no more than its pieces, with the lot
// parameter of the order's company; the weight may be corrected; a closed production takes none
// and loses none.
TEST_F(MateriaPrimaTest, ManualWeighings)
{
    // Raw material 101 gets 2 pieces, one typed weighing and one automatic one.
    admin().execScript(QStringLiteral(
        "UPDATE olven_pcp.ordem_producao SET quantidade = 2 WHERE id_ordem_producao = 101;"
        "INSERT INTO olven_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, id_tabela_pcp, sequencial_produto,"
        "  id_parametro_lote, numero, peso, forma_entrada) VALUES"
        "  (990001, 101, 10, 91, 1, 1, 120, 'M'), (990002, 101, 10, 91, 1, 2, 118, 'A');"));
    const QString pesagens = QStringLiteral(
        "select string_agg(concat_ws(';', id_ordem_producao, sequencial_produto, id_parametro_lote, peso, usuario, "
        "forma_entrada), ' | ' order by numero) from olven_pec.pesagem_desossa "
        "where id_ordem_producao = 101 and forma_entrada = 'M'");
    // Query of the manual weighings of the order; its rows are the typed ones only.
    db::Query& W = *aba().Q_MateriaPrimaManual;
    auto campo = [&](const char* c) -> db::Field& { return W.fieldByName(QString::fromLatin1(c)); };
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        // The manual-weighing group is shown only with stock control version 2, which the demo
        // plant uses.
        ASSERT_FALSE(aba().gbMateriaPrimaManual->isHidden()) << "manual entry with stock control version 2";
        ASSERT_TRUE(W.active());
        ASSERT_EQ(W.recordCount(), 1) << "only the typed ones";
        EXPECT_EQ(campo("CODIGO_PRODUTO").asString(), QStringLiteral("1001"));
        EXPECT_EQ(campo("QTDE_TOTAL_PESADAS").asInteger(), 1);
        EXPECT_EQ(campo("ID_TABELA_PCP").asInteger(), 10);

        // Appending fills key, user, entry form, movement date and order; the test types the rest.
        W.append();
        EXPECT_GT(campo("ID_PESAGEM_DESOSSA").asInteger(), 0);
        EXPECT_EQ(campo("USUARIO").asString(), QStringLiteral("PLANEJADOR"));
        EXPECT_EQ(campo("FORMA_ENTRADA").asString(), QStringLiteral("M"));
        EXPECT_FALSE(campo("DATA_MOVIMENTO").isNull());
        EXPECT_EQ(campo("ID_TABELA_PCP").asInteger(), 10);
        // Product 1002 is not a raw material of order 10, so the first post is refused and the row
        // stays in insert for the correction below.
        campo("CODIGO_PRODUTO").setValue(QStringLiteral("1002"));
        campo("NUMERO").setValue(2);
        campo("PESO").setValue(121.5);
        campo("NUMERO_LOTE").setValue(101);
        dlg.expectMessage(ui::MsgType::Error, QStringLiteral("Este produto não está cadastrado como Matéria-Prima para "
                                                             "esta Ordem de Produção! Verifique!"));
        EXPECT_THROW(W.post(), ui::Abort);
        campo("CODIGO_PRODUTO").setValue(QStringLiteral("1001"));
        EXPECT_NO_THROW(W.post());
        // concat_ws skips NULL, so the seeded weighing without a user shows five fields while the
        // typed one shows the user PLANEJADOR.
        EXPECT_EQ(texto(pesagens), QStringLiteral("101;91;1;120.000;M | 101;91;1;121.500;PLANEJADOR;M"));

        // The raw material has two pieces, both weighed.
        W.append();
        campo("CODIGO_PRODUTO").setValue(QStringLiteral("1001"));
        campo("PESO").setValue(119);
        dlg.expectMessage(ui::MsgType::Error, QStringLiteral("ATENÇÃO!  Já foi informado a quantidade total de peças "
                                                             "para a Matéria-Prima 1001."));
        EXPECT_THROW(W.post(), ui::Abort);
        W.cancel();

        // A weight corrected: only the weight is written.
        ASSERT_TRUE(W.locate(QStringLiteral("ID_PESAGEM_DESOSSA"), db::Variant(990001)));
        W.edit();
        campo("PESO").setValue(123.25);
        // The log starts after the edit, so it counts only the statements of the post.
        test::StatementLog log(*DataModule_Library->Database1);
        EXPECT_NO_THROW(W.post());
        // The single update starts with the weight column, which is how only the weight is
        // written.
        EXPECT_EQ(log.count(QStringLiteral("UPDATE OLVEN_PEC.PESAGEM_DESOSSA SET PESO")), 1);
        EXPECT_EQ(scalar(QStringLiteral("select peso from olven_pec.pesagem_desossa where id_pesagem_desossa = 990001"))
                      .toDouble(),
                  123.25);
    });

    // The weighing dialog's commands refuse a closed production; otherwise delete with the question.
    TF_DetailGrid5* dialogoPesagem = editor->F_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual;
    // A closing date on order 10 marks its production as closed.
    admin().exec(QStringLiteral("UPDATE olven_pcp.tabela_pcp SET data_fechamento = localtimestamp(0) WHERE id_tabela_pcp = 10"));
    const QString encerrada = QStringLiteral(
        "Operação não permitida! Esta Ordem de Produção já está com a Produção Encerrada. Por favor verifique.");
    const QString manuais = QStringLiteral("select count(*) from olven_pec.pesagem_desossa where forma_entrada = 'M' "
                                           "and id_ordem_producao = 101");
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        // The add button stays enabled; the refusal comes from each command when it is used.
        ASSERT_TRUE(aba().btnAdicionaMateriaPrimaManual->isEnabled());
        const qsizetype modais = dlg.modalShows().size();
        dlg.expectMessage(ui::MsgType::Warning, encerrada);
        aba().btnAdicionaMateriaPrimaManual->click();
        dlg.expectMessage(ui::MsgType::Warning, encerrada);
        aba().AdicionaManual1->trigger();
        dlg.expectMessage(ui::MsgType::Warning, encerrada);
        aba().btnExcluiMateriaPrimaManual->click();
        // None of the three commands opened the weighing dialog.
        EXPECT_EQ(dlg.modalShows().size(), modais);
    });
    // Both typed weighings survived the refused deletion.
    EXPECT_EQ(count(manuais), 2);
    admin().exec(QStringLiteral("UPDATE olven_pcp.tabela_pcp SET data_fechamento = NULL WHERE id_tabela_pcp = 10"));
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        ASSERT_TRUE(W.locate(QStringLiteral("ID_PESAGEM_DESOSSA"), db::Variant(990001)));
        // Production is reopened, so the deletion asks for confirmation and, answered Yes, removes
        // 990001.
        dlg.expectMessage(ui::MsgType::Confirmation, kExcluiRegistro, ui::mrYes);
        aba().btnExcluiMateriaPrimaManual->click();
        EXPECT_EQ(W.recordCount(), 1);
        // Adding opens the weighing dialog on a new weighing; the raw materials are read again.
        dlg.expectModal([&](QDialog&) {
            // The weighing dialog opens on a new row in Insert; leaving it answered No stores
            // nothing.
            EXPECT_EQ(W.state(), db::Query::State::Insert);
            dlg.expectMessage(ui::MsgType::Confirmation, kDadosAlterados, ui::mrNo);
            dialogoPesagem->B_Sair->click();
        });
        aba().btnAdicionaMateriaPrimaManual->click();
    });
    // Only one typed weighing remains after the deletion, and the discarded add stored nothing.
    EXPECT_EQ(count(manuais), 1);
}

namespace {

// Questions of an action a failure may interrupt anywhere: deletions are confirmed, an editor
// left after a failed save is closed without saving, messages are acknowledged.
int responde(const test::ShownMessage& m)
{
    // Messages that are not questions get Ok; deletion questions get Yes; every other question,
    // such as kDadosAlterados, gets No, so an editor is left without saving.
    if (m.type != ui::MsgType::Confirmation) return ui::mrOk;
    return m.text.startsWith(QLatin1String("Deseja excluir")) ? ui::mrYes : ui::mrNo;
}

// An error was shown since message `desde`: the editor did not get ready (its opening failed), and
// the user goes no further.
bool falhou(const test::ScriptedDialogs& dlg, size_t desde)
{
    // Scans only the messages shown since desde, so errors from earlier runs of the walk do not
    // stop the current one.
    for (size_t i = desde; i < dlg.messages().size(); ++i)
        if (dlg.messages()[i].type == ui::MsgType::Error) return true;
    return false;
}

// Snapshots the order, its raw materials, its items and the deboning weighings, the tables a save
// or a deletion may write.
QStringList estado(db::Database& admin)
{
    return test::snapshot(admin, {QStringLiteral("olven_pcp.tabela_pcp"), QStringLiteral("olven_pcp.ordem_producao"),
                                  QStringLiteral("olven_pcp.item_tabela_pcp"), QStringLiteral("olven_pec.pesagem_desossa")});
}

} // namespace

// A raw material stored with its items' slaughter data, through the raw-material editor's save
// and through a post of its own: with every statement failing in turn, all or nothing.
TEST_F(MateriaPrimaTest, ARawMaterialSaveIsAllOrNothing)
{
    // Without lots on 101 its slaughter date may change, so each run reaches the item rewrite.
    admin().exec(QStringLiteral("DELETE FROM olven_pcp.ordem_producao_lote WHERE id_ordem_producao = 101"));
    editor->LiberaComando(aba().b_modificaMateria);
    // Path 0 saves through the raw-material editor, path 1 through a post on the tab's query.
    for (int caminho = 0; caminho < 2; ++caminho) {
        const bool peloEditor = caminho == 0;
        SCOPED_TRACE(peloEditor ? "the raw-material editor's save" : "a post of its own");
        // Each path writes its own date and SIF, so the second path's expected result differs from
        // what the first left behind.
        const QDate data(2026, 3, peloEditor ? 5 : 6);
        const QString sif = peloEditor ? QStringLiteral("321") : QStringLiteral("654");
        // For the editor path, SIF 321 on 05/03/2026 gives "2026-03-05;321;0321050326ØØØØ".
        const QString esperado = QStringLiteral("%1;%2;%3%4ØØØØ")
                                     .arg(data.toString(Qt::ISODate), sif, sif.rightJustified(4, u'0'),
                                          data.toString(QStringLiteral("ddMMyy")));
        // Taken before any run, so a run that fails before its commit has to leave exactly this
        // state.
        const QStringList antes = estado(admin());
        auto digita = [&] {
            mp("DATA_ABATE").setValue(data);
            mp("SIF").setValue(sif);
        };
        // Reset before each run to the number of messages already shown, so falhou looks only at
        // the current run.
        size_t vistas = 0;
        // Every modal shown during a run comes here: the raw-material editor is filled and saved,
        // and any other modal is the order editor, where the raw material is changed by one of the
        // two paths.
        dlg.setFallback(responde, [&](QDialog& d) {
            if (&d == &dialogo()) {
                // An error shown earlier in this run means the editor did not get ready, so
                // nothing is typed.
                if (!falhou(dlg, vistas)) {
                    digita();
                    dialogo().B_Grava->click();
                }
                // A save that failed leaves the editor open; leaving it prompts kDadosAlterados,
                // which responde answers No.
                if (dialogo().isVisible()) dialogo().B_Sair->click();
                return;
            }
            ativa(*editor);
            // Each condition may fail when a statement of the opening failed, and then the order
            // editor is only closed.
            if (!falhou(dlg, vistas) && editor->isVisible() && Q().active()
                && Q().locate(QStringLiteral("ID_ORDEM_PRODUCAO"), db::Variant(101))) {
                if (peloEditor) {
                    aba().b_modificaMateria->click();
                } else {
                    // ui::guard catches the refusal or the database error, so a failed post does
                    // not end the run.
                    ui::guard([&] {
                        Q().edit();
                        digita();
                        Q().post();
                    });
                    // A post that failed keeps the typed values in edit; cancel and cancelUpdates
                    // drop them before the editor is closed.
                    if (Q().state() != db::Query::State::Browse) {
                        EXPECT_EQ(mp("SIF").asString(), sif) << "still in edit with what was typed";
                        Q().cancel();
                        Q().cancelUpdates();
                    }
                }
            }
            // sair is tried at most twice, since a first try may stop at a question.
            for (int vez = 0; vez < 2 && editor->isVisible(); ++vez) sair(*editor);
        });
        // Repeats the click on the list's change button, failing each statement of Database1 in
        // turn; the second callback checks each interrupted run and the third resets the selection
        // before the next one.
        const test::FaultWalk walk = test::forEachFailingStatement(
            *DataModule_Library->Database1, dlg, [&] { lista->B_Altera->click(); },
            [&](const test::FailedRun& run) {
                // A failure after the commit must find the save complete; any earlier one must
                // leave the four tables as they were.
                if (run.afterCommit) EXPECT_EQ(texto(kAbateItens), esperado) << run;
                else EXPECT_EQ(test::changes(antes, estado(admin())), QStringList()) << run;
            },
            [&] {
                selecionaOrdem(10);
                vistas = dlg.messages().size();
            });
        // More than ten interrupted runs show the save goes through many statements and each was
        // exercised.
        EXPECT_GT(walk.interrupted, 10);
        // Once the walk ends, the items and the raw material hold this path's data.
        EXPECT_EQ(texto(kAbateItens), esperado);
        EXPECT_EQ(texto(QStringLiteral("select sif from olven_pcp.ordem_producao where id_ordem_producao = 101")), sif);
    }
    // Clears the fallback so later scripted dialogs do not reuse these handlers.
    dlg.setFallback({});
}

// Deleting a raw material and a manual weighing: all or nothing.
TEST_F(MateriaPrimaTest, DeletingIsAllOrNothing)
{
    // Raw material 102 has no lots, so its deletion can succeed; a typed weighing on 101 is the
    // second thing to delete.
    segundaMateria(true);
    admin().exec(QStringLiteral(
        "INSERT INTO olven_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, id_tabela_pcp, sequencial_produto,"
        "  id_parametro_lote, numero, peso, forma_entrada) VALUES (990001, 101, 10, 91, 1, 1, 120, 'M')"));
    // Each case names what is deleted, a count that must reach 0, and the action run in the opened
    // order editor.
    const struct {
        const char* nome;
        const char* conta;
        std::function<void()> acao;
    } casos[] = {{"raw material 102", "select count(*) from olven_pcp.ordem_producao where id_ordem_producao = 102",
                  [&] {
                      // The row is deleted only when the query is open and 102 is found; otherwise
                      // the run only closes the editor.
                      if (Q().active() && Q().locate(QStringLiteral("ID_ORDEM_PRODUCAO"), db::Variant(102)))
                          aba().b_excluiMateria->click();
                  }},
                 {"manual weighing", "select count(*) from olven_pec.pesagem_desossa where id_pesagem_desossa = 990001",
                  [&] {
                      // The weighing query is read from the tab on every run, since each run opens
                      // a new editor.
                      db::Query& W = *aba().Q_MateriaPrimaManual;
                      if (W.active() && W.locate(QStringLiteral("ID_PESAGEM_DESOSSA"), db::Variant(990001)))
                          aba().btnExcluiMateriaPrimaManual->click();
                  }}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QStringList antes = estado(admin());
        size_t vistas = 0;
        dlg.setFallback(responde, [&](QDialog&) {
            ativa(*editor);
            // After an error in the opening the editor did not get ready, so the deletion is not
            // tried.
            if (!falhou(dlg, vistas) && editor->isVisible()) c.acao();
            for (int vez = 0; vez < 2 && editor->isVisible(); ++vez) sair(*editor);
        });
        const test::FaultWalk walk = test::forEachFailingStatement(
            *DataModule_Library->Database1, dlg, [&] { lista->B_Altera->click(); },
            [&](const test::FailedRun& run) {
                // After the commit the row must be gone; before it, nothing in the four tables may
                // change.
                if (run.afterCommit) EXPECT_EQ(count(QString::fromLatin1(c.conta)), 0) << run;
                else EXPECT_EQ(test::changes(antes, estado(admin())), QStringList()) << run;
            },
            [&] {
                selecionaOrdem(10);
                vistas = dlg.messages().size();
            });
        // Each deletion is interrupted at more than ten statements.
        EXPECT_GT(walk.interrupted, 10);
        // Once the walk ends, the row is deleted.
        EXPECT_EQ(count(QString::fromLatin1(c.conta)), 0);
    }
    // Clears the fallback so it does not outlive this test.
    dlg.setFallback({});
}
