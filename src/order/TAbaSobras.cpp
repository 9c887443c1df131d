#include "order/TAbaSobras.h"

#include "order/TAbaMateriaPrima.h"
#include "order/TF_ProgramacaoOrdemProducaoDetalhe.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace pcp {

TAbaSobras::TAbaSobras(TF_ProgramacaoOrdemProducaoDetalhe& editor) : TAba(editor, QStringLiteral("TabSobra"))
{
    TAbaMateriaPrima* materia = editor.TabMateriaPrima;
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    grdSobras = new ui::GridView(this);
    grdSobras->setObjectName(QStringLiteral("grdSobras"));
    l->addWidget(grdSobras, 1);
    auto* comandos = new QWidget(this);
    comandos->setObjectName(QStringLiteral("TabSobra_Comandos"));
    auto* c = new QVBoxLayout(comandos);
    c->setContentsMargins(4, 0, 0, 0);
    c->setSpacing(2);
    c->addStretch(1);
    l->addWidget(comandos);
    btnAdicionaSobra = comando(c, comandos, QStringLiteral("btnAdicionaSobra"), QStringLiteral("Inclui Matéria-Prima"));
    btnAlteraSobra = comando(c, comandos, QStringLiteral("btnAlteraSobra"), QStringLiteral("Altera Matéria-Prima"));
    btnExcluiSobra = comando(c, comandos, QStringLiteral("btnExcluiSobra"), QStringLiteral("Exclui Matéria-Prima"));

    // The raw-material rows, read only; the process only groups.
    ui::GridView* g = grdSobras;
    g->setDataSource(materia->DS_MateriaPrima);
    db::QueryModel* m = g->model();
    const struct {
        const char* campo;
        const char* titulo[3];
        int largura;
    } colunas[] = {
        {"DESCRICAO_PROCESSO", {"Processo", "Proceso", "Process"}, 120},
        {"CODIGO_PRODUTO", {"Código", "Código", "Code"}, 95},
        {"DESCRICAO_PRODUTO", {"Descrição Produto", "Descripción Producto", "Product Description"}, 200},
        {"QUANTIDADE", {"Quantidade", "Cantidad", "Quantity"}, 80},
        {"CODIGO_UNIDADE_MEDIDA", {"Und.", "Und.", "Unit"}, 45},
        {"IGNORA_PESAGEM_CONFERENCIA", {"Ignorar Pesagem", "Ignorar Pesaje", "Ignore Weighing"}, 105},
        {"IGNORA_LEITURA_ETIQUETA", {"Ignorar Leitura", "Ignorar Lectura", "Ignore Reading"}, 100},
        {"DESCRICAO_LOTE", {"Descrição Lote", "Descripción Lote", "Lot Description"}, 160},
        {"DESCRICAO_PROCEDENCIA", {"Procedência", "Procedencia", "Origin"}, 120},
        {"DATA_ABATE", {"Data Abate", "Fecha Faena", "Slaughter Date"}, 90},
        {"PLACA", {"Placa", "Placa", "Plate"}, 80},
    };
    for (const auto& col : colunas)
        m->addColumn(QString::fromLatin1(col.campo), QString::fromUtf8(col.titulo[0]), col.largura);
    m->setColumnVisible(0, false);
    m->setCheckBox(m->columnOfField(QStringLiteral("IGNORA_PESAGEM_CONFERENCIA")), 1, 0);
    m->setCheckBox(m->columnOfField(QStringLiteral("IGNORA_LEITURA_ETIQUETA")), 1, 0);
    g->setReadOnly(true);

    // The grid's menu runs the raw-material tab's commands; a double click alters the leftover.
    PopupMenuSobras = new QMenu(this);
    PopupMenuSobras->setObjectName(QStringLiteral("PopupMenuSobras"));
    g->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(g->view(), &QWidget::customContextMenuRequested, PopupMenuSobras,
            [this, g](const QPoint& p) { PopupMenuSobras->popup(g->view()->viewport()->mapToGlobal(p)); });
    auto item = [&](const QString& name, const QString& caption, const QKeySequence& key, QAbstractButton* target) {
        QAction* a = ui::addMenuItem(PopupMenuSobras, name, caption, key, target, g->view());
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        return a;
    };
    AdicionaSobra1 = item(QStringLiteral("AdicionaSobra1"), QStringLiteral("&Adiciona"), QKeySequence(Qt::Key_Insert),
                          materia->b_addMateria);
    ModificaSobra1 = item(QStringLiteral("ModificaSobra1"), QStringLiteral("&Modifica"),
                          QKeySequence(Qt::ALT | Qt::Key_Return), materia->b_modificaMateria);
    ExcluiSobra1 = item(QStringLiteral("ExcluiSobra1"), QStringLiteral("&Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                        materia->b_excluiMateria);
    ui::connect(g, &ui::GridView::rowDoubleClicked, this, [this] {
        if (btnAlteraSobra->isEnabled()) btnAlteraSobra->click();
    });

    ui::connect(btnAdicionaSobra, &QAbstractButton::clicked, this, &TAbaSobras::btnAdicionaSobraClick);
    ui::connect(btnAlteraSobra, &QAbstractButton::clicked, this, &TAbaSobras::btnAlteraSobraClick);
    ui::connect(btnExcluiSobra, &QAbstractButton::clicked, this, &TAbaSobras::btnExcluiSobraClick);

    siLang_TabSobra = new ui::Translator(this);
    siLang_TabSobra->setObjectName(QStringLiteral("siLang_TabSobra"));
    ui::Translator* tr = siLang_TabSobra;
    tr->caption(btnAdicionaSobra, {"Inclui Matéria-Prima", "Agrega Materia Prima", "Add Raw Material"});
    tr->caption(btnAlteraSobra, {"Altera Matéria-Prima", "Modifica Materia Prima", "Change Raw Material"});
    tr->caption(btnExcluiSobra, {"Exclui Matéria-Prima", "Borra Materia Prima", "Delete Raw Material"});
    tr->caption(AdicionaSobra1, {"&Adiciona", "&Agrega", "&Add"});
    tr->caption(ModificaSobra1, {"&Modifica", "&Modifica", "&Modify"});
    tr->caption(ExcluiSobra1, {"&Exclui", "&Borra", "&Delete"});
    for (int i = 0; i < int(std::size(colunas)); ++i) {
        const auto& col = colunas[i];
        tr->custom({QString::fromUtf8(col.titulo[0]), QString::fromUtf8(col.titulo[1]), QString::fromUtf8(col.titulo[2])},
                   [m, i](const QString& t) { m->setColumnCaption(i, t); });
    }
}

TAbaSobras::~TAbaSobras() = default;

void TAbaSobras::Criada()
{
    // The commands follow the situation rules.
    for (QObject* c : std::initializer_list<QObject*>{btnAdicionaSobra, btnAlteraSobra, btnExcluiSobra})
        editor().LiberaComando(c);
}

void TAbaSobras::btnAdicionaSobraClick()
{
    editor().TabMateriaPrima->b_addMateriaClick(true);
}

void TAbaSobras::btnAlteraSobraClick()
{
    editor().TabMateriaPrima->b_modificaMateriaClick(true);
}

void TAbaSobras::btnExcluiSobraClick()
{
    editor().TabMateriaPrima->b_excluiMateriaClick(true);
}

} // namespace pcp
