#include "order/TAbaOutrosInsumosConjunto.h"

#include "order/TAbaInsumos.h"
#include "order/TF_ProgramacaoOrdemProducaoDetalhe.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace pcp {

namespace {

} // namespace

TAbaOutrosInsumosConjunto::TAbaOutrosInsumosConjunto(TF_ProgramacaoOrdemProducaoDetalhe& editor, TAbaInsumos& insumos)
    : TAba(editor, QStringLiteral("tbOutrosInsumosConjunto")), insumos_(insumos)
{
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    auto* esquerda = new QWidget(this);
    auto* el = new QVBoxLayout(esquerda);
    el->setContentsMargins(0, 0, 0, 0);
    el->setSpacing(2);
    pnlMensagemInsumoConjunta = new QWidget(esquerda);
    pnlMensagemInsumoConjunta->setObjectName(QStringLiteral("pnlMensagemInsumoConjunta"));
    auto* ml = new QVBoxLayout(pnlMensagemInsumoConjunta);
    lblMensagemConjunta = new QLabel(pnlMensagemInsumoConjunta);
    lblMensagemConjunta->setObjectName(QStringLiteral("lblMensagemConjunta"));
    lblMensagemConjunta->setWordWrap(true);
    lblMensagemConjunta->setAlignment(Qt::AlignCenter);
    lblMensagemConjunta->setStyleSheet(QStringLiteral("color: maroon; font-weight: bold;"));
    ml->addWidget(lblMensagemConjunta);
    pnlMensagemInsumoConjunta->setVisible(false);
    el->addWidget(pnlMensagemInsumoConjunta);
    grdOutrosInsumosProdConjunto = new ui::GridView(esquerda);
    grdOutrosInsumosProdConjunto->setObjectName(QStringLiteral("grdOutrosInsumosProdConjunto"));
    el->addWidget(grdOutrosInsumosProdConjunto, 1);
    auto* legenda = new QWidget(esquerda);
    legenda->setObjectName(QStringLiteral("pnlLegendaInsumoConjunta"));
    el->addWidget(legenda);
    l->addWidget(esquerda, 1);

    auto* comandos = new QWidget(this);
    comandos->setObjectName(QStringLiteral("tbOutrosInsumosConjunto_Comandos"));
    auto* c = new QVBoxLayout(comandos);
    c->setContentsMargins(4, 0, 0, 0);
    c->setSpacing(2);
    pnlBotoesInsumoConjunta = new QWidget(comandos);
    pnlBotoesInsumoConjunta->setObjectName(QStringLiteral("pnlBotoesInsumoConjunta"));
    auto* bl = new QVBoxLayout(pnlBotoesInsumoConjunta);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(2);
    btnAddInsumosProdConjunta = comando(bl, pnlBotoesInsumoConjunta, QStringLiteral("btnAddInsumosProdConjunta"),
                                        QStringLiteral("Adiciona Insumo"));
    btnExcluirInsumosProdConjunta = comando(bl, pnlBotoesInsumoConjunta, QStringLiteral("btnExcluirInsumosProdConjunta"),
                                            QStringLiteral("Exclui Insumo"));
    c->addWidget(pnlBotoesInsumoConjunta);
    btnAtualizarInsumosProdConjunta = comando(c, comandos, QStringLiteral("btnAtualizarInsumosProdConjunta"),
                                              QStringLiteral("&Atualizar Insumos"));
    pnlEncerramentoInsumosConjunta = new QWidget(comandos);
    pnlEncerramentoInsumosConjunta->setObjectName(QStringLiteral("pnlEncerramentoInsumosConjunta"));
    auto* pl = new QVBoxLayout(pnlEncerramentoInsumosConjunta);
    pl->setContentsMargins(0, 8, 0, 0);
    auto* lbl = new QLabel(QStringLiteral("Encerramento"), pnlEncerramentoInsumosConjunta);
    lbl->setObjectName(QStringLiteral("lblEncerramentoInsumosConjunta"));
    pl->addWidget(lbl);
    cmbEncerramentoProdConjunta = new ui::DBLookupComboBox(pnlEncerramentoInsumosConjunta);
    cmbEncerramentoProdConjunta->setObjectName(QStringLiteral("cmbEncerramentoProdConjunta"));
    pl->addWidget(cmbEncerramentoProdConjunta);
    c->addWidget(pnlEncerramentoInsumosConjunta);
    c->addStretch(1);
    l->addWidget(comandos);

    // The same columns, colours and editing as the inputs tab's grid.
    insumos_.preparaGrade(grdOutrosInsumosProdConjunto, legenda);

    ui::GridView* g = grdOutrosInsumosProdConjunto;
    PopupMenuInsumosConjunta = new QMenu(this);
    PopupMenuInsumosConjunta->setObjectName(QStringLiteral("PopupMenuInsumosConjunta"));
    g->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(g->view(), &QWidget::customContextMenuRequested, PopupMenuInsumosConjunta,
            [this, g](const QPoint& p) { PopupMenuInsumosConjunta->popup(g->view()->viewport()->mapToGlobal(p)); });
    auto item = [&](const QString& name, const QString& caption, const QKeySequence& key, QAbstractButton* target) {
        QAction* a = ui::addMenuItem(PopupMenuInsumosConjunta, name, caption, key, target, g->view());
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        return a;
    };
    AdicionaInsumoConjunta1 = item(QStringLiteral("AdicionaInsumoConjunta1"), QStringLiteral("&Adiciona"),
                                   QKeySequence(Qt::Key_Insert), btnAddInsumosProdConjunta);
    ModificaInsumoConjunta1 = item(QStringLiteral("ModificaInsumoConjunta1"), QStringLiteral("&Modifica"), QKeySequence(),
                                   nullptr);
    ModificaInsumoConjunta1->setVisible(false);
    ExcluiInsumoConjunta1 = item(QStringLiteral("ExcluiInsumoConjunta1"), QStringLiteral("&Exclui"),
                                 QKeySequence(Qt::CTRL | Qt::Key_Delete), btnExcluirInsumosProdConjunta);

    // The inputs tab's commands.
    ui::connect(btnAddInsumosProdConjunta, &QAbstractButton::clicked, &insumos_, &TAbaInsumos::b_adicionarInsumoClick);
    ui::connect(btnAtualizarInsumosProdConjunta, &QAbstractButton::clicked, &insumos_,
                &TAbaInsumos::b_AtualizaInsumosClick);
    ui::connect(btnExcluirInsumosProdConjunta, &QAbstractButton::clicked, &insumos_, &TAbaInsumos::b_excluirInsumoClick);

    siLang_TabOutrosInsumosConjunto = new ui::Translator(this);
    siLang_TabOutrosInsumosConjunto->setObjectName(QStringLiteral("siLang_TabOutrosInsumosConjunto"));
    ui::Translator* tr = siLang_TabOutrosInsumosConjunto;
    tr->caption(btnAddInsumosProdConjunta, {"Adiciona Insumo", "Agrega Insumo", "Add Input"});
    tr->caption(btnExcluirInsumosProdConjunta, {"Exclui Insumo", "Borra Insumo", "Delete Input"});
    tr->caption(btnAtualizarInsumosProdConjunta, {"&Atualizar Insumos", "&Actualizar Insumos", "&Update Inputs"});
    tr->caption(AdicionaInsumoConjunta1, {"&Adiciona", "&Agrega", "&Add"});
    tr->caption(ModificaInsumoConjunta1, {"&Modifica", "&Modifica", "&Modify"});
    tr->caption(ExcluiInsumoConjunta1, {"&Exclui", "&Borra", "&Delete"});
    tr->caption(lbl, {"Encerramento", "Cierre", "Closing"});
}

TAbaOutrosInsumosConjunto::~TAbaOutrosInsumosConjunto() = default;

void TAbaOutrosInsumosConjunto::Criada()
{
    TF_ProgramacaoOrdemProducaoDetalhe& f = editor();
    // As on the inputs tab: adding opens the inputs dialog.
    for (QObject* c : std::initializer_list<QObject*>{grdOutrosInsumosProdConjunto, btnAtualizarInsumosProdConjunta,
                                                      btnExcluirInsumosProdConjunta, ExcluiInsumoConjunta1,
                                                      cmbEncerramentoProdConjunta, btnAddInsumosProdConjunta,
                                                      AdicionaInsumoConjunta1})
        f.LiberaComando(c);
}

void TAbaOutrosInsumosConjunto::PaginaAtivada()
{
    grdOutrosInsumosProdConjunto->expandAll();
}

} // namespace pcp
