#pragma once
// The marks of the scheduling list's industrialized tab: the mark box of each order
// (SELECIONADO, a value that lives only in the list and is never written), marking all and
// clearing all, and the two selection lists the list keeps (OPsSelecionadas, the marked orders
// in marking order, and CaptionsLiberacao, the release caption that fits each). The first marked
// order decides whether the release command releases or undoes.
//
// Mother-order rows are never marked. A mark is a post of the row that changes no column the
// list writes: it sends no statement and runs none of the order's checks.
//
// The weighing boxes ("Ent", "Saí") and the shift boxes ("1o." to "4o.") act on every marked
// order that has not ended, walking the list in its row order; the clicked box itself stores
// nothing before its handler decides. Rows are found by order id and kind (a mother order may
// share its number with an order); mother rows are never touched.
//   Ent / Saí  each order's fresh weighing state (Q_ControleProducao) decides: an order already in
//              the state clicked for (another station switched it) is left alone. Each order is
//              its own transaction (for an exit: the link of its items to the destination's raw
//              materials and its toggle). Every end reopens the list, so each box shows what is
//              stored; orders switched before a refusal or an error stay switched.
//   shifts     the shift flag of every marked order, of its items and of its raw materials, in
//              one transaction; a failure rolls all of it back and reopens the list.

#include "platform/db/query.h"
#include "platform/db/variant.h"
#include "platform/ui/toolbar.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <vector>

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

    // The check queries of the weighing boxes (read-only, on the list's connection).
    db::Query* Q_VerificaOPAtiva;
    db::Query* Q_BuscaProximoProcesso;
    db::Query* Q_BuscaMateriaPrimaProcesso;
    db::Query* Q_BuscaItensProduzir;
    db::Query* Q_VerificaOpDestino;
    db::Query* Q_VerificaMateriaPrimaOPDestino;

    // The "Ent" box of the current row was clicked to `valor` (1 or 0).
    void cxGrid2DBBandedTableView1Column6PropertiesEditValueChanged(const db::Variant& valor);
    // The "Saí" box of the current row was clicked to `valor`.
    void cxGrid2DBBandedTableView1Column7PropertiesEditValueChanged(const db::Variant& valor);
    // The shift box `turno` (1 to 4) of the current row was clicked to `valor`.
    void TurnoPropertiesEditValueChanged(int turno, const db::Variant& valor);
    void cxGrid2DBBandedTableView1TURNO1PropertiesEditValueChanged(const db::Variant& valor) { TurnoPropertiesEditValueChanged(1, valor); }
    void cxGrid2DBBandedTableView1TURNO2PropertiesEditValueChanged(const db::Variant& valor) { TurnoPropertiesEditValueChanged(2, valor); }
    void cxGrid2DBBandedTableView1TURNO3PropertiesEditValueChanged(const db::Variant& valor) { TurnoPropertiesEditValueChanged(3, valor); }
    void cxGrid2DBBandedTableView1TURNO4PropertiesEditValueChanged(const db::Variant& valor) { TurnoPropertiesEditValueChanged(4, valor); }
    // The font of a cell: orange on mother rows, grey on unreleased orders, none otherwise.
    QColor cxGrid2DBBandedTableView1CustomDrawCell(const db::RowView& row, int column) const;
    // The boxes of the current row are editable while it is an order that has not ended.
    void cxGrid2DBBandedTableView1FocusedRecordChanged();
    void cxGrid2DBBandedTableView1DblClick();
    void cxGrid2DBBandedTableView1EditValueChanged();

    // Replaces both selection lists by empty ones.
    void LimpaSelecao();
    // The release caption of an order in this state, in the list's language.
    QString CaptionLiberacao(bool liberado) const;
    // The release button's caption and enabling after the selection changed.
    void AtualizaBotaoLiberar();

private:
    struct Linha {
        qint64 id;
        int row;
    };
    // The marked order rows (no mother rows), in the list's row order; `abertas` leaves out the
    // ended ones.
    std::vector<Linha> marcadas(bool abertas) const;
    // Steps 1-5 shared by both weighing boxes: the gates. False when refused (message shown,
    // list reopened). `campo` is ATIVA_ENTRADA or ATIVA_SAIDA.
    bool portoes(const QString& campo, int novo, const QString& msgDesativar, const QString& msgAtivar);
    // The exit's next-step check of one order; false when it failed (messages shown).
    bool verificaProximoProcesso(qint64 id);
    // The destination check and link of one order whose exit starts; throws after its message.
    void verificaVinculaDestino(qint64 id);
    void erro(const QString& texto) const;
    QString texto(const char* nome) const;
    // Reopens the list and goes back to order `id`.
    void reabre(qint64 id);
    QString dataTexto(const db::Variant& data) const;
    db::Query* consulta(const char* nome, const char* sql);

    TF_ProgramacaoOrdemProducao& lista_;
};

} // namespace pcp
