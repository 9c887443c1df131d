#pragma once
// The marks of the scheduling list's industrialized tab: the mark box of each order
// (SELECIONADO, a value that lives only in the list and is never written), marking all and
// clearing all, and the two selection lists the list keeps (OPsSelecionadas, the marked orders
// in marking order, and CaptionsLiberacao, the release caption that fits each). The first marked
// order decides whether the release command releases or undoes.
//
// Mother-order rows are never marked. A mark is a post of the row that changes no column the
// list writes: it sends no statement and runs none of the order's checks.

#include "platform/db/variant.h"
#include "platform/ui/toolbar.h"

#include <QObject>
#include <QString>

namespace pcp {

class TF_ProgramacaoOrdemProducao;

class TAbaIndustrializados : public QObject {
    Q_OBJECT
public:
    explicit TAbaIndustrializados(TF_ProgramacaoOrdemProducao& lista);

    // The selection bar under the grid.
    ui::ToolButton* b_SelecionarTodos;
    ui::ToolButton* b_DesmarcarTodos;

    // Marks (1) or clears (0) every order of the list; the selection lists follow.
    void SelecionarOP(int valor);
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    // The mark box of the current row was set to `valor` (1 or 0).
    void cxGrid2DBBandedTableView1SELECIONADOPropertiesEditValueChanged(const db::Variant& valor);

    // Replaces both selection lists by empty ones.
    void LimpaSelecao();
    // The release caption of an order in this state, in the list's language.
    QString CaptionLiberacao(bool liberado) const;
    // The release button's caption and enabling after the selection changed.
    void AtualizaBotaoLiberar();

private:
    TF_ProgramacaoOrdemProducao& lista_;
};

} // namespace pcp
