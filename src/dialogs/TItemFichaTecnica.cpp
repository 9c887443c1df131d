/*
 * Shows the product's technical sheet inside the item editor. The tab has a header of sheet
 * fields, a tree of the sheet's items in which component items are expanded into their own sheets,
 * and grids of processes and unit conversions. TItemFichaTecnica builds the tab's widgets and
 * queries once; AtualizaFichaTecnica reopens the sheet queries for the product's ID_FICHA_TECNICA
 * and has TArvoreFichaTecnica rebuild the tree. The tree adds Q_Item's rows first, then expands
 * leaf components with Q_ItemComponente, caching each component sheet's rows by sheet id. The last
 * node added is handed back to the dialog as CurrentNode.
 */
#include "dialogs/TItemFichaTecnica.h"

#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheItem.h"
#include "dialogs/TItemEditorApoio.h"
#include "order/TF_ProgramacaoOrdemProducaoDetalhe.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/format_locale.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/language.h"

#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace pcp {

using namespace item_editor;

namespace {

// DESCRICAO_TIPO names only the kinds P and C; any other kind yields null.
const char* const SQL_FICHA_TECNICA = R"SQL(/*PRG# 7180*/
SELECT F.*, CASE F.TIPO WHEN 'P' THEN 'Produto Acabado' WHEN 'C' THEN 'Componente' END DESCRICAO_TIPO,
       C.DESCRICAO DESCRICAO_COR
  FROM OLVEN_PCP.FICHA_TECNICA F
  LEFT JOIN OLVEN_PCP.COR C ON C.ID_COR = F.ID_COR
 WHERE F.ID_FICHA_TECNICA = :id_ficha_tecnica)SQL";

// The sheet's items from its roots down, each with its level; ordered by level, kind, sequence.
const char* const SQL_ITEM = R"SQL(/*PRG# 7180*/
WITH RECURSIVE ARVORE AS (
  SELECT FI.ID_FICHA_TECNICA_ITEM, 1 NIVEL
    FROM OLVEN_PCP.FICHA_TECNICA_ITEM FI
   WHERE FI.ID_FICHA_TECNICA = :id_ficha_tecnica
     AND FI.ID_FICHA_TECNICA_ITEM_PAI IS NULL
  UNION ALL
  SELECT FI.ID_FICHA_TECNICA_ITEM, A.NIVEL + 1
    FROM OLVEN_PCP.FICHA_TECNICA_ITEM FI
    JOIN ARVORE A ON FI.ID_FICHA_TECNICA_ITEM_PAI = A.ID_FICHA_TECNICA_ITEM
   WHERE FI.ID_FICHA_TECNICA = :id_ficha_tecnica)
SELECT FI.ID_FICHA_TECNICA_ITEM, FI.ID_FICHA_TECNICA_ITEM_PAI, FI.ID_FICHA_TECNICA, FI.TIPO, FI.SEQUENCIA,
       FI.ID_FICHA_TECNICA_COMPONENTE, FI.CODIGO_MATERIAL, FI.ESPECIE, FI.QUANTIDADE, FI.CONSUMO_REAL,
       CASE FI.TIPO WHEN 'C' THEN FC.DESCRICAO WHEN 'M' THEN M.NOME ELSE FI.DESCRICAO END DESCRICAO_ITEM,
       CASE FI.TIPO WHEN 'C' THEN 'Componente' WHEN 'M' THEN 'Matéria-Prima' ELSE 'Grupo' END DESCRICAO_TIPO,
       COALESCE(FI.CODIGO_UNIDADE_MEDIDA, '?') CODIGO_UNIDADE_MEDIDA, COR.DESCRICAO DESCRICAO_COR,
       FI.ID_PROCESSO, PR.DESCRICAO DESCRICAO_PROCESSO, F.FATOR, A.NIVEL "LEVEL"
  FROM ARVORE A
  JOIN OLVEN_PCP.FICHA_TECNICA_ITEM FI ON FI.ID_FICHA_TECNICA_ITEM = A.ID_FICHA_TECNICA_ITEM
  LEFT JOIN OLVEN_PCP.FICHA_TECNICA FC ON FC.ID_FICHA_TECNICA = FI.ID_FICHA_TECNICA_COMPONENTE
  LEFT JOIN OLVEN_PCP.FICHA_TECNICA F ON F.ID_FICHA_TECNICA = FI.ID_FICHA_TECNICA
  LEFT JOIN OLVEN_MAT.MATERIAL M ON M.CODIGO_MATERIAL = FI.CODIGO_MATERIAL
  LEFT JOIN OLVEN_PCP.COR COR ON COR.ID_COR = FI.ID_COR
  LEFT JOIN OLVEN_PCP.PROCESSO PR ON PR.ID_PROCESSO = FI.ID_PROCESSO
 ORDER BY A.NIVEL, FI.TIPO, FI.SEQUENCIA, FI.ID_FICHA_TECNICA_ITEM)SQL";

// The same for a component's sheet, its levels counted on from the component's.
const char* const SQL_ITEM_COMPONENTE = R"SQL(/*PRG# 7180*/
WITH RECURSIVE ARVORE AS (
  SELECT FI.ID_FICHA_TECNICA_ITEM, 1 NIVEL
    FROM OLVEN_PCP.FICHA_TECNICA_ITEM FI
   WHERE FI.ID_FICHA_TECNICA = :id_ficha_tecnica
     AND FI.ID_FICHA_TECNICA_ITEM_PAI IS NULL
  UNION ALL
  SELECT FI.ID_FICHA_TECNICA_ITEM, A.NIVEL + 1
    FROM OLVEN_PCP.FICHA_TECNICA_ITEM FI
    JOIN ARVORE A ON FI.ID_FICHA_TECNICA_ITEM_PAI = A.ID_FICHA_TECNICA_ITEM
   WHERE FI.ID_FICHA_TECNICA = :id_ficha_tecnica)
SELECT FI.ID_FICHA_TECNICA_ITEM, FI.ID_FICHA_TECNICA_ITEM_PAI, FI.ID_FICHA_TECNICA, FI.TIPO, FI.SEQUENCIA,
       FI.ID_FICHA_TECNICA_COMPONENTE, FI.CODIGO_MATERIAL, FI.ESPECIE, FI.QUANTIDADE, FI.CONSUMO_REAL,
       CASE FI.TIPO WHEN 'C' THEN FC.DESCRICAO WHEN 'M' THEN M.NOME ELSE FI.DESCRICAO END DESCRICAO_ITEM,
       CASE FI.TIPO WHEN 'C' THEN 'Componente' WHEN 'M' THEN 'Matéria-Prima' ELSE 'Grupo' END DESCRICAO_TIPO,
       COR.DESCRICAO DESCRICAO_COR, FI.ID_PROCESSO, PR.DESCRICAO DESCRICAO_PROCESSO,
       A.NIVEL "LEVEL", A.NIVEL + CAST(:parametro_level AS numeric) "LEVEL#2"
  FROM ARVORE A
  JOIN OLVEN_PCP.FICHA_TECNICA_ITEM FI ON FI.ID_FICHA_TECNICA_ITEM = A.ID_FICHA_TECNICA_ITEM
  LEFT JOIN OLVEN_PCP.FICHA_TECNICA FC ON FC.ID_FICHA_TECNICA = FI.ID_FICHA_TECNICA_COMPONENTE
  LEFT JOIN OLVEN_MAT.MATERIAL M ON M.CODIGO_MATERIAL = FI.CODIGO_MATERIAL
  LEFT JOIN OLVEN_PCP.COR COR ON COR.ID_COR = FI.ID_COR
  LEFT JOIN OLVEN_PCP.PROCESSO PR ON PR.ID_PROCESSO = FI.ID_PROCESSO
 ORDER BY A.NIVEL, FI.TIPO, FI.SEQUENCIA, FI.ID_FICHA_TECNICA_ITEM)SQL";

// The sheet's processes in their ORDEM, shown in DBGrid3 through DS_Processo.
const char* const SQL_PROCESSO = R"SQL(/*PRG# 7180*/
SELECT FP.ID_FICHA_TECNICA, FP.ID_PROCESSO, P.DESCRICAO DESCRICAO_PROCESSO, FP.ORDEM
  FROM OLVEN_PCP.FICHA_TECNICA_PROCESSO FP
  JOIN OLVEN_PCP.PROCESSO P ON P.ID_PROCESSO = FP.ID_PROCESSO
 WHERE FP.ID_FICHA_TECNICA = :id_ficha_tecnica
 ORDER BY FP.ORDEM)SQL";

// The sheet's unit conversions, shown in DBGrid2 through DS_Unidade.
const char* const SQL_UNIDADE = R"SQL(/*PRG# 7180*/
SELECT FU.ID_FICHA_TECNICA, FU.CODIGO_UNIDADE_MEDIDA, U.DESCRICAO DESCRICAO_UNIDADE, FU.FATOR
  FROM OLVEN_PCP.FICHA_TECNICA_UNIDADE FU
  JOIN OLVEN_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = FU.CODIGO_UNIDADE_MEDIDA
 WHERE FU.ID_FICHA_TECNICA = :id_ficha_tecnica
 ORDER BY FU.CODIGO_UNIDADE_MEDIDA)SQL";

// Shared by the query fields and by the unit grid's FATOR column, so factors look alike
// everywhere.
const QString kFormatoFator = QStringLiteral(",0.0000");

// A missing field reads as 0, which lets one extractor serve both item queries even though only
// Q_Item selects FATOR and CODIGO_UNIDADE_MEDIDA.
double valor(const db::Query* q, const char* campo)
{
    const db::Field* f = q->findField(QString::fromLatin1(campo));
    return f ? numero(f->value()) : 0;
}

// A missing field reads as empty text; component rows therefore show an empty unit.
QString texto(const db::Query* q, const char* campo)
{
    const db::Field* f = q->findField(QString::fromLatin1(campo));
    return f ? f->asString() : QString();
}

// nivel names the level column: LEVEL for Q_Item rows and LEVEL#2 for component rows.
TOption opcao(const db::Query* q, const char* nivel)
{
    TOption o;
    o.IdFichaTecnicaItem = valor(q, "ID_FICHA_TECNICA_ITEM");
    o.level = valor(q, nivel);
    o.descricao = texto(q, "DESCRICAO_ITEM");
    o.IdFichaTecnicaComponente = valor(q, "ID_FICHA_TECNICA_COMPONENTE");
    o.Tipo = texto(q, "TIPO");
    o.IdFichaTecnica = valor(q, "ID_FICHA_TECNICA");
    o.Quantidade = valor(q, "QUANTIDADE");
    o.ConsumoReal = valor(q, "CONSUMO_REAL");
    o.Cor = texto(q, "DESCRICAO_COR");
    o.Unidade = texto(q, "CODIGO_UNIDADE_MEDIDA");
    return o;
}

// The fator fields of a sheet query, shown as ",0.0000".
void formataFatores(db::Query* q)
{
    // Field names are compared without regard to case, so a FATOR column in any casing gets the
    // format.
    for (int i = 0; i < q->fieldCount(); ++i)
        if (q->field(i).fieldName().compare(QLatin1String("FATOR"), Qt::CaseInsensitive) == 0)
            q->field(i).setDisplayFormat(kFormatoFator);
}

} // namespace

// ---- the tree -------------------------------------------------------------------------------------

TArvoreFichaTecnica::TArvoreFichaTecnica(QTreeWidget* arvore, db::Query* item, db::Query* componente)
    : arvore_(arvore), item_(item), componente_(componente)
{
    // The order matters: adiciona uses index 0 for components, 1 for groups and 2 for materials.
    QStyle* s = QApplication::style();
    imagens_ = {s->standardIcon(QStyle::SP_DirIcon), s->standardIcon(QStyle::SP_FileDialogListView),
                s->standardIcon(QStyle::SP_FileIcon)};
}

QString TArvoreFichaTecnica::SqlItem()
{
    return QString::fromUtf8(SQL_ITEM);
}

QString TArvoreFichaTecnica::SqlItemComponente()
{
    return QString::fromUtf8(SQL_ITEM_COMPONENTE);
}

// Zero shows a single space instead of 0; other values use up to 15 significant digits in the
// configured locale.
QString TArvoreFichaTecnica::formataQuantidade(double v)
{
    if (v == 0) return QStringLiteral(" ");
    return formatLocale().toString(v, 'g', 15);
}

// Fills the five columns: description, planned use, actual use, unit and colour. Only the first
// node made for an item id is kept in primeiroNo_, so rows whose parent has that id always hang
// under that first node.
TNoFichaTecnica* TArvoreFichaTecnica::adiciona(QTreeWidgetItem* pai, const TOption& option)
{
    auto* no = new TNoFichaTecnica(option);
    no->setText(0, option.descricao);
    no->setText(1, formataQuantidade(option.Quantidade));
    no->setText(2, formataQuantidade(option.ConsumoReal));
    no->setText(3, option.Unidade);
    no->setText(4, option.Cor);
    no->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    no->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    const int imagem = option.Tipo == QLatin1String("C")   ? 0
                       : option.Tipo == QLatin1String("G") ? 1
                       : option.Tipo == QLatin1String("M") ? 2
                                                           : -1;
    // A kind other than C, G or M gets no icon.
    if (imagem >= 0) no->setIcon(0, imagens_[size_t(imagem)]);
    if (pai) pai->addChild(no);
    else arvore_->addTopLevelItem(no);
    if (!primeiroNo_.contains(option.IdFichaTecnicaItem)) primeiroNo_.insert(option.IdFichaTecnicaItem, no);
    CurrentNode = no;
    return no;
}

// Resets the tree, the id map, the component cache and the counters, so a new sheet never reuses
// another sheet's rows. Rows arrive ordered by level, so a parent is always added before its
// children.
void TArvoreFichaTecnica::Monta()
{
    arvore_->clear();
    primeiroNo_.clear();
    componentes_.clear();
    CurrentNode = nullptr;
    consultasComponentes = 0;
    fichaRaiz_ = 0;
    for (item_->first(); !item_->eof(); item_->next()) {
        const TOption o = opcao(item_, "LEVEL");
        // The first row's sheet becomes the root sheet; repeteFicha uses it to stop a component
        // whose sheet leads back to it.
        if (fichaRaiz_ == 0) fichaRaiz_ = o.IdFichaTecnica;
        const double idPai = valor(item_, "ID_FICHA_TECNICA_ITEM_PAI");
        // A zero or unknown parent id finds no node and gives nullptr.
        TNoFichaTecnica* pai = primeiroNo_.value(idPai, nullptr);
        // A root item, or one whose parent is in the tree; any other is left out.
        if ((idPai == 0 && !pai) || (idPai != 0 && pai)) adiciona(pai, o);
    }
    // Component expansion runs only after all of Q_Item's rows are in the tree.
    GeraSubComponentes();
}

// Rows are cached per sheet id with levels kept relative: the stored level is LEVEL#2 minus nivel.
// The caller's nivel is then added again in buffer. Example: a component at level 2, queried with
// parametro_level 2, has root rows with LEVEL#2 3, stored as 1; reused under a node at level 4
// they become 5. The returned reference is buffer itself.
const std::vector<TArvoreFichaTecnica::Linha>& TArvoreFichaTecnica::linhasComponente(double idFicha, double nivel,
                                                                                    std::vector<Linha>& buffer)
{
    auto it = componentes_.find(idFicha);
    if (it == componentes_.end()) {
        componente_->close();
        componente_->paramByName(QStringLiteral("id_ficha_tecnica")).setValue(idFicha);
        componente_->paramByName(QStringLiteral("parametro_level")).setValue(nivel);
        componente_->open();
        // Counts only real queries; cache hits leave it unchanged.
        ++consultasComponentes;
        std::vector<Linha> linhas;
        for (componente_->first(); !componente_->eof(); componente_->next()) {
            Linha l{opcao(componente_, "LEVEL#2"), valor(componente_, "ID_FICHA_TECNICA_ITEM_PAI")};
            l.option.level -= nivel;
            linhas.push_back(std::move(l));
        }
        it = componentes_.insert(idFicha, std::move(linhas));
    }
    // The copy keeps the cached relative levels intact while the caller's levels are added.
    buffer = it.value();
    for (Linha& l : buffer) l.option.level += nivel;
    return buffer;
}

// A component repeats when its sheet is the root sheet or the sheet of a component above it.
// Expanding such a component would put a sheet inside itself again and again.
bool TArvoreFichaTecnica::repeteFicha(const TNoFichaTecnica* no) const
{
    const double ficha = no->Option.IdFichaTecnicaComponente;
    if (ficha == fichaRaiz_) return true;
    for (const QTreeWidgetItem* p = no->parent(); p; p = p->parent()) {
        const auto* acima = static_cast<const TNoFichaTecnica*>(p);
        if (acima->Option.Tipo == QLatin1String("C") && acima->Option.IdFichaTecnicaComponente == ficha) return true;
    }
    return false;
}

namespace {

// The node after `no` in tree order (children first, then the next sibling up the path).
QTreeWidgetItem* proximo(QTreeWidget* arvore, QTreeWidgetItem* no)
{
    if (no->childCount() > 0) return no->child(0);
    // When neither the node nor any node above it has a following sibling, the loop ends and null
    // ends the walk.
    for (QTreeWidgetItem* n = no; n; n = n->parent()) {
        QTreeWidgetItem* pai = n->parent();
        const int i = pai ? pai->indexOfChild(n) : arvore->indexOfTopLevelItem(n);
        const int irmaos = pai ? pai->childCount() : arvore->topLevelItemCount();
        if (i + 1 < irmaos) return pai ? pai->child(i + 1) : arvore->topLevelItem(i + 1);
    }
    return nullptr;
}

// True when raiz is the node itself or one of its ancestors.
bool dentro(const QTreeWidgetItem* no, const QTreeWidgetItem* raiz)
{
    for (; no; no = no->parent())
        if (no == raiz) return true;
    return false;
}

} // namespace

// Walks the tree in preorder and expands each leaf component at most once per call. Children added
// under the current node are met as the walk goes on, because proximo descends into them. A row
// whose parent id was already mapped hangs under that earlier node, which may lie behind the walk;
// then the walk starts over, and tentados keeps the components already handled from being expanded
// again.
void TArvoreFichaTecnica::GeraSubComponentes()
{
    // Components already tried: expanded, empty, or repeating a sheet of their path.
    QSet<const QTreeWidgetItem*> tentados;
    std::vector<Linha> linhas;
    bool recomeca = true;
    while (recomeca) {
        recomeca = false;
        for (QTreeWidgetItem* n = arvore_->topLevelItem(0); n; n = proximo(arvore_, n)) {
            auto* no = static_cast<TNoFichaTecnica*>(n);
            // Nodes that already have children, whether from Monta's own rows or from an earlier
            // expansion, are never expanded.
            if (no->Option.Tipo != QLatin1String("C") || no->childCount() > 0 || tentados.contains(no)) continue;
            tentados.insert(no);
            if (repeteFicha(no)) continue;
            // Fills linhas with the component sheet's rows, their levels placed below the
            // component's level.
            linhasComponente(no->Option.IdFichaTecnicaComponente, no->Option.level, linhas);
            bool fora = false;
            for (const Linha& l : linhas) {
                // A root row of the component sheet has a parent id of 0 and finds no node, so it
                // goes under the component. Later rows find the parents just added, because the
                // rows come by level and adiciona maps each new node.
                TNoFichaTecnica* pai = primeiroNo_.value(l.pai, nullptr);
                if (!pai) pai = no;
                fora = fora || !dentro(pai, no);
                adiciona(pai, l.option);
            }
            // Items hung under an earlier node: the walk starts again from the first node.
            if (fora) {
                recomeca = true;
                break;
            }
        }
    }
}

// ---- the tab --------------------------------------------------------------------------------------

TItemFichaTecnica::TItemFichaTecnica(TF_ProgramacaoOrdemProducaoDetalheItem& dialogo) : d_(dialogo)
{
    // Queries and data sources are parented to the dialog. With autoEdit off, the read-only views
    // do not put their queries into editing.
    auto consulta = [this](const char* name, const char* sql) {
        auto* q = new db::Query(&d_);
        q->setObjectName(QString::fromLatin1(name));
        q->setSql(QString::fromUtf8(sql));
        return q;
    };
    qryFichaTecnica = consulta("qryFichaTecnica", SQL_FICHA_TECNICA);
    Q_Item = consulta("Q_Item", SQL_ITEM);
    Q_ItemComponente = consulta("Q_ItemComponente", SQL_ITEM_COMPONENTE);
    Q_Processo = consulta("Q_Processo", SQL_PROCESSO);
    Q_Unidade = consulta("Q_Unidade", SQL_UNIDADE);
    dsFichaTecnica = new db::DataSource(qryFichaTecnica, &d_);
    dsFichaTecnica->setObjectName(QStringLiteral("dsFichaTecnica"));
    dsFichaTecnica->setAutoEdit(false);
    DS_Processo = new db::DataSource(Q_Processo, &d_);
    DS_Processo->setObjectName(QStringLiteral("DS_Processo"));
    DS_Processo->setAutoEdit(false);
    DS_Unidade = new db::DataSource(Q_Unidade, &d_);
    DS_Unidade->setObjectName(QStringLiteral("DS_Unidade"));
    DS_Unidade->setAutoEdit(false);

    ui::Translator& tr = *d_.translator();
    QWidget* aba = d_.tabFichaTecnica;
    auto* l = new QVBoxLayout(aba);

    Panel2 = new QWidget(aba);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* g = new QGridLayout(Panel2);
    g->setContentsMargins(0, 0, 0, 0);
    struct Texto {
        const char* campo;
        const char* rotulo;
        ui::Texts textos;
    };
    // Each header column pairs a label with a DBText bound to the field of dsFichaTecnica;
    // DESCRICAO gets stretch 4 against 1 for the others.
    const Texto textos[] = {{"ID_FICHA_TECNICA", "lblFichaTecnica", {"Ficha Técnica", "Ficha Técnica", "Technical Sheet"}},
                            {"DESCRICAO_TIPO", "lblTipoFicha", {"Tipo", "Tipo", "Type"}},
                            {"DESCRICAO", "lblDescricaoFicha", {"Descrição", "Descripción", "Description"}},
                            {"CODIGO_UNIDADE_MEDIDA", "lblUnidadeFicha", {"Unidade Medida", "Unidad Medida", "Unit"}},
                            {"FATOR", "lblFatorFicha", {"Fator", "Factor", "Factor"}}};
    int coluna = 0;
    for (const Texto& t : textos) {
        auto* rotulo = new QLabel(Panel2);
        rotulo->setObjectName(QString::fromLatin1(t.rotulo));
        tr.caption(rotulo, t.textos);
        auto* txt = new DBText(Panel2);
        txt->setObjectName(QStringLiteral("txt") + QString::fromLatin1(t.campo));
        txt->setDataSource(dsFichaTecnica);
        txt->setDataField(QString::fromLatin1(t.campo));
        txt->setFrameShape(QFrame::StyledPanel);
        g->addWidget(rotulo, 0, coluna);
        g->addWidget(txt, 1, coluna);
        g->setColumnStretch(coluna, QLatin1String(t.campo) == QLatin1String("DESCRICAO") ? 4 : 1);
        ++coluna;
    }
    l->addWidget(Panel2);

    PageControl2 = new QTabWidget(aba);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    TreeList1 = new QTreeWidget(PageControl2);
    TreeList1->setObjectName(QStringLiteral("TreeList1"));
    TreeList1->setColumnCount(5);
    TreeList1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeList1->header()->setStretchLastSection(false);
    TreeList1->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < 5; ++c) TreeList1->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    // Each language gives one ;-separated text, which is split into the five header labels
    // whenever the language is applied.
    tr.custom({"Item;Consumo Previsto;Consumo Real;Und;Cor", "Ítem;Consumo Previsto;Consumo Real;Und;Color",
               "Item;Planned Use;Actual Use;Unit;Colour"},
              [this](const QString& t) { TreeList1->setHeaderLabels(t.split(QLatin1Char(';'))); }, TreeList1);
    DBGrid3 = new ui::GridView(PageControl2);
    DBGrid3->setObjectName(QStringLiteral("DBGrid3"));
    DBGrid3->setDataSource(DS_Processo);
    DBGrid2 = new ui::GridView(PageControl2);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setDataSource(DS_Unidade);
    struct ColunaGrade {
        ui::GridView* grade;
        const char* campo;
        ui::Texts titulo;
        int largura;
    };
    const ColunaGrade colunas[] = {{DBGrid3, "ID_PROCESSO", {"Processo", "Proceso", "Process"}, 80},
                                   {DBGrid3, "DESCRICAO_PROCESSO", {"Descrição", "Descripción", "Description"}, 300},
                                   {DBGrid3, "ORDEM", {"Ordem", "Orden", "Order"}, 60},
                                   {DBGrid2, "CODIGO_UNIDADE_MEDIDA", {"Unidade", "Unidad", "Unit"}, 80},
                                   {DBGrid2, "DESCRICAO_UNIDADE", {"Descrição", "Descripción", "Description"}, 300},
                                   {DBGrid2, "FATOR", {"Fator", "Factor", "Factor"}, 100}};
    for (const ColunaGrade& c : colunas) {
        // addColumn returns the model's column index, which the caption callback captures so a
        // language change renames the right column.
        const int i = c.grade->model()->addColumn(QString::fromLatin1(c.campo), QString(), c.largura);
        if (QLatin1String(c.campo) == QLatin1String("FATOR")) c.grade->model()->setColumnDisplayFormat(i, kFormatoFator);
        ui::GridView* grade = c.grade;
        tr.custom(c.titulo, [grade, i](const QString& t) { grade->model()->setColumnCaption(i, t); }, grade);
    }
    PageControl2->addTab(TreeList1, QString());
    PageControl2->addTab(DBGrid3, QString());
    PageControl2->addTab(DBGrid2, QString());
    tr.caption(TreeList1, {"Itens", "Ítems", "Items"});
    tr.caption(DBGrid3, {"Processos", "Procesos", "Processes"});
    tr.caption(DBGrid2, {"Conversão de Unidades", "Conversión de Unidades", "Unit Conversion"});
    l->addWidget(PageControl2, 1);

    // Made last, once TreeList1 and both item queries exist.
    arvore_ = std::make_unique<TArvoreFichaTecnica>(TreeList1, Q_Item, Q_ItemComponente);
}

TItemFichaTecnica::~TItemFichaTecnica() = default;

void TItemFichaTecnica::AtualizaFichaTecnica()
{
    // The tab is shown only when the EXIBIR_FATOR_FICHA parameter is 1 and the product row has a
    // nonzero sheet; otherwise it is hidden and nothing is reopened. Q_Produto must already hold
    // the current item's product.
    const int aba = d_.PgControlDetalhes->indexOf(d_.tabFichaTecnica);
    db::Query* parametros = d_.Q_Parametros;
    db::Query* produto = d_.Q_Produto;
    const bool exibe = parametros->active() && !parametros->isEmpty()
                       && numero(parametros->fieldByName(QStringLiteral("EXIBIR_FATOR_FICHA")).value()) == 1;
    const double ficha = produto->active() && !produto->isEmpty()
                             ? numero(produto->fieldByName(QStringLiteral("ID_FICHA_TECNICA")).value())
                             : 0;
    if (!exibe || ficha == 0) {
        d_.PgControlDetalhes->setTabVisible(aba, false);
        return;
    }
    d_.PgControlDetalhes->setTabVisible(aba, true);
    PageControl2->setCurrentIndex(0);
    // Q_ItemComponente is not opened here; the tree binds and opens it for each component. Factor
    // formats are applied once each query is open.
    for (db::Query* q : {qryFichaTecnica, Q_Item, Q_Processo, Q_Unidade}) {
        q->close();
        q->paramByName(QStringLiteral("id_ficha_tecnica")).setValue(ficha);
        q->open();
        formataFatores(q);
    }
    // The header's texts show the factor in its format.
    Q_EMIT dsFichaTecnica->dataChanged(nullptr);
    // Monta both adds the sheet's rows and expands the components. The dialog's CurrentNode then
    // points at the last node added, or is null for an empty sheet.
    arvore_->Monta();
    d_.CurrentNode = arvore_->CurrentNode;
}

// tentados is local to each call, so a new call tries once more the leaf components that had no
// rows or repeated a sheet; nodes already expanded are skipped by their children.
void TItemFichaTecnica::GeraSubComponentes()
{
    arvore_->GeraSubComponentes();
    d_.CurrentNode = arvore_->CurrentNode;
}

} // namespace pcp
