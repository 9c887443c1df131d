// The copy order dialog, opened by the scheduling list: its line and date rules, the checks of OK
// with their messages, and the copy it runs.
#include "dialogs/TF_ProgramacaoOrdemProducaoCopiar.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"
#include "scheduling/plant.h"
#include "support/scripted_dialogs.h"
#include "support/statement_faults.h"
#include "support/test_database.h"

#include "data/utilities.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "host/module.h"
#include "platform/ui/language.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

using namespace pcp;

namespace {

// kDia is the programming date of every order the fixture seeds and the period the list searches,
// so `copias()` prints it in DD/MM form in each expected copy.
const QDate kDia(2026, 5, 10);

// Products: 1 PICANHA (group of family 1) and 2 COSTELA (no group), both finished products of a
// production product line. Line 11 takes the programming date as production date.
const char* const kCadastros = R"(
    insert into olven.config_olven (id_config_olven, utiliza_rendimento) values (1, 0)
      on conflict (id_config_olven) do update set utiliza_rendimento = 0;
    insert into olven_ven.linha (sequencial_linha, codigo_linha, descricao, origem) values (1, 'CORTES', 'Cortes', 'P');
    insert into olven_pcp.grupo (id_grupo, id_familia, descricao) values (1, 1, 'Bovinos');
    update olven_ven.produto set sequencial_linha = 1, id_grupo = 1 where sequencial_produto = 1;
    insert into olven_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida) values (3, 'COSTELA', 'P', 'KG');
    insert into olven_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, sequencial_linha)
      values (2, '2', 'COSTELA', 3, 1);
    update olven_pcp.linha_producao set data_producao_igual_program = 1 where id_linha_producao = 11;
    select setval('olven_pcp.sq_tabela_pcp', 5000);
    select setval('olven_pcp.sq_item_tabela_pcp', 5000);
)";

// Each test starts on a fresh database with the plant, the records of `kCadastros` and order 101
// making products 1 and 2; the list window is built only when a test first asks for it.
class CopiarOrdemTest : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The tests seed and read through this session, and the rollback checks look at its
        // transaction state after the dialog has run.
        shared_ = openSession(QStringLiteral("Data_Base"));
        test::loadPlant(*shared_);
        shared_->execScript(QString::fromUtf8(kCadastros));
        // Order 101 gets item keys 1011 and 1012.
        ordem(101, {1, 2});
    }
    void TearDown() override
    {
        // The list window is dropped before the session and both before the base teardown, undoing
        // `SetUp` in reverse.
        lista_.reset();
        shared_.reset();
        DatabaseTest::TearDown();
    }

    // An order of line 10 on kDia (family 1) making the products given, one item each.
    void ordem(qint64 id, const QList<int>& produtos)
    {
        // Item keys are `id * 10 + n`: order 102 with {1, 2, 1} gets 1021, 1022 and 1023. These
        // stay below the sequences' start of 5000 only while `id` is below 500.
        test::addOrder(*shared_, test::ordem(id, 10, kDia));
        int n = 0;
        for (int p : produtos)
            shared_->exec(QStringLiteral("insert into olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, codigo_empresa,"
                                         " sequencial_produto, quantidade_produzir) values (%1, %2, 1, %3, 10)")
                              .arg(id * 10 + ++n)
                              .arg(id)
                              .arg(p));
    }

    TF_ProgramacaoOrdemProducao& lista()
    {
        // The list is built once per test and reused by every later dialog, so settings written to
        // it between dialogs carry over.
        if (!lista_) {
            lista_ = std::make_unique<TF_ProgramacaoOrdemProducao>();
            lista_->resize(1200, 800);
            lista_->show();
            // Lets the shown window settle before the period is set and the search loads the
            // orders of kDia.
            QCoreApplication::processEvents();
            lista_->cxDatePeriodo->setValue(kDia);
            lista_->B_LocalizaClick();
        }
        return *lista_;
    }

    // The dialog as the list creates it for one order, shown modally while `script` runs; closed
    // with Cancel when the script leaves it open.
    int dialogo(qint64 id, const std::function<void(TF_ProgramacaoOrdemProducaoCopiar&)>& script)
    {
        TF_ProgramacaoOrdemProducao& l = lista();
        // This is `EXPECT`, not `ASSERT`, because `ASSERT` cannot return from a function returning
        // `int`. The row with `TABELA_MAE` 0 is the order itself, and the dialog's description is
        // then read from it.
        EXPECT_TRUE(l.MainTable->locate(QStringLiteral("ID_TABELA_PCP;TABELA_MAE"), {db::Variant(id), db::Variant(0)}));
        TF_ProgramacaoOrdemProducaoCopiar d(&l);
        d.EdOrdemOrigem->setValue(double(id));
        d.lbDescricaoOrdem->setText(l.MainTable->fieldByName(QStringLiteral("DESCRICAO")).asString());
        // The script runs inside the modal loop. `SpeedButton1` is the Cancel of the header
        // comment, and it closes a dialog the script left open so that `showModal` can return.
        dlg.expectModal([&](QDialog&) {
            script(d);
            if (d.isVisible()) d.SpeedButton1->click();
        });
        const int resultado = d.showModal();
        // Fails the test if any expected message or modal was not shown.
        dlg.verify();
        return resultado;
    }

    // Types into an edit and leaves it for the next control, as the user does.
    static void digita(TF_ProgramacaoOrdemProducaoCopiar& d, QWidget* edit, const std::function<void()>& valor, QWidget* proximo)
    {
        // Moving the focus away from `edit` after the value is set is what runs the field's exit
        // handling, such as the line lookup or copying the programming date.
        d.setActiveControl(edit);
        valor();
        d.setActiveControl(proximo);
    }

    void confirma(const QString& descricao = QStringLiteral("ORDEM 101"))
    {
        // The first question OK asks, answered Yes so the checks after it run; `descricao` is the
        // origin order's description.
        dlg.expectMessage(ui::MsgType::Confirmation,
                          QStringLiteral("Deseja copiar a(s) ordem(ns) de produção %1 ?").arg(descricao), ui::mrYes);
    }

    // The copies made: "line date product-codes" each, in key order.
    QStringList copias()
    {
        QStringList out;
        const db::Result r = shared_->exec(QStringLiteral(
            "select concat(t.id_linha_producao, ' ', to_char(t.data_programacao, 'DD/MM'), ' ',"
            "  to_char(min(i.data_producao), 'DD/MM'), ' ',"
            "  string_agg(p.codigo_produto, ',' order by p.codigo_produto))"
            "  from olven_pcp.tabela_pcp t"
            "  left join olven_pcp.item_tabela_pcp i on i.id_tabela_pcp = t.id_tabela_pcp"
            "  left join olven_ven.produto p on p.sequencial_produto = i.sequencial_produto"
            " where t.id_tabela_pcp > 5000 group by t.id_tabela_pcp order by t.id_tabela_pcp"));
        // Rows come back in key order, so the first copy is listed first.
        for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).toString();
        return out;
    }

    test::ScriptedDialogs dlg; // every message must be expected
    std::unique_ptr<db::Database> shared_;
    std::unique_ptr<TF_ProgramacaoOrdemProducao> lista_;
};

} // namespace

// The line of the list's order comes in; a line taking the programming date as production date
// locks the production date, which follows the programming date when it is left and again on OK.
TEST_F(CopiarOrdemTest, ProductionDateFollowsTheProgrammingDateOnSuchALine)
{
    const int r = dialogo(101, [&](TF_ProgramacaoOrdemProducaoCopiar& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Copiar Ordem Produção..."));
        EXPECT_EQ(d.EdLinhaProducao->value(), 10);
        EXPECT_EQ(d.lbDescricaoLinha->text(), QStringLiteral("DESOSSA UM"));
        EXPECT_TRUE(d.cbxCopiarMateriaPrima->isChecked());
        EXPECT_FALSE(d.edtQuantidade->isVisible());
        EXPECT_TRUE(d.AdrockDateTimeEdit1->isEnabled());

        digita(d, d.EdLinhaProducao, [&] { d.EdLinhaProducao->setText(QStringLiteral("11")); }, d.AdrockDateTimeEdit3);
        EXPECT_EQ(d.lbDescricaoLinha->text(), QStringLiteral("MIÚDOS UM"));
        EXPECT_TRUE(d.vDataProducaoIgualDataProgram);
        EXPECT_FALSE(d.AdrockDateTimeEdit1->isEnabled());
        // Leaving the programming date (`AdrockDateTimeEdit3`) copies it into the locked
        // production date.
        digita(d, d.AdrockDateTimeEdit3, [&] { d.AdrockDateTimeEdit3->setValue(QDate(2026, 5, 20)); }, d.dedtDataEtiqueta);
        EXPECT_EQ(d.AdrockDateTimeEdit1->value(), QDate(2026, 5, 20));

        // changed without leaving it: OK takes it over
        d.AdrockDateTimeEdit3->setValue(QDate(2026, 5, 21));
        confirma();
        // `SpeedButton2` is OK. After the confirmation it copies and closes the dialog with
        // `mrOk`.
        d.SpeedButton2->click();
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(r, ui::mrOk);
    EXPECT_EQ(copias(), QStringList{QStringLiteral("11 21/05 21/05 1,2")});

    // An order of such a line: the dialog opens with the production date locked already.
    test::Order miudos = test::ordem(111, 11, kDia);
    test::addOrder(*shared_, miudos);
    TF_ProgramacaoOrdemProducao& l = lista();
    const int linha = l.Q_Empresa->findRow(QStringLiteral("ID_LINHA_PRODUCAO"), {db::Variant(11)});
    ASSERT_GE(linha, 0);
    l.DBLookupComboBox1->setCurrentIndex(linha);
    Q_EMIT l.DBLookupComboBox1->activated(linha);
    dialogo(111, [&](TF_ProgramacaoOrdemProducaoCopiar& d) {
        EXPECT_EQ(d.EdLinhaProducao->value(), 11);
        EXPECT_TRUE(d.vDataProducaoIgualDataProgram);
        EXPECT_FALSE(d.AdrockDateTimeEdit1->isEnabled());
        digita(d, d.AdrockDateTimeEdit3, [&] { d.AdrockDateTimeEdit3->setValue(QDate(2026, 5, 22)); }, d.dedtDataEtiqueta);
        EXPECT_EQ(d.AdrockDateTimeEdit1->value(), QDate(2026, 5, 22));
    });
}

// Marked orders: the origin controls are hidden; with nothing marked OK refuses.
TEST_F(CopiarOrdemTest, MarkedModeWithNothingMarked)
{
    dialogo(101, [&](TF_ProgramacaoOrdemProducaoCopiar& d) {
        // Hiding the four origin controls switches the dialog to copying the marked orders instead
        // of the one in `EdOrdemOrigem`.
        for (QWidget* w : std::initializer_list<QWidget*>{d.EdOrdemOrigem, d.Label1, d.b_ordem, d.lbDescricaoOrdem}) w->hide();
        // Empties marked-order list 11, so OK finds nothing to copy.
        LimpaClausulaIn(11);
        dlg.expectMessage(ui::MsgType::Warning,
                          QStringLiteral("Não foi selecionada nenhuma Ordem de Produção para ser copiada! Por favor, verifique!"));
        d.SpeedButton2->click();
        EXPECT_TRUE(d.isVisible());
    });
    EXPECT_TRUE(copias().isEmpty());

    // marked, the orders are named by number and copied together
    ordem(102, {2});
    dialogo(101, [&](TF_ProgramacaoOrdemProducaoCopiar& d) {
        for (QWidget* w : std::initializer_list<QWidget*>{d.EdOrdemOrigem, d.Label1, d.b_ordem, d.lbDescricaoOrdem}) w->hide();
        LimpaClausulaIn(11);
        // Marks orders 101 and 102 as doubles. The confirmation then names them joined by a comma
        // in the order they were inserted.
        InsereClausulaIn(11, QVariant(101.0));
        InsereClausulaIn(11, QVariant(102.0));
        d.AdrockDateTimeEdit3->setValue(kDia);
        dlg.expectMessage(ui::MsgType::Confirmation, QStringLiteral("Deseja copiar a(s) ordem(ns) de produção 101,102 ?"),
                          ui::mrYes);
        d.SpeedButton2->click();
        EXPECT_FALSE(d.isVisible());
    });
    // There is one copy per marked order, each with its own products: 101 keeps 1 and 2, and 102
    // keeps only 2.
    EXPECT_EQ(copias(), (QStringList{QStringLiteral("10 10/05  1,2"), QStringLiteral("10 10/05  2")}));
}

// The slaughter date may not come after the production date; the stock-on-line setting limits the
// production date to the programming date less the days allowed (3 for company 1).
TEST_F(CopiarOrdemTest, SlaughterAndStockOnLineLimits)
{
    const QString abateDepois =
        QStringLiteral("Atenção! Data de Produção inválida! A Data deve ser igual ou maior que a Data de Abate.");
    const QString retroativa = QStringLiteral("Operação não permitida!\r\nInforme uma data de produção maior ou igual a 07/05/2026"
                                              " (data de programação menos 3 dias)");
    // `abate` left as a null `QDate` means no slaughter date is entered.
    struct Caso {
        const char* nome;
        QDate producao, abate;
        bool estoqueOnLine;
        QString recusa; // empty: copied
    };
    // With company 1 allowing 3 days, the limit is kDia less 3 days. The day before that limit is
    // refused, the limit itself passes, and without stock on line the same early date is copied.
    const Caso casos[] = {
        {"slaughter one day after production", kDia, kDia.addDays(1), false, abateDepois},
        {"slaughter on the production day", kDia, kDia, false, {}},
        {"one day before the limit", QDate(2026, 5, 6), {}, true, retroativa},
        {"on the limit", QDate(2026, 5, 7), {}, true, {}},
        {"before the limit without stock on line", QDate(2026, 5, 6), {}, false, {}},
    };
    int copiadas = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The setting is read from the list, so it is written there before each dialog opens.
        lista().v_estoque_on_line = c.estoqueOnLine;
        dialogo(101, [&](TF_ProgramacaoOrdemProducaoCopiar& d) {
            d.AdrockDateTimeEdit3->setValue(kDia);
            d.AdrockDateTimeEdit1->setValue(c.producao);
            d.AdrockDateTimeEdit2->setValue(c.abate);
            confirma();
            // The refusal comes after the Yes to the confirmation, so the checks run only once the
            // user has agreed to copy.
            if (!c.recusa.isEmpty()) dlg.expectMessage(ui::MsgType::Warning, c.recusa);
            d.SpeedButton2->click();
            EXPECT_EQ(d.isVisible(), !c.recusa.isEmpty());
            if (!c.recusa.isEmpty()) {
                EXPECT_EQ(d.AdrockDateTimeEdit1->value(), c.producao) << "the entries stay as they were";
            }
        });
        // The two cases refused in the table above leave the count unchanged; the three accepted
        // ones end with three copies.
        if (c.recusa.isEmpty()) ++copiadas;
        EXPECT_EQ(copias().size(), copiadas);
    }
    // The second message shown is the first case's refusal, which follows its confirmation, and it
    // carries this caption.
    EXPECT_EQ(dlg.messages().at(1).caption, QStringLiteral("Atenção"));
}

// Two items of one product: the user is told that product stays behind; No stops, Yes copies the
// order without it.
TEST_F(CopiarOrdemTest, RepeatedProductIsAnnounced)
{
    // Product 1 appears twice in order 102, so only product 2 can be copied.
    ordem(102, {1, 2, 1});
    const QString pergunta = QStringLiteral(
        "ATENÇÃO: Nesta ordem de produção, existe(m) produto(s) que não sera(ão) copiado(s) devido a existência de mais de "
        "um item do mesmo.\rAbaixo segue relação dos produtos: \r   1 - PICANHA\r\n\rDeseja Continuar ?");
    // No keeps the dialog open with nothing copied. Yes then makes the only copy, so the expected
    // list holds one row.
    for (const int resposta : {ui::mrNo, ui::mrYes}) {
        dialogo(102, [&](TF_ProgramacaoOrdemProducaoCopiar& d) {
            d.AdrockDateTimeEdit3->setValue(kDia);
            confirma(QStringLiteral("ORDEM 102"));
            dlg.expectMessage(ui::MsgType::Confirmation, pergunta, resposta);
            d.SpeedButton2->click();
            EXPECT_EQ(d.isVisible(), resposta == ui::mrNo);
        });
        EXPECT_EQ(copias(), resposta == ui::mrNo ? QStringList{} : QStringList{QStringLiteral("10 10/05  2")});
    }
}

// With yield families, products outside the order's family stay behind: the user may go on when
// something is left to copy; an order with nothing left is refused.
TEST_F(CopiarOrdemTest, YieldFamilyQuestionAndRefusal)
{
    // Yield families are turned on in the shared configuration before any dialog reads it.
    shared_->exec(QStringLiteral("update olven.config_olven set utiliza_rendimento = 1"));
    // Order 102 holds only COSTELA, which has no group and so no family. With nothing left to
    // copy, OK gives an error instead of a question.
    ordem(102, {2});
    const QString lista = QStringLiteral("\rAbaixo segue relação dos produtos: \r   2 - COSTELA\r\n\r");
    dialogo(102, [&](TF_ProgramacaoOrdemProducaoCopiar& d) {
        d.AdrockDateTimeEdit3->setValue(kDia);
        confirma(QStringLiteral("ORDEM 102"));
        dlg.expectMessage(ui::MsgType::Error,
                          QStringLiteral("ATENÇÃO: Esta Ordem de Produção não pode ser copiada, problemas com o cadastro da "
                                         "familia de rendimento!") + lista);
        d.SpeedButton2->click();
        EXPECT_TRUE(d.isVisible());
    });
    const QString pergunta = QStringLiteral("ATENÇÃO: Nesta ordem de produção, existe(m) produto(s) que não será(ão) copiado(s)! "
                                            "Produto(s) não cadastrado(s) para a familia de rendimento!") +
                             lista + QStringLiteral("Deseja Continuar ?");
    // Order 101 has PICANHA of family 1 and COSTELA without one. No leaves nothing, Yes copies
    // PICANHA alone, so one copy remains.
    for (const int resposta : {ui::mrNo, ui::mrYes}) {
        dialogo(101, [&](TF_ProgramacaoOrdemProducaoCopiar& d) {
            d.AdrockDateTimeEdit3->setValue(kDia);
            confirma();
            dlg.expectMessage(ui::MsgType::Confirmation, pergunta, resposta);
            d.SpeedButton2->click();
            EXPECT_EQ(d.isVisible(), resposta == ui::mrNo);
        });
    }
    EXPECT_EQ(copias(), QStringList{QStringLiteral("10 10/05  1")});
}

// An unknown line is cleared when left, and OK then refuses to copy to no line.
TEST_F(CopiarOrdemTest, UnknownLineIsClearedAndOkStops)
{
    const QString invalida = QStringLiteral("Linha de Produção não  existe  ou está  desativada");
    dialogo(101, [&](TF_ProgramacaoOrdemProducaoCopiar& d) {
        d.AdrockDateTimeEdit3->setValue(kDia);
        for (const char* linha : {"99", "14", "13"}) { // unknown, inactive, not the user's
            dlg.expectMessage(ui::MsgType::Warning, invalida);
            // Each refused value is cleared on leaving the edit, which also empties the
            // description.
            digita(d, d.EdLinhaProducao, [&] { d.EdLinhaProducao->setText(QString::fromLatin1(linha)); }, d.AdrockDateTimeEdit3);
            EXPECT_TRUE(d.EdLinhaProducao->text().isEmpty()) << linha;
            EXPECT_TRUE(d.lbDescricaoLinha->text().isEmpty());
        }
        confirma();
        // OK with the cleared line shows the same warning and copies nothing.
        dlg.expectMessage(ui::MsgType::Warning, invalida);
        d.SpeedButton2->click();
        EXPECT_TRUE(d.isVisible());
    });
    EXPECT_TRUE(copias().isEmpty());
}

// The quantity counts whether it is shown or not.
TEST_F(CopiarOrdemTest, QuantityIsPassedWhileHidden)
{
    dialogo(101, [&](TF_ProgramacaoOrdemProducaoCopiar& d) {
        d.AdrockDateTimeEdit3->setValue(kDia);
        // The first click shows the quantity. The second click hides it again but keeps the 2,
        // which still makes two copies.
        d.chkCopiarMaisDeUmaOP->click();
        EXPECT_TRUE(d.edtQuantidade->isVisible());
        EXPECT_TRUE(d.lblQuantidade->isVisible());
        d.edtQuantidade->setValue(2);
        d.chkCopiarMaisDeUmaOP->click();
        EXPECT_FALSE(d.edtQuantidade->isVisible());
        confirma();
        d.SpeedButton2->click();
    });
    EXPECT_EQ(copias(), (QStringList{QStringLiteral("10 10/05  1,2"), QStringLiteral("10 10/05  1,2")}));
}

// A copy the database refuses halfway leaves nothing copied and the dialog open.
TEST_F(CopiarOrdemTest, RoutineErrorKeepsTheDialogOpenWithNothingCopied)
{
    // The trigger lets the first copy (key 5001) through and refuses the second (5002), so OK
    // fails after it has already inserted one copy.
    shared_->execScript(QStringLiteral(R"(
        create function public.recusa_segunda() returns trigger language plpgsql as $$
        begin
          if new.id_tabela_pcp > 5001 then raise exception 'segunda cópia recusada'; end if;
          return new;
        end $$;
        create trigger recusa_segunda before insert on olven_pcp.tabela_pcp
          for each row execute function public.recusa_segunda();
    )"));
    dialogo(101, [&](TF_ProgramacaoOrdemProducaoCopiar& d) {
        d.AdrockDateTimeEdit3->setValue(kDia);
        d.chkCopiarMaisDeUmaOP->click();
        d.edtQuantidade->setValue(2);
        confirma();
        // Answers whatever message comes next, here the error carrying the database's text.
        dlg.answerNext();
        d.SpeedButton2->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(dlg.messages().back().text.contains(QStringLiteral("segunda cópia recusada")))
            << dlg.messages().back().text.toStdString();
    });
    // No transaction is left open, and only order 101 remains, so the first copy was undone
    // together with the refused one.
    EXPECT_FALSE(shared_->inTransaction());
    EXPECT_EQ(shared_->scalar(QStringLiteral("select count(*) from olven_pcp.tabela_pcp")).toInt(), 1);
}

// From the list: the dialog opens on the planner's order and, after OK, the list shows the copy.
TEST_F(CopiarOrdemTest, TheListShowsTheCopyAfterOk)
{
    TF_ProgramacaoOrdemProducao& l = lista();
    // The copy button works on the programmed tab, where the planner shows order 101.
    ASSERT_EQ(l.PageControl1->currentWidget(), l.TabProgramada);
    l.DBPlanner2->setSelectedItem(l.DBPlanner2->findItem(QVariant(101.0)));
    dlg.expectModal([&](QDialog& tela) {
        auto& d = dynamic_cast<TF_ProgramacaoOrdemProducaoCopiar&>(tela);
        EXPECT_EQ(d.EdOrdemOrigem->value(), 101);
        EXPECT_FALSE(d.EdOrdemOrigem->isHidden());
        EXPECT_EQ(d.lbDescricaoOrdem->text(), QStringLiteral("ORDEM 101"));
        d.AdrockDateTimeEdit3->setValue(kDia);
        confirma();
        d.SpeedButton2->click();
    });
    // The click opens the dialog, and the modal script above answers it.
    l.b_copiar->click();
    dlg.verify();
    QList<qint64> ids;
    for (int r = 0; r < l.MainTable->rowCount(); ++r) ids << db::RowView(*l.MainTable, r).value(QStringLiteral("ID_TABELA_PCP")).toInt();
    std::sort(ids.begin(), ids.end());
    // The list was searched again after OK, so it shows the original and the copy 5001.
    EXPECT_EQ(ids, (QList<qint64>{101, 5001}));
}

// Each statement of OK refused in turn: the user is told, nothing is copied, no transaction stays
// open and the dialog stays; the run that completes copies the order once.
TEST_F(CopiarOrdemTest, EveryFailingStatementLeavesNothingCopied)
{
    TF_ProgramacaoOrdemProducao& l = lista();
    ASSERT_TRUE(l.MainTable->locate(QStringLiteral("ID_TABELA_PCP;TABELA_MAE"), {db::Variant(101), db::Variant(0)}));
    // Rows written by `shared_` but not committed are not visible from this second session, so its
    // snapshots show only what was committed.
    std::unique_ptr<db::Database> outra = openSession();
    const QStringList tabelas{QStringLiteral("olven_pcp.tabela_pcp"), QStringLiteral("olven_pcp.item_tabela_pcp"),
                              QStringLiteral("olven_pcp.item_tabela_pcp_insumo"), QStringLiteral("olven_pcp.ordem_producao")};
    const QStringList antes = test::snapshot(*outra, tabelas);
    TF_ProgramacaoOrdemProducaoCopiar d(&l);
    d.EdOrdemOrigem->setValue(101);
    d.lbDescricaoOrdem->setText(QStringLiteral("ORDEM 101"));
    d.AdrockDateTimeEdit3->setValue(kDia);
    d.show();
    QCoreApplication::processEvents();
    // Unexpected confirmations are answered Yes and every other message Ok, so each run goes on
    // until the refused statement.
    dlg.setFallback(
        [](const test::ShownMessage& m) { return m.type == ui::MsgType::Confirmation ? int(ui::mrYes) : int(ui::mrOk); });
    // OK is clicked once per statement, with that statement refused on its run. After each such
    // run the check lambda compares the committed tables with the snapshot taken before.
    const test::FaultWalk walk = test::forEachFailingStatement(
        *shared_, dlg, [&] { d.SpeedButton2->click(); },
        [&](const test::FailedRun& run) {
            EXPECT_EQ(test::changes(antes, test::snapshot(*outra, tabelas)).join(u'\n').toStdString(), "") << run;
            EXPECT_TRUE(d.isVisible()) << run;
        });
    // Clears the fallback so that any later message must again be expected.
    dlg.setFallback({});
    // OK must run at least 8 statements for the walk to cover them.
    EXPECT_GE(walk.interrupted, 8);
    // The walk's last run refuses nothing, so the dialog closes and exactly one copy stays.
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(copias(), QStringList{QStringLiteral("10 10/05  1,2")});
}

// Captions and messages follow the language.
TEST_F(CopiarOrdemTest, TextsFollowTheLanguage)
{
    struct Caso {
        int idioma;
        const char *titulo, *materia, *mensagem;
    };
    const Caso casos[] = {
        {ui::English, "Copy Production Order...", "Copy Raw Material", "No Production Order was selected to be copied! Please check!"},
        {ui::Spanish, "Copiar Orden Producción...", "Copiar Materia Prima",
         "¡No se seleccionó ninguna Orden de Producción para copiar! ¡Por favor, verifique!"},
        {ui::Portuguese, "Copiar Ordem Produção...", "Copiar Matéria-Prima",
         "Não foi selecionada nenhuma Ordem de Produção para ser copiada! Por favor, verifique!"},
    };
    for (const Caso& c : casos) {
        // The language is set before the dialog is built. Portuguese comes last so the global
        // setting ends on the texts the rest of this file expects.
        ui::LanguageDispatcher::global().setActiveLanguage(c.idioma);
        dialogo(101, [&](TF_ProgramacaoOrdemProducaoCopiar& d) {
            EXPECT_EQ(d.windowTitle(), QString::fromUtf8(c.titulo));
            EXPECT_EQ(d.cbxCopiarMateriaPrima->text(), QString::fromUtf8(c.materia));
            // Marked mode with nothing marked shows the warning whose text depends on the
            // language.
            for (QWidget* w : std::initializer_list<QWidget*>{d.EdOrdemOrigem, d.Label1, d.b_ordem, d.lbDescricaoOrdem}) w->hide();
            LimpaClausulaIn(11);
            dlg.expectMessage(ui::MsgType::Warning, QString::fromUtf8(c.mensagem));
            d.SpeedButton2->click();
        });
    }
}

// The searches: any order; the active lines of the list's company (any company when planning is
// centralized) that are permitted and the user's. A chosen value runs the field's exit.
TEST_F(CopiarOrdemTest, SearchesOfOrderAndLine)
{
    // The search screen is a global. It is replaced for this test, the `unique_ptr` deletes the
    // replacement, and the previous one is put back at the end.
    TF_PesquisaGlobal5* const anterior = F_PesquisaGlobal5;
    F_PesquisaGlobal5 = new TF_PesquisaGlobal5;
    const std::unique_ptr<TF_PesquisaGlobal5> pesquisa(F_PesquisaGlobal5);
    // Collects the search's "Código" column sorted, so the checks do not depend on the order of
    // the rows.
    auto codigos = [] {
        QList<qint64> out;
        db::Query& q = *F_PesquisaGlobal5->Query;
        for (int r = 0; r < q.rowCount(); ++r) out << db::RowView(q, r).value(QStringLiteral("Código")).toInt();
        std::sort(out.begin(), out.end());
        return out;
    };
    // Chooses a row by code and confirms it, as the user would in the search.
    auto escolhe = [](qint64 codigo) {
        ASSERT_TRUE(F_PesquisaGlobal5->Query->locate(QStringLiteral("Código"), db::Variant(codigo)));
        F_PesquisaGlobal5->B_OK->click();
    };
    ordem(102, {2});
    dialogo(101, [&](TF_ProgramacaoOrdemProducaoCopiar& d) {
        dlg.expectModal([&](QDialog&) {
            // The order search lists every order, 101 and 102 alike.
            EXPECT_EQ(codigos(), (QList<qint64>{101, 102}));
            escolhe(102);
        });
        d.b_ordem->click();
        // Choosing order 102 runs the order field's exit, which fills in its description.
        EXPECT_EQ(d.EdOrdemOrigem->value(), 102);
        EXPECT_EQ(d.lbDescricaoOrdem->text(), QStringLiteral("ORDEM 102"));

        dlg.expectModal([&](QDialog&) {
            EXPECT_EQ(codigos(), (QList<qint64>{10, 11, 12}));
            escolhe(12);
        });
        d.b_linha->click();
        EXPECT_EQ(d.EdLinhaProducao->value(), 12);
        EXPECT_EQ(d.lbDescricaoLinha->text(), QStringLiteral("INDUSTRIALIZADOS UM"));

        shared_->exec(QStringLiteral("update olven.config_olven set pcp_centralizado = 1"));
        dlg.expectModal([&](QDialog&) {
            EXPECT_EQ(codigos(), (QList<qint64>{10, 11, 12, 20}));
            escolhe(20);
        });
        d.b_linha->click();
        EXPECT_EQ(d.lbDescricaoLinha->text(), QStringLiteral("DESOSSA DOIS"));
    });
    F_PesquisaGlobal5 = anterior;
}
