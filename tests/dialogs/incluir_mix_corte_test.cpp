// The mix-of-cuts inclusion dialog, opened from the order editor's mix tab on the demo plant's
// order 72 (line 7, deboning by mix of cuts, production operation, company 1). The order holds
// mix 2 (1,200, lot 101, origin 2); mixes 1, 2 and 3 are registered. Its header, its lot and
// origin rules, and OK writing through the editor's mix rows with the regeneration of the
// order's items and raw materials.
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheIncluirMixCorte.h"
#include "order/TAbaItensProduzir.h"
#include "order/TAbaMateriaPrima.h"
#include "order/TAbaMixCorte.h"
#include "order/order_fixture.h"

#include "data/DataModule_Library.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "host/module.h"
#include "platform/db/database.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

// Lists as text in failure messages.
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '{';
    for (qsizetype i = 0; i < l.size(); ++i) *os << (i ? ", \"" : "\"") << l[i].toStdString() << '"';
    *os << '}';
}

using namespace pcp;

namespace {

using Dialogo = TF_ProgramacaoOrdemProducaoDetalheIncluirMixCorte;
constexpr qint64 kOrdem = 72;

const QString kLoteNaoCadastrado = QStringLiteral("Lote não Cadastrado!");
const QString kInformeLote = QStringLiteral("Atenção! Informe o campo Lote!");
const QString kInformeProcedencia = QStringLiteral("Atenção! Informe o campo Procedência!");

class IncluirMixCorteTest : public test::OrderEditorTest {
protected:
    // Opens the order's editor and the dialog from the mix tab's include command; `script` runs
    // with the dialog shown and closes it (Cancel when it does not). Afterwards `depois` sees the
    // editor again.
    void dialogo(const std::function<void(Dialogo&)>& script,
                 const std::function<void(TF_ProgramacaoOrdemProducaoDetalhe&)>& depois = {})
    {
        altera(kOrdem, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
            ASSERT_TRUE(f.TabMixCorte->Q_MixCorte->active());
            dlg.expectModal([&](QDialog& tela) {
                auto& d = dynamic_cast<Dialogo&>(tela);
                script(d);
                if (d.isVisible()) d.SpeedButton1->click();
            });
            f.TabMixCorte->SpeedButton4Click();
            if (depois) depois(f);
        });
    }

    // The order's mix rows as "mix:quantity:lot:origin:date".
    QStringList mixes()
    {
        const db::Result r = admin().exec(QStringLiteral(
            "SELECT concat(id_mix_corte, ':', quantidade_programada::float8, ':', id_parametro_lote, ':', id_procedencia,"
            "              ':', to_char(data_abate, 'YYYY-MM-DD HH24:MI'))"
            "  FROM olven_pcp.item_tabela_pcp_mix WHERE id_tabela_pcp = 72 ORDER BY id_mix_corte"));
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).toString();
        return out;
    }
    // The order's generated items and raw materials as "I|M product:quantity".
    QStringList produtos()
    {
        const db::Result r = admin().exec(QStringLiteral(
            "SELECT concat('I ', sequencial_produto, ':', quantidade_produzir::float8) FROM olven_pcp.item_tabela_pcp"
            " WHERE id_tabela_pcp = 72 AND gerado_mix_corte = 1 AND quantidade_produzir > 0"
            " UNION ALL "
            "SELECT concat('M ', sequencial_produto, ':', quantidade::float8) FROM olven_pcp.ordem_producao"
            " WHERE id_tabela_pcp = 72 AND gerada_mix_corte = 1 AND quantidade > 0 ORDER BY 1"));
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).toString();
        return out;
    }
    // The dialog's grid as "mix:quantity".
    static QStringList grade(const Dialogo& d)
    {
        QStringList out;
        db::Query* q = d.Q_MixCorteItens;
        for (int i = 0; i < q->rowCount(); ++i) {
            const db::RowView r(*q, i);
            out << QStringLiteral("%1:%2").arg(r.value(QStringLiteral("ID_MIX_CORTE")).toInt())
                       .arg(r.value(QStringLiteral("QUANTIDADE_PROGRAMADA")).toDouble());
        }
        return out;
    }
    // Types a quantity into the grid's row of `mix`, leaving the row in edit as a cell editor would.
    static void programa(Dialogo& d, int mix, double quantidade)
    {
        db::Query* q = d.Q_MixCorteItens;
        ASSERT_TRUE(q->locate(QStringLiteral("ID_MIX_CORTE"), db::Variant(mix))) << "mix " << mix;
        q->edit();
        q->fieldByName(QStringLiteral("QUANTIDADE_PROGRAMADA")).setValue(quantidade);
    }
    // Types into a header edit and leaves it (its exit runs).
    void digita(Dialogo& d, QWidget* edit, const QString& text)
    {
        ativa(d);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        if (!text.isEmpty()) QTest::keyClicks(edit, text);
        d.AdrockDBDateTimeEdit4->setFocus();
    }
    static db::Field& cab(Dialogo& d, const char* name) { return d.Q_MixCorte->fieldByName(QString::fromLatin1(name)); }
    static QString dia(const db::Field& f) { return f.isNull() ? QString() : f.asDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")); }

    QString dataAbateDemo()
    {
        return scalar(QStringLiteral("SELECT to_char(data_abate, 'YYYY-MM-DD HH24:MI') FROM olven_pcp.item_tabela_pcp_mix"
                                     " WHERE id_tabela_pcp = 72 AND id_mix_corte = 2"))
            .toString();
    }
};

} // namespace

// What the dialog shows: the order's mix row with the lowest key in the header, every registered
// mix in the grid; blank header and every mix at 0 on an order without mix rows; with no mix
// registered a new blank header and an empty grid, where OK only checks lot and origin.
TEST_F(IncluirMixCorteTest, HeaderAndGridOfTheOrder)
{
    const QString abate = dataAbateDemo();
    // A second row with a higher key does not take the header.
    admin().exec(QStringLiteral("INSERT INTO olven_pcp.item_tabela_pcp_mix (id_item_tabela_pcp_mix, id_tabela_pcp, id_mix_corte,"
                                " id_procedencia, id_parametro_lote, data_abate, quantidade_programada)"
                                " VALUES (999999, 72, 3, 3, 2, NULL, 40)"));
    dialogo([&](Dialogo& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Itens da Ordem de Produção - Mix Corte"));
        EXPECT_EQ(d.Q_MixCorte->state(), db::Query::State::Edit);
        EXPECT_EQ(cab(d, "NUMERO_LOTE").asInteger(), 101);
        EXPECT_EQ(d.DBText1->text(), QStringLiteral("LOTE PRODUÇÃO BOVINOS"));
        EXPECT_EQ(cab(d, "ID_PROCEDENCIA").asInteger(), 2);
        EXPECT_EQ(d.DBText2->text(), QStringLiteral("COMPRA DE TERCEIROS"));
        EXPECT_EQ(dia(cab(d, "DATA_ABATE")), abate);
        EXPECT_EQ(grade(d), (QStringList{"1:0", "2:1200", "3:40"}));
        const db::QueryModel* m = d.cxGrid1->model();
        EXPECT_TRUE(m->column(0).readOnly);
        EXPECT_TRUE(m->column(1).readOnly);
        EXPECT_FALSE(m->column(2).readOnly);
    });

    admin().exec(QStringLiteral("DELETE FROM olven_pcp.item_tabela_pcp_mix WHERE id_tabela_pcp = 72"));
    dialogo([&](Dialogo& d) {
        for (const char* c : {"NUMERO_LOTE", "DESCRICAO_LOTE", "ID_PARAMETRO_LOTE", "ID_PROCEDENCIA",
                              "DESCRICAO_PROCEDENCIA", "DATA_ABATE"})
            EXPECT_TRUE(cab(d, c).isNull()) << c;
        EXPECT_EQ(grade(d), (QStringList{"1:0", "2:0", "3:0"}));
    });

    admin().execScript(QStringLiteral("DELETE FROM olven_pcp.item_tabela_pcp_mix;"
                                      "DELETE FROM olven_pcp.mix_corte;"));
    dialogo([&](Dialogo& d) {
        EXPECT_EQ(d.Q_MixCorte->state(), db::Query::State::Insert);
        EXPECT_EQ(d.Q_MixCorteItens->rowCount(), 0);
        dlg.expectMessage(ui::MsgType::Warning, kInformeLote);
        d.SpeedButton2->click();
        ASSERT_TRUE(d.isVisible());
        digita(d, d.edtLote, QStringLiteral("102"));
        digita(d, d.DBEdit2, QStringLiteral("1"));
        d.SpeedButton2->click();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.modalResult(), ui::mrOk);
    });
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM olven_pcp.item_tabela_pcp_mix")), 0);
}

// The lot's exit takes only a lot of the order's company and operation that is not a leftover
// lot; anything else is refused and cleared. 0 clears without a word. The origin's exit names
// the origin, or nothing for an unknown one. The search offers only the lots the exit takes.
TEST_F(IncluirMixCorteTest, LotAndOriginOfTheHeader)
{
    struct Caso {
        const char* nome;
        const char* lote;
        qint64 id; // 0: refused
        const char* descricao;
    };
    const Caso casos[] = {
        {"production lot", "102", 2, "LOTE PRODUÇÃO MIÚDOS"},
        {"unknown lot", "777", 0, nullptr},
        {"leftover lot", "901", 0, nullptr},
        {"reprocessing lot", "201", 0, nullptr},
        {"reclassification lot", "301", 0, nullptr},
        {"lot 0", "0", -1, nullptr},
    };
    TF_PesquisaGlobal5* const anterior = F_PesquisaGlobal5;
    F_PesquisaGlobal5 = new TF_PesquisaGlobal5;
    const std::unique_ptr<TF_PesquisaGlobal5> pesquisa(F_PesquisaGlobal5);
    dialogo([&](Dialogo& d) {
        EXPECT_EQ(d.operacaoLote(), QStringLiteral("PR"));
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            if (c.id == 0) dlg.expectMessage(ui::MsgType::Warning, kLoteNaoCadastrado);
            digita(d, d.edtLote, QString::fromLatin1(c.lote));
            dlg.verify();
            if (c.id > 0) {
                EXPECT_EQ(cab(d, "ID_PARAMETRO_LOTE").asInteger(), c.id);
                EXPECT_EQ(d.DBText1->text(), QString::fromUtf8(c.descricao));
            } else {
                EXPECT_TRUE(cab(d, "ID_PARAMETRO_LOTE").isNull());
                EXPECT_TRUE(cab(d, "DESCRICAO_LOTE").isNull());
                if (c.id == 0) {
                    EXPECT_TRUE(cab(d, "NUMERO_LOTE").isNull());
                    EXPECT_EQ(QApplication::focusWidget(), d.edtLote);
                }
            }
        }

        // The search: production lots of company 1 that are not leftovers; the choice runs the exit.
        dlg.expectModal([&](QDialog&) {
            QList<qint64> lotes;
            db::Query& q = *F_PesquisaGlobal5->Query;
            for (int r = 0; r < q.rowCount(); ++r) lotes << db::RowView(q, r).value(QStringLiteral("Número do Lote")).toInt();
            std::sort(lotes.begin(), lotes.end());
            EXPECT_EQ(lotes, (QList<qint64>{101, 102, 103, 104}));
            ASSERT_TRUE(q.locate(QStringLiteral("Número do Lote"), db::Variant(103)));
            F_PesquisaGlobal5->B_OK->click();
        });
        d.b_lote->click();
        EXPECT_EQ(cab(d, "ID_PARAMETRO_LOTE").asInteger(), 3);
        EXPECT_EQ(d.DBText1->text(), QStringLiteral("LOTE PRODUÇÃO EMBUTIDOS"));

        digita(d, d.DBEdit2, QStringLiteral("4"));
        EXPECT_EQ(d.DBText2->text(), QStringLiteral("TRANSFERÊNCIA ENTRE FILIAIS"));
        digita(d, d.DBEdit2, QStringLiteral("77"));
        EXPECT_TRUE(cab(d, "DESCRICAO_PROCEDENCIA").isNull());
        EXPECT_EQ(dlg.messages().size(), 4u) << "an unknown origin shows nothing";
    });
    F_PesquisaGlobal5 = anterior;
}

// OK: without a lot or an origin nothing is written; otherwise a positive quantity inserts the
// mix or brings the order's row in line with the header (date without its time), 0 deletes the
// order's row and writes nothing for a mix the order does not hold, and a header without a
// slaughter date keeps the stored dates. The items and raw materials follow the mixes, and the
// editor shows them read again.
TEST_F(IncluirMixCorteTest, OkWritesEveryMixThroughTheEditor)
{
    const QString abate = dataAbateDemo();
    struct Caso {
        const char* nome;
        const char* lote;            // typed into the header ("" clears it)
        const char* procedencia;
        QDateTime dataAbate;         // set in the header (invalid: none)
        QList<QPair<int, double>> quantidades;
        const char* aviso;           // the refusal, or null
        QStringList mixes;           // the order's rows afterwards
        QStringList produtos;
    };
    const QDateTime comHora(QDate(2026, 4, 3), QTime(13, 45));
    const Caso casos[] = {
        {"no lot", "", "1", {}, {{1, 10}}, "Atenção! Informe o campo Lote!", {QStringLiteral("2:1200:1:2:") + abate}, {}},
        {"no origin", "101", "", {}, {{1, 10}}, "Atenção! Informe o campo Procedência!",
         {QStringLiteral("2:1200:1:2:") + abate}, {}},
        {"no date: stored dates kept, new rows without one", "102", "3", {}, {{2, 1300}, {3, 500}}, nullptr,
         {QStringLiteral("2:1300:2:3:") + abate, QStringLiteral("3:500:2:3:")},
         {"I 2:200", "I 3:175", "I 4:125", "I 5:650", "I 7:650", "M 92:1365", "M 93:540"}},
        {"rows brought in line, the date without its time", "101", "1", comHora, {{1, 100}}, nullptr,
         {"1:100:1:1:2026-04-03 00:00", "2:1300:1:1:2026-04-03 00:00", "3:500:1:1:2026-04-03 00:00"},
         {"I 1:20", "I 2:200", "I 3:175", "I 4:125", "I 5:650", "I 6:50", "I 7:650", "I 8:30", "M 92:1365", "M 93:650"}},
        {"0 and less for held mixes", "101", "1", {}, {{2, 0}, {3, -5}}, nullptr,
         {"1:100:1:1:2026-04-03 00:00"}, {"I 1:20", "I 6:50", "I 8:30", "M 93:110"}},
        {"0 for a mix the order does not hold", "101", "1", {}, {{2, 0}}, nullptr,
         {"1:100:1:1:2026-04-03 00:00"}, {"I 1:20", "I 6:50", "I 8:30", "M 93:110"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Cases without a refusal run with the previous case's rows; refusals change nothing.
        const QStringList produtosAntes = produtos();
        dialogo(
            [&](Dialogo& d) {
                if (c.aviso) {
                    // The header as the exits left it: a cleared lot or origin.
                    digita(d, QString::fromLatin1(c.lote).isEmpty() ? static_cast<QWidget*>(d.edtLote) : d.DBEdit2,
                           QString());
                } else {
                    digita(d, d.edtLote, QString::fromLatin1(c.lote));
                    digita(d, d.DBEdit2, QString::fromLatin1(c.procedencia));
                    d.Q_MixCorte->edit();
                    cab(d, "DATA_ABATE").setValue(c.dataAbate.isValid() ? db::Variant(c.dataAbate) : db::Variant());
                }
                for (const auto& [mix, quantidade] : c.quantidades) programa(d, mix, quantidade);
                if (c.aviso) dlg.expectMessage(ui::MsgType::Warning, QString::fromUtf8(c.aviso));
                d.SpeedButton2->click();
                EXPECT_EQ(d.isVisible(), c.aviso != nullptr);
            },
            [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
                // The editor reads its mixes, items and raw materials again.
                EXPECT_EQ(f.TabMixCorte->Q_MixCorte->rowCount(), mixes().size());
                EXPECT_EQ(f.TabItensProduzir->Q_ItemTabelaPCP->rowCount(),
                          count(QStringLiteral("SELECT count(*) FROM olven_pcp.item_tabela_pcp WHERE id_tabela_pcp = 72")));
                EXPECT_FALSE(DataModule_Library->Database1->inTransaction());
            });
        EXPECT_EQ(mixes(), c.mixes);
        EXPECT_EQ(produtos(), c.aviso ? produtosAntes : c.produtos);
    }
}

// A row the server refuses (the regeneration of its products fails) is rolled back with its mix
// row; the dialog closes with the error, the rows written before it stay with their products,
// and the editor shows what is stored.
TEST_F(IncluirMixCorteTest, ARefusedRowLeavesItsMixAndProductsAndKeepsTheEarlierRows)
{
    admin().execScript(QStringLiteral(
        "CREATE FUNCTION public.recusa_produto() RETURNS trigger LANGUAGE plpgsql AS $$"
        " BEGIN RAISE EXCEPTION 'produto recusado'; END $$;"
        "CREATE TRIGGER recusa_produto BEFORE INSERT ON olven_pcp.item_tabela_pcp"
        "  FOR EACH ROW WHEN (new.sequencial_produto = 2) EXECUTE FUNCTION public.recusa_produto();"));
    const QString abate = dataAbateDemo();
    dialogo(
        [&](Dialogo& d) {
            digita(d, d.DBEdit2, QStringLiteral("2"));
            programa(d, 1, 100);
            programa(d, 2, 1000);
            programa(d, 3, 500); // its product 2 is refused
            dlg.setFallback([](const test::ShownMessage&) { return ui::mrOk; });
            d.SpeedButton2->click();
            dlg.setFallback({});
            EXPECT_FALSE(d.isVisible());
            ASSERT_FALSE(dlg.messages().empty());
            EXPECT_EQ(dlg.messages().back().type, ui::MsgType::Error);
            EXPECT_TRUE(dlg.messages().back().text.contains(QStringLiteral("produto recusado")))
                << dlg.messages().back().text.toStdString();
        },
        [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
            EXPECT_FALSE(DataModule_Library->Database1->inTransaction());
            EXPECT_EQ(f.TabMixCorte->Q_MixCorte->rowCount(), 2);
            EXPECT_FALSE(f.TabMixCorte->Q_MixCorte->updatesPending());
            EXPECT_EQ(f.TabItensProduzir->Q_ItemTabelaPCP->rowCount(),
                      count(QStringLiteral("SELECT count(*) FROM olven_pcp.item_tabela_pcp WHERE id_tabela_pcp = 72")));
        });
    EXPECT_EQ(mixes(), (QStringList{QStringLiteral("1:100:1:2:") + abate, QStringLiteral("2:1000:1:2:") + abate}));
    EXPECT_EQ(produtos(), (QStringList{"I 1:20", "I 5:500", "I 6:50", "I 7:500", "I 8:30", "M 92:1050", "M 93:110"}));
}

// The dialog as the planner sees it, on the order's mixes.
TEST_F(IncluirMixCorteTest, Screenshot)
{
    dialogo([&](Dialogo& d) {
        QApplication::processEvents();
        const QString pasta = QDir::temp().filePath(QStringLiteral("pcp-mix-corte"));
        QDir().mkpath(pasta);
        EXPECT_TRUE(d.grab().save(QDir(pasta).filePath(QStringLiteral("incluir-mix-corte.png"))));
        for (QLabel* l : {d.Label1, d.Label2, d.Label3})
            EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
    });
}
