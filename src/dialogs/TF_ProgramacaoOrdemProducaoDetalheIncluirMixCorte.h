#pragma once
// How much of each registered mix of cuts an order is to produce, all under one production lot,
// one origin and one slaughter date ("Itens da Ordem de Produção - Mix Corte"). The order editor's
// mix tab creates it for one show and releases it:
//
//   TF_ProgramacaoOrdemProducaoDetalheIncluirMixCorte d(editor);
//   d.showModal();                 // the result is not read
//   ...the editor reopens its mixes, items and raw materials, also after a failed OK...
//
// The header (Q_MixCorte) proposes the lot, origin and slaughter date of the order's mix row with
// the lowest key (blank when the order holds none); the grid (Q_MixCorteItens) lists every
// registered mix, the order's with their quantities, the others at 0. Both are the screen's own:
// nothing is ever written through them.
//
// OK writes through the editor's mix data set (TAbaMixCorte::Q_MixCorte), one row at a time and one
// transaction per row (joined when the caller has one open), so that the editor's own post and
// delete handling, the regeneration of the order's products included, runs for every row: a
// positive quantity inserts the mix or brings the order's row in line with the header, 0 deletes
// the order's row. A row that fails is rolled back with its regeneration, the dialog closes and
// the error goes on to the application handler; the rows committed before it stay.

#include "framework/TFilter5.h"
#include "platform/db/data_source.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/data_controls.h"
#include "platform/ui/grid_view.h"

#include <QGroupBox>
#include <QLabel>
#include <QPointer>

namespace pcp {

class DBText;
class TF_ProgramacaoOrdemProducaoDetalhe;

class TF_ProgramacaoOrdemProducaoDetalheIncluirMixCorte : public TFilter5 {
    Q_OBJECT
public:
    explicit TF_ProgramacaoOrdemProducaoDetalheIncluirMixCorte(TF_ProgramacaoOrdemProducaoDetalhe* detalhe);
    ~TF_ProgramacaoOrdemProducaoDetalheIncluirMixCorte() override;

    // --- data sets (cached, never applied)
    db::Query* Q_MixCorte;       // the header: one row
    db::DataSource* DS_MixCorte;
    db::Query* Q_MixCorteItens;  // every registered mix with the order's quantity
    db::DataSource* DS_MixCorteItens;

    // --- controls
    QLabel* Label1;
    ui::DBEdit* edtLote;
    ui::ToolButton* b_lote;
    DBText* DBText1;              // the lot's description
    QLabel* Label2;
    ui::DBEdit* DBEdit2;
    ui::ToolButton* b_procedencia;
    DBText* DBText2;              // the origin's description
    QLabel* Label3;
    ui::DBDateEdit* AdrockDBDateTimeEdit4;
    QGroupBox* GroupBox1;
    ui::GridView* cxGrid1;

    // --- handlers
    void FormShow();
    void edtLoteExit(QWidget* sender);
    void b_loteClick();
    void DBEdit2Exit(QWidget* sender);
    void b_procedenciaClick();
    void SpeedButton2Click();

    // The lot operation code of the list's order: "PR", "RP" or "RC".
    QString operacaoLote() const;

protected:
    void formShow() override { FormShow(); }

private:
    void criaDados();
    void criaControles();
    void traduz();
    // A field of the list's order row (the row the editor edits).
    db::Variant ordem(const QString& name) const;
    db::Field& cabecalho(const QString& name) const;
    // Writes a header field (the header in edit first), only when the value changes.
    void define(const QString& name, const db::Variant& value);
    [[noreturn]] void recusa(const QString& texto, QWidget* foco);
    void foca(QWidget* w);
    // One grid row written through the editor's mix data set (OK step 4).
    void gravaMix(const db::Variant& idMixCorte, const db::Variant& quantidade);

    QPointer<TF_ProgramacaoOrdemProducaoDetalhe> detalhe_;
};

} // namespace pcp
