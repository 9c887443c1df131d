/*
 * Base of the order editor's tabs. Each tab is a child of the editor's PageControl1, carries the
 * page name as its object name and keeps a reference to the editor. The class also offers helpers
 * to reopen a data set on the same row, read a field of the order row and add a command button.
 */
#include "order/TAba.h"

#include "order/TF_ProgramacaoOrdemProducaoDetalhe.h"

#include <QVBoxLayout>

namespace pcp {

TAba::TAba(TF_ProgramacaoOrdemProducaoDetalhe& editor, const QString& pageName)
    : QWidget(editor.PageControl1), editor_(editor)
{
    setObjectName(pageName);
}

TAba::~TAba() = default;

void TAba::ReabreMantendoPosicao(db::Query* q, const QString& chave)
{
    if (!q) return;
    db::Variant posicao;
    if (q->active() && !q->isEmpty()) {
        // A key is read only from a set that is open and has a row. Otherwise posicao stays null,
        // and the set is only reopened.
        if (const db::Field* f = q->findField(chave)) posicao = f->value();
    }
    q->close();
    q->open();
    if (!posicao.isNull() && !q->isEmpty()) q->locate(chave, posicao);
}

db::Variant TAba::ordem(const QString& name) const
{
    db::Query* q = editor_.MainTable;
    // With no order row, the result is null instead of a failed field lookup, so callers can open
    // their sets on a null parameter.
    if (!q || !q->active() || q->isEmpty()) return {};
    const db::Field* f = q->findField(name);
    return f ? f->value() : db::Variant();
}

ui::ToolButton* TAba::comando(QVBoxLayout* coluna, QWidget* parent, const QString& name, const QString& caption,
                              const QString& hint)
{
    auto* b = new ui::ToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setMinimumWidth(150);
    // count() - 1 inserts before the column's last item, its closing stretch. Buttons therefore
    // stack in call order at the top: with a stretch alone the first goes to index 0, the second
    // to index 1.
    coluna->insertWidget(coluna->count() - 1, b);
    return b;
}

} // namespace pcp
