#pragma once
// The closings of an order ("Programação Ordem Produção - Encerramento"), opened by the order
// editor's end command on lines that close orders while in elaboration; created for each use and
// shown modally.
//
//   TF_ProgramacaoOrdemProducaoDetalheEncerrar d(editor);
//   d.showModal();
//
// It lists the editor's closing records (its Q_Encerramento through dsEncerramento), records a
// month-end closing ("Em Elaboração", after a question) or ends production ("Finalizado", at
// once) at the date typed here, and deletes the newest record. After each command (done, refused
// or answered No) the list is read again and the inputs recomputed; an error reaches the error
// screen and leaves the list as it was.

#include "framework/TF_Single_Form5.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid_view.h"

#include <QGroupBox>
#include <QLabel>

namespace pcp {

class TF_ProgramacaoOrdemProducaoDetalhe;

class TF_ProgramacaoOrdemProducaoDetalheEncerrar : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProgramacaoOrdemProducaoDetalheEncerrar(TF_ProgramacaoOrdemProducaoDetalhe& editor);

    ui::RadioGroup* rdgTipoEncerramento;
    QLabel* lblDataEncerramento;
    ui::DateEdit* edtDataEncerramento;
    QGroupBox* gbEncerramentos;
    ui::GridView* cxGridEncerramentos;
    ui::ToolButton* btnExcluir;
    ui::ToolButton* btnEncerrar;

    // "F" or "E" for the selected kind of closing.
    QString tipoEncerramento() const;

    void FormShow();
    void btnEncerrarClick();
    void btnExcluirClick();

protected:
    void formShow() override { FormShow(); }

private:
    // The list read again and the inputs of the newest closing recomputed.
    void atualiza();
    TF_ProgramacaoOrdemProducaoDetalhe& editor_;
};

} // namespace pcp
