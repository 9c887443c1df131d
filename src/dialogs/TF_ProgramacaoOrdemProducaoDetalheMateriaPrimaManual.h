#pragma once
// The manual weighing dialog ("Matéria-Prima"): carcass weighings typed by hand for an order, one
// row of the raw-material tab's Q_MateriaPrimaManual each, quickly one after another. The order
// editor creates it once (owner: the editor) and opens it from the tab's add command:
//
//   F_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual->NovoRegistro(Q_MateriaPrimaManual);
//
// Every new weighing starts with the lot and product of the previous one (vLoteAnterior,
// vProdutoAnterior, emptied by the editor at each of its shows): the tab's insert handler
// pre-fills them and runs the exits here, which number the weighing after the highest number
// already recorded for that raw material. Enter on the weight of a complete row saves it and
// starts the next one.
//
// The product must be one of the order's raw materials (not leftovers) whose product's material
// is the company's production-parameter material (any material when the parameters name none).

#include "framework/TF_DetailGrid5.h"
#include "platform/db/data_source.h"
#include "platform/db/query.h"
#include "platform/ui/data_controls.h"
#include "platform/ui/toolbar.h"

#include <QLabel>

namespace pcp {

class DBText;
class TF_ProgramacaoOrdemProducaoDetalhe;

class TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual : public TF_DetailGrid5 {
    Q_OBJECT
public:
    // `owner`: the order editor; `dsMateriaPrimaManual`: its data source of the manual weighings.
    TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual(QWidget* owner, db::DataSource* dsMateriaPrimaManual);
    ~TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual() override;

    db::DataSource* DS_MateriaPrimaManual;
    // The highest weighing number of a raw material (:ID_ORDEM_PRODUCAO): NUMERO_MAXIMO.
    db::Query* Q_NumeroPesagem;

    // --- state
    // The configuration "utiliza_rendimento" (0 when empty), read at every show.
    int utiliza_rendimento = 0;
    // The number the weighing being typed takes.
    int numero_carcaca = 0;
    // The last lot and product accepted (null: none).
    db::Variant vLoteAnterior;
    db::Variant vProdutoAnterior;

    // --- controls
    QLabel* lblProduto;
    ui::DBEdit* edtProduto;
    ui::ToolButton* btnProduto;
    DBText* txtProduto;
    QLabel* lblNumero;
    ui::DBEdit* edtNumero;
    QLabel* lblPeso;
    ui::DBEdit* edtPeso;
    QLabel* lblOrdemProducao;
    DBText* txtOrdemProducao;
    QLabel* lblLote;
    ui::DBEdit* edtLote;
    ui::ToolButton* btnLote;
    DBText* txtLote;
    ui::Translator* siLang_F_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual;

    // --- handlers
    // A new weighing: lot and product editable, number read-only; a stored one: all locked.
    void desabilitaEdicao();
    void btnProdutoClick();
    // The typed product ("0" and empty are ignored): its description and, on a new weighing,
    // the raw material it weighs and the next number. A product that is not a raw material of the
    // order is told and leaves description and number empty (the exit goes on).
    void edtProdutoExit(QWidget* sender);
    void btnLoteClick();
    // The typed lot: of the order's family when yields are used (else told and aborted); its
    // description.
    void edtLoteExit(QWidget* sender);

protected:
    void FormShow() override;
    // Enter on the weight of a complete row saves it and starts the next weighing.
    bool formKeyPress(QKeyEvent* e) override;

private:
    void criaControles();
    void traduz();
    TF_ProgramacaoOrdemProducaoDetalhe* detalhe() const;
    db::Variant ordem(const QString& name) const;
    db::Query& pesagem() const;
    db::Field& campo(const QString& name) const;
    void define(const QString& name, const db::Variant& value);
    void foca(QWidget* w);
    // The products a weighing may take (see above), `familia`: only the family's raw materials.
    QString sqlProdutos(bool familia, db::Params& params) const;
    // The weight typed is a number above 0.
    bool pesoInformado() const;
};

} // namespace pcp
