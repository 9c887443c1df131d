#pragma once
// The order editor's tab "Sobras": the order's leftovers, the raw-material rows marked as
// leftovers (SOBRA 1). The raw-material tab's data set lists them while this page is the current
// one (the editor reopens it on every page change); its three commands are the raw-material
// tab's add, alter and delete with the raw-material editor in leftover mode.

#include "order/TAba.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/toolbar.h"

class QAction;
class QMenu;

namespace pcp {

namespace ui {
class Translator;
}

class TAbaSobras : public TAba {
    Q_OBJECT
public:
    explicit TAbaSobras(TF_ProgramacaoOrdemProducaoDetalhe& editor);
    ~TAbaSobras() override;

    // --- controls
    ui::GridView* grdSobras;
    ui::ToolButton* btnAdicionaSobra;
    ui::ToolButton* btnAlteraSobra;
    ui::ToolButton* btnExcluiSobra;
    QMenu* PopupMenuSobras;
    QAction* AdicionaSobra1;
    QAction* ModificaSobra1;
    QAction* ExcluiSobra1;
    ui::Translator* siLang_TabSobra;

    // --- commands: the raw-material commands in leftover mode
    void btnAdicionaSobraClick();
    void btnAlteraSobraClick();
    void btnExcluiSobraClick();

    // --- hooks
    void Criada() override;
};

} // namespace pcp
