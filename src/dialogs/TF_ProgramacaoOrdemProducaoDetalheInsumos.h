#pragma once
// The inputs dialog ("Programação Ordem Produção Detalhe Insumos"): adds one input (packaging or
// another consumable) to an order, for one of the order's products, as a new row of the inputs
// tab's Q_Insumos. The order editor creates it once (owner: the editor); the inputs tabs' add
// command hands over the product of the current input and opens it:
//
//   F_ProgramacaoOrdemProducaoDetalheInsumos->setCodigoProduto(codigo);
//   F_ProgramacaoOrdemProducaoDetalheInsumos->NovoRegistro(Q_Insumos);
//
// The checks before an input is stored run in Q_Insumos's own events (the inputs tab). When one
// of them gives the new input up (no ledger account, already weighed, no warehouse), the dialog
// closes: it never goes on over another input of the list.

#include "framework/TF_DetailGrid5.h"
#include "platform/db/data_source.h"
#include "platform/db/query.h"
#include "platform/ui/data_controls.h"
#include "platform/ui/toolbar.h"

#include <QLabel>

namespace pcp {

class DBText;
class TAbaInsumos;
class TF_ProgramacaoOrdemProducaoDetalhe;

class TF_ProgramacaoOrdemProducaoDetalheInsumos : public TF_DetailGrid5 {
    Q_OBJECT
public:
    // `owner`: the order editor; `dsInsumos`: its data source of the inputs.
    TF_ProgramacaoOrdemProducaoDetalheInsumos(QWidget* owner, db::DataSource* dsInsumos);
    ~TF_ProgramacaoOrdemProducaoDetalheInsumos() override;

    db::DataSource* ds_insumos;

    // The product the next input starts with (blank: none), set before the dialog shows.
    void setCodigoProduto(const QString& codigo) { codigo_produto = codigo; }
    QString codigo_produto;

    // --- controls
    QLabel* lblProduto;
    ui::DBEdit* edtCodigoProduto;
    ui::ToolButton* btnProduto;
    DBText* txtProduto;
    QLabel* lblMaterial;
    ui::DBEdit* edtCodigoMaterial;
    ui::ToolButton* btnMaterial;
    DBText* txtMaterial;
    ui::Translator* siLang_F_ProgramacaoOrdemProducaoDetalheInsumos;

    // --- handlers
    void btnProdutoClick();
    // The product must be one of the order's items (else told and aborted); its key and name.
    void edtCodigoProdutoExit(QWidget* sender);
    void btnMaterialClick();
    // The material must not be an input of the product yet (else told and aborted); its name and unit.
    void edtCodigoMaterialExit(QWidget* sender);
    // The base save, then the order's inputs computed again.
    void B_GravaClick();
    // The product's key by its code (bound); 0 for a blank or unknown code.
    double retornaSequencialProduto(const QString& codigo);

    void Grava() override;
    void Altera() override;

protected:
    void FormShow() override;

private:
    void criaControles();
    void traduz();
    TF_ProgramacaoOrdemProducaoDetalhe* detalhe() const;
    TAbaInsumos* insumos() const;
    db::Variant ordem(const QString& name) const;
    db::Query& insumo() const;
    db::Field& campo(const QString& name) const;
    void define(const QString& name, const db::Variant& value);
    void foca(QWidget* w);

    // A save of a new input is running, and the checks gave that input up.
    bool gravandoNovo_ = false;
    bool insercaoDesistida() const;
};

} // namespace pcp
