// The order editor's inputs tabs on the demo plant: the checks before an input is stored, each
// at its place; a new input's defaults and closing record; deleting from either tab; the grid's
// editing rules (change permission, packaging, rows that sum the inputs of closing records); the
// update command with and without technical sheets, with and without closing records; the inputs
// rebuilt after an item is stored or deleted; the raw materials regenerated from the sheets; and
// both update commands with every statement failing in turn.
#include "order/order_fixture.h"

#include "data/DataModule_Library.h"
#include "host/module.h"
#include "order/TAbaInsumos.h"
#include "order/TAbaItensProduzir.h"
#include "order/TAbaMateriaPrima.h"
#include "order/TAbaOutrosInsumosConjunto.h"
#include "platform/db/query_model.h"
#include "platform/ui/guard.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"
#include "support/statement_faults.h"

#include <QColor>
#include <QTabWidget>

using namespace pcp;
using test::OrderEditorTest;

namespace {

// Dialog texts that several tests expect verbatim. The message helper compares them exactly,
// accents included.
const QString kConfirmaExclusao = QStringLiteral("Deseja excluir o(s) registro(s) selecionado(s)?");
const QString kConfirmaAtualizacao = QStringLiteral("Deseja Atualizar os Insumos?");
const QString kSemPermissao = QStringLiteral(
    "Operação não permitida! Este item não possui permissão para sofrer alteração na produção no seu cadastro da ficha "
    "técnica.");
// An input of order `ordem` as stored: origin, kind, discard, requisition, change permission,
// warehouse, cost object, account, closing record ('-' for null).
const QString kInsumoGravado = QStringLiteral(
    "select string_agg(concat_ws(';', origem, especie, descartar, requisicao, permite_alteracao,"
    " coalesce(codigo_almoxarifado::text, '-'), coalesce(codigo_objeto_custo::text, '-'),"
    " coalesce(codigo_conta_contabil::text, '-'), coalesce(id_tabela_pcp_encerramento::text, '-')), ' | ')"
    " from olven_pcp.item_tabela_pcp_insumo where id_tabela_pcp = %1 and codigo_material = %2 and origem = 'M'");

// Fixture for the inputs tabs. Q() is the inputs query that the tests use for rows shown on either
// inputs tab, and the helpers here type, find and select rows in it much as the user would.
class InsumosTest : public OrderEditorTest {
public:
    using OrderEditorTest::admin;
    TAbaInsumos& aba() { return *editor->tbInsumos; }
    TAbaOutrosInsumosConjunto& conjunta() { return *editor->tbOutrosInsumosConjunto; }
    db::Query& Q() { return *aba().Q_Insumos; }
    // A field of Q()'s current row. The name is converted from Latin-1.
    db::Field& in(const char* campo) { return Q().fieldByName(QString::fromLatin1(campo)); }
    QString texto(const QString& sql) { return scalar(sql).toString(); }

    // The list's row of input `id` (0: the row summing product `produto`'s bound inputs of
    // `material`); -1 when not listed.
    int linha(qint64 id, qint64 produto = 0, qint64 material = 0)
    {
        // A nonzero id is a stored input and is found by its key alone.
        if (id != 0)
            return Q().findRow(QStringLiteral("ID_ITEM_TABELA_PCP_INSUMO"), {db::Variant(static_cast<long long>(id))});
        // Key 0 marks a row that sums bound inputs, so it is found by key, product and material
        // together. For example, linha(0, 31, 4001) finds the summed row for material 4001 of
        // product 31.
        return Q().findRow(QStringLiteral("ID_ITEM_TABELA_PCP_INSUMO;SEQUENCIAL_PRODUTO;CODIGO_MATERIAL"),
                           {db::Variant(0), db::Variant(static_cast<long long>(produto)),
                            db::Variant(static_cast<long long>(material))});
    }
    // Makes that row the current one.
    void vaiPara(qint64 id, qint64 produto = 0, qint64 material = 0)
    {
        const int r = linha(id, produto, material);
        ASSERT_GE(r, 0) << "input " << id << " (" << produto << ", " << material << ") not listed";
        // findRow's row index is turned into a record number by adding one before it is set.
        Q().setRecNo(r + 1);
    }
    // A cell of the current row's grid, by field.
    QModelIndex celula(ui::GridView& g, const char* campo)
    {
        db::QueryModel* m = g.model();
        // The model index of the current row and the column bound to the field. Tests pass it to
        // flags() and setData() as a grid edit would.
        return m->index(Q().currentRow(), m->columnOfField(QString::fromLatin1(campo)));
    }
    // An input typed as the inputs dialog types it: the product (null: none) and the material.
    void novo(const db::Variant& produto, const QString& codigoProduto, const QString& descricaoProduto, qint64 material)
    {
        // append() starts an insert. The product fields are set only when given, so novo({}, {},
        // {}, m) leaves them null, as in the no-product cases.
        Q().append();
        if (!produto.isNull()) in("SEQUENCIAL_PRODUTO").setValue(produto);
        if (!codigoProduto.isEmpty()) in("CODIGO_PRODUTO").setValue(codigoProduto);
        if (!descricaoProduto.isEmpty()) in("PRODUTO").setValue(descricaoProduto);
        // The material is set even when it is 0, which is how the "no material" case is typed.
        in("CODIGO_MATERIAL").setValue(static_cast<long long>(material));
        in("CODIGO_UNIDADE_MEDIDA").setValue(QStringLiteral("UN"));
    }
    // Picanha (product 1, code 6001) of order 10.
    void novoPicanha(qint64 material)
    {
        // Product sequence 1, code 6001, of order 10.
        novo(1, QStringLiteral("6001"), QStringLiteral("PICANHA BOVINA RESFRIADA"), material);
    }
    // Shows an inputs tab as the current page.
    void abaAtual(QWidget* aba) { editor->PageControl1->setCurrentWidget(aba); }
    qint64 manuais(qint64 ordem)
    {
        // Counts only inputs of origin 'M', the ones added by hand.
        return count(QStringLiteral("select count(*) from olven_pcp.item_tabela_pcp_insumo where id_tabela_pcp = %1"
                                    " and origem = 'M'")
                         .arg(ordem));
    }
    // The inputs of an order as stored, one line each.
    QStringList insumos(qint64 ordem)
    {
        // Each line is the id, product, material, origin, discard flag, both consumptions and the
        // closing record. Comparing two such lists before and after detects a change in any of
        // these columns.
        const db::Result r = admin().exec(
            QStringLiteral("select concat_ws(';', id_item_tabela_pcp_insumo, sequencial_produto, codigo_material, origem,"
                           " descartar, consumo_previsto, consumo_teorico, coalesce(id_tabela_pcp_encerramento::text, '-'))"
                           " from olven_pcp.item_tabela_pcp_insumo where id_tabela_pcp = %1 order by 1")
                .arg(ordem));
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).toString();
        return out;
    }
};

// ---- the checks before an input is stored -----------------------------------------------------------

struct Caso {
    // Used as the test name suffix, both by PrintTo and by the instantiation's name generator.
    const char* nome;
    const char* preparo;                    // run as administrator before the editor opens
    // Types the input into Q() in the open editor, either appending a new one or editing an
    // existing one.
    void (*digita)(InsumosTest& t);
    // The message kind. The test expects a Warning to give up the input and any other kind to keep
    // it in insert or edit state.
    ui::MsgType tipo;
    const char* texto;                      // nullptr: the input is stored
    qint64 material;                        // the input's material
    const char* gravado = nullptr;          // as stored (kInsumoGravado), when stored by an insert
};

// Makes gtest print a case by its name in failure output.
void PrintTo(const Caso& c, std::ostream* os)
{
    *os << c.nome;
}

// Clears only the line's consumption account. Unlike the NoAccount case, it leaves the input
// account table in place.
const char* const kSemContaNaLinha = "UPDATE olven_pcp.linha_producao SET codigo_conta_contabil_consumo = NULL"
                                     " WHERE id_linha_producao = 1;";
// Product 2 (material 6002) weighed on order 10.
const char* const kPesado = "INSERT INTO olven_pcp.lote_entrada (codigo_empresa, id_tabela_pcp, id_item_tabela_pcp,"
                            "  sequencial_produto, producao, peso, cancelado) VALUES (1, 10, 102, 2, 1, 20, %1);";

// Each case pairs a preparation with typed input and an expected outcome. For example, "Stored"
// expects "M;I;0;0;1;2;101;3001;-": manual origin, kind I, not discarded, no requisition, change
// permitted, warehouse 2, cost object 101, account 3001, no closing record. With the line's
// account cleared, the account becomes 3002. A cost object of 0 on the line stores null.
const Caso kCasos[] = {
    {"NoProduct", "", [](InsumosTest& t) { t.novo({}, {}, {}, 3004); }, ui::MsgType::Information,
     "ATENÇÃO! É necessário informar um produto.", 3004},
    {"NoMaterial", "", [](InsumosTest& t) { t.novoPicanha(0); }, ui::MsgType::Information,
     "ATENÇÃO! É necessário informar um material.", 0},
    {"ProductNotMadeByTheOrder", "",
     [](InsumosTest& t) { t.novo(8, QStringLiteral("6008"), QStringLiteral("FRALDINHA BOVINA RESFRIADA"), 3004); },
     ui::MsgType::Information, "ATENÇÃO! Este produto não está relacionado na lista de \"Produtos a Produzir\".", 3004},
    {"MaterialAlreadyAnInputOfTheProduct", "", [](InsumosTest& t) { t.novoPicanha(3001); }, ui::MsgType::Information,
     "ATENÇÃO! Material já relacionado como insumo para o produto 6001-PICANHA BOVINA RESFRIADA", 3001},
    {"AnInputOfTheProductChangedIsNoSecondOne", "",
     [](InsumosTest& t) {
         // This case edits existing input 10102 (product 1, material 3002) instead of appending.
         // It checks that the input is not refused as a second input of its own product, and the
         // test then reads its requisicao back as 0.
         t.vaiPara(10102);
         t.Q().edit();
         t.in("REQUISICAO").setValue(0);
     },
     ui::MsgType::Information, nullptr, 3002},
    {"Stored", "", [](InsumosTest& t) { t.novoPicanha(3004); }, ui::MsgType::Information, nullptr, 3004,
     "M;I;0;0;1;2;101;3001;-"},
    {"NoAccount", "UPDATE olven_pcp.linha_producao SET codigo_conta_contabil_consumo = NULL WHERE id_linha_producao = 1;"
                  "DELETE FROM olven_pcp.conta_contabil_insumo;",
     [](InsumosTest& t) { t.novoPicanha(3004); }, ui::MsgType::Warning,
     "Conta Contábil não Cadastrada! Verifique o Cadastro de Linha de Produção.", 3004},
    {"AccountOfTheInputsWithoutOneOnTheLine", kSemContaNaLinha, [](InsumosTest& t) { t.novoPicanha(4001); },
     ui::MsgType::Warning, nullptr, 4001, "M;I;0;0;1;2;101;3002;-"},
    {"MaterialWeighedOnTheOrder", "", [](InsumosTest& t) { t.novoPicanha(6002); }, ui::MsgType::Warning,
     "\"Operação não permitida! Já existe pesagem registrada para este produto nesta Ordem de Produção!", 6002},
    {"MaterialWeighedOnTheOrderDiscarded", "",
     [](InsumosTest& t) {
         // The discard flag lets through a material that is already weighed on the order.
         t.novoPicanha(6002);
         t.in("DESCARTAR").setValue(1);
     },
     ui::MsgType::Warning, nullptr, 6002, "M;I;1;0;1;2;101;3001;-"},
    {"NoWarehouseOnTheLine", "UPDATE olven_pcp.linha_producao SET codigo_almoxarifado_insumo = NULL WHERE id_linha_producao = 1;",
     [](InsumosTest& t) { t.novoPicanha(3004); }, ui::MsgType::Warning,
     "Almoxarifado de Insumos não preenchido na Linha Produção: 1 - DESOSSA BOVINOS. Por favor Verifique!", 3004},
    {"CostObjectZeroIsCleared", "UPDATE olven_pcp.linha_producao SET codigo_objeto_custo = 0 WHERE id_linha_producao = 1;",
     [](InsumosTest& t) { t.novoPicanha(3004); }, ui::MsgType::Warning, nullptr, 3004, "M;I;0;0;1;2;-;3001;-"},
};

// Combines the inputs fixture with the table of cases, one test per case.
class ChecagemInsumo : public InsumosTest, public ::testing::WithParamInterface<Caso> {};

// Checks 1 to 4 leave the input being entered as it is (the dialog stays on it); checks 5 to 7
// give it up. The product weighed on the order refuses its material, unless discarded.
TEST_P(ChecagemInsumo, RefusesAtItsPlace)
{
    const Caso& c = GetParam();
    // Every case runs with product 2 weighed (not cancelled) on order 10. The case's own
    // preparation is appended to the same script.
    admin().execScript(QString::fromUtf8(kPesado).arg(0) + QString::fromUtf8(c.preparo));
    const qint64 antes = manuais(10);
    const QStringList gravados = insumos(10);
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        ASSERT_TRUE(Q().active());
        // The row count before typing is used to prove no pending insert is left after a refusal.
        const int linhas = Q().recordCount();
        c.digita(*this);
        // The state is read before post(), since a refused post may change it.
        const bool novo = Q().state() == db::Query::State::Insert;
        if (c.texto) dlg.expectMessage(c.tipo, QString::fromUtf8(c.texto));
        // guard runs the post and reports whether it completed. It is expected to be true exactly
        // when the case has no message.
        const bool gravou = ui::guard([&] { Q().post(); });
        EXPECT_EQ(gravou, c.texto == nullptr);
        if (c.texto) {
            const bool cancela = c.tipo == ui::MsgType::Warning;
            EXPECT_EQ(Q().state(), cancela ? db::Query::State::Browse : (novo ? db::Query::State::Insert : db::Query::State::Edit))
                << "checks 5 to 7 give up the input";
            // An Information refusal leaves the input in edit or insert state, so the test cancels
            // it itself before counting rows.
            if (!cancela) Q().cancel();
            EXPECT_EQ(Q().recordCount(), linhas) << "no pending insert";
            EXPECT_FALSE(Q().updatesPending());
        }
    });
    // A refusal leaves both the count and every stored column unchanged. An insert adds one manual
    // input with the expected columns. The edit case only changes the requisition of 10102.
    if (c.texto) {
        EXPECT_EQ(manuais(10), antes);
        EXPECT_EQ(insumos(10), gravados) << "nothing stored";
    } else if (c.gravado) {
        EXPECT_EQ(manuais(10), antes + 1);
        EXPECT_EQ(texto(kInsumoGravado.arg(10).arg(c.material)), QString::fromUtf8(c.gravado));
    } else {
        EXPECT_EQ(texto(QStringLiteral("select requisicao from olven_pcp.item_tabela_pcp_insumo where"
                                       " id_item_tabela_pcp_insumo = 10102")),
                  QStringLiteral("0"));
    }
}

// Names each instance by the case's nome. These names are plain identifiers, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Insumos, ChecagemInsumo, ::testing::ValuesIn(kCasos),
                         [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nome); });

// A cancelled weighing is no weighing.
TEST_F(InsumosTest, ACancelledWeighingDoesNotRefuseTheMaterial)
{
    // The same weighing with the cancelled flag set to 1.
    admin().exec(QString::fromUtf8(kPesado).arg(1));
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        novoPicanha(6002);
        EXPECT_TRUE(ui::guard([&] { Q().post(); }));
    });
    EXPECT_EQ(texto(kInsumoGravado.arg(10).arg(6002)), QStringLiteral("M;I;0;0;1;2;101;3001;-"));
}

// Joint production: an input for no product in particular, shown on the joint tab.
TEST_F(InsumosTest, AJointProductionOrderTakesAnInputWithoutProduct)
{
    altera(58, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        // Order 58 makes its products jointly, so only the joint inputs tab is shown. The inputs
        // query is still open.
        EXPECT_FALSE(f.isTabVisible(f.tbInsumos));
        EXPECT_TRUE(f.isTabVisible(f.tbOutrosInsumosConjunto));
        ASSERT_TRUE(Q().active());
        EXPECT_TRUE(db::RowView(Q(), 0).value(QStringLiteral("DESCRICAO_PRODUTO")).isNull())
            << "no product on joint production";
        novo({}, {}, {}, 3004);
        EXPECT_TRUE(ui::guard([&] { Q().post(); }));
        // The list is read again, so the new input is found as stored rather than as the row just
        // typed.
        aba().ReabreInsumos();
        EXPECT_GE(Q().findRow(QStringLiteral("CODIGO_MATERIAL"), {db::Variant(3004)}), 0);
    });
    // Order 58's line gives cost object 104 and account 3002, and the product stays null.
    EXPECT_EQ(texto(kInsumoGravado.arg(58).arg(3004)), QStringLiteral("M;I;0;0;1;2;104;3002;-"));
    EXPECT_TRUE(scalar(QStringLiteral("select sequencial_produto from olven_pcp.item_tabela_pcp_insumo"
                                      " where id_tabela_pcp = 58 and codigo_material = 3004"))
                    .isNull());
}

// ---- a new input's closing record ------------------------------------------------------------------------

// On a line that closes production in elaboration a new input belongs to the order's latest
// closing record while that one is open; a closed one leaves it unbound, a record numbered 0 is
// refused before the dialog would show the input.
TEST_F(InsumosTest, ANewInputBelongsToTheLatestOpenClosing)
{
    // %1 is the record id and %2 its closing date. NULL leaves the record open.
    const QString registro = QStringLiteral(
        "INSERT INTO olven_pcp.tabela_pcp_encerramento (id_tabela_pcp_encerramento, id_tabela_pcp, data_encerramento,"
        "  data_fechamento, tipo_encerramento) VALUES (%1, 44, localtimestamp(0), %2, 'E');");
    altera(44, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        // The cases run in order on one open editor, and each preparation adds to the state left
        // by the ones before. The record numbered 0 is therefore still present when 90 and 91 are
        // inserted.
        const struct {
            const char* caso;
            QString preparo;
            const char* esperado; // the closing record, "-" for none, nullptr: refused
        } casos[] = {
            {"no closing record", {}, "-"},
            {"the only record numbered 0", registro.arg(0).arg(QStringLiteral("NULL")), nullptr},
            {"a closed record and an open one after it",
             registro.arg(90).arg(QStringLiteral("localtimestamp(0)")) + registro.arg(91).arg(QStringLiteral("NULL")), "91"},
            {"the latest closed", QStringLiteral("UPDATE olven_pcp.tabela_pcp_encerramento SET data_fechamento ="
                                                 " localtimestamp(0) WHERE id_tabela_pcp_encerramento = 91;"),
             "-"},
        };
        for (const auto& c : casos) {
            SCOPED_TRACE(c.caso);
            // The database is changed while the editor is open, so append() reads the records as
            // they are now.
            if (!c.preparo.isEmpty()) admin().execScript(c.preparo);
            const int linhas = Q().recordCount();
            if (!c.esperado) {
                dlg.expectMessage(ui::MsgType::Warning, QStringLiteral("Operação não permitida! Informe o Encerramento!"));
                // The refusal comes from append() itself. The query stays in Browse with the same
                // number of rows.
                EXPECT_FALSE(ui::guard([&] { Q().append(); }));
                EXPECT_EQ(Q().state(), db::Query::State::Browse);
                EXPECT_EQ(Q().recordCount(), linhas);
                continue;
            }
            Q().append();
            // Compared as plain text, with "-" turned into an empty string, so "-" means the field
            // holds no record.
            EXPECT_EQ(db::Field::plainText(in("ID_TABELA_PCP_ENCERRAMENTO").value()),
                      QString::fromUtf8(c.esperado).replace(QLatin1Char('-'), QString()));
            // cancel() drops the trial insert before the next case.
            Q().cancel();
        }
        // Stored where it belongs.
        admin().exec(QStringLiteral("UPDATE olven_pcp.tabela_pcp_encerramento SET data_fechamento = NULL"
                                    " WHERE id_tabela_pcp_encerramento = 91"));
        novo(31, QStringLiteral("6301"), QStringLiteral("LINGUIÇA TOSCANA 5 KG"), 3004);
        EXPECT_TRUE(ui::guard([&] { Q().post(); }));
    });
    // Order 44 gives cost object 103 and account 3002, and the input is bound to record 91.
    EXPECT_EQ(texto(kInsumoGravado.arg(44).arg(3004)), QStringLiteral("M;I;0;0;1;2;103;3002;91"));
}

// ---- deleting --------------------------------------------------------------------------------------------

// Only manual inputs go, one at a time, from either inputs tab.
TEST_F(InsumosTest, DeletingManualInputsFromEitherTab)
{
    // Two manual inputs: 990001 is packaging for product 1 of order 10, and 990002 has no product
    // on the joint order 58.
    admin().execScript(QStringLiteral(
        "INSERT INTO olven_pcp.item_tabela_pcp_insumo (id_item_tabela_pcp_insumo, id_tabela_pcp, sequencial_produto,"
        "  codigo_material, origem, especie, codigo_almoxarifado) VALUES (990001, 10, 1, 3004, 'M', 'E', 2),"
        "  (990002, 58, NULL, 4006, 'M', 'I', 2);"));
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        abaAtual(&aba());
        ui::GridView& g = *aba().cxGridDBTableView1;
        ASSERT_TRUE(aba().b_excluirInsumo->isEnabled());
        g.clearSelection();
        // With nothing selected, only this information appears and no confirmation is asked.
        dlg.expectMessage(ui::MsgType::Information, QStringLiteral("É necessário selecionar o(s) insumo(s) a ser(em) excluído(s)!"));
        aba().b_excluirInsumo->click();
        // A technical-sheet input.
        vaiPara(10101);
        g.setRowSelected(Q().currentRow(), true);
        // Input 10101 came from the technical sheet, so the confirmation answered Yes is followed
        // by a refusal.
        dlg.expectMessage(ui::MsgType::Confirmation, kConfirmaExclusao, ui::mrYes);
        dlg.expectMessage(ui::MsgType::Warning, QStringLiteral("Não é permitido excluir um insumo inserido pela Ficha Técnica!"));
        aba().b_excluirInsumo->click();
        // A manual one, No and then Yes.
        vaiPara(990001);
        // The selection is cleared first, so only 990001 is selected for deletion.
        g.clearSelection();
        g.setRowSelected(Q().currentRow(), true);
        dlg.expectMessage(ui::MsgType::Confirmation, kConfirmaExclusao, ui::mrNo);
        aba().b_excluirInsumo->click();
        EXPECT_GE(linha(990001), 0);
        dlg.expectMessage(ui::MsgType::Confirmation, kConfirmaExclusao, ui::mrYes);
        aba().b_excluirInsumo->click();
        // After Yes the list is read again, and 990001 is no longer found.
        EXPECT_LT(linha(990001), 0) << "the list is read again";
    });
    // A count of 1 means the sheet input 10101 stayed and the manual 990001 went.
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.item_tabela_pcp_insumo where"
                                   " id_item_tabela_pcp_insumo in (990001, 10101)")),
              1);
    altera(58, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        // On the joint order, the joint tab's own button and grid delete 990002. Its row is found
        // in the same inputs query.
        abaAtual(&conjunta());
        ASSERT_TRUE(conjunta().btnExcluirInsumosProdConjunta->isEnabled());
        vaiPara(990002);
        conjunta().grdOutrosInsumosProdConjunto->setRowSelected(Q().currentRow(), true);
        dlg.expectMessage(ui::MsgType::Confirmation, kConfirmaExclusao, ui::mrYes);
        conjunta().btnExcluirInsumosProdConjunta->click();
    });
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.item_tabela_pcp_insumo where id_item_tabela_pcp_insumo"
                                   " = 990002")),
              0);
}

// ---- the grid's editing rules -----------------------------------------------------------------------------

// "Descartar" and "Espécie" of an input whose sheet forbids changes go back; one that may change
// is written at once. "Requisição" is locked on packaging.
TEST_F(InsumosTest, TheGridFollowsTheSheetsPermissionAndLocksRequisitionOnPackaging)
{
    // Manual input 990020: salt measured in KG, kind I, change permitted, not discarded,
    // requisition on.
    admin().exec(QStringLiteral(
        "INSERT INTO olven_pcp.item_tabela_pcp_insumo (id_item_tabela_pcp_insumo, id_tabela_pcp, sequencial_produto,"
        "  codigo_material, codigo_unidade_medida, origem, especie, codigo_almoxarifado, permite_alteracao, descartar,"
        "  requisicao) VALUES (990020, 10, 1, 4001, 'KG', 'M', 'I', 2, 1, 0, 1)"));
    const QStringList antes = insumos(10);
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        ui::GridView& g = *aba().cxGridDBTableView1;
        db::QueryModel* m = g.model();
        // The grid must accept edits for the checks below to mean anything.
        ASSERT_FALSE(g.isReadOnly());
        // Input 10101: box 3001 of product 1, packaging, no change permitted.
        vaiPara(10101);
        ASSERT_EQ(in("PERMITE_ALTERACAO").asInteger(), 0);
        // Input 10101 is packaging, so its requisition cell is not checkable.
        EXPECT_FALSE(m->flags(celula(g, "REQUISICAO")) & Qt::ItemIsUserCheckable) << "packaging";
        dlg.expectMessage(ui::MsgType::Warning, kSemPermissao);
        // Checking "discard" on an input that may not change shows the warning, and the value
        // returns to 0 with the query back in Browse.
        m->setData(celula(g, "DESCARTAR"), Qt::Checked, Qt::CheckStateRole);
        EXPECT_EQ(in("DESCARTAR").asInteger(), 0) << "back to what it was";
        EXPECT_EQ(Q().state(), db::Query::State::Browse);
        dlg.expectMessage(ui::MsgType::Warning, kSemPermissao);
        // The kind change is refused the same way. The kind stays "E", and no stored input
        // changed.
        m->setData(celula(g, "ESPECIE"), QStringLiteral("I"), Qt::EditRole);
        EXPECT_EQ(in("ESPECIE").asString(), QStringLiteral("E"));
        EXPECT_EQ(insumos(10), antes);
        // Input 990020: salt, may change, requisition free.
        vaiPara(990020);
        EXPECT_TRUE(m->flags(celula(g, "REQUISICAO")) & Qt::ItemIsUserCheckable);
        // setData returns true and writes each change to the database without the test posting.
        EXPECT_TRUE(m->setData(celula(g, "REQUISICAO"), Qt::Unchecked, Qt::CheckStateRole));
        EXPECT_TRUE(m->setData(celula(g, "DESCARTAR"), Qt::Checked, Qt::CheckStateRole));
        EXPECT_EQ(texto(QStringLiteral("select concat_ws(';', descartar, requisicao, especie) from"
                                       " olven_pcp.item_tabela_pcp_insumo where id_item_tabela_pcp_insumo = 990020")),
                  QStringLiteral("1;0;I"))
            << "written at once";
        // Becoming packaging locks the requisition.
        EXPECT_TRUE(m->setData(celula(g, "ESPECIE"), QStringLiteral("E"), Qt::EditRole));
        // Setting kind E takes away the requisition cell's checkable flag.
        EXPECT_FALSE(m->flags(celula(g, "REQUISICAO")) & Qt::ItemIsUserCheckable);
        // Colours: discarded grey, manual blue, changeable green, others black.
        EXPECT_EQ(TAbaInsumos::corLinha(db::RowView(Q(), linha(990020))), QColor(128, 128, 128));
        EXPECT_EQ(TAbaInsumos::corLinha(db::RowView(Q(), linha(10102))), QColor(0, 128, 0));
        EXPECT_EQ(TAbaInsumos::corLinha(db::RowView(Q(), linha(10101))), QColor(Qt::black));
    });
    EXPECT_EQ(texto(QStringLiteral("select especie from olven_pcp.item_tabela_pcp_insumo where"
                                   " id_item_tabela_pcp_insumo = 990020")),
              QStringLiteral("E"));
}

// A row of key 0 sums the inputs of closing records: a discard reaches each of them (and no
// unbound input), a deletion takes the manual ones it sums.
TEST_F(InsumosTest, ARowOfClosingRecordsStandsForItsInputs)
{
    // Two closing records on order 44: 90 two days back and 91 now. The temp table c is updated
    // step by step, so 990012 and 990013 inherit origin 'M' from the 990011 step.
    admin().execScript(QStringLiteral(
        "INSERT INTO olven_pcp.tabela_pcp_encerramento (id_tabela_pcp_encerramento, id_tabela_pcp, data_encerramento,"
        "  tipo_encerramento) VALUES (90, 44, localtimestamp(0) - interval '2 days', 'E'), (91, 44, localtimestamp(0), 'E');"
        // Salt of product 31 in both records (44102 and a copy), and once unbound by hand.
        "UPDATE olven_pcp.item_tabela_pcp_insumo SET id_tabela_pcp_encerramento = 90 WHERE id_item_tabela_pcp_insumo = 44102;"
        "CREATE TEMP TABLE c AS SELECT * FROM olven_pcp.item_tabela_pcp_insumo WHERE id_item_tabela_pcp_insumo = 44102;"
        "UPDATE c SET id_item_tabela_pcp_insumo = 990010, id_tabela_pcp_encerramento = 91, consumo_previsto = 5;"
        "INSERT INTO olven_pcp.item_tabela_pcp_insumo SELECT * FROM c;"
        "UPDATE c SET id_item_tabela_pcp_insumo = 990011, id_tabela_pcp_encerramento = NULL, origem = 'M';"
        "INSERT INTO olven_pcp.item_tabela_pcp_insumo SELECT * FROM c;"
        // Casing 4006 of product 32 added by hand in both records.
        "UPDATE c SET id_item_tabela_pcp_insumo = 990012, sequencial_produto = 32, codigo_material = 4006,"
        "  id_tabela_pcp_encerramento = 90;"
        "INSERT INTO olven_pcp.item_tabela_pcp_insumo SELECT * FROM c;"
        "UPDATE c SET id_item_tabela_pcp_insumo = 990013, id_tabela_pcp_encerramento = 91;"
        "INSERT INTO olven_pcp.item_tabela_pcp_insumo SELECT * FROM c;"
        "DROP TABLE c;"));
    // Discard flags of the two bound salts and the unbound one, in id order, for example
    // "44102=1,990010=1,990011=0".
    const QString descartes = QStringLiteral(
        "select string_agg(id_item_tabela_pcp_insumo || '=' || descartar, ',' order by id_item_tabela_pcp_insumo)"
        " from olven_pcp.item_tabela_pcp_insumo where id_item_tabela_pcp_insumo in (44102, 990010, 990011)");
    const double previsto = scalar(QStringLiteral("select consumo_previsto from olven_pcp.item_tabela_pcp_insumo"
                                                  " where id_item_tabela_pcp_insumo = 44102"))
                                .toDouble();
    altera(44, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        ui::GridView& g = *aba().cxGridDBTableView1;
        vaiPara(0, 31, 4001);
        // The summed row for product 31 and material 4001 adds 44102's forecast to the 5 of its
        // copy in record 91.
        EXPECT_DOUBLE_EQ(in("CONSUMO_PREVISTO").asFloat(), previsto + 5) << "the two records summed";
        EXPECT_TRUE(g.model()->setData(celula(g, "DESCARTAR"), Qt::Checked, Qt::CheckStateRole));
        // Discarding the summed row reaches 44102 and 990010. The unbound 990011 keeps 0.
        EXPECT_EQ(texto(descartes), QStringLiteral("44102=1,990010=1,990011=0"));
        // And back, from the row as written.
        EXPECT_TRUE(g.model()->setData(celula(g, "DESCARTAR"), Qt::Unchecked, Qt::CheckStateRole));
        EXPECT_EQ(texto(descartes), QStringLiteral("44102=0,990010=0,990011=0"));
        // The manual casing of both records.
        abaAtual(&aba());
        // The summed casing row for product 32 and material 4006 stands for 990012 and 990013, and
        // deleting it removes both.
        vaiPara(0, 32, 4006);
        g.setRowSelected(Q().currentRow(), true);
        dlg.expectMessage(ui::MsgType::Confirmation, kConfirmaExclusao, ui::mrYes);
        aba().b_excluirInsumo->click();
        EXPECT_LT(linha(0, 32, 4006), 0);
    });
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.item_tabela_pcp_insumo"
                                   " where id_item_tabela_pcp_insumo in (990012, 990013)")),
              0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.item_tabela_pcp_insumo where id_tabela_pcp = 44")), 20)
        << "the 18 of the sheets and the two unbound or summed salts stay";
}

// ---- updating the inputs ---------------------------------------------------------------------------------

// Products without a technical sheet: every one is named in the tab's message, the list and the
// add and delete commands hide, nothing is computed. With the sheets back the inputs show again
// and are rebuilt, the manual ones kept.
TEST_F(InsumosTest, UpdatingWithoutTechnicalSheetsNamesEveryProductAndChangesNothing)
{
    // Products 2 and 6 lose their sheets, item 101 is set to produce 1000, and one manual
    // packaging input is added.
    admin().execScript(QStringLiteral(
        "UPDATE olven_ven.produto SET id_ficha_tecnica = NULL WHERE sequencial_produto IN (2, 6);"
        "UPDATE olven_pcp.item_tabela_pcp SET quantidade_produzir = 1000 WHERE id_item_tabela_pcp = 101;"
        "INSERT INTO olven_pcp.item_tabela_pcp_insumo (id_item_tabela_pcp_insumo, id_tabela_pcp, sequencial_produto,"
        "  codigo_material, origem, especie, codigo_almoxarifado) VALUES (990001, 10, 1, 3004, 'M', 'E', 2);"));
    const QStringList antes = insumos(10);
    const QString previsto = QStringLiteral("select consumo_previsto::float8 from olven_pcp.item_tabela_pcp_insumo"
                                            " where id_item_tabela_pcp_insumo = 10102");
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        // Only from an inputs tab.
        abaAtual(editor->TabItensProduzir);
        // With the items tab current, this click is expected to show no confirmation.
        aba().b_AtualizaInsumos->click();
        abaAtual(&aba());
        dlg.expectMessage(ui::MsgType::Confirmation, kConfirmaAtualizacao, ui::mrNo);
        aba().b_AtualizaInsumos->click();
        // Records the statements the library database runs from here on, so computation calls can
        // be counted.
        test::StatementLog log(*DataModule_Library->Database1);
        dlg.expectMessage(ui::MsgType::Confirmation, kConfirmaAtualizacao, ui::mrYes);
        aba().b_AtualizaInsumos->click();
        // The product codes are joined with ", " between two carriage returns.
        EXPECT_EQ(aba().lblMensagem->text(),
                  QStringLiteral("Não foi Possível gerar os Insumos pois o(s) Produto(s) \r6002, 6006\r não possuem Ficha "
                                 "Técnica."));
        EXPECT_FALSE(aba().pnlMensagemInsumo->isHidden());
        EXPECT_TRUE(aba().cxGridDBTableView1->isHidden());
        EXPECT_TRUE(aba().pnlBotoesInsumo->isHidden());
        EXPECT_FALSE(aba().b_AtualizaInsumos->isHidden()) << "the update stays at hand";
        EXPECT_EQ(log.count(QStringLiteral("CALC_FICHA_TECNICA")), 0);
        EXPECT_EQ(insumos(10), antes);
        // The sheets back.
        admin().exec(QStringLiteral("UPDATE olven_ven.produto SET id_ficha_tecnica = sequencial_produto"
                                    " WHERE sequencial_produto IN (2, 6)"));
        dlg.expectMessage(ui::MsgType::Confirmation, kConfirmaAtualizacao, ui::mrYes);
        aba().b_AtualizaInsumos->click();
        EXPECT_TRUE(aba().lblMensagem->text().isEmpty());
        EXPECT_TRUE(aba().pnlMensagemInsumo->isHidden());
        EXPECT_FALSE(aba().cxGridDBTableView1->isHidden());
        EXPECT_FALSE(aba().pnlBotoesInsumo->isHidden());
        EXPECT_EQ(log.count(QStringLiteral("CALC_FICHA_TECNICA_CONSUMIDO")), 1);
        vaiPara(10102);
        // Item 101's 1000 units give 250 here, as its 400 units give 100 in the item test below:
        // 0.25 per unit.
        EXPECT_DOUBLE_EQ(in("CONSUMO_PREVISTO").asFloat(), 250) << "the list read again";
    });
    EXPECT_DOUBLE_EQ(scalar(previsto).toDouble(), 250);
    // The manual input 990001 survives the rebuild.
    EXPECT_EQ(manuais(10), 1) << "the manual input kept";
}

// With partial closings on the line, the inputs are computed on the order's latest closing
// record; without one nothing is computed.
TEST_F(InsumosTest, PartialClosingsWithoutARecordComputeNothing)
{
    // Order 44 keeps only one unbound manual input, so any automatic input found later was
    // computed by the command.
    admin().exec(QStringLiteral("DELETE FROM olven_pcp.item_tabela_pcp_insumo WHERE id_tabela_pcp = 44"));
    admin().exec(QStringLiteral(
        "INSERT INTO olven_pcp.item_tabela_pcp_insumo (id_item_tabela_pcp_insumo, id_tabela_pcp, sequencial_produto,"
        "  codigo_material, origem, especie, codigo_almoxarifado) VALUES (990001, 44, 31, 3004, 'M', 'E', 2)"));
    // The count of automatic inputs and their distinct closing records. With none, it reads "0 "
    // because the aggregate becomes an empty string.
    const QString automaticos = QStringLiteral(
        "select count(*) || ' ' || coalesce(string_agg(distinct coalesce(id_tabela_pcp_encerramento::text, '-'), ','), '')"
        " from olven_pcp.item_tabela_pcp_insumo where id_tabela_pcp = 44 and origem = 'A'");
    altera(44, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        abaAtual(&aba());
        test::StatementLog log(*DataModule_Library->Database1);
        dlg.expectMessage(ui::MsgType::Confirmation, kConfirmaAtualizacao, ui::mrYes);
        aba().b_AtualizaInsumos->click();
        EXPECT_EQ(log.count(QStringLiteral("CALC_FICHA_TECNICA")), 0);
        // Without a closing record, no sheet computation runs and no automatic input is stored.
        EXPECT_EQ(texto(automaticos), QStringLiteral("0 "));
        // A finished closing record: its inputs, and the manual one bound to it.
        admin().exec(QStringLiteral("INSERT INTO olven_pcp.tabela_pcp_encerramento (id_tabela_pcp_encerramento,"
                                    " id_tabela_pcp, data_encerramento, tipo_encerramento)"
                                    " VALUES (92, 44, localtimestamp(0), 'F')"));
        dlg.expectMessage(ui::MsgType::Confirmation, kConfirmaAtualizacao, ui::mrYes);
        aba().b_AtualizaInsumos->click();
        // The partial computation runs once, and the full one does not.
        EXPECT_EQ(log.count(QStringLiteral("CALC_FICHA_TECNICA_CONSUM_PARC")), 1);
        EXPECT_EQ(log.count(QStringLiteral("CALC_FICHA_TECNICA_CONSUMIDO")), 0);
        EXPECT_GE(Q().recordCount(), 1);
        // The manual input is now bound to record 92, so it is no longer listed under its own key.
        EXPECT_EQ(linha(990001), -1) << "bound now: summed under the key 0";
    });
    EXPECT_TRUE(texto(automaticos).endsWith(QStringLiteral(" 92"))) << texto(automaticos).toStdString();
    EXPECT_EQ(texto(QStringLiteral("select id_tabela_pcp_encerramento from olven_pcp.item_tabela_pcp_insumo"
                                   " where id_item_tabela_pcp_insumo = 990001")),
              QStringLiteral("92"));
}

// A stored item rebuilds the inputs in the item's transaction, a deleted one too.
TEST_F(InsumosTest, StoringOrDeletingAnItemRebuildsTheInputs)
{
    const QString previsto = QStringLiteral("select consumo_previsto::float8 from olven_pcp.item_tabela_pcp_insumo"
                                            " where id_item_tabela_pcp_insumo = 10102");
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        db::Query& itens = *f.TabItensProduzir->Q_ItemTabelaPCP;
        // Item 101 is set to 400 and posted. The stored forecast of 10102 is 100 right after the
        // post, and the list shows the same value.
        ASSERT_TRUE(itens.locate(QStringLiteral("ID_ITEM_TABELA_PCP"), db::Variant(101)));
        itens.edit();
        itens.fieldByName(QStringLiteral("QUANTIDADE_PRODUZIR")).setValue(400);
        ASSERT_TRUE(ui::guard([&] { itens.post(); }));
        EXPECT_DOUBLE_EQ(scalar(previsto).toDouble(), 100);
        vaiPara(10102);
        EXPECT_DOUBLE_EQ(in("CONSUMO_PREVISTO").asFloat(), 100) << "read again once stored";
        ASSERT_TRUE(itens.locate(QStringLiteral("ID_ITEM_TABELA_PCP"), db::Variant(104)));
        // Deleting item 104 leaves product 6's row in the list with a forecast of 0.
        ASSERT_TRUE(ui::guard([&] { itens.deleteRecord(); }));
        const int r = Q().findRow(QStringLiteral("SEQUENCIAL_PRODUTO"), {db::Variant(6)});
        ASSERT_GE(r, 0);
        EXPECT_DOUBLE_EQ(db::RowView(Q(), r).value(QStringLiteral("CONSUMO_PREVISTO")).toDouble(), 0) << "read again";
    });
    // No item makes product 6 any more: its inputs, which hold a real consumption, keep everything
    // but what the sheets computed.
    EXPECT_EQ(texto(QStringLiteral("select count(*) || ' ' || sum(consumo_previsto)::float8 || ' ' ||"
                                   " sum(consumo_teorico)::float8 from olven_pcp.item_tabela_pcp_insumo"
                                   " where id_tabela_pcp = 10 and sequencial_produto = 6")),
              QStringLiteral("3 0 0"));
}

// ---- regenerating the raw materials ------------------------------------------------------------------------

// Products without a sheet are named and nothing changes; an order running in production control
// is refused; otherwise the generated raw materials are rebuilt and the order takes their total.
TEST_F(InsumosTest, RegeneratingTheRawMaterials)
{
    // Order 10's raw materials in id order, one "product;quantity;generated" entry each.
    const QString mp = QStringLiteral("select string_agg(concat_ws(';', sequencial_produto, quantidade,"
                                      " gerada_ficha_tecnica), ' | ' order by id_ordem_producao)"
                                      " from olven_pcp.ordem_producao where id_tabela_pcp = 10");
    // Product 2 loses its sheet. Picanha's sheet gets material 1003 at 1.2 per kg, and item 101
    // produces 100.
    admin().execScript(QStringLiteral(
        "UPDATE olven_ven.produto SET id_ficha_tecnica = NULL WHERE sequencial_produto = 2;"
        // Hindquarter (material 1003, product 93) in picanha's sheet: 1.2 per kg.
        "INSERT INTO olven_pcp.ficha_tecnica_item (id_ficha_tecnica_item, id_ficha_tecnica, tipo, sequencia,"
        "  codigo_material, especie, quantidade, codigo_unidade_medida, id_processo)"
        "  VALUES (990001, 1, 'M', 8, 1003, 'M', 1.2, 'KG', 1);"
        "UPDATE olven_pcp.item_tabela_pcp SET quantidade_produzir = 100 WHERE id_item_tabela_pcp = 101;"));
    const QString antes = texto(mp);
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        TAbaMateriaPrima& t = *f.TabMateriaPrima;
        ASSERT_FALSE(t.pnlAtualizaMateriaPrima->isHidden());
        ASSERT_TRUE(t.B_AtualizaMateriaPrima->isEnabled());
        const QString pergunta = QStringLiteral("Deseja Atualizar as Matérias-Primas?");
        // No leaves everything as it was. Yes while product 2 has no sheet names 6002 and changes
        // nothing.
        dlg.expectMessage(ui::MsgType::Confirmation, pergunta, ui::mrNo);
        t.B_AtualizaMateriaPrima->click();
        dlg.expectMessage(ui::MsgType::Confirmation, pergunta, ui::mrYes);
        dlg.expectMessage(ui::MsgType::Warning, QStringLiteral("Não foi Possível gerar as Matérias-Primas pois o(s) "
                                                               "Produto(s) \r6002\r não possuem Ficha Técnica."));
        t.B_AtualizaMateriaPrima->click();
        EXPECT_EQ(texto(mp), antes);
        admin().exec(QStringLiteral("UPDATE olven_ven.produto SET id_ficha_tecnica = 2 WHERE sequencial_produto = 2"));
        // An hours-history row with situacao 'A' makes the order count as running in production
        // control, so the regeneration is refused with an Error.
        admin().exec(QStringLiteral("INSERT INTO olven_pcp.historico_horas_tabela_pcp (id_tabela_pcp, data_inicio, situacao)"
                                    " VALUES (10, localtimestamp(0), 'A')"));
        dlg.expectMessage(ui::MsgType::Confirmation, pergunta, ui::mrYes);
        dlg.expectMessage(ui::MsgType::Error,
                          QStringLiteral("Operação não Permitida! Esta O.P. esta Ativa no Controle de Produção."));
        t.B_AtualizaMateriaPrima->click();
        EXPECT_EQ(texto(mp), antes);
        admin().exec(QStringLiteral("DELETE FROM olven_pcp.historico_horas_tabela_pcp WHERE id_tabela_pcp = 10"));
        dlg.expectMessage(ui::MsgType::Confirmation, pergunta, ui::mrYes);
        // Once the history row is gone, the regeneration runs. Product 93 is listed, and the
        // order's quantity equals the list's QTDE_TOTAL.
        t.B_AtualizaMateriaPrima->click();
        EXPECT_GE(t.Q_MateriaPrima->findRow(QStringLiteral("SEQUENCIAL_PRODUTO"), {db::Variant(93)}), 0) << "read again";
        EXPECT_DOUBLE_EQ(f.MainTable->fieldByName(QStringLiteral("QUANTIDADE")).asFloat(),
                         t.Q_MateriaPrima->fieldByName(QStringLiteral("QTDE_TOTAL")).asFloat());
        // Leaving, the order is saved with it.
        dlg.expectMessage(ui::MsgType::Confirmation, QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrYes);
    });
    // The existing rows stay, and one generated row is added last: product 93 with 100 × 1.2 =
    // 120.000 and the generated flag set.
    EXPECT_EQ(texto(mp), antes + QStringLiteral(" | 93;120.000;1"));
    // Rows marked as leftovers (sobra) are left out of the sum that the order's quantity must
    // equal.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select quantidade from olven_pcp.tabela_pcp where id_tabela_pcp = 10")).toDouble(),
                     scalar(QStringLiteral("select sum(quantidade) from olven_pcp.ordem_producao where id_tabela_pcp = 10"
                                           " and coalesce(sobra, 0) = 0"))
                         .toDouble())
        << "the order, saved on leaving, holds the raw materials' total";
}

// ---- with every statement failing in turn --------------------------------------------------------------------

int responde(const test::ShownMessage& m)
{
    // Answers unscripted messages: Yes to confirmations, OK to anything else.
    return m.type == ui::MsgType::Confirmation ? ui::mrYes : ui::mrOk;
}

// An error since message `desde`: the user goes no further.
bool falhou(const test::ScriptedDialogs& dlg, size_t desde)
{
    // Only messages from desde onward are scanned, so an error from an earlier run does not count.
    for (size_t i = desde; i < dlg.messages().size(); ++i)
        if (dlg.messages()[i].type == ui::MsgType::Error) return true;
    return false;
}

// Both update commands: each interrupted run leaves the inputs and raw materials as they were.
TEST_F(InsumosTest, UpdatingIsAllOrNothing)
{
    // Item 101 produces 1000 and picanha's sheet gains material 1003, so both commands have real
    // work to write.
    admin().execScript(QStringLiteral(
        "UPDATE olven_pcp.item_tabela_pcp SET quantidade_produzir = 1000 WHERE id_item_tabela_pcp = 101;"
        "INSERT INTO olven_pcp.ficha_tecnica_item (id_ficha_tecnica_item, id_ficha_tecnica, tipo, sequencia,"
        "  codigo_material, especie, quantidade, codigo_unidade_medida, id_processo)"
        "  VALUES (990001, 1, 'M', 8, 1003, 'M', 1.2, 'KG', 1);"));
    // The tables compared before and after each run. Any difference in them counts as a change.
    const QStringList tabelas = {QStringLiteral("olven_pcp.item_tabela_pcp_insumo"), QStringLiteral("olven_pcp.ordem_producao"),
                                 QStringLiteral("olven_pcp.tabela_pcp")};
    const QString previsto = QStringLiteral("select consumo_previsto::float8 from olven_pcp.item_tabela_pcp_insumo"
                                            " where id_item_tabela_pcp_insumo = 10102");
    QStringList antes = test::snapshot(admin(), tabelas);
    size_t inicio = 0;
    // The dialog callback drives each editor the fallback receives. It shows the inputs tab,
    // clicks the update unless an error has already appeared in this run, and then leaves the
    // editor if it is still open.
    dlg.setFallback(responde, [&](QDialog&) {
        ativa(*editor);
        // Entering the tab reads the raw materials again (another page).
        abaAtual(&aba());
        if (!falhou(dlg, inicio)) aba().b_AtualizaInsumos->click();
        if (editor->isVisible()) sair(*editor);
    });
    // Opens order 10 through the list's change button for each run. The second callback checks
    // each interrupted run, and the third prepares the next one.
    const test::FaultWalk insumos = test::forEachFailingStatement(
        *DataModule_Library->Database1, dlg, [&] { lista->B_Altera->click(); },
        [&](const test::FailedRun& run) {
            // A run that fails after the commit must leave the new forecast of 250. Any earlier
            // failure must leave all three tables exactly as they were.
            if (run.afterCommit) EXPECT_DOUBLE_EQ(scalar(previsto).toDouble(), 250) << run;
            else EXPECT_EQ(test::changes(antes, test::snapshot(admin(), tabelas)), QStringList()) << run;
        },
        [&] {
            selecionaOrdem(10);
            // Marks where this run's messages begin, for falhou.
            inicio = dlg.messages().size();
        });
    // More than five runs were interrupted, and afterwards the forecast is 250.
    EXPECT_GT(insumos.interrupted, 5);
    EXPECT_DOUBLE_EQ(scalar(previsto).toDouble(), 250);

    // A new baseline, since the first walk's completed runs changed the tables.
    antes = test::snapshot(admin(), tabelas);
    const QString gerada = QStringLiteral("select count(*) from olven_pcp.ordem_producao where id_tabela_pcp = 10"
                                          " and gerada_ficha_tecnica = 1");
    dlg.setFallback(responde, [&](QDialog&) {
        ativa(*editor);
        if (!falhou(dlg, inicio)) editor->TabMateriaPrima->B_AtualizaMateriaPrima->click();
        if (editor->isVisible()) sair(*editor);
    });
    const test::FaultWalk materias = test::forEachFailingStatement(
        *DataModule_Library->Database1, dlg, [&] { lista->B_Altera->click(); },
        [&](const test::FailedRun& run) {
            // After a commit, exactly one raw material generated from the sheet exists, the one
            // added for material 1003.
            if (run.afterCommit) EXPECT_EQ(count(gerada), 1) << run;
            else EXPECT_EQ(test::changes(antes, test::snapshot(admin(), tabelas)), QStringList()) << run;
        },
        [&] {
            selecionaOrdem(10);
            inicio = dlg.messages().size();
        });
    EXPECT_GT(materias.interrupted, 5);
    EXPECT_EQ(count(gerada), 1);
    // Clears the fallback so no later code answers dialogs through it.
    dlg.setFallback({});
}

} // namespace
