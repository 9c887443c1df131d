// Ending production of orders from the scheduling list: the end date against the last production
// by the line's rule, what an end stores, the refusals of each order, the lot samples a market
// asks for, and an order ended by another session.
#include "fechamento_fixture.h"

#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheEncerramento.h"
#include "scheduling/TFechamentoOrdens.h"

#include <functional>
#include <optional>

using namespace pcp;
using test::FechamentoTest;

namespace {

const QString kConfirmaEncerrar = QStringLiteral("Deseja Encerrar a(s) Ordem(ns) de Produção? ");
const QString kPendentes = QStringLiteral(
    "ATENÇÃO! Operação não permitida! Coleta de Amostras pendentes, verifique o cadastro de Lotes de Separação");

class EncerramentoTest : public FechamentoTest {
protected:
    // The line's end-date rule and whether production takes the scheduled date.
    void regra(const char* valida, int igualProgramacao)
    {
        db().exec(QStringLiteral("UPDATE olven_pcp.linha_producao SET valida_data_encerramento_op = :v,"
                                 " data_producao_igual_program = :i WHERE id_linha_producao = 12"),
                  {{QStringLiteral("v"), QString::fromLatin1(valida)}, {QStringLiteral("i"), igualProgramacao}});
    }
    // An entry lot of the order produced `dias` days from today.
    void producao(qint64 ordem, int dias)
    {
        db().exec(QStringLiteral("INSERT INTO olven_pcp.lote_entrada (id_tabela_pcp, sequencial_produto, data_producao)"
                                 " VALUES (:o, 1, CAST(current_date AS timestamp) + make_interval(days => CAST(:d AS integer)) + interval '7 hours')"),
                  {{QStringLiteral("o"), ordem}, {QStringLiteral("d"), dias}});
    }

    // Ticks the orders and ends them: the question, the date dialog (its proposal checked when
    // given, the date changed when given), then what the walk shows.
    void encerra(std::initializer_list<qint64> ordens, const QDate& proposta = {}, const QDate& dia = {},
                 std::optional<bool> dataEditavel = {})
    {
        atualiza();
        marca(ordens);
        dlg.expectMessage(ui::MsgType::Confirmation, kConfirmaEncerrar, ui::mrYes);
        dlg.expectModal([=](QDialog& d) {
            auto& f = dynamic_cast<TF_ProgramacaoOrdemProducaoDetalheEncerramento&>(d);
            if (proposta.isValid()) {
                EXPECT_EQ(f.edtDataEncerramento->value(), proposta);
            }
            if (dataEditavel) {
                EXPECT_EQ(f.edtDataEncerramento->isEnabled(), *dataEditavel);
            }
            if (dia.isValid()) f.edtDataEncerramento->setValue(dia);
            f.B_Sair->click();
        });
    }
    void clica()
    {
        lista->B_Encerrar->click();
        dlg.verify();
    }

    QString encerramentoDe(qint64 id) { return QStringLiteral("(Encerramento) - Ordem de Produção: %1").arg(id); }
    QDate dataEncerramento(qint64 id)
    {
        return db().scalar(QStringLiteral("SELECT data_encerramento FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = :id"),
                           {{QStringLiteral("id"), id}})
            .toDateTime()
            .date();
    }

    // A market whose lots are sampled by these rules, a sales order of it, and an item of the
    // order for the pre-weighed product 1 serving it.
    void mercado(qint64 ordem, int primeira, int aleatoria, int ultima, int caixas)
    {
        db().exec(QStringLiteral(
                      "INSERT INTO olven_pec.destino_abate (id_destino_abate, sigla, descricao, utiliza_coleta_lote,"
                      "  coleta_primeira_caixa_lote, coleta_aleatoria_caixa_lote, coleta_ultima_caixa_lote, qtde_caixa_coleta_lote)"
                      " VALUES (:o, 'M' || :o, 'MERCADO ' || :o, 1, :p, :a, :u, :q);"),
                  {{QStringLiteral("o"), ordem},
                   {QStringLiteral("p"), primeira},
                   {QStringLiteral("a"), aleatoria},
                   {QStringLiteral("u"), ultima},
                   {QStringLiteral("q"), caixas}});
        db().exec(QStringLiteral("INSERT INTO olven_ven.ordem_venda (id_ordem_venda, codigo_empresa, descricao, id_destino_abate)"
                                 " VALUES (:o, 1, 'CONTRATO ' || :o, :o)"),
                  {{QStringLiteral("o"), ordem}});
        db().exec(QStringLiteral("INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto,"
                                 " id_ordem_venda) VALUES (:o, :o, 1, :o)"),
                  {{QStringLiteral("o"), ordem}});
    }
    // A separation lot and its labels, sequences from 1, the last one's sequence in each.
    void lote(qint64 id, double limite, const QList<double>& pesos, qint64 ordem)
    {
        db().exec(QStringLiteral("INSERT INTO olven_pcp.lote_separacao (id_lote_separacao, codigo_empresa, descricao,"
                                 " peso_limite_lote) VALUES (:id, 1, 'LOTE ' || :id, :limite)"),
                  {{QStringLiteral("id"), id}, {QStringLiteral("limite"), limite}});
        for (int i = 0; i < pesos.size(); ++i)
            db().exec(QStringLiteral("INSERT INTO olven_pcp.pre_etiqueta (id_pre_etiqueta, id_tabela_pcp, sequencial_produto,"
                                     " id_lote_separacao, sequencia_etiqueta, ultima_etiqueta_lote, peso_liquido)"
                                     " VALUES (:id * 1000 + :s, :o, 1, :id, :s, :u, :p)"),
                      {{QStringLiteral("id"), id},
                       {QStringLiteral("s"), i + 1},
                       {QStringLiteral("u"), int(pesos.size())},
                       {QStringLiteral("o"), ordem},
                       {QStringLiteral("p"), pesos[i]}});
    }
    // The sequences of a lot's labels chosen as samples by the end of production.
    QString amostrasAutomaticas(qint64 lote)
    {
        return db().scalar(QStringLiteral("SELECT string_agg(sequencia_etiqueta::text, ',' ORDER BY sequencia_etiqueta)"
                                          " FROM olven_pcp.pre_etiqueta WHERE id_lote_separacao = :l AND amostra = 'S'"
                                          " AND amostra_automatica = 1 AND amostra_setada_enc_op = 1"
                                          " AND user_separacao_amostra = :u AND data_separacao_amostra IS NOT NULL"),
                           {{QStringLiteral("l"), lote}, {QStringLiteral("u"), planejador()}})
            .toString();
    }
    QString situacaoLote(qint64 lote)
    {
        return db().scalar(QStringLiteral("SELECT situacao FROM olven_pcp.lote_separacao WHERE id_lote_separacao = :l"),
                           {{QStringLiteral("l"), lote}})
            .toString();
    }
};

} // namespace

// The end date against the order's last production: rule M refuses an earlier day, rule I a
// different one (none to compare with: any); the refused order is left as it was.
TEST_F(EncerramentoTest, TheEndDateFollowsTheLinesRule)
{
    ordem(101, "A");
    ordem(102, "A");
    ordem(103, "A");
    ordem(104, "A");
    producao(101, -1);
    producao(101, -3);
    producao(102, -1);
    producao(103, -1);
    abre();
    const QString ontem = hoje().addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
    struct Caso {
        const char* nome;
        const char* regra;
        int igualProgramacao;
        qint64 ordem;
        QDate proposta, dia;
        bool editavel;
        QString recusa; // empty: ended
    };
    const Caso casos[] = {
        {"M, before the last production", "M", 0, 101, hoje().addDays(-1), hoje().addDays(-2), true,
         QStringLiteral("A Data de Encerramento não pode ser Menor que a Última Produção desta Ordem de Produção --> ") + ontem},
        {"I, the scheduled day after the last production", "I", 1, 103, hoje(), {}, false,
         QStringLiteral("A Data de Encerramento não pode ser Diferente da Última Produção desta Ordem de Produção --> ") + ontem},
        {"M, after the last production", "M", 0, 102, hoje().addDays(-1), hoje(), true, {}},
        {"I, no production", "I", 0, 104, hoje(), {}, false, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        regra(c.regra, c.igualProgramacao);
        const QStringList linhas = auditoria();
        encerra({c.ordem}, c.proposta, c.dia, c.editavel);
        if (!c.recusa.isEmpty()) dlg.expectMessage(ui::MsgType::Error, c.recusa);
        clica();
        if (c.recusa.isEmpty()) {
            EXPECT_EQ(etapa(c.ordem), QStringLiteral("E"));
            EXPECT_EQ(dataEncerramento(c.ordem), c.dia.isValid() ? c.dia : c.proposta);
            EXPECT_EQ(auditoria(), linhas + QStringList{encerramentoDe(c.ordem)});
        } else {
            EXPECT_EQ(etapa(c.ordem), QStringLiteral("A"));
            EXPECT_EQ(auditoria(), linhas);
        }
    }
}

// An end concludes the items, stops the running history and the weighing, stores the row; the
// button keeps its caption.
TEST_F(EncerramentoTest, AnEndStoresTheOrderItsItemsAndItsHistory)
{
    ordem(201, "A");
    ordem(202, "A");
    db().execScript(QStringLiteral(
        "INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao) VALUES"
        "  (2011, 201, 1, 'A'), (2012, 201, 1, 'P'), (2013, 201, 1, 'C'), (2021, 202, 1, 'A');"
        "SELECT pkg_historico_horas_tabela_pcp.ativa_desativa(201, null, 'A');"
        "SELECT pkg_historico_horas_tabela_pcp.ativa_desativa(202, null, 'E');"));
    abre();
    const QString legenda = lista->B_Encerrar->text();
    encerra({201, 202}, hoje());
    clica();

    EXPECT_EQ(etapa(201), QStringLiteral("E"));
    EXPECT_EQ(etapa(202), QStringLiteral("E"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT string_agg(DISTINCT situacao, '') FROM olven_pcp.item_tabela_pcp")).toString(),
              QStringLiteral("C"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT string_agg(format('%s:%s:%s', id_tabela_pcp, situacao, usuario_fim), ','"
                                         " ORDER BY id_tabela_pcp) FROM olven_pcp.historico_horas_tabela_pcp"
                                         " WHERE data_fim IS NOT NULL"))
                  .toString(),
              QStringLiteral("201:P:%1,202:P:%1").arg(planejador()));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(201)")).toString(),
              QStringLiteral("Finalizada"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT sum(ativa_entrada + ativa_saida) FROM olven_pcp.tabela_pcp")).toInt(), 0);
    EXPECT_EQ(auditoria(), (QStringList{encerramentoDe(201), encerramentoDe(202)}));
    EXPECT_EQ(lista->B_Encerrar->text(), legenda);
    EXPECT_FALSE(shared().inTransaction());
    EXPECT_TRUE(lista->OPEncerrada(201));
}

// The toolbar's refusals, and the refusals of each order: those end nothing and the walk goes on
// with the next order.
TEST_F(EncerramentoTest, RefusalsOfTheToolbarAndOfEachOrder)
{
    ordem(301, "A");
    ordem(302, "E");
    ordem(303, "F");
    ordem(304, "A");
    ordem(305, "A");
    ordem(306, "A");
    db().execScript(QStringLiteral(
        "UPDATE olven_pcp.tabela_pcp SET situacao = 'W' WHERE id_tabela_pcp = 304;"
        "UPDATE olven_pcp.tabela_pcp SET data_finalizacao_consumo = current_date,"
        "  usuario_finalizacao_consumo = 'OUTRO' WHERE id_tabela_pcp = 305;"));
    abre();
    const QStringList antes = estado();

    struct Caso {
        std::initializer_list<qint64> ordens;
        QString mensagem;
    };
    for (const Caso& c : {Caso{{301, 302, 303}, QStringLiteral("Atenção! A(s) Ordem(ns) de Produção 303 já esta(ão) fechada(s). "
                                                               "Por favor, verifique!")},
                          Caso{{301, 302}, QStringLiteral("Atenção! A(s) Ordem(ns) de Produção 302 já esta(ão) encerrada(s). "
                                                          "Por favor, verifique!")},
                          Caso{{}, QStringLiteral("Atenção! É necessário selecionar ao menos uma O.P. para Encerrar!")}}) {
        atualiza();
        marca(c.ordens);
        dlg.expectMessage(ui::MsgType::Error, c.mensagem);
        clica();
    }
    EXPECT_EQ(test::changes(antes, estado()), QStringList());

    // Awaiting approval and finalized consumption are refused, 306 is ended.
    encerra({304, 305, 306}, hoje());
    dlg.expectMessage(ui::MsgType::Warning,
                      QStringLiteral("Não é possivel Encerrar/Reativar esta Ordem de Produção!\nO.P 304 aguardando aprovação!"));
    dlg.expectMessage(ui::MsgType::Warning, QStringLiteral("Não é possivel Encerrar/Reativar esta Ordem de Produção!\n"
                                                           "É Necessário Reabrir a Digitação dos Consumos!"));
    clica();
    EXPECT_EQ(dlg.messages()[dlg.messages().size() - 2].caption, QStringLiteral("Atenção"));
    EXPECT_EQ(etapa(304), QStringLiteral("W"));
    EXPECT_EQ(etapa(305), QStringLiteral("A"));
    EXPECT_EQ(etapa(306), QStringLiteral("E"));
    EXPECT_EQ(auditoria(), QStringList{encerramentoDe(306)});

    // A user who may not end orders ends none.
    db().exec(QStringLiteral("UPDATE olven_rh.funcionario SET encerrar_ordem_producao = 0"));
    lista->Q_Funcionario->close();
    lista->Q_Funcionario->open();
    encerra({301}, hoje());
    dlg.expectMessage(ui::MsgType::Warning, QStringLiteral("Não é possivel Encerrar/Reativar esta Ordem de Produção! Funcionário "
                                                           "sem permissão, verifique o Cadastro do Funcionário."));
    clica();
    EXPECT_EQ(etapa(301), QStringLiteral("A"));
    EXPECT_EQ(auditoria(), QStringList{encerramentoDe(306)});
    EXPECT_FALSE(lista->OPEncerrada(301));
    EXPECT_FALSE(lista->OPEncerrada(999));
}

// Another session ended the order after the list read it: the step says so, shows the order as
// stored and does nothing else.
TEST_F(EncerramentoTest, AnOrderEndedElsewhereIsShownAsStored)
{
    ordem(401, "A");
    db().exec(QStringLiteral("SELECT pkg_historico_horas_tabela_pcp.ativa_desativa(401, null, 'A')"));
    abre();
    marca({401});
    db().exec(QStringLiteral("UPDATE olven_pcp.tabela_pcp SET situacao = 'C', data_encerramento = '2026-02-01 10:30:00'"
                             " WHERE id_tabela_pcp = 401"));
    const QStringList antes = estado();
    lista->MainTable->cancel();
    ASSERT_TRUE(lista->MainTable->locate(QStringLiteral("ID_TABELA_PCP"), db::Variant(401)));
    dlg.expectMessage(ui::MsgType::Information,
                      QStringLiteral("Operação não permitida! A Ordem de Produção >> 401 << ja está encerrada. Por favor, verifique!"));
    EXPECT_TRUE(lista->EncerrarReabrirOP(401, hoje()));
    dlg.verify();
    EXPECT_EQ(lista->MainTable->fieldByName(QStringLiteral("DATA_ENCERRAMENTO")).asString(), QStringLiteral("01/02/2026 10:30:00"));
    EXPECT_EQ(lista->MainTable->fieldByName(QStringLiteral("SITUACAO")).asString(), QStringLiteral("C"));
    EXPECT_EQ(test::changes(antes, estado()), QStringList()) << "the history keeps running, the items as they were";
    EXPECT_EQ(auditoria(), QStringList());
    // The row takes further changes as the database holds it.
    db::Query* q = lista->MainTable;
    if (q->state() != db::Query::State::Edit) q->edit();
    q->fieldByName(QStringLiteral("DESCRICAO")).setAsString(QStringLiteral("ENCERRADA EM OUTRA SESSÃO"));
    q->post();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT descricao FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = 401")).toString(),
              QStringLiteral("ENCERRADA EM OUTRA SESSÃO"));
}

// The samples a market's lot rules choose. First and last box, three random boxes, a lot of
// 1000: a step of 250, the random samples on the first labels whose running weight reaches 250,
// 500 and 750. One random box alone divides the lot by 1. Weights are rounded half to even.
// The new samples are not collected yet: the end stops, the lots wait for them; collected, the
// order ends and the lots are finished.
TEST_F(EncerramentoTest, LotSamplesByTheMarketsRules)
{
    struct Caso {
        const char* nome;
        int primeira, aleatoria, ultima, caixas;
        double limite;
        QList<double> pesos;
        QString amostras;
    };
    const Caso casos[] = {
        {"first, last and three random boxes", 1, 1, 1, 3, 1000, QList<double>(10, 100.0), QStringLiteral("1,3,5,8,10")},
        {"one random box alone", 0, 1, 0, 1, 300, {124.5, 175, 10, 500}, QStringLiteral("3,4")},
        {"first and last box only", 1, 0, 1, 0, 1000, {10, 20, 30}, QStringLiteral("1,3")},
    };
    qint64 ordemId = 500;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ++ordemId;
        ordem(ordemId, "A");
        mercado(ordemId, c.primeira, c.aleatoria, c.ultima, c.caixas);
        lote(ordemId, c.limite, c.pesos, ordemId);
        if (!lista) abre();

        encerra({ordemId}, hoje());
        dlg.expectMessage(ui::MsgType::Error, kPendentes);
        clica();
        EXPECT_EQ(amostrasAutomaticas(ordemId), c.amostras);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT string_agg(sequencia_etiqueta || ':' || ultima_etiqueta_lote, ','"
                                             " ORDER BY sequencia_etiqueta) FROM olven_pcp.pre_etiqueta"
                                             " WHERE id_lote_separacao = :l AND sequencia_etiqueta >= :n"),
                              {{QStringLiteral("l"), ordemId}, {QStringLiteral("n"), int(c.pesos.size()) - 1}})
                      .toString(),
                  QStringLiteral("%1:%2,%2:1").arg(c.pesos.size() - 1).arg(c.pesos.size()))
            << "the last label's mark goes to 1";
        EXPECT_EQ(situacaoLote(ordemId), QStringLiteral("I"));
        EXPECT_EQ(etapa(ordemId), QStringLiteral("A"));

        db().exec(QStringLiteral("UPDATE olven_pcp.pre_etiqueta SET data_coleta_amostra = localtimestamp(0)"
                                 " WHERE amostra = 'S' AND id_tabela_pcp = :o"),
                  {{QStringLiteral("o"), ordemId}});
        encerra({ordemId}, hoje());
        clica();
        EXPECT_EQ(etapa(ordemId), QStringLiteral("E"));
        EXPECT_EQ(situacaoLote(ordemId), QStringLiteral("F"));
        EXPECT_EQ(amostrasAutomaticas(ordemId), c.amostras) << "no further sample";
    }
}

// A sample pending in one lot: that lot waits ('I'), the order's other lots stay open ('A'),
// the order is not ended and the walk stops there; the sample marks stay.
TEST_F(EncerramentoTest, PendingSamplesStopTheWalk)
{
    ordem(601, "A");
    ordem(602, "A");
    mercado(601, 0, 0, 0, 0);
    lote(61, 1000, {100, 100}, 601);
    lote(62, 1000, {100, 100}, 601);
    db().execScript(QStringLiteral(
        "UPDATE olven_pcp.pre_etiqueta SET amostra = 'S' WHERE id_pre_etiqueta = 61002;"
        "UPDATE olven_pcp.pre_etiqueta SET amostra = 'S', data_coleta_amostra = localtimestamp(0) WHERE id_pre_etiqueta = 62001;"
        "UPDATE olven_pcp.lote_separacao SET situacao = 'F' WHERE id_lote_separacao = 62;"));
    abre();
    encerra({601, 602}, hoje());
    dlg.expectMessage(ui::MsgType::Error, kPendentes);
    clica();
    EXPECT_EQ(situacaoLote(61), QStringLiteral("I"));
    EXPECT_EQ(situacaoLote(62), QStringLiteral("A"));
    EXPECT_EQ(etapa(601), QStringLiteral("A"));
    EXPECT_EQ(etapa(602), QStringLiteral("A")) << "the walk ended";
    EXPECT_EQ(auditoria(), QStringList());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM olven_pcp.pre_etiqueta WHERE ultima_etiqueta_lote = 1")).toInt(), 2);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM olven.clausula_in_dados WHERE chave = 11")).toInt(), 2);
}

// On a line that closes production in elaboration the end recomputes the inputs of the order's
// latest closing record; a reclassification order recomputes its whole consumption.
TEST_F(EncerramentoTest, TheEndRecomputesTheTechnicalSheet)
{
    ordem(701, "A");
    ordem(702, "A");
    db().execScript(QStringLiteral(
        "UPDATE olven_pcp.tabela_pcp SET operacao = 'C' WHERE id_tabela_pcp = 702;"
        "UPDATE olven_pcp.linha_producao SET permite_fechar_op_elaboracao = 1 WHERE id_linha_producao = 12;"
        "INSERT INTO olven_pcp.tabela_pcp_encerramento (id_tabela_pcp_encerramento, id_tabela_pcp, data_encerramento,"
        "  tipo_encerramento) VALUES (71, 701, current_date, 'E');"));
    abre();
    test::StatementLog log(shared());
    encerra({701, 702}, hoje());
    clica();
    EXPECT_EQ(etapa(701), QStringLiteral("E"));
    EXPECT_EQ(etapa(702), QStringLiteral("E"));
    EXPECT_EQ(log.count(QStringLiteral("PKG_TABELA_PCP.CALC_FICHA_TECNICA_CONSUM_PARC")), 1);
    EXPECT_EQ(log.count(QStringLiteral("PKG_TABELA_PCP.CALC_FICHA_TECNICA_CONSUMIDO")), 1);
}

// The step as the order editor uses it: its check first, then its writes inside the editor's
// own transaction, which decides whether they stay. Reactivation gives the order and its items
// back their activity.
TEST_F(EncerramentoTest, TheStepJoinsAnOpenTransactionAndReactivates)
{
    ordem(801, "A");
    db().exec(QStringLiteral("INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto)"
                             " VALUES (8011, 801, 1)"));
    abre();
    corrente(801);
    TFechamentoOrdens& passo = *lista->FechamentoOrdens;
    db::Query* q = lista->MainTable;
    auto encerraNaTransacao = [&](bool confirma) {
        ASSERT_EQ(passo.verificaEncerramento(QStringLiteral("E")), TFechamentoOrdens::Passo::Feito);
        passo.gravaLogEncerramento(QStringLiteral("E"));
        shared().startTransaction();
        if (q->state() != db::Query::State::Edit) q->edit();
        q->fieldByName(QStringLiteral("DATA_ENCERRAMENTO")).setAsString(hoje().toString(QStringLiteral("dd/MM/yyyy")) +
                                                                       QStringLiteral(" 00:00:00"));
        passo.gravaEncerramento(QStringLiteral("E"), lista->B_Encerrar);
        EXPECT_TRUE(shared().inTransaction()) << "nothing committed by the step";
        if (confirma) shared().commit();
        else shared().rollback();
    };
    encerraNaTransacao(false);
    EXPECT_EQ(etapa(801), QStringLiteral("A"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT situacao FROM olven_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 8011")).toString(),
              QStringLiteral("A"));

    atualiza();
    corrente(801);
    encerraNaTransacao(true);
    EXPECT_EQ(etapa(801), QStringLiteral("E"));
    EXPECT_EQ(lista->B_Encerrar->text(), QStringLiteral("&Reativar Produção"));

    atualiza();
    corrente(801);
    EXPECT_TRUE(lista->encerrarReatiavarOP(QStringLiteral("R"), lista->B_Encerrar));
    EXPECT_EQ(etapa(801), QStringLiteral("A"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT situacao FROM olven_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 8011")).toString(),
              QStringLiteral("A"));
    EXPECT_EQ(lista->B_Encerrar->text(), QStringLiteral("&Encerrar Produção"));
    EXPECT_EQ(q->state(), db::Query::State::Edit) << "left in edit";
    EXPECT_EQ(auditoria(), (QStringList{encerramentoDe(801), encerramentoDe(801),
                                        QStringLiteral("(Reativação) - Ordem de Produção: 801")}));
}
