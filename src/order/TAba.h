#pragma once
// A working tab of the order editor: one page of its PageControl1 that owns the page's widgets,
// data sets, update statements and handlers. The editor keeps the shell (header, saving, the
// rules that span tabs) and calls each tab at the points below; a tab reaches the editor, the
// order row and the editor's rules through editor().
//
//   class TAbaItensProduzir : public TAba { ... };          // is the page "TabItensProduzir"
//   TabItensProduzir = new TAbaItensProduzir(*this);         // in the editor's constructor
//   PageControl1->addTab(TabItensProduzir, caption);
//
// Hooks, in the order a screen's life calls them:
//   Criada            the editor's controls and rules exist (end of its construction)
//   AbreDados         show step 7: the tab opens its data sets for the order shown
//   SituacaoAplicada  the situation rules ran; `livre`: the order may change
//   PaginaAtivada     the page became the current one
//   Fechando          the editor closes after its closing question: pending edits are posted

#include "platform/db/query.h"
#include "platform/ui/toolbar.h"

#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace pcp {

class TF_ProgramacaoOrdemProducaoDetalhe;

class TAba : public QWidget {
    Q_OBJECT
public:
    TAba(TF_ProgramacaoOrdemProducaoDetalhe& editor, const QString& pageName);
    ~TAba() override;

    TF_ProgramacaoOrdemProducaoDetalhe& editor() const { return editor_; }

    virtual void Criada() {}
    virtual void AbreDados() {}
    virtual void SituacaoAplicada(bool livre) { Q_UNUSED(livre); }
    virtual void PaginaAtivada() {}
    virtual void Fechando() {}

    // Closes and opens `q` again and goes back to the row it was on, found by its key field
    // `chave`, when that row is still there; a set that was empty is only reopened. A failing
    // reopen raises its error; a row that is gone leaves the set on its first row.
    static void ReabreMantendoPosicao(db::Query* q, const QString& chave);

protected:
    // A field of the order row the editor shows (null without one).
    db::Variant ordem(const QString& name) const;
    // A command button of the tab's command column `coluna` (before its closing stretch).
    static ui::ToolButton* comando(QVBoxLayout* coluna, QWidget* parent, const QString& name, const QString& caption,
                                   const QString& hint = {});

private:
    TF_ProgramacaoOrdemProducaoDetalhe& editor_;
};

} // namespace pcp
