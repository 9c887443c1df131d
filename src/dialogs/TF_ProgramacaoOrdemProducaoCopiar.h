#pragma once
// Copies a production order, or the orders marked on the industrialized tab, into new orders of a
// chosen line and dates ("Copiar Ordem Produção..."). Created by the scheduling list for each copy,
// shown modally and released afterwards; the list reopens itself after OK.
//
//   TF_ProgramacaoOrdemProducaoCopiar d(lista);
//   d.EdOrdemOrigem->setValue(id);               // single order; or hide the four origin controls
//   d.lbDescricaoOrdem->setText(descricao);      // and fill key 11 of OLVEN.CLAUSULA_IN
//   if (d.showModal() == ui::mrOk) ...reopen the list...
//
// OK checks the entries (each refusal says why and keeps the dialog open), then runs
// PKG_TABELA_PCP.COPIAR_ORDEM_PRODUCAO in one transaction: committed when it ends, rolled back
// on any error (the error goes to the application handler and the dialog stays open).

#include "framework/TFilter5.h"
#include "framework/TNumEdit.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>

namespace pcp {

class TF_ProgramacaoOrdemProducao;

class TF_ProgramacaoOrdemProducaoCopiar : public TFilter5 {
    Q_OBJECT
public:
    explicit TF_ProgramacaoOrdemProducaoCopiar(TF_ProgramacaoOrdemProducao* lista);

    QLabel* Label1;
    TNumEdit* EdOrdemOrigem;
    ui::ToolButton* b_ordem;
    QLabel* lbDescricaoOrdem;
    QLabel* Label17;
    TNumEdit* EdLinhaProducao;
    ui::ToolButton* b_linha;
    QLabel* lbDescricaoLinha;
    QLabel* Label4;
    ui::DateEdit* AdrockDateTimeEdit3; // programming date
    QLabel* Label2;
    ui::DateEdit* AdrockDateTimeEdit1; // production date
    QLabel* Label5;
    ui::DateEdit* dedtDataEtiqueta;
    QLabel* Label3;
    ui::DateEdit* AdrockDateTimeEdit2; // slaughter date
    QCheckBox* cbxCopiarMateriaPrima;
    QCheckBox* chkCopiarMaisDeUmaOP;
    QLabel* lblQuantidade;
    QSpinBox* edtQuantidade;

    // The origin order and its family code, with TOTAL: how many of its items make a product that
    // a copy may take (PKG_TABELA_PCP.PRODUTO_COPIAVEL).
    db::Query* QryOrdemOrigem;

    // The line's production date is always its programming date.
    bool vDataProducaoIgualDataProgram = false;

    void FormShow();
    void b_ordemClick();
    void EdOrdemOrigemExit(QWidget* sender);
    void b_linhaClick();
    void EdLinhaProducaoExit(QWidget* sender);
    void AdrockDateTimeEdit3Exit(QWidget* sender);
    void chkCopiarMaisDeUmaOPClick();
    // The checks, the copy and the base's OK.
    void SpeedButton2Click();

    // Single-order mode: the origin controls are visible.
    bool modoOrdemUnica() const;

protected:
    void formShow() override { FormShow(); }

private:
    // Shows `text` with the type and stops the OK silently; `foco` (when shown) gets the focus.
    [[noreturn]] void recusa(const QString& text, ui::MsgType type, QWidget* foco = nullptr);
    // Product lines of a refusal or question: "   code - description" each with a line break.
    static QString linhasProdutos(const db::Result& r);
    void copia();

    TF_ProgramacaoOrdemProducao* lista_;
};

} // namespace pcp
