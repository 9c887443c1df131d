// The order editor's mix-of-cuts tab on the demo plant's mix line (order 72, planning 1200 of
// "MIX CARNE DE PANELA"): a mix row written in the grid or deleted regenerates the order's items
// and raw materials in the same transaction; a refused regeneration keeps both as they were.
#include "order/order_fixture.h"

#include "framework/TFilter5.h"
#include "order/TAbaInsumos.h"
#include "order/TAbaItensProduzir.h"
#include "order/TAbaMateriaPrima.h"
#include "order/TAbaMixCorte.h"
#include "platform/db/field.h"
#include "platform/db/query_model.h"

#include <QCoreApplication>
#include <QDialog>
#include <QImage>

using namespace pcp;
using test::OrderEditorTest;

namespace {

class MixCorteEditorTest : public OrderEditorTest {
protected:
    QString texto(const QString& sql) { return scalar(sql).toString(); }
    // The order's mix rows: "mix quantity", by mix.
    QString mixes()
    {
        return texto(QStringLiteral("select coalesce(string_agg(concat(id_mix_corte, ' ', trim_scale(quantidade_programada)),"
                                    " ', ' order by id_mix_corte), '') from olven_pcp.item_tabela_pcp_mix"
                                    " where id_tabela_pcp = 72"));
    }
    // The items and raw materials the mixes generated: "I product quantity" and "M product quantity".
    QString produtos()
    {
        return texto(QStringLiteral(
            "select coalesce(string_agg(p, ', ' order by p), '') from ("
            "  select concat('I ', sequencial_produto, ' ', trim_scale(quantidade_produzir)) p"
            "    from olven_pcp.item_tabela_pcp where id_tabela_pcp = 72 and gerado_mix_corte = 1"
            "  union all"
            "  select concat('M ', sequencial_produto, ' ', trim_scale(quantidade))"
            "    from olven_pcp.ordem_producao where id_tabela_pcp = 72 and gerada_mix_corte = 1) x"));
    }
    // Some row of `q` has the product and quantity.
    static bool mostra(db::Query& q, const char* quantidade, qint64 produto, double valor)
    {
        const int p = q.fieldIndex(QStringLiteral("SEQUENCIAL_PRODUTO")), v = q.fieldIndex(QString::fromLatin1(quantidade));
        for (int r = 0; r < q.rowCount(); ++r)
            if (q.valueAt(r, p).toDouble() == double(produto) && q.valueAt(r, v).toDouble() == valor) return true;
        return false;
    }
    // Types a quantity into the grid's "Programado" cell of the first row.
    static bool programa(TAbaMixCorte& a, double quantidade)
    {
        db::QueryModel* m = a.cxGridMixCorte->model();
        return m->setData(m->index(0, m->columnOfField(QStringLiteral("QUANTIDADE_PROGRAMADA"))), quantidade, Qt::EditRole);
    }
    void recusaItens()
    {
        admin().execScript(QStringLiteral(
            "create function public.recusa_item() returns trigger language plpgsql as $$"
            " begin raise exception 'itens bloqueados'; end $$;"
            "create trigger recusa_item before insert or update or delete on olven_pcp.item_tabela_pcp"
            " for each row execute function public.recusa_item()"));
    }
};

} // namespace

// The grid's "Programado" is typed in place and stored with the products it regenerates (shown
// at once in the items and raw-material tabs); the delete button asks nothing and takes the
// generated products along.
TEST_F(MixCorteEditorTest, ProgrammedEditAndDeleteRegenerate)
{
    ASSERT_EQ(mixes(), QStringLiteral("2 1200"));
    altera(72, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        TAbaMixCorte& a = *f.TabMixCorte;
        db::Query& q = *a.Q_MixCorte;
        ASSERT_EQ(f.PageControl1->currentWidget(), &a);
        ASSERT_EQ(q.recordCount(), 1);
        EXPECT_EQ(q.fieldByName(QStringLiteral("DESCRICAO_MIX_CORTE")).asString(), QStringLiteral("MIX CARNE DE PANELA"));
        db::QueryModel* m = a.cxGridMixCorte->model();
        for (const char* c : {"ID_MIX_CORTE", "DESCRICAO_MIX_CORTE", "QUANTIDADE_PROGRAMADA"})
            EXPECT_EQ(bool(m->flags(m->index(0, m->columnOfField(QString::fromLatin1(c)))) & Qt::ItemIsEditable),
                      qstrcmp(c, "QUANTIDADE_PROGRAMADA") == 0)
                << c;

        ASSERT_TRUE(programa(a, 100));
        EXPECT_EQ(mixes(), QStringLiteral("2 100"));
        // Mix 2 per unit: items 5 and 7 at 0.5, raw material 92 at 1.05.
        EXPECT_EQ(produtos(), QStringLiteral("I 5 50, I 7 50, M 92 105"));
        EXPECT_FALSE(q.updatesPending());
        EXPECT_FALSE(db().inTransaction());
        EXPECT_TRUE(mostra(*f.TabItensProduzir->Q_ItemTabelaPCP, "QUANTIDADE_PRODUZIR", 5, 50));
        EXPECT_TRUE(mostra(*f.TabMateriaPrima->Q_MateriaPrima, "QUANTIDADE", 92, 105));
        if (f.tbInsumos->Q_Insumos->active()) {
            EXPECT_EQ(f.tbInsumos->Q_Insumos->recordCount(),
                      count(QStringLiteral("select count(*) from olven_pcp.item_tabela_pcp_insumo where id_tabela_pcp = 72")));
        }

        // A later change of the same row is checked against what this one stored.
        ASSERT_TRUE(programa(a, 80));
        EXPECT_EQ(produtos(), QStringLiteral("I 5 40, I 7 40, M 92 84"));

        a.SpeedButton6->click();
        EXPECT_TRUE(q.isEmpty());
        EXPECT_EQ(mixes(), QString());
        EXPECT_EQ(produtos(), QString());
        EXPECT_EQ(f.TabItensProduzir->Q_ItemTabelaPCP->findRow(QStringLiteral("SEQUENCIAL_PRODUTO"), {db::Variant(5)}), -1);
        EXPECT_TRUE(dlg.messages().empty()) << dlg.messageTexts().join(QLatin1Char('\n')).toStdString();
    });
}

// A regeneration the database refuses leaves the mix row and the products as they were, and the
// grid shows the stored row again: for a typed quantity, a delete and a row posted on its own. A
// caller's transaction takes the rows and their regeneration in; they count once it commits.
TEST_F(MixCorteEditorTest, ARefusedRegenerationKeepsMixAndProducts)
{
    admin().exec(QStringLiteral("select pkg_tabela_pcp.atualizar_produtos_mix(72)"));
    const QString antes = produtos();
    ASSERT_EQ(antes, QStringLiteral("I 5 600, I 7 600, M 92 1260"));
    recusaItens();
    altera(72, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        TAbaMixCorte& a = *f.TabMixCorte;
        db::Query& q = *a.Q_MixCorte;
        auto recusado = [&](const char* caso) {
            SCOPED_TRACE(caso);
            ASSERT_FALSE(dlg.messages().empty());
            EXPECT_EQ(dlg.messages().back().type, ui::MsgType::Error);
            EXPECT_TRUE(dlg.messages().back().text.contains(QStringLiteral("itens bloqueados")));
            EXPECT_EQ(mixes(), QStringLiteral("2 1200"));
            EXPECT_EQ(produtos(), antes);
            EXPECT_FALSE(db().inTransaction());
            EXPECT_FALSE(q.updatesPending());
            ASSERT_EQ(q.recordCount(), 1);
            EXPECT_EQ(q.fieldByName(QStringLiteral("QUANTIDADE_PROGRAMADA")).asFloat(), 1200);
        };
        dlg.answerNext();
        EXPECT_FALSE(programa(a, 100));
        recusado("typed quantity");

        dlg.answerNext();
        a.SpeedButton6->click();
        recusado("delete");

        q.append();
        q.fieldByName(QStringLiteral("ID_MIX_CORTE")).setValue(1);
        q.fieldByName(QStringLiteral("ID_PROCEDENCIA")).setValue(2);
        q.fieldByName(QStringLiteral("ID_PARAMETRO_LOTE")).setValue(1);
        q.fieldByName(QStringLiteral("QUANTIDADE_PROGRAMADA")).setValue(10);
        EXPECT_THROW(q.post(), std::exception);
        recusado("new row");

        // In a caller's transaction: written and regenerated there, shown once committed.
        admin().exec(QStringLiteral("drop trigger recusa_item on olven_pcp.item_tabela_pcp"));
        db::Database& d = q.database();
        d.startTransaction();
        q.append();
        const qint64 id = q.fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP_MIX")).asInteger();
        EXPECT_GT(id, 0);
        EXPECT_EQ(q.fieldByName(QStringLiteral("ID_TABELA_PCP")).asInteger(), 72);
        q.fieldByName(QStringLiteral("ID_MIX_CORTE")).setValue(1);
        q.fieldByName(QStringLiteral("ID_PROCEDENCIA")).setValue(2);
        q.fieldByName(QStringLiteral("ID_PARAMETRO_LOTE")).setValue(1);
        q.fieldByName(QStringLiteral("QUANTIDADE_PROGRAMADA")).setValue(10);
        q.post();
        EXPECT_TRUE(d.inTransaction());
        EXPECT_EQ(mixes(), QStringLiteral("2 1200")) << "not committed yet";
        EXPECT_FALSE(mostra(*f.TabItensProduzir->Q_ItemTabelaPCP, "QUANTIDADE_PRODUZIR", 1, 2));
        d.commit();
        EXPECT_EQ(mixes(), QStringLiteral("1 10, 2 1200"));
        // Mix 1 per unit: items 1 (0.2), 6 (0.5), 8 (0.3) and raw material 93 (1.1).
        EXPECT_EQ(produtos(), QStringLiteral("I 1 2, I 5 600, I 6 5, I 7 600, I 8 3, M 92 1260, M 93 11"));
        EXPECT_FALSE(q.updatesPending());
        EXPECT_TRUE(mostra(*f.TabItensProduzir->Q_ItemTabelaPCP, "QUANTIDADE_PRODUZIR", 1, 2));
        EXPECT_TRUE(mostra(*f.TabMateriaPrima->Q_MateriaPrima, "QUANTIDADE", 93, 11));
    });
}

// The include command saves the order being edited first, shows the inclusion dialog and reads
// the mix rows again. A released order locks the tab.
TEST_F(MixCorteEditorTest, CommandsFollowTheOrdersSituation)
{
    altera(72, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        TAbaMixCorte& a = *f.TabMixCorte;
        EXPECT_TRUE(f.RegraComando(a.SpeedButton4));
        EXPECT_EQ(a.SpeedButton4->isEnabled(), TAbaMixCorte::InclusaoMixCorteDisponivel());
        EXPECT_TRUE(a.SpeedButton6->isEnabled());
        EXPECT_FALSE(a.cxGridMixCorte->isReadOnly());

        test::campo(f, "DESCRICAO").setValue(QStringLiteral("MIX DO DIA"));
        admin().exec(QStringLiteral("update olven_pcp.item_tabela_pcp_mix set quantidade_programada = 900"
                                    " where id_tabela_pcp = 72"));
        dlg.expectModal([](QDialog& d) { dynamic_cast<TFilter5&>(d).SpeedButton1->click(); });
        a.SpeedButton4Click();
        EXPECT_EQ(texto(QStringLiteral("select descricao from olven_pcp.tabela_pcp where id_tabela_pcp = 72")),
                  QStringLiteral("MIX DO DIA"));
        EXPECT_EQ(MainTable->state(), db::Query::State::Edit);
        EXPECT_EQ(a.Q_MixCorte->fieldByName(QStringLiteral("QUANTIDADE_PROGRAMADA")).asFloat(), 900);
    });
    admin().exec(QStringLiteral("update olven_pcp.tabela_pcp set liberado = 1 where id_tabela_pcp = 72"));
    altera(72, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        TAbaMixCorte& a = *f.TabMixCorte;
        EXPECT_FALSE(a.SpeedButton4->isEnabled());
        EXPECT_FALSE(a.SpeedButton6->isEnabled());
        EXPECT_TRUE(a.cxGridMixCorte->isReadOnly());
    });
}

TEST_F(MixCorteEditorTest, Screenshot)
{
    admin().exec(QStringLiteral(
        "insert into olven_pcp.item_tabela_pcp_mix (id_item_tabela_pcp_mix, id_tabela_pcp, id_mix_corte, id_procedencia,"
        " id_parametro_lote, quantidade_programada) values (nextval('olven_pcp.sq_item_tabela_pcp_mix'), 72, 3, 2, 1, 750.5)"));
    altera(72, [&](TF_ProgramacaoOrdemProducaoDetalhe& f) {
        QCoreApplication::processEvents();
        const QImage img = f.grab().toImage();
        EXPECT_EQ(img.size(), f.size());
        EXPECT_TRUE(img.save(QStringLiteral(PCP_BINARY_DIR "/order_editor_mix.png")));
    });
}
