/*
 * Runs the closing screen on top of an order editor and keeps no data of its own: every read and
 * write goes through editor_ and its EncerramentoParcial. The constructor lays out the kind
 * selector, the date field and a read-only grid bound to the editor's closing data source, then
 * registers the translated captions and the two confirmation strings. FormShow opens the closing
 * list and puts the date part of DataHoraServidor() in the date field. Both commands end in
 * atualiza, which reads the list again and calls the editor's atualizaInsumos(false).
 */
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheEncerrar.h"

#include "data/utilities.h"
#include "order/TEncerramentoParcial.h"
#include "order/TF_ProgramacaoOrdemProducaoDetalhe.h"
#include "platform/db/query_model.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace pcp {

TF_ProgramacaoOrdemProducaoDetalheEncerrar::TF_ProgramacaoOrdemProducaoDetalheEncerrar(
    TF_ProgramacaoOrdemProducaoDetalhe& editor)
    : TF_Single_Form5(&editor), editor_(editor)
{
    setObjectName(QStringLiteral("F_ProgramacaoOrdemProducaoDetalheEncerrar"));
    // The toolbar button is the only way to run a closing; its click goes to btnEncerrarClick on
    // the next line.
    btnEncerrar = Panel_ToolBar->addButton(QStringLiteral("btnEncerrar"), QStringLiteral("&Encerrar"),
                                           QStringLiteral("Fechar a tela"));
    ui::connect(btnEncerrar, &QAbstractButton::clicked, this, &TF_ProgramacaoOrdemProducaoDetalheEncerrar::btnEncerrarClick);

    auto* v = new QVBoxLayout(ClientArea);
    v->setContentsMargins(8, 8, 8, 8);
    auto* topo = new QHBoxLayout;
    // Item 0 is "Finalizado" and item 1 is "Em Elaboração". tipoEncerramento depends on this
    // order, so the items must not be reordered.
    rdgTipoEncerramento = new ui::RadioGroup(ClientArea);
    rdgTipoEncerramento->setObjectName(QStringLiteral("rdgTipoEncerramento"));
    rdgTipoEncerramento->setColumns(2);
    rdgTipoEncerramento->setItems({QStringLiteral("Finalizado"), QStringLiteral("Em Elaboração")});
    rdgTipoEncerramento->setItemIndex(0);
    topo->addWidget(rdgTipoEncerramento);
    auto* data = new QVBoxLayout;
    lblDataEncerramento = new QLabel(ClientArea);
    lblDataEncerramento->setObjectName(QStringLiteral("lblDataEncerramento"));
    edtDataEncerramento = new ui::DateEdit(ClientArea);
    edtDataEncerramento->setObjectName(QStringLiteral("edtDataEncerramento"));
    lblDataEncerramento->setBuddy(edtDataEncerramento);
    data->addWidget(lblDataEncerramento);
    data->addWidget(edtDataEncerramento);
    topo->addLayout(data);
    topo->addStretch(1);
    v->addLayout(topo);

    gbEncerramentos = new QGroupBox(ClientArea);
    gbEncerramentos->setObjectName(QStringLiteral("gbEncerramentos"));
    auto* g = new QHBoxLayout(gbEncerramentos);
    cxGridEncerramentos = new ui::GridView(gbEncerramentos);
    cxGridEncerramentos->setObjectName(QStringLiteral("cxGridEncerramentos"));
    // The grid shows the editor's own rows, so a reopen done by the editor (as in atualiza)
    // refreshes it here.
    cxGridEncerramentos->setDataSource(editor_.EncerramentoParcial->dsEncerramento);
    db::QueryModel* m = cxGridEncerramentos->model();
    m->addColumn(QStringLiteral("DATA_ENCERRAMENTO"), QStringLiteral("Data"), 90);
    m->addColumn(QStringLiteral("USUARIO_ENCERRAMENTO"), QStringLiteral("Usuário"), 110);
    m->addColumn(QStringLiteral("SITUACAO"), QStringLiteral("Produção"), 110);
    m->addColumn(QStringLiteral("DATA_FECHAMENTO"), QStringLiteral("Data Fechamento"), 120);
    m->addColumn(QStringLiteral("USUARIO_FECHAMENTO"), QStringLiteral("Usuário Fechamento"), 130);
    // Column numbers follow the addColumn order above, so 0 is DATA_ENCERRAMENTO and 3 is
    // DATA_FECHAMENTO.
    m->setColumnDisplayFormat(0, QStringLiteral("dd/mm/yyyy"));
    m->setColumnDisplayFormat(3, QStringLiteral("dd/mm/yyyy hh:nn"));
    cxGridEncerramentos->setReadOnly(true);
    g->addWidget(cxGridEncerramentos, 1);
    auto* comandos = new QVBoxLayout;
    btnExcluir = new ui::ToolButton(gbEncerramentos);
    btnExcluir->setObjectName(QStringLiteral("btnExcluir"));
    btnExcluir->setText(QStringLiteral("Exclui"));
    btnExcluir->setToolTip(QStringLiteral("Exclui Item"));
    comandos->addWidget(btnExcluir);
    comandos->addStretch(1);
    g->addLayout(comandos);
    v->addWidget(gbEncerramentos, 1);
    ui::connect(btnExcluir, &QAbstractButton::clicked, this, &TF_ProgramacaoOrdemProducaoDetalheEncerrar::btnExcluirClick);

    siLang->caption(this, {"Programação Ordem Produção - Encerramento", "Programación Orden Producción - Finalización",
                           "Production Order Schedule - Closing"});
    siLang->caption(btnEncerrar, {"&Encerrar", "&Finalizar", "&Close"});
    siLang->hint(btnEncerrar, {"Fechar a tela", "Cerrar la pantalla", "Close the screen"});
    siLang->caption(btnExcluir, {"Exclui", "Borra", "Delete"});
    siLang->hint(btnExcluir, {"Exclui Item", "Borra Ítem", "Delete Item"});
    siLang->caption(lblDataEncerramento, {"Data Encerramento", "Fecha Finalización", "Closing Date"});
    siLang->caption(gbEncerramentos, {"Encerramentos", "Finalizaciones", "Closings"});
    siLang->custom({"Produção", "Producción", "Production"}, [this](const QString& s) { rdgTipoEncerramento->setTitle(s); });
    // Each translation keeps the two items in the same order, split on '|', so index 1 still means
    // "E" after a language change.
    siLang->custom({"Finalizado|Em Elaboração", "Finalizado|En Elaboración", "Finished|In Elaboration"},
                   [this](const QString& s) { rdgTipoEncerramento->setItems(s.split(u'|')); });
    // Maps a grid column number to its caption in three languages. The numbers must match the
    // addColumn order in the grid setup above.
    const struct {
        int coluna;
        const char* textos[3];
    } titulos[] = {{0, {"Data", "Fecha", "Date"}},
                   {1, {"Usuário", "Usuario", "User"}},
                   {2, {"Produção", "Producción", "Production"}},
                   {3, {"Data Fechamento", "Fecha Cierre", "Closing Date"}},
                   {4, {"Usuário Fechamento", "Usuario Cierre", "Closing User"}}};
    for (const auto& t : titulos) {
        // The column is copied into c so that each lambda captures its own number, not the loop
        // variable.
        const int c = t.coluna;
        siLang->custom({t.textos[0], t.textos[1], t.textos[2]},
                       [this, c](const QString& s) { cxGridEncerramentos->model()->setColumnCaption(c, s); });
    }
    // Both texts are looked up by key later, in btnEncerrarClick and btnExcluirClick.
    siLang->string(QStringLiteral("ConfirmaEncerrar"),
                   {"Deseja encerrar a Ordem de Produção?", "¿Desea finalizar la Orden de Producción?",
                    "End the Production Order?"});
    siLang->string(QStringLiteral("ConfirmaExcluir"),
                   {"Deseja Excluir o Encerramento?", "¿Desea Borrar la Finalización?", "Delete the Closing?"});
    resize(640, 360);
}

QString TF_ProgramacaoOrdemProducaoDetalheEncerrar::tipoEncerramento() const
{
    // Only index 1 gives "E"; any other index, including 0, gives "F".
    return rdgTipoEncerramento->itemIndex() == 1 ? QStringLiteral("E") : QStringLiteral("F");
}

void TF_ProgramacaoOrdemProducaoDetalheEncerrar::FormShow()
{
    editor_.EncerramentoParcial->AbreEncerramentos();
    edtDataEncerramento->setValue(DataHoraServidor().date());
}

void TF_ProgramacaoOrdemProducaoDetalheEncerrar::atualiza()
{
    editor_.EncerramentoParcial->AbreEncerramentos();
    editor_.atualizaInsumos(false);
}

void TF_ProgramacaoOrdemProducaoDetalheEncerrar::btnEncerrarClick()
{
    clearActiveControl();
    // Only the "E" kind asks its question here and writes through inserirEncerramentoParcial; the
    // "F" kind goes to the editor with just the date.
    if (tipoEncerramento() == QLatin1String("E")) {
        if (ui::MessageDlg(siLang->str(QStringLiteral("ConfirmaEncerrar")), ui::MsgType::Confirmation,
                           ui::Button::Yes | ui::Button::No)
            == ui::mrYes)
            editor_.inserirEncerramentoParcial(QStringLiteral("E"), edtDataEncerramento->value());
    } else {
        // The full end (or reactivation) asks its own questions, at this dialog's date.
        editor_.encerrarReabrirOP(edtDataEncerramento->value());
    }
    // Reached only when nothing failed: a refusal, a No or a command done.
    atualiza();
}

void TF_ProgramacaoOrdemProducaoDetalheEncerrar::btnExcluirClick()
{
    db::Query* q = editor_.Q_Encerramento;
    // With an inactive or empty closing query nothing is asked and atualiza is not called.
    if (!q->active() || q->isEmpty()) return;
    if (ui::MessageDlg(siLang->str(QStringLiteral("ConfirmaExcluir")), ui::MsgType::Confirmation,
                       ui::Button::Yes | ui::Button::No)
        == ui::mrYes)
        editor_.EncerramentoParcial->excluiEncerramento();
    // The list is read again whether the answer was Yes or No.
    atualiza();
}

} // namespace pcp
