#include "order/TAba.h"

#include "order/TF_ProgramacaoOrdemProducaoDetalhe.h"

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
        if (const db::Field* f = q->findField(chave)) posicao = f->value();
    }
    q->close();
    q->open();
    if (!posicao.isNull() && !q->isEmpty()) q->locate(chave, posicao);
}

} // namespace pcp
