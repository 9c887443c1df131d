#pragma once
// The item editor opened from the items tab of the order editor, on the demo plant: the add and
// alter commands with a script running while the editor shows, typing into its edits, and the
// pieces of the items tab the editor works on.

#include "order/order_fixture.h"

#include "data/utilities.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheItem.h"
#include "order/TAbaItensProduzir.h"
#include "platform/ui/guard.h"

#include <QTest>
#include <functional>

namespace pcp::test {

inline const QString kDadosAlterados = QStringLiteral("Dados alterados. Deseja gravar o registro?");

class EditorItemTest : public OrderEditorTest {
protected:
    TAbaItensProduzir& itens() { return *editor->TabItensProduzir; }
    db::Query& Q() { return *itens().Q_ItemTabelaPCP; }
    TF_ProgramacaoOrdemProducaoDetalheItem& dlgItem()
    {
        auto* d = qobject_cast<TF_ProgramacaoOrdemProducaoDetalheItem*>(editor->F_ProgramacaoOrdemProducaoDetalheItem);
        EXPECT_NE(d, nullptr) << "the order editor owns the item editor";
        return *d;
    }
    db::Field& item(const char* campo) { return Q().fieldByName(QString::fromLatin1(campo)); }

    // Types into an edit of the item editor and leaves it for `depois` (its exit runs).
    void digita(QWidget* edit, const QString& texto, QWidget* depois)
    {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        if (!texto.isEmpty()) QTest::keyClicks(edit, texto);
        depois->setFocus();
    }
    // The add command on `ordem`, `script` running while the item editor shows; the item is left
    // unsaved (when the script did not close the editor).
    void adiciona(qint64 ordem, const std::function<void(TF_ProgramacaoOrdemProducaoDetalheItem&)>& script)
    {
        altera(ordem, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
            dlg.expectModal([&](QDialog&) {
                EXPECT_TRUE(itens().editorItemExibido);
                script(dlgItem());
                fecha();
            });
            itens().b_addItem->click();
            EXPECT_FALSE(itens().editorItemExibido);
        });
    }
    // The alter command on item `id` of `ordem` (straight through the detail base when the
    // order's rules keep the command disabled).
    void modifica(qint64 ordem, qint64 id, const std::function<void(TF_ProgramacaoOrdemProducaoDetalheItem&)>& script)
    {
        altera(ordem, [&](TF_ProgramacaoOrdemProducaoDetalhe&) {
            ASSERT_TRUE(Q().locate(QStringLiteral("ID_ITEM_TABELA_PCP"), db::Variant(static_cast<long long>(id))));
            dlg.expectModal([&](QDialog&) {
                script(dlgItem());
                fecha();
            });
            if (itens().b_modificaItem->isEnabled()) itens().b_modificaItem->click();
            else dlgItem().AlteraRegistro(&Q());
        });
    }
    void fecha()
    {
        TF_ProgramacaoOrdemProducaoDetalheItem& d = dlgItem();
        if (!d.isVisible()) return;
        // The focused edit's exit runs first on closing; whatever it changes counts.
        ui::guard([&] { d.ExecutaOnExit(); });
        if (RegistroAlterado(&Q())) dlg.expectMessage(ui::MsgType::Confirmation, kDadosAlterados, ui::mrNo);
        d.B_Sair->click();
    }
    // An order copied from `de` (same line and day) without items.
    void copiaOrdem(qint64 de, qint64 para)
    {
        admin().execScript(QStringLiteral("CREATE TEMP TABLE copia AS SELECT * FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = %1;"
                                          "UPDATE copia SET id_tabela_pcp = %2, id_tabela_pcp_mae = NULL;"
                                          "INSERT INTO olven_pcp.tabela_pcp SELECT * FROM copia; DROP TABLE copia;")
                               .arg(de)
                               .arg(para));
        admin().exec(QStringLiteral("UPDATE olven_pcp.tabela_pcp SET lote_abate_etiqueta = 0 WHERE id_tabela_pcp = %1").arg(para));
    }
    void produzido(qint64 item, double peso)
    {
        admin().exec(QStringLiteral("INSERT INTO olven_pcp.lote_entrada (codigo_empresa, id_tabela_pcp, id_item_tabela_pcp, "
                                    "sequencial_produto, producao, peso) SELECT codigo_empresa, id_tabela_pcp, "
                                    "id_item_tabela_pcp, sequencial_produto, 1, :peso FROM olven_pcp.item_tabela_pcp "
                                    "WHERE id_item_tabela_pcp = :item"),
                     {{QStringLiteral("peso"), peso}, {QStringLiteral("item"), item}});
    }
    static bool bloqueado(QWidget* w) { return !w->isEnabled(); }
};

} // namespace pcp::test
