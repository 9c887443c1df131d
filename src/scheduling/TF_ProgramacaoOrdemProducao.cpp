#include "scheduling/TF_ProgramacaoOrdemProducao.h"

namespace pcp {

TF_ProgramacaoOrdemProducao::TF_ProgramacaoOrdemProducao(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_ProgramacaoOrdemProducao"));
    setWindowTitle(QStringLiteral("Programação de Ordem de Produção"));
    resize(1024, 700);
}

} // namespace pcp
