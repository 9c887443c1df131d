// The order editor on the demo plant: tabs, commands and read-only state by line type, operation,
// origin, situation and release; the header's exit checks; saving through the list's statements.
#include "order/order_fixture.h"

#include "data/app_error.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "host/module.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheMateria.h"
#include "order/TAbaBeneficiamentoExterno.h"
#include "order/TAbaFechamento.h"
#include "order/TAbaInsumos.h"
#include "order/TAbaItensProduzir.h"
#include "order/TAbaSobras.h"
#include "order/TAbaMateriaPrima.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"
#include "platform/db/query_model.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"

#include <QApplication>
#include <QRadioButton>

#include <QSignalSpy>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "support/toolbar_check.h"

using namespace pcp;
using test::OrderEditorTest;
using test::campo;
using test::digita;

namespace {

QStringList nomes(const QList<QWidget*>& pages)
{
    QStringList out;
    for (QWidget* w : pages) out << w->objectName();
    return out;
}

QString abaAtual(TF_ProgramacaoOrdemProducaoDetalhe& f)
{
    return f.PageControl1->currentWidget() ? f.PageControl1->currentWidget()->objectName() : QString();
}

// The first column of every row of a search screen's query.
QStringList primeiraColuna(db::Query& q)
{
    QStringList out;
    for (q.first(); !q.eof(); q.next()) out << q.field(0).asString();
    return out;
}

QString textoAba(TF_ProgramacaoOrdemProducaoDetalhe& f, QWidget* page)
{
    return f.PageControl1->tabText(f.PageControl1->indexOf(page));
}

} // namespace

// One demo order of each line type and situation: the tabs it shows, in order, the one it opens
// on, and whether it may be changed.
struct Caso {
    qint64 ordem;
    const char* descricao;
    QStringList abas;
    const char* atual;
    bool editavel;
};

TEST_F(OrderEditorTest, TabsAndEditingByLineOperationOriginAndSituation)
{
    const QString raw = QStringLiteral("TabMateriaPrima"), items = QStringLiteral("TabItensProduzir"),
                  inputs = QStringLiteral("tbInsumos"), joint = QStringLiteral("tbOutrosInsumosConjunto"),
                  closing = QStringLiteral("tbFechamento"), leftovers = QStringLiteral("TabSobra"),
                  schedule = QStringLiteral("TabEscalaAbate"), external = QStringLiteral("tb_BeneficiamentoEx"),
                  mix = QStringLiteral("TabMixCorte");
    const Caso casos[] = {
        {10, "deboning, being typed", {raw, leftovers, items, inputs, closing}, "TabMateriaPrima", true},
        {7, "deboning, released and producing", {raw, leftovers, items, inputs, closing}, "TabMateriaPrima", false},
        {3, "deboning reclassification, ended", {raw, leftovers, items, inputs, closing}, "TabMateriaPrima", false},
        {13, "reprocessing awaiting approval", {raw, leftovers, items, inputs, closing}, "TabMateriaPrima", true},
        {14, "cancelled", {raw, leftovers, items, inputs, closing}, "TabMateriaPrima", false},
        {26, "slaughter and offal, being typed", {schedule, leftovers, items, inputs, closing}, "TabEscalaAbate", true},
        {34, "hanging carcasses, being typed", {raw, items, closing}, "TabMateriaPrima", true},
        {44, "sausages, being typed", {items, inputs, closing, leftovers}, "TabItensProduzir", true},
        {58, "industrialized, being typed", {items, leftovers, joint, closing}, "TabItensProduzir", true},
        {62, "external processing, released", {items, leftovers, external, inputs, closing}, "TabItensProduzir", false},
        {72, "deboning by mix of cuts", {mix, raw, items, inputs, closing}, "TabMixCorte", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        altera(c.ordem, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
            EXPECT_EQ(nomes(f.abasVisiveis()), c.abas) << "order " << c.ordem;
            EXPECT_EQ(abaAtual(f), QString::fromLatin1(c.atual));
            EXPECT_EQ(f.Panel1->isEnabled(), c.editavel);
            EXPECT_EQ(f.B_Grava->isEnabled(), c.editavel);
            EXPECT_EQ(f.B_Novo->isEnabled(), c.editavel);
            EXPECT_TRUE(f.B_Sair->isEnabled());
            EXPECT_FALSE(f.DBEdit6->isEnabled()) << "the line never changes here";
            EXPECT_FALSE(f.b_linha->isEnabled());
        });
        if (HasFatalFailure()) return;
    }
}

// The commands each situation allows, the release caption and the reprocessing memo.
TEST_F(OrderEditorTest, CommandsBySituationAndRelease)
{
    struct Esperado {
        qint64 ordem;
        const char* descricao;
        bool livre;           // items, raw materials, inputs... may change
        bool encerrar;        // end or reactivate production allowed
        const char* encerrarCaption;
        const char* liberar;
        bool justificativa;   // the reprocessing memo shows
        bool justificativaEditavel;
    };
    const Esperado casos[] = {
        {10, "typed", true, true, "&Encerrar Produção", "&Liberar OP", false, false},
        {7, "released, producing", false, true, "&Encerrar Produção", "&Desfazer Liberação", false, false},
        {8, "released, paused", false, false, "&Encerrar Produção", "&Desfazer Liberação", false, false},
        {5, "ended", false, true, "&Reativar Produção", "&Desfazer Liberação", false, false},
        {1, "closed", false, true, "&Reativar Produção", "&Desfazer Liberação", false, false},
        // A cancelled order or one awaiting approval leaves the (disabled) caption as it was.
        {14, "cancelled", false, false, nullptr, "&Liberar OP", false, false},
        {13, "reprocessing awaiting approval", true, false, nullptr, "&Liberar OP", true, true},
        {6, "reprocessing ended under the approval workflow", false, true, "&Reativar Produção", "&Desfazer Liberação",
         true, false},
    };
    for (const Esperado& c : casos) {
        SCOPED_TRACE(c.descricao);
        altera(c.ordem, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
            TAbaItensProduzir& itens = *f.TabItensProduzir;
            for (QObject* cmd : std::initializer_list<QObject*>{itens.b_excluiItem, itens.btnAlterarTara,
                                                                itens.b_imprime_etiqueta, f.tbInsumos->b_adicionarInsumo,
                                                                f.tbInsumos->b_excluirInsumo, f.tbInsumos->AdicionaInsumo1,
                                                                f.TabSobra->btnAdicionaSobra,
                                                                f.tb_BeneficiamentoEx->btnAdicionaRemessa, f.TabMateriaPrima->B_AtualizaMateriaPrima})
                EXPECT_EQ(f.RegraComando(cmd), c.livre) << cmd->objectName().toStdString();
            EXPECT_EQ(f.RegraEdicaoGrid(itens.cxGrid1DBBandedTableView1), c.livre);
            EXPECT_EQ(f.RegraEdicaoGrid(f.tbInsumos->cxGridDBTableView1), c.livre);
            EXPECT_EQ(f.chkTurno1->isEnabled(), c.livre);
            // Whatever the rules say, commands whose work is not attached stay disabled; the
            // items tab's own commands (the item editor's add among them) and grid follow the rules.
            EXPECT_EQ(itens.b_addItem->isEnabled(), f.RegraComando(itens.b_addItem));
            EXPECT_EQ(itens.b_imprime_etiqueta->isEnabled(), c.livre);
            EXPECT_EQ(f.tbInsumos->b_adicionarInsumo->isEnabled(), c.livre);
            EXPECT_EQ(f.tbInsumos->b_excluirInsumo->isEnabled(), c.livre);
            EXPECT_EQ(itens.b_excluiItem->isEnabled(), c.livre);
            EXPECT_EQ(itens.btnAlterarTara->isEnabled(), c.livre);
            EXPECT_TRUE(itens.cxGrid1DBBandedTableView1->isEnabled());
            EXPECT_EQ(itens.cxGrid1DBBandedTableView1->isReadOnly(), !c.livre);
            EXPECT_EQ(f.RegraComando(f.tbFechamento->b_EncerrarFechamento), c.encerrar);
            if (c.encerrarCaption) {
                EXPECT_EQ(f.tbFechamento->b_EncerrarFechamento->text(), QString::fromUtf8(c.encerrarCaption));
            }
            EXPECT_EQ(f.b_encerrarOpTendal->isVisible(), false) << "the tabs are shown";
            EXPECT_EQ(f.B_LiberarProgramacao->text(), QString::fromUtf8(c.liberar));
            EXPECT_EQ(f.DBMemo1->isVisibleTo(&f), c.justificativa);
            if (c.justificativa) {
                EXPECT_EQ(f.DBMemo1->isEnabled(), c.justificativaEditavel);
                EXPECT_EQ(f.RegraComando(f.TabMateriaPrima->b_addMateria), c.justificativaEditavel);
            }
            // The manual closing grid may change unless the order is concluded or cancelled.
            const QString situacao = f.MainTable->fieldByName(QStringLiteral("SITUACAO")).asString();
            EXPECT_EQ(f.RegraEdicaoGrid(f.tbFechamento->cxTableViewFechamentoManual),
                      situacao != QLatin1String("C") && situacao != QLatin1String("X"));
        });
        if (HasFatalFailure()) return;
    }
}

// The situation badge shows the list's situation text in its colour: grey while scheduled or
// stopped, yellow while running, green once ended or closed.
TEST_F(OrderEditorTest, SituationBadge)
{
    const QColor cinza(128, 128, 128), amarelo(255, 255, 0), verde(0, 128, 0);
    const struct {
        qint64 ordem;
        const char* texto;
        QColor cor;
    } casos[] = {{58, "Programada", cinza}, {53, "Ativa", amarelo}, {52, "Encerrada", verde},
                 {51, "Fechada", verde},    {10, "Programada", cinza}, {5, "Finalizada", cinza}};
    for (const auto& c : casos) {
        altera(c.ordem, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
            EXPECT_EQ(f.DBText7->text(), QString::fromUtf8(c.texto)) << c.ordem;
            EXPECT_EQ(f.lblCor->palette().color(QPalette::Window), c.cor) << c.ordem;
            EXPECT_EQ(f.DBText7->palette().color(QPalette::WindowText),
                      c.cor == amarelo ? QColor(Qt::black) : QColor(Qt::white))
                << c.ordem;
        });
        if (HasFatalFailure()) return;
    }
}

// A reclassification order names its tabs "Origem" and "Destino"; production orders keep the
// designed names.
TEST_F(OrderEditorTest, ReclassificationRenamesTheRawMaterialAndItemsTabs)
{
    altera(3, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        EXPECT_EQ(textoAba(f, f.TabMateriaPrima), QStringLiteral("Origem"));
        EXPECT_EQ(textoAba(f, f.TabItensProduzir), QStringLiteral("Destino"));
        // Another language keeps the order's names.
        ui::LanguageDispatcher::global().setActiveLanguage(ui::English);
        EXPECT_EQ(textoAba(f, f.TabMateriaPrima), QStringLiteral("Origin"));
        EXPECT_EQ(textoAba(f, f.TabItensProduzir), QStringLiteral("Destination"));
        EXPECT_EQ(f.cxDBRadioGroup1->items().value(2), QStringLiteral("Reclassification"));
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Production Scheduling Details"));
        ui::LanguageDispatcher::global().setActiveLanguage(ui::Portuguese);
        EXPECT_EQ(textoAba(f, f.TabMateriaPrima), QStringLiteral("Origem"));
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Detalhes Programação de Produção"));
    });
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        EXPECT_EQ(textoAba(f, f.TabMateriaPrima), QStringLiteral("&Matéria-Prima"));
        EXPECT_EQ(textoAba(f, f.TabItensProduzir), QStringLiteral("I&tens a Produzir"));
    });
}

// Ins in the items grid is the grid's "Adiciona", not the window's "Novo" (both are bound to
// Ins); the captions of the editor's tool bar fit their buttons in every language.
TEST_F(OrderEditorTest, InsInTheItemsGridAndToolbarCaptions)
{
    altera(44, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        ativa(f);
        f.PageControl1->setCurrentWidget(f.TabItensProduzir);
        ASSERT_TRUE(f.B_Novo->isEnabled());
        ASSERT_TRUE(f.TabItensProduzir->AdicionaItem1->isEnabled());
        QSignalSpy adiciona(f.TabItensProduzir->AdicionaItem1, &QAction::triggered);
        QSignalSpy novo(f.B_Novo, &QAbstractButton::clicked);
        QWidget* grid = f.TabItensProduzir->cxGrid1DBBandedTableView1->view();
        grid->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), grid);
        // The add command opens the item editor; left without saving.
        dlg.expectModal([&](QDialog&) {
            dlg.expectMessage(ui::MsgType::Confirmation, QStringLiteral("Dados alterados. Deseja gravar o registro?"),
                              ui::mrNo);
            f.F_ProgramacaoOrdemProducaoDetalheItem->B_Sair->click();
        });
        QTest::keyClick(grid, Qt::Key_Insert);
        EXPECT_EQ(adiciona.count(), 1);
        EXPECT_EQ(novo.count(), 0);

        for (int language : {ui::English, ui::Spanish, ui::Portuguese}) {
            ui::LanguageDispatcher::global().setActiveLanguage(language);
            QCoreApplication::processEvents();
            EXPECT_EQ(test::toolbarFaults(f), QStringList()) << "language " << language;
        }
    });
}

// The editor on demo orders rendered to PNG files in the build folder (looked at by eye).
TEST_F(OrderEditorTest, Screenshots)
{
    for (qint64 ordem : {10, 24, 53, 3}) {
        altera(ordem, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
            const QImage img = f.grab().toImage();
            EXPECT_EQ(img.size(), f.size());
            EXPECT_TRUE(img.save(QStringLiteral(PCP_BINARY_DIR "/order_editor_%1.png").arg(ordem)));
        });
    }
}

// The family field: unknown, of another process type, inactive, and a valid one with its weights.
TEST_F(OrderEditorTest, FamilyExitChecks)
{
    const QString naoCadastrada = QStringLiteral("Atenção! Família de rendimento não cadastrada no Sistema, ou não "
                                                 "pertence ao tipo de processo da linha de produção!");
    novo(1, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        ASSERT_TRUE(f.DBEdit1->isEnabled()) << "a new order chooses its family";
        campo(f, "QUANTIDADE").setAsInteger(10);

        dlg.expectMessage(ui::MsgType::Warning, naoCadastrada);
        digita(f, f.DBEdit1, {});
        EXPECT_EQ(QApplication::focusWidget(), f.DBEdit1) << "the focus stays on the field";

        dlg.expectMessage(ui::MsgType::Warning, naoCadastrada);
        digita(f, f.DBEdit1, QStringLiteral("20")); // offal family on a deboning line
        EXPECT_TRUE(campo(f, "CODIGO_FAMILIA").isNull());
        EXPECT_TRUE(campo(f, "ID_FAMILIA").isNull());
        EXPECT_TRUE(campo(f, "DESCRICAO_FAMILIA").isNull());

        dlg.expectMessage(ui::MsgType::Warning, QStringLiteral("Atenção! Família Rendimento Inativa no sistema!"));
        digita(f, f.DBEdit1, QStringLiteral("99"));
        EXPECT_TRUE(campo(f, "CODIGO_FAMILIA").isNull());

        digita(f, f.DBEdit1, QStringLiteral("11"));
        EXPECT_EQ(campo(f, "DESCRICAO_FAMILIA").asString(), QStringLiteral("BOVINO FÊMEA"));
        EXPECT_EQ(campo(f, "ID_FAMILIA").asInteger(), 2);
        EXPECT_DOUBLE_EQ(campo(f, "PESO_TOTAL").asFloat(), 2300.0);
        EXPECT_DOUBLE_EQ(campo(f, "PESO_LIQUIDO").asFloat(), 1610.0);
        EXPECT_EQ(f.DBText1->text(), QStringLiteral("BOVINO FÊMEA"));
        dlg.answerNext(ui::mrNo); // "Dados alterados..."
    });
}

// The line field: a deactivated line, a line the user may not use, and the priority of a change.
TEST_F(OrderEditorTest, LineExitChecks)
{
    novo(1, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        EXPECT_EQ(campo(f, "PRIORIDADE").asInteger(),
                  scalar(QStringLiteral("select max(prioridade) + 1 from olven_pcp.tabela_pcp where id_linha_producao = 1"))
                      .toInt())
            << "the list's default stays for the list's line";
        campo(f, "ID_LINHA_PRODUCAO").setAsInteger(8);
        dlg.expectMessage(ui::MsgType::Warning, QStringLiteral("Linha desativada!"));
        EXPECT_THROW(f.DBEdit6Exit(f.DBEdit6), ui::Abort);
        EXPECT_EQ(dlg.messages().back().caption, QStringLiteral("Atenção"));
        EXPECT_TRUE(campo(f, "ID_LINHA_PRODUCAO").isNull());
        EXPECT_TRUE(campo(f, "DESCRICAO_LINHA").isNull());

        campo(f, "ID_LINHA_PRODUCAO").setAsInteger(21); // of a company the planner may not use
        dlg.expectMessage(ui::MsgType::Warning, QStringLiteral("Linha não Cadastrada no  Sistema!"));
        EXPECT_THROW(f.DBEdit6Exit(f.DBEdit6), ui::Abort);
        EXPECT_EQ(dlg.messages().back().caption, QStringLiteral("Atenção"));

        // Another line of the user, chosen in the search: its settings come into the row, the
        // priority follows its orders.
        campo(f, "ID_LINHA_PRODUCAO").setAsInteger(1);
        dlg.expectModal([&](QDialog&) {
            TF_PesquisaGlobal5& s = *F_PesquisaGlobal5;
            EXPECT_EQ(primeiraColuna(*s.Query), (QStringList{"1", "2", "4", "5", "6", "7"}))
                << "active lines of the list's company the planner may use, hanging carcasses excepted";
            s.Query->locate(QStringLiteral("Código"), db::Variant(4));
            s.B_OK->click();
        });
        f.b_linhaClick();
        EXPECT_EQ(campo(f, "DESCRICAO_LINHA").asString(), QStringLiteral("EMBUTIDOS"));
        EXPECT_EQ(campo(f, "TIPO_PROCESSO").asString(), QStringLiteral("E"));
        EXPECT_EQ(campo(f, "ORIGEM").asString(), QStringLiteral("E"));
        EXPECT_EQ(campo(f, "PRIORIDADE").asInteger(),
                  scalar(QStringLiteral("select max(prioridade) + 1 from olven_pcp.tabela_pcp where id_linha_producao = 4"))
                      .toInt());
        EXPECT_EQ(f.vid_linha_producao, 0);
        dlg.answerNext(ui::mrNo);
    });
}

// The product reception: one of another company is refused and its supplier cleared.
TEST_F(OrderEditorTest, ReceptionExitCheck)
{
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        ASSERT_TRUE(f.pnlRecepcaoProdutos->isVisibleTo(&f)) << "company 1 ties receptions to labels";
        digita(f, f.DBEditRecepcaoProdiuto, QStringLiteral("1"));
        EXPECT_EQ(campo(f, "NOME_FORNECEDOR").asString(),
                  scalar(QStringLiteral("select e.nome from olven_ven.recepcao_produto r join olven_ven.entidade e"
                                        " on e.id_entidade = r.id_entidade where r.id_recepcao_produto = 1"))
                      .toString());
        dlg.expectMessage(ui::MsgType::Warning, QStringLiteral("Ordem de Recebimento não cadastrada ou não pertence a "
                                                               "Empresa da Ordem de Produção!"));
        digita(f, f.DBEditRecepcaoProdiuto, QStringLiteral("3"));
        EXPECT_EQ(dlg.messages().back().caption, QStringLiteral("Atenção"));
        EXPECT_TRUE(campo(f, "NOME_FORNECEDOR").isNull());
        EXPECT_NE(QApplication::focusWidget(), f.DBEditRecepcaoProdiuto) << "the focus moves on";
        dlg.answerNext(ui::mrNo);
    });
}

// The operation of a new order: the line's first allowed one; reprocessing under the approval
// workflow waits for approval; reclassification renames the tabs.
TEST_F(OrderEditorTest, OperationOfANewOrder)
{
    admin().exec(QStringLiteral("update olven_pcp.linha_producao set operacao_producao = 0, operacao_reprocesso = 0,"
                                " operacao_reclassificacao = 1 where id_linha_producao = 3"));
    Q_Empresa->refresh(); // the list reads its lines again
    novo(3, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        EXPECT_EQ(f.cxDBRadioGroup1->items(), QStringList{QStringLiteral("Reclassificação")});
        EXPECT_EQ(campo(f, "OPERACAO").asString(), QStringLiteral("C"));
        EXPECT_EQ(textoAba(f, f.TabMateriaPrima), QStringLiteral("Origem"));
        EXPECT_EQ(textoAba(f, f.TabItensProduzir), QStringLiteral("Destino"));
        dlg.answerNext(ui::mrNo);
    });
    novo(1, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        EXPECT_EQ(f.cxDBRadioGroup1->items().size(), 3);
        EXPECT_TRUE(f.cxDBRadioGroup1->isEnabled());
        EXPECT_EQ(campo(f, "OPERACAO").asString(), QStringLiteral("P"));
        EXPECT_FALSE(f.DBMemo1->isVisibleTo(&f));
        QTest::mouseClick(f.cxDBRadioGroup1->button(1), Qt::LeftButton); // "Reprocesso"
        f.DBEdit4->setFocus();                                         // leaving the group runs its rule
        EXPECT_EQ(campo(f, "OPERACAO").asString(), QStringLiteral("R"));
        EXPECT_EQ(campo(f, "SITUACAO").asString(), QStringLiteral("W")) << "the approval workflow is on";
        EXPECT_TRUE(f.DBMemo1->isVisibleTo(&f));
        EXPECT_TRUE(f.DBMemo1->isEnabled());
        QTest::mouseClick(f.cxDBRadioGroup1->button(0), Qt::LeftButton);
        f.DBEdit4->setFocus();
        EXPECT_EQ(campo(f, "SITUACAO").asString(), QStringLiteral("W")) << "production keeps an order awaiting approval";
        EXPECT_FALSE(f.DBMemo1->isVisibleTo(&f));
        dlg.answerNext(ui::mrNo);
    });
}

// Saving writes the header through the list's statements in one transaction: a failure anywhere
// in it leaves the database as it was and the order in edit with what the user typed.
TEST_F(OrderEditorTest, SaveIsOneTransaction)
{
    auto descricao = [&] {
        return scalar(QStringLiteral("select descricao from olven_pcp.tabela_pcp where id_tabela_pcp = 10")).toString();
    };
    const QString antes = descricao();
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        // Applied, then the commit hook fails: the update is rolled back with everything else.
        f.OnCommit = [](bool) { throw AppError(QStringLiteral("falha depois da gravação")); };
        digita(f, f.DBEdit4, QStringLiteral("dianteiro resfriado"));
        dlg.expectMessage(ui::MsgType::Error, QStringLiteral("falha depois da gravação"));
        f.B_Grava->click();
        EXPECT_TRUE(f.isVisible()) << "the screen stays open";
        EXPECT_EQ(descricao(), antes);
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(f.MainTable->state(), db::Query::State::Edit);
        EXPECT_EQ(campo(f, "DESCRICAO").asString(), QStringLiteral("DIANTEIRO RESFRIADO")) << "typed in upper case";

        f.OnCommit = [](bool) {};
        f.B_Grava->click();
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(descricao(), QStringLiteral("DIANTEIRO RESFRIADO"));
    EXPECT_EQ(MainTable->state(), db::Query::State::Browse);
    EXPECT_FALSE(MainTable->updatesPending());
}

// Leaving: an unchanged order asks nothing; a changed one asks, Cancel stays without writing, No
// discards.
TEST_F(OrderEditorTest, LeavingAsksOnlyAfterChangesAndCancelWritesNothing)
{
    altera(11, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        f.B_Sair->click();
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_TRUE(dlg.messages().empty());
    altera(11, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        digita(f, f.DBEdit4, QStringLiteral("outra"));
        dlg.expectMessage(ui::MsgType::Confirmation, QStringLiteral("Dados alterados. Deseja gravar o registro?"),
                          ui::mrCancel);
        f.B_Sair->click();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.MainTable->state(), db::Query::State::Edit);
        EXPECT_NE(scalar(QStringLiteral("select descricao from olven_pcp.tabela_pcp where id_tabela_pcp = 11")).toString(),
                  QStringLiteral("OUTRA"));
        dlg.expectMessage(ui::MsgType::Confirmation, QStringLiteral("Dados alterados. Deseja gravar o registro?"),
                          ui::mrNo);
        f.B_Sair->click();
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(scalar(QStringLiteral("select descricao from olven_pcp.tabela_pcp where id_tabela_pcp = 11")).toString(),
              QStringLiteral("DESOSSA BOI MACHO - CORTES CHINA"));
}

// Menus and double clicks run their command only while it is enabled.
TEST_F(OrderEditorTest, MenusAndDoubleClicksFollowTheirCommands)
{
    int impressoes = 0, alteracoes = 0;
    TAbaItensProduzir& itens = *editor->TabItensProduzir;
    TAbaMateriaPrima& materia = *editor->TabMateriaPrima;
    editor->LiberaComando(materia.b_modificaMateria);
    // The label prints for real (its job recorded by the scripted dialogs), in a folder of the test.
    QTemporaryDir etiquetas;
    qputenv("PCP_LABEL_DIR", etiquetas.path().toLocal8Bit());
    const auto semPasta = qScopeGuard([] { qunsetenv("PCP_LABEL_DIR"); });
    QObject::connect(itens.b_imprime_etiqueta, &QAbstractButton::clicked, [&] { ++impressoes; });
    QObject::connect(materia.b_modificaMateria, &QAbstractButton::clicked, [&] { ++alteracoes; });
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
        EXPECT_TRUE(itens.b_imprime_etiqueta->isEnabled());
        itens.ImprimirItem1->trigger();
        // The raw-material editor opens on the row; left as it came.
        dlg.expectModal([&](QDialog&) { editor->F_ProgramacaoOrdemProducaoDetalheMateria->B_Sair->click(); });
        Q_EMIT materia.cxGrid3DBTableView1->rowDoubleClicked(0);
    });
    EXPECT_EQ(impressoes, 1);
    EXPECT_EQ(alteracoes, 1);
    EXPECT_EQ(dlg.rawJobs().size(), 1u);
    altera(7, [&](TF_ProgramacaoOrdemProducaoDetalhe&) { // released: read only
        EXPECT_FALSE(itens.b_imprime_etiqueta->isEnabled());
        itens.ImprimirItem1->trigger();
        Q_EMIT materia.cxGrid3DBTableView1->rowDoubleClicked(0);
    });
    EXPECT_EQ(impressoes, 1);
    EXPECT_EQ(alteracoes, 1);
    EXPECT_EQ(dlg.rawJobs().size(), 1u);
    // A command still pending never runs, whatever the rules say.
    int inclusoes = 0;
    TAbaInsumos& insumos = *editor->tbInsumos;
    QObject::connect(insumos.b_adicionarInsumo, &QAbstractButton::clicked, [&] { ++inclusoes; });
    editor->MarcaPendente(insumos.b_adicionarInsumo);
    editor->MarcaPendente(insumos.AdicionaInsumo1);
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        EXPECT_TRUE(f.RegraComando(insumos.b_adicionarInsumo));
        insumos.AdicionaInsumo1->trigger();
    });
    EXPECT_EQ(inclusoes, 0);
}

// The slaughter lot on labels: required by the line, chosen per order, defaulted for new orders,
// locked once production exists, hidden where the line does not use it.
TEST_F(OrderEditorTest, SlaughterLotOnLabelsPanel)
{
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        EXPECT_TRUE(f.pnlLoteAbateEtiqueta->isVisibleTo(&f));
        EXPECT_TRUE(f.DBCheckBoxObrigatorioLoteAbate->isEnabled());
        EXPECT_TRUE(f.DBCheckBoxObrigatorioLoteAbate->isChecked());
        f.DBCheckBoxObrigatorioLoteAbate->click();
        EXPECT_EQ(campo(f, "LOTE_ABATE_ETIQUETA").asInteger(), 0);
        dlg.answerNext(ui::mrNo);
    });
    novo(1, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        EXPECT_TRUE(f.DBCheckBoxObrigatorioLoteAbate->isChecked()) << "the line's default for new orders";
        EXPECT_EQ(campo(f, "LOTE_ABATE_ETIQUETA").asInteger(), 1);
        dlg.answerNext(ui::mrNo);
    });
    admin().exec(QStringLiteral(
        "insert into olven_pcp.lote_entrada (codigo_empresa, id_tabela_pcp, sequencial_produto)"
        " select 1, 10, sequencial_produto from olven_pcp.item_tabela_pcp where id_tabela_pcp = 10 limit 1"));
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        EXPECT_TRUE(f.Panel1->isEnabled());
        EXPECT_FALSE(f.DBCheckBoxObrigatorioLoteAbate->isEnabled()) << "production was recorded";
    });
    // The line requires it on every order: checked and locked.
    admin().exec(QStringLiteral("update olven_pcp.linha_producao set lote_abate_etiqueta_op = 0 where id_linha_producao = 1"));
    altera(11, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        EXPECT_TRUE(f.DBCheckBoxObrigatorioLoteAbate->isChecked());
        EXPECT_FALSE(f.DBCheckBoxObrigatorioLoteAbate->isEnabled());
    });
    altera(26, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        EXPECT_FALSE(f.pnlLoteAbateEtiqueta->isVisibleTo(&f));
        EXPECT_FALSE(f.DBCheckBoxObrigatorioLoteAbate->isChecked());
    });
}

// The slaughter schedule of an offal order: the day's lots of the family's species, in sequence,
// with the expected start of each at the company's heads-per-hour rate.
TEST_F(OrderEditorTest, SlaughterSchedule)
{
    altera(24, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        ASSERT_TRUE(f.isTabVisible(f.TabEscalaAbate));
        db::Query* q = f.Q_EscalaAbate;
        ASSERT_TRUE(q->active());
        ASSERT_EQ(q->recordCount(), 3);
        const QDateTime dia = scalar(QStringLiteral("select data_programacao from olven_pcp.tabela_pcp where id_tabela_pcp = 24"))
                                  .toDateTime();
        int cabecasAntes = 0;
        int seq = 0;
        for (q->first(); !q->eof(); q->next()) {
            EXPECT_GT(q->fieldByName(QStringLiteral("SEQUENCIA")).asInteger(), seq);
            seq = int(q->fieldByName(QStringLiteral("SEQUENCIA")).asInteger());
            const QDateTime previsto = dia.addSecs(6 * 3600 + qint64(cabecasAntes) * 3600 / 60);
            EXPECT_EQ(q->fieldByName(QStringLiteral("PREVISAO_INICIO")).asDateTime(), previsto);
            cabecasAntes += int(q->fieldByName(QStringLiteral("CABECAS")).asInteger());
            EXPECT_FALSE(q->fieldByName(QStringLiteral("CURRAIS")).asString().isEmpty());
        }
        EXPECT_EQ(f.cxGridEscalaAbate->footerText(7), QString::number(cabecasAntes));
        EXPECT_TRUE(f.cxGridEscalaAbate->isReadOnly());
    });
    // No start hour for the company: no forecast.
    admin().exec(QStringLiteral("update olven_pec.parametros set hora_inicio_abate = null where codigo_empresa = 1"));
    altera(24, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        f.Q_EscalaAbate->first();
        EXPECT_TRUE(f.Q_EscalaAbate->fieldByName(QStringLiteral("PREVISAO_INICIO")).isNull());
    });
}

// Shifts: the registered ones show; ticking one on an order being edited marks its items and raw
// materials at once.
TEST_F(OrderEditorTest, ShiftsOfTheOrder)
{
    auto marcados = [&](const char* tabela) {
        return count(QStringLiteral("select count(*) from olven_pcp.%1 where id_tabela_pcp = 10 and turno2 = 1")
                         .arg(QString::fromLatin1(tabela)));
    };
    const qint64 itens = count(QStringLiteral("select count(*) from olven_pcp.item_tabela_pcp where id_tabela_pcp = 10"));
    ASSERT_GT(itens, 0);
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        EXPECT_TRUE(f.pnlTurnoProducao->isVisibleTo(&f));
        EXPECT_TRUE(f.chkTurno1->isVisibleTo(&f));
        EXPECT_TRUE(f.chkTurno3->isVisibleTo(&f));
        EXPECT_FALSE(f.chkTurno4->isVisibleTo(&f)) << "shift 4 is not registered";
        ASSERT_FALSE(f.chkTurno2->isChecked());
        f.chkTurno2->click();
        EXPECT_EQ(campo(f, "TURNO2").asInteger(), 1);
        EXPECT_EQ(marcados("item_tabela_pcp"), itens);
        EXPECT_EQ(marcados("ordem_producao"),
                  count(QStringLiteral("select count(*) from olven_pcp.ordem_producao where id_tabela_pcp = 10")));
        f.chkTurno2->click();
        EXPECT_EQ(marcados("item_tabela_pcp"), 0);
        EXPECT_EQ(marcados("ordem_producao"), 0);
    });
    altera(34, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) { EXPECT_FALSE(f.pnlTurnoProducao->isVisibleTo(&f)); });
    EXPECT_THROW(editor->AtualizaTurnoItens(QStringLiteral("TURNO1 = 0; --"), 1, 10), AppError);
}

// Shifts 1, 2 and 4 registered: the header and the items grid show those three. A shift of the
// order reaches the lists at once; an item takes only shifts the order carries, stored at once.
TEST_F(OrderEditorTest, ShiftsOfTheItems)
{
    admin().exec(QStringLiteral("delete from olven_pcp.turno_producao where id_turno_producao = 3"));
    admin().exec(QStringLiteral("insert into olven_pcp.turno_producao (id_turno_producao, descricao) values (4, '4º TURNO')"));
    auto turnoDoItem = [&](qint64 id, int turno) {
        return count(QStringLiteral("select turno%1 from olven_pcp.item_tabela_pcp where id_item_tabela_pcp = %2")
                         .arg(turno)
                         .arg(id));
    };
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        db::Query* itens = f.TabItensProduzir->Q_ItemTabelaPCP;
        db::QueryModel* m = f.TabItensProduzir->cxGrid1DBBandedTableView1->model();
        ui::DBCheckBox* caixas[] = {f.chkTurno1, f.chkTurno2, f.chkTurno3, f.chkTurno4};
        for (int t = 1; t <= 4; ++t) {
            SCOPED_TRACE(t);
            EXPECT_EQ(caixas[t - 1]->isVisibleTo(&f), t != 3);
            EXPECT_EQ(m->column(m->columnOfField(QStringLiteral("TURNO%1").arg(t))).visible, t != 3);
        }
        ASSERT_GT(itens->recordCount(), 1);
        ASSERT_FALSE(f.chkTurno2->isChecked());
        itens->last();
        const qint64 id = itens->fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).asInteger();
        const int row = itens->currentRow();
        const QModelIndex celula2 = m->index(row, m->columnOfField(QStringLiteral("TURNO2")));

        // Not on the order: refused, the box back to unchecked, nothing stored.
        dlg.expectMessage(ui::MsgType::Error,
                          QStringLiteral("Atenção! Somente é possivel alterar os Turnos informados na Ordem Produção."));
        m->setData(celula2, Qt::Checked, Qt::CheckStateRole);
        dlg.verify();
        EXPECT_EQ(itens->fieldByName(QStringLiteral("TURNO2")).asInteger(), 0);
        EXPECT_EQ(turnoDoItem(id, 2), 0);

        // On the order: every list shows it, on the row it was on; an item may drop it.
        f.chkTurno2->click();
        EXPECT_EQ(itens->fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).asInteger(), id);
        EXPECT_EQ(itens->fieldByName(QStringLiteral("TURNO2")).asInteger(), 1);
        EXPECT_EQ(f.TabMateriaPrima->Q_MateriaPrima->fieldByName(QStringLiteral("TURNO2")).asInteger(), 1);
        EXPECT_TRUE(m->setData(celula2, Qt::Unchecked, Qt::CheckStateRole));
        EXPECT_EQ(turnoDoItem(id, 2), 0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.item_tabela_pcp where id_tabela_pcp = 10"
                                       " and turno2 = 1")),
                  itens->recordCount() - 1);
        EXPECT_TRUE(itens->state() == db::Query::State::Edit);
        EXPECT_EQ(dlg.messages().size(), 1u);
    });
}

// Hanging carcasses: no priority, a shorter header; with stock-control version 1 no tabs at all
// and the end of production on the toolbar.
TEST_F(OrderEditorTest, HangingCarcassLayout)
{
    altera(34, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        EXPECT_FALSE(f.DBEdit5->isVisibleTo(&f));
        EXPECT_EQ(f.DBEdit1->y(), 136) << "the family takes the priority's place";
        EXPECT_EQ(f.Panel1->height(), 155);
        EXPECT_EQ(f.height(), 640);
        EXPECT_TRUE(f.PageControl1->isVisibleTo(&f));
        EXPECT_FALSE(f.b_encerrarOpTendal->isVisibleTo(&f));
    });
    admin().exec(QStringLiteral("update olven.config_olven set versao_controle_estoque = 1"));
    altera(34, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        EXPECT_FALSE(f.PageControl1->isVisibleTo(&f));
        EXPECT_EQ(f.Panel1->height(), 181);
        EXPECT_EQ(f.height(), ui::ToolBarStrip::Height + 181);
        EXPECT_TRUE(f.b_encerrarOpTendal->isVisibleTo(&f));
        EXPECT_EQ(f.b_encerrarOpTendal->text(), QStringLiteral("&Encerrar Produção"));
        EXPECT_EQ(f.b_encerrarOpTendal->x(), f.B_Fechar->x() + f.B_Fechar->width());
    });
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        EXPECT_EQ(f.height(), 681);
        EXPECT_EQ(f.DBEdit1->y(), 159);
        EXPECT_FALSE(f.b_encerrarOpTendal->isVisibleTo(&f));
        // The toolbar closes the gap of the hidden button, in the order of the tags.
        EXPECT_EQ(f.B_LiberarProgramacao->x(), f.B_Fechar->x() + f.B_Fechar->width());
        EXPECT_LT(f.B_Sair->x(), f.B_Fechar->x());
    });
}

// Saving and starting a new order: the order is written and the new one may not end production.
TEST_F(OrderEditorTest, SaveAndNew)
{
    altera(11, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        digita(f, f.DBEdit4, QStringLiteral("cortes china - lote 2"));
        ASSERT_TRUE(f.RegraComando(f.tbFechamento->b_EncerrarFechamento));
        f.B_Novo->click();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.MainTable->state(), db::Query::State::Insert);
        EXPECT_FALSE(f.RegraComando(f.tbFechamento->b_EncerrarFechamento));
        EXPECT_TRUE(f.DBEdit1->isEnabled()) << "the new order chooses its family";
        dlg.answerNext(ui::mrNo);
    });
    EXPECT_EQ(scalar(QStringLiteral("select descricao from olven_pcp.tabela_pcp where id_tabela_pcp = 11")).toString(),
              QStringLiteral("CORTES CHINA - LOTE 2"));
}

// F3 in the family field searches the active families of the line's process type; a single row
// found is chosen and the field's rule runs.
TEST_F(OrderEditorTest, FamilySearch)
{
    novo(1, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        dlg.expectModal([&](QDialog&) {
            TF_PesquisaGlobal5& s = *F_PesquisaGlobal5;
            EXPECT_EQ(primeiraColuna(*s.Query), (QStringList{"10", "11"})) << "active deboning families only";
            EXPECT_EQ(s.ComboBox1->currentText(), QStringLiteral("Descrição"));
            s.Word_Search->setText(QStringLiteral("fêmea"));
            QTest::keyClick(s.Word_Search, Qt::Key_Return);
            EXPECT_FALSE(s.isVisible()) << "the only row found is chosen";
        });
        f.DBEdit1->setFocus();
        QTest::keyClick(f.DBEdit1, Qt::Key_F3);
        EXPECT_EQ(campo(f, "CODIGO_FAMILIA").asString(), QStringLiteral("11"));
        EXPECT_EQ(campo(f, "DESCRICAO_FAMILIA").asString(), QStringLiteral("BOVINO FÊMEA"));
        // Cancelled: nothing changes.
        dlg.expectModal([&](QDialog&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); });
        f.b_familia->click();
        EXPECT_EQ(campo(f, "CODIGO_FAMILIA").asString(), QStringLiteral("11"));
        dlg.answerNext(ui::mrNo);
    });
    // An order without family but with items may take one by typing, not by searching.
    admin().exec(QStringLiteral("update olven_pcp.tabela_pcp set id_familia = null where id_tabela_pcp = 11"));
    altera(11, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        ASSERT_TRUE(f.b_familia->isEnabled());
        digita(f, f.DBEdit1, QStringLiteral("10"));
        dlg.expectMessage(ui::MsgType::Error, QStringLiteral("Operação não valida ! Exclua os dados dos Itens a produzir "
                                                             "para localizar uma Famíla"));
        f.b_familia->click();
        EXPECT_EQ(dlg.messages().back().caption, QStringLiteral(".:: Advertência ::."));
        dlg.answerNext(ui::mrNo);
    });
    // F3 does nothing while the search button is disabled.
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        ASSERT_FALSE(f.b_familia->isEnabled());
        QTest::keyClick(f.DBEdit1, Qt::Key_F3);
    });
}

// The reception search lists the receptions of the order's company, newest first.
TEST_F(OrderEditorTest, ReceptionSearch)
{
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        dlg.expectModal([&](QDialog&) {
            TF_PesquisaGlobal5& s = *F_PesquisaGlobal5;
            EXPECT_EQ(primeiraColuna(*s.Query), (QStringList{"2", "1"}));
            s.Query->first();
            s.DBGrid1->setFocus();
            QTest::keyClick(s.DBGrid1, Qt::Key_Return);
        });
        f.b_pesquisarecepcao->click();
        EXPECT_EQ(campo(f, "ID_RECEPCAO_PRODUTO").asInteger(), 2);
        EXPECT_FALSE(campo(f, "NOME_FORNECEDOR").isNull());
        dlg.answerNext(ui::mrNo);
    });
    altera(7, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) { // read only: no search
        f.b_pesquisarecepcao->click();
    });
}

// Looking at an order that may not change (closed, released, cancelled) writes nothing, even when
// its line's settings changed since: nothing is asked on leaving and the stored row stays as it was.
TEST_F(OrderEditorTest, ReadOnlyOrdersAreLeftAsTheyAre)
{
    admin().exec(QStringLiteral("update olven_pcp.linha_producao set lote_abate_etiqueta = 0, producao_conjunta = 1"
                                " where id_linha_producao = 1"));
    auto linha = [&](qint64 id) {
        return scalar(QStringLiteral("select t::text from olven_pcp.tabela_pcp t where id_tabela_pcp = %1").arg(id))
            .toString();
    };
    for (qint64 ordem : {1, 7, 14}) {
        const QString antes = linha(ordem);
        altera(ordem, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
            EXPECT_FALSE(f.Panel1->isEnabled());
            EXPECT_EQ(campo(f, "LOTE_ABATE_ETIQUETA").asInteger(), 1) << ordem;
        });
        EXPECT_EQ(linha(ordem), antes) << ordem;
    }
    EXPECT_TRUE(dlg.messages().empty());
    // An order still being typed takes the line's settings.
    altera(10, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        EXPECT_EQ(campo(f, "LOTE_ABATE_ETIQUETA").asInteger(), 0);
        EXPECT_EQ(campo(f, "PRODUCAO_CONJUNTA").asInteger(), 1);
        dlg.answerNext(ui::mrNo);
    });
}

// The list creates the editor, locks its line field while an order is edited, and gives its close
// button the caption of the order's stage.
TEST_F(OrderEditorTest, TheListDrivesTheLineFieldAndTheCloseCaption)
{
    ASSERT_EQ(lista->DBEdit6, editor->DBEdit6);
    ASSERT_EQ(lista->b_linha, editor->b_linha);
    altera(1, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        EXPECT_TRUE(f.DBEdit6->isReadOnly()) << "the order is in edit";
        EXPECT_EQ(f.B_Fechar->text(), QStringLiteral("&Reabrir")) << "a closed order";
    });
    EXPECT_EQ(MainTable->state(), db::Query::State::Browse);
    EXPECT_FALSE(editor->DBEdit6->isReadOnly());
    EXPECT_TRUE(editor->b_linha->isEnabled());
    altera(5, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        EXPECT_EQ(f.B_Fechar->text(), QStringLiteral("&Fechar")) << "an ended order";
        EXPECT_FALSE(f.b_linha->isEnabled()) << "the line never changes here";
        EXPECT_TRUE(f.B_Fechar->isEnabled()) << "the list's closing command";
    });
}
