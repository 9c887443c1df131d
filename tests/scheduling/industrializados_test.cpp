// The industrialized tab's boxes: starting and stopping the weighing of entries ("Ent") and exits
// ("Saí") of the marked orders with the flow checks between the steps of a line, and the shift
// boxes. Line 12 runs process 1 (Corte) and then process 2 (Embalagem); every order has one item
// of product 1 on process 1.

#include "fechamento_fixture.h"

#include "dialogs/TF_ControleProducaoMotivo.h"
#include "scheduling/TAbaIndustrializados.h"
#include "scheduling/TLiberacaoAtivacao.h"

namespace pcp::test {
namespace {

// The texts are compared exactly with what the dialog shows, so any change of wording must be made
// here too.
const QString kNaoLiberada = QStringLiteral("Atenção! Não foi possível ativar, essa Ordem de Produção ainda não foi liberada!");
const QString kNaoSelecionada = QStringLiteral("Atenção! Está OP não esta selecionada. Por favor, verifique!");
const QString kDesativarEntrada =
    QStringLiteral("Atenção! Somente é possivel desativar a Entrada da Produção das OPs que estejam Ativas!");
const QString kAtivarEntrada =
    QStringLiteral("Atenção! Somente é possivel ativar a Entrada da Produção das OPs que estejam Programadas ou Desativadas!");
const QString kAtivarSaida =
    QStringLiteral("Atenção! Somente é possivel ativar a Saída da Produção das OPs que estejam Programadas ou Desativadas!");

// The fixture builds line-12 orders, switches sides as another station would, and drives the tab's
// handlers. It reads back what is stored rather than what the list shows.
class IndustrializadosTest : public FechamentoTest {
protected:
    // A released (or not) active order of line 12 on `dia` (default today) with its item.
    void op(qint64 id, int liberado = 1, const QDate& dia = {}, const char* situacao = "A")
    {
        // An invalid dia falls back to hoje(). The order's number is also passed as its fourth
        // argument.
        Order o = test::ordem(id, 12, dia.isValid() ? dia : hoje(), int(id));
        o.liberado = liberado;
        o.situacao = QString::fromLatin1(situacao);
        addOrder(db(), o);
        // The item's id is the order number times ten, so order 201 gets item 2010. The item has
        // product 1, process 1 and quantity 10.
        db().exec(QStringLiteral("INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto,"
                                 " id_processo, quantidade_produzir) VALUES (:i, :id, 1, 1, 10)"),
                  {{QStringLiteral("i"), id * 10}, {QStringLiteral("id"), id}});
    }
    // Switches a side of an order as another station would ('E', 'S', 'A', 'P').
    void historico(qint64 id, const char* lado)
    {
        // Writes through the package with reason 'outro' and bypasses the list. Any list already
        // open then holds data older than the stored data, as test 361 relies on.
        db().exec(QStringLiteral("SELECT pkg_historico_horas_tabela_pcp.ativa_desativa(:id, 'outro', :l)"),
                  {{QStringLiteral("id"), id}, {QStringLiteral("l"), QString::fromLatin1(lado)}});
    }
    // "<ativa_entrada><ativa_saida>" as stored.
    QString estado(qint64 id)
    {
        // The result reads, for example, "10" for an entry running with the exit stopped, and "00"
        // for neither side running.
        return db().scalar(QStringLiteral("SELECT concat(ativa_entrada, ativa_saida) FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = :id"),
                           {{QStringLiteral("id"), id}})
            .toString();
    }
    // Clicks a box of order `id`'s row through the grid (the box's own edit).
    void clica(const char* campo, qint64 id, int valor)
    {
        db::Query* q = lista->MainTable;
        // The lookup requires TABELA_MAE 0, so a mother row that shares the number, as in test
        // 636, is never clicked.
        const int row = q->findRow(QStringLiteral("ID_TABELA_PCP;TABELA_MAE"), {db::Variant(id), db::Variant(0)});
        // An ASSERT inside a helper returns only from the helper, so the calling test goes on.
        ASSERT_GE(row, 0) << id;
        db::QueryModel* m = lista->cxGrid2DBBandedTableView1->model();
        const QModelIndex idx = m->index(row, m->columnOfField(QString::fromLatin1(campo)));
        // Setting the check state through the grid's model follows the same path as a user's click
        // on the box.
        m->setData(idx, valor ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
    // The handler gets only the new value. valor_ is evaluated as the argument, so MainTable is
    // moved onto the order's row before the handler runs.
    void entrada(qint64 id, int valor) { lista->AbaIndustrializados->cxGrid2DBBandedTableView1Column6PropertiesEditValueChanged(valor_(id, valor)); }
    void saida(qint64 id, int valor) { lista->AbaIndustrializados->cxGrid2DBBandedTableView1Column7PropertiesEditValueChanged(valor_(id, valor)); }
    db::Variant valor_(qint64 id, int valor)
    {
        // A failed locate is only reported, so the handler would then act on whatever row was
        // current.
        EXPECT_TRUE(lista->MainTable->locate(QStringLiteral("ID_TABELA_PCP;TABELA_MAE"), {db::Variant(id), db::Variant(0)}));
        return db::Variant(valor);
    }
    // The stop-reason dialog answers with reason `indice`, or is left without one.
    void motivo(bool confirma, int indice = 2)
    {
        // Queues the answer for the next modal dialog, which must be the stop-reason one. Index 2
        // is the reason that test 385 expects as "Parada para Manutenção".
        dlg.expectModal([confirma, indice](QDialog& d) {
            auto& m = dynamic_cast<TF_ControleProducaoMotivo&>(d);
            if (confirma) {
                m.ComboBox1->setCurrentIndex(indice);
                m.B_Confirmar2->click();
            } else {
                m.B_Sair->click();
            }
        });
    }
    QString motivos()
    {
        // Only the P rows are listed, ordered by order number, as "id:reason" joined by commas.
        return db().scalar(QStringLiteral("SELECT string_agg(concat(id_tabela_pcp, ':', motivo_parada), ',' ORDER BY id_tabela_pcp)"
                                          " FROM olven_pcp.historico_horas_tabela_pcp WHERE situacao = 'P'"))
            .toString();
    }
};

// Each case creates two new orders. Case 1 gets 101 and 102, case 2 gets 103 and 104, and so on.
// The first order of each pair is the one clicked.
TEST_F(IndustrializadosTest, EntryGatesRefuseAndChangeNothing)
{
    struct Caso {
        const char* nome;
        int liberado;
        bool marca;
        bool outraAtiva; // the other marked order's entry runs
        int valor;
        QString mensagem;
    } casos[] = {
        {"unreleased, marked", 0, true, false, 1, kNaoLiberada},
        {"unreleased, unmarked", 0, false, false, 1, kNaoLiberada},
        {"released, unmarked", 1, false, false, 1, kNaoSelecionada},
        {"mixed states, start", 1, true, true, 1, kAtivarEntrada},
        {"mixed states, stop", 1, true, true, 0, kDesativarEntrada},
    };
    qint64 id = 100;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        op(++id, c.liberado);
        const qint64 outra = ++id;
        op(outra);
        // With the other marked order's entry running, the marked set mixes "10" and "00". Both
        // starting and stopping are then refused.
        if (c.outraAtiva) historico(outra, "E");
        // Only the first case opens the list. Later cases read it again so that their new orders
        // appear.
        if (!lista) abre();
        else atualiza();
        if (c.marca) marca({id - 1, outra});
        dlg.expectMessage(ui::MsgType::Error, c.mensagem);
        entrada(id - 1, c.valor);
        dlg.verify();
        // Nothing was switched: the clicked order stays "00" and the other one keeps its state.
        EXPECT_EQ(estado(id - 1), QStringLiteral("00"));
        EXPECT_EQ(estado(outra), c.outraAtiva ? QStringLiteral("10") : QStringLiteral("00"));
        // The list was read again: nothing stays marked.
        EXPECT_TRUE(lista->OPsSelecionadas.isEmpty());
        // After the refusal the list is positioned back on the clicked order.
        EXPECT_EQ(atual(), id - 1);
    }
}

// Order 203 is created with situacao W, so the walk must skip it.
TEST_F(IndustrializadosTest, EntryStartsMarkedOrdersSkippingAwaitingApprovalAndThoseSwitchedMeanwhile)
{
    op(201);
    op(202);
    op(203, 1, {}, "W"); // awaiting approval
    op(204);
    abre();
    marca({201, 202, 203, 204});
    // Another station starts 202 after the list was read: it is not switched back.
    historico(202, "E");
    clica("ATIVA_ENTRADA", 201, 1);
    dlg.verify();
    EXPECT_EQ(estado(201), QStringLiteral("10"));
    // Order 202 is already "10" and has one history row, so the walk did not toggle it a second
    // time.
    EXPECT_EQ(estado(202), QStringLiteral("10"));
    EXPECT_EQ(estado(203), QStringLiteral("00"));
    EXPECT_EQ(estado(204), QStringLiteral("10"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM olven_pcp.historico_horas_tabela_pcp WHERE id_tabela_pcp = 202")).toInt(), 1);
    // The list shows what is stored, back on the clicked order, nothing marked.
    EXPECT_EQ(atual(), 201);
    EXPECT_EQ(lista->MainTable->fieldByName(QStringLiteral("ATIVA_ENTRADA")).asInteger(), 1);
    EXPECT_TRUE(lista->OPsSelecionadas.isEmpty());
    // The walk leaves no transaction open on the shared connection.
    EXPECT_FALSE(shared().inTransaction());
}

TEST_F(IndustrializadosTest, StoppingEntriesAsksOneReasonOrStopsNothingWhenRefused)
{
    op(301);
    op(302);
    op(303);
    for (const qint64 id : {301, 302, 303}) historico(id, "E");
    abre();
    // Refused: that order and the following ones keep running.
    marca({301, 302, 303});
    // Leaving the reason dialog without a reason stops nothing, including order 301.
    motivo(false);
    entrada(302, 0);
    dlg.verify();
    EXPECT_EQ(estado(301), QStringLiteral("10"));
    EXPECT_EQ(estado(302), QStringLiteral("10"));
    EXPECT_EQ(estado(303), QStringLiteral("10"));
    // Confirmed: one reason for all.
    marca({301, 302, 303});
    // One dialog answer serves all three orders. motivos shows the same reason stored on each P
    // row.
    motivo(true, 2);
    entrada(302, 0);
    dlg.verify();
    for (const qint64 id : {301, 302, 303}) EXPECT_EQ(estado(id), QStringLiteral("00")) << id;
    EXPECT_EQ(motivos(), QStringLiteral("301:Parada para Manutenção,302:Parada para Manutenção,303:Parada para Manutenção"));
}

TEST_F(IndustrializadosTest, StoppingAnExitWhoseEntryRunsNeedsNoReason)
{
    op(401);
    // A starts both sides, so order 401 reads "11" before the click.
    historico(401, "A");
    abre();
    marca({401});
    // No dialog is queued and verify passes. Stopping the exit while the entry runs asked for
    // nothing and left "10".
    saida(401, 0);
    dlg.verify();
    EXPECT_EQ(estado(401), QStringLiteral("10"));
}

TEST_F(IndustrializadosTest, RawMaterialWarningEndsTheEntryWalk)
{
    // This raw-material check is switched on for company 1 only.
    db().exec(QStringLiteral("UPDATE olven_pcp.parametros SET localiza_materia_prima_desossa = 1 WHERE codigo_empresa = 1"));
    op(501);
    op(502);
    // Order 509 (origin P) weighs in product 1 today, which 502 takes too.
    Order o = test::ordem(509, 12, hoje(), 9);
    o.liberado = 1;
    o.origem = QStringLiteral("P");
    o.descricao = QStringLiteral("DESOSSA");
    addOrder(db(), o);
    db().exec(QStringLiteral("INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, id_processo)"
                             " VALUES (5090, 509, 1, 1)"));
    // Both 509 and 502 take product 1 on today's date. Once 509's entry runs, 502 may not start
    // its own.
    db().exec(QStringLiteral("INSERT INTO olven_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, sequencial_produto, data)"
                             " VALUES (1, 509, 1, CAST(current_date AS timestamp)), (2, 502, 1, CAST(current_date AS timestamp))"));
    historico(509, "E");
    abre();
    marca({501, 502});
    dlg.expectMessage(ui::MsgType::Warning,
                      QStringLiteral("Operação não Permitida! Existem mais de uma OP Ativa para a Matéria-Prima \r"
                                     "O.P: 509 - DESOSSA, Matéria-Prima: PICANHA"));
    // The warning comes when the walk reaches 502. The walk ends there, after 501 has already
    // started.
    entrada(501, 1);
    dlg.verify();
    // 501 came first and stays started; 502 was not.
    EXPECT_EQ(estado(501), QStringLiteral("10"));
    EXPECT_EQ(estado(502), QStringLiteral("00"));
    EXPECT_EQ(atual(), 501);
}

TEST_F(IndustrializadosTest, ExitNextStepChecks)
{
    // Process 2 weighs its entries automatically.
    db().exec(QStringLiteral("UPDATE olven_pcp.linha_producao_processo SET pesagem_entrada = 'A' WHERE id_linha_producao = 12 AND id_processo = 2"));
    // Product 2 exists so that case 2 can give the next step an order that takes a different
    // product.
    db().exec(QStringLiteral("INSERT INTO olven_ven.produto (sequencial_produto, codigo_produto, descricao) VALUES (2, '2', 'ALCATRA')"));
    const QString semEntrada = QStringLiteral("Atenção!  Não possui uma O.P ativa de entrada da produção com o processo: Embalagem com a data de "
                                              "Programação maior ou igual: %1!")
                                   .arg(hoje().toString(QStringLiteral("dd/MM/yyyy")));
    const QString semProduto = QStringLiteral("Atenção! A Produção de 1 - PICANHA gera consumo automático no processo de Embalagem, não foi "
                                              "localizado este produto cadastrado como Matéria-Prima!");
    const QString duasOPs = QStringLiteral("Atenção! A Produção de 1 - PICANHA gera consumo automático no processo de Embalagem, e foram "
                                           "localizados mais de uma O.P ativa (OP 611,OP 612)!");
    struct Caso {
        const char* nome;
        std::vector<std::pair<qint64, int>> proximas; // entry-running orders of process 2 and the product they take
        QString mensagem;
    } casos[] = {
        {"no entry-running order of the next step", {}, semEntrada},
        {"the product is no raw material there", {{611, 2}}, semProduto},
        {"two entry-running orders take it", {{611, 1}, {612, 1}}, duasOPs},
    };
    int mp = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        db().exec(QStringLiteral("DELETE FROM olven_pcp.ordem_producao"));
        // The ordem_producao rows were just deleted, so each case sees only its own links. mp
        // keeps growing and never reuses an id.
        for (const auto& [id, produto] : c.proximas) {
            // Order 611 is created and started only once. Case 3 reuses it from case 2 and adds
            // 612.
            if (db().scalar(QStringLiteral("SELECT count(*) FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = :id"), {{QStringLiteral("id"), id}}).toInt() == 0) {
                op(id);
                historico(id, "E");
            }
            db().exec(QStringLiteral("INSERT INTO olven_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, sequencial_produto, id_processo)"
                                     " VALUES (:mp, :id, :p, 2)"),
                      {{QStringLiteral("mp"), ++mp}, {QStringLiteral("id"), id}, {QStringLiteral("p"), produto}});
        }
        // Order 601 is created together with the first opening of the list. Later cases read the
        // list again.
        if (!lista) {
            op(601);
            abre();
        } else {
            atualiza();
        }
        marca({601});
        dlg.expectMessage(ui::MsgType::Error, c.mensagem);
        saida(601, 1);
        dlg.verify();
        // The refusal leaves the stored flag and the list's flag both at 0.
        EXPECT_EQ(estado(601), QStringLiteral("00"));
        EXPECT_EQ(lista->MainTable->fieldByName(QStringLiteral("ATIVA_SAIDA")).asInteger(), 0);
    }
}

TEST_F(IndustrializadosTest, ExitRefusedWhileEarlierOrdersAreOpen)
{
    // Orders 701 and 702 are released, open and programmed before today, so they block the exit of
    // 710. Order 703 is left out of the message because it is not released.
    op(701, 1, hoje().addDays(-2));
    op(702, 1, hoje().addDays(-1));
    op(703, 0, hoje().addDays(-1)); // not released: does not count
    op(710);
    abre();
    marca({710});
    dlg.expectMessage(ui::MsgType::Error, QStringLiteral("Não é possível ativar a OP pois existem OPs não finalizadas: 701, 702."));
    saida(710, 1);
    dlg.verify();
    EXPECT_EQ(estado(710), QStringLiteral("00"));
}

TEST_F(IndustrializadosTest, ExitDestinationChecksAndLink)
{
    // Order 801's item feeds line 10 (DESOSSA UM), process 2 (Embalagem), automatically.
    op(801);
    db().exec(QStringLiteral("UPDATE olven_pcp.item_tabela_pcp SET gera_consumo_auto_op_destino = 1, id_linha_producao_destino = 10,"
                             " id_processo_destino = 2 WHERE id_tabela_pcp = 801"));
    // A destination order of line 10 with an item of process 2 on `dia`, its entry running or not,
    // taking product 1 as raw material or not.
    int mp = 0;
    auto destino = [&](qint64 id, const QDate& dia, bool entrada, bool materiaPrima) {
        Order o = test::ordem(id, 10, dia, 1);
        o.liberado = 1;
        addOrder(db(), o);
        db().exec(QStringLiteral("INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, id_processo)"
                                 " VALUES (:i, :id, 1, 2)"),
                  {{QStringLiteral("i"), id * 10}, {QStringLiteral("id"), id}});
        if (entrada) historico(id, "E");
        if (materiaPrima)
            db().exec(QStringLiteral("INSERT INTO olven_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, sequencial_produto)"
                                     " VALUES (:mp, :id, 1)"),
                      {{QStringLiteral("mp"), 900 + ++mp}, {QStringLiteral("id"), id}});
    };
    const QString dia = hoje().toString(QStringLiteral("dd/MM/yyyy"));
    const QString semDestino = QStringLiteral("Atenção! É preciso existir OP com Entrada ativada para a Linha de Produção: DESOSSA UM e "
                                              "Processo: Embalagem na Data de Programação: %1!").arg(dia);
    // Removes the line-10 orders so that each case starts without destinations. The number 811 can
    // then be reused.
    auto limpa = [&] {
        db().exec(QStringLiteral("DELETE FROM olven_pcp.tabela_pcp WHERE id_linha_producao = 10"));
    };
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        QString mensagem;
    } casos[] = {
        {"none", [] {}, semDestino},
        {"one stopped", [&] { destino(811, hoje(), false, true); }, semDestino},
        {"two running",
         [&] {
             destino(811, hoje(), true, true);
             destino(812, hoje(), true, true);
         },
         QStringLiteral("Atenção! Existe mais de uma OP com Entrada ativada para a Linha de Produção: DESOSSA UM e Processo: Embalagem na "
                        "Data de Programação: %1!").arg(dia)},
        {"another date", [&] { destino(811, hoje().addDays(1), true, true); },
         QStringLiteral("Atenção! A OP 811 da Linha de Produção DESOSSA UM e Processo Embalagem não está com Data Programação igual a %1").arg(dia)},
        {"missing raw material", [&] { destino(811, hoje(), true, false); },
         QStringLiteral("Atenção! O Produto 1 - PICANHA não está cadastrado como Matéria-Prima na OP 811 da Linha de Produção DESOSSA UM e "
                        "Processo Embalagem")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        limpa();
        c.prepara();
        if (!lista) abre();
        else atualiza();
        marca({801});
        dlg.expectMessage(ui::MsgType::Error, c.mensagem);
        saida(801, 1);
        dlg.verify();
        EXPECT_EQ(estado(801), QStringLiteral("00"));
        // A refused exit does not link the item to any raw material of the destination.
        EXPECT_TRUE(db().scalar(QStringLiteral("SELECT id_ordem_producao_processo FROM olven_pcp.item_tabela_pcp WHERE id_tabela_pcp = 801")).isNull());
    }
    // It passes: the item takes the destination's raw material and the exit starts, together.
    limpa();
    destino(811, hoje(), true, true);
    atualiza();
    marca({801});
    saida(801, 1);
    dlg.verify();
    EXPECT_EQ(estado(801), QStringLiteral("01"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT id_ordem_producao_processo FROM olven_pcp.item_tabela_pcp WHERE id_tabela_pcp = 801")).toInt(),
              900 + mp);
    EXPECT_FALSE(shared().inTransaction());
}

TEST_F(IndustrializadosTest, ShiftBoxesSetMarkedOpenOrdersTheirItemsAndRawMaterials)
{
    op(901);
    op(902);
    op(903);
    ordem(904, "E"); // ended: skipped
    db().exec(QStringLiteral("INSERT INTO olven_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, sequencial_produto) VALUES"
                             " (1, 901, 1), (2, 902, 1), (3, 903, 1)"));
    // turnos gives "order/items/raw materials". For example, "1/1/1" means the flag is set on the
    // order, its item and its ordem_producao row.
    auto turnos = [this](qint64 id) {
        return db().scalar(QStringLiteral("SELECT concat(t.turno2, '/', (SELECT string_agg(concat(i.turno2), '') FROM olven_pcp.item_tabela_pcp i"
                                          " WHERE i.id_tabela_pcp = t.id_tabela_pcp), '/', (SELECT string_agg(concat(o.turno2), '')"
                                          " FROM olven_pcp.ordem_producao o WHERE o.id_tabela_pcp = t.id_tabela_pcp))"
                                          " FROM olven_pcp.tabela_pcp t WHERE t.id_tabela_pcp = :id"),
                           {{QStringLiteral("id"), id}})
            .toString();
    };
    abre();
    // Nothing marked: nothing happens, not even to the clicked row.
    clica("TURNO2", 903, 1);
    EXPECT_EQ(turnos(903), QStringLiteral("0/0/0"));
    // The clicked row is not marked: it keeps its value; the marked ones take the clicked value.
    marca({901, 902, 904});
    clica("TURNO2", 903, 1);
    dlg.verify();
    EXPECT_EQ(turnos(901), QStringLiteral("1/1/1"));
    EXPECT_EQ(turnos(902), QStringLiteral("1/1/1"));
    EXPECT_EQ(turnos(903), QStringLiteral("0/0/0"));
    // The ended order 904 keeps 0 even though it was marked.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT concat(turno2) FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = 904")).toString(),
              QStringLiteral("0"));
    // The marks stay; the list shows the stored flags.
    int marcadas = 0;
    for (int r = 0; r < lista->MainTable->rowCount(); ++r)
        marcadas += lista->MainTable->valueAt(r, lista->MainTable->fieldIndex(QStringLiteral("SELECIONADO"))).toInt();
    // Unlike the entry and exit walks, the shift walk keeps all three marks.
    EXPECT_EQ(marcadas, 3);
    EXPECT_EQ(atual(), 903);
    EXPECT_FALSE(shared().inTransaction());

    // A failure on the second order undoes the first one too.
    db().execScript(QStringLiteral(R"SQL(
CREATE FUNCTION olven_pcp.falha_turno() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN RAISE EXCEPTION 'falha simulada'; END $$;
CREATE TRIGGER falha_turno BEFORE UPDATE ON olven_pcp.ordem_producao FOR EACH ROW WHEN (NEW.id_tabela_pcp = 902)
  EXECUTE FUNCTION olven_pcp.falha_turno();
)SQL"));
    // The exception reaches the caller. Order 901 is back at "1/1/1", so both orders were undone
    // together, and no transaction stays open.
    EXPECT_ANY_THROW(lista->AbaIndustrializados->TurnoPropertiesEditValueChanged(2, valor_(901, 0)));
    EXPECT_EQ(turnos(901), QStringLiteral("1/1/1"));
    EXPECT_EQ(turnos(902), QStringLiteral("1/1/1"));
    EXPECT_FALSE(shared().inTransaction());
}

TEST_F(IndustrializadosTest, EndedAndMotherRowsAreNotEditable)
{
    op(951);
    ordem(952, "E");
    // The mother row has the same number as order 951 and differs only in TABELA_MAE.
    addMother(db(), 951, 12, hoje()); // a mother order with the number of an order
    abre();
    db::Query* q = lista->MainTable;
    db::QueryModel* m = lista->cxGrid2DBBandedTableView1->model();
    const int ent = m->columnOfField(QStringLiteral("ATIVA_ENTRADA"));
    auto editavel = [&](qint64 id, int mae) {
        EXPECT_TRUE(q->locate(QStringLiteral("ID_TABELA_PCP;TABELA_MAE"), {db::Variant(id), db::Variant(mae)})) << id;
        // A box counts as editable when its cell carries the user-checkable flag.
        return bool(m->flags(m->index(q->currentRow(), ent)) & Qt::ItemIsUserCheckable);
    };
    EXPECT_TRUE(editavel(951, 0));
    EXPECT_FALSE(editavel(952, 0));
    EXPECT_FALSE(editavel(951, 1));
    // A click reaching a mother row touches nothing.
    lista->AbaIndustrializados->cxGrid2DBBandedTableView1Column6PropertiesEditValueChanged(db::Variant(1));
    dlg.verify();
    EXPECT_EQ(estado(951), QStringLiteral("00"));
}

TEST_F(IndustrializadosTest, CellFontColours)
{
    op(961, 0);
    op(962, 1);
    addMother(db(), 5, 12, hoje());
    abre();
    db::Query* q = lista->MainTable;
    auto cor = [&](qint64 id, int mae) {
        const int row = q->findRow(QStringLiteral("ID_TABELA_PCP;TABELA_MAE"), {db::Variant(id), db::Variant(mae)});
        EXPECT_GE(row, 0);
        return lista->AbaIndustrializados->cxGrid2DBBandedTableView1CustomDrawCell(db::RowView(*q, row), 0);
    };
    // An unreleased order is drawn gray, a released one keeps the default colour (an invalid
    // QColor), and a mother row is drawn orange.
    EXPECT_EQ(cor(961, 0), QColor(Qt::gray));
    EXPECT_FALSE(cor(962, 0).isValid());
    EXPECT_EQ(cor(5, 1), QColor(255, 143, 32));
}

TEST_F(IndustrializadosTest, LineWithoutShiftThreeShowsNoThirdColumn)
{
    // The shifts are 1, 2, 4 and 5 with no 3, so only the TURNO3 column is hidden.
    db().exec(QStringLiteral("INSERT INTO olven_pcp.turno_producao (id_turno_producao, descricao) VALUES"
                             " (1, 'MANHÃ'), (2, 'TARDE'), (4, 'MADRUGADA'), (5, 'EXTRA')"));
    op(971);
    abre();
    db::QueryModel* m = lista->cxGrid2DBBandedTableView1->model();
    auto visivel = [m](const char* campo) { return m->column(m->columnOfField(QString::fromLatin1(campo))).visible; };
    EXPECT_TRUE(visivel("TURNO1"));
    EXPECT_TRUE(visivel("TURNO2"));
    EXPECT_FALSE(visivel("TURNO3"));
    EXPECT_TRUE(visivel("TURNO4"));
}

TEST_F(IndustrializadosTest, HangingOrderExitSwitchesBothSidesInsideTheCallersTransaction)
{
    // This order has origin T and is loaded through AbreControleProducao, not through the grid.
    Order o = test::ordem(981, 12, hoje(), 1);
    o.liberado = 1;
    o.origem = QStringLiteral("T");
    addOrder(db(), o);
    abre();
    lista->LiberacaoAtivacao->AbreControleProducao(981);
    ASSERT_FALSE(lista->LiberacaoAtivacao->Q_ControleProducao->isEmpty());
    shared().startTransaction();
    // Inside the caller's transaction nothing is committed. After the rollback both sides are
    // still "00".
    lista->AtivaDesativaSaida(1, QString());
    EXPECT_TRUE(shared().inTransaction()) << "the caller commits";
    shared().rollback();
    EXPECT_EQ(estado(981), QStringLiteral("00"));
    // Without an outer transaction, the same call switches both sides and stores "11".
    lista->AtivaDesativaSaida(1, QString());
    EXPECT_EQ(estado(981), QStringLiteral("11"));
}

TEST_F(IndustrializadosTest, ExitWalkErrorIsShownAndTheListShowsWhatIsStored)
{
    op(991);
    op(992);
    abre();
    marca({991, 992});
    // The toggle of the second order fails on the server.
    db().execScript(QStringLiteral(R"SQL(
CREATE FUNCTION olven_pcp.falha_saida() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN RAISE EXCEPTION 'falha simulada'; END $$;
CREATE TRIGGER falha_saida BEFORE INSERT ON olven_pcp.historico_horas_tabela_pcp FOR EACH ROW
  WHEN (NEW.id_tabela_pcp = 992) EXECUTE FUNCTION olven_pcp.falha_saida();
)SQL"));
    // The server error reaches the caller as a DatabaseError. Order 991 keeps "01", so each
    // order's toggle stood on its own. The list is read again, positioned on 991 with nothing
    // marked.
    EXPECT_THROW(saida(991, 1), db::DatabaseError);
    // The first order's exit stays started; the second is as it was; the list was read again.
    EXPECT_EQ(estado(991), QStringLiteral("01"));
    EXPECT_EQ(estado(992), QStringLiteral("00"));
    EXPECT_FALSE(shared().inTransaction());
    EXPECT_EQ(atual(), 991);
    EXPECT_EQ(lista->MainTable->fieldByName(QStringLiteral("ATIVA_SAIDA")).asInteger(), 1);
    EXPECT_EQ(lista->MainTable->fieldByName(QStringLiteral("SELECIONADO")).asInteger(), 0);
}

} // namespace
} // namespace pcp::test
