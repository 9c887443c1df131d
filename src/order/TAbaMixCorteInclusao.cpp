// The mix tab's inclusion dialog (TF_ProgramacaoOrdemProducaoDetalheIncluirMixCorte): created with
// the editor as owner, shown modally, released when it closes. It writes its rows through the
// tab's Q_MixCorte, so that each one is written with the regeneration of the order's products.
#include "order/TAbaMixCorte.h"

namespace pcp {

bool TAbaMixCorte::InclusaoMixCorteDisponivel()
{
    // The dialog is not part of the module yet: the include command stays disabled.
    return false;
}

void TAbaMixCorte::ExibeInclusaoMixCorte() {}

} // namespace pcp
