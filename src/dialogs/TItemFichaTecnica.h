#pragma once
// The item editor's "&Ficha Técnica" tab: a read-only view of the product's technical sheet —
// its header (qryFichaTecnica), its items as a tree with five columns (Q_Item, and each
// component's own sheet through Q_ItemComponente), its processes (Q_Processo) and its unit
// conversions (Q_Unidade). Shown only when the company parameters ask for it and the product has
// a sheet.
//
// The tree is built by TArvoreFichaTecnica: one node per item, each node owning its TOption;
// component nodes are expanded with their sheet's items. A component sheet already on the path
// from the root shows as a leaf (a sheet containing itself stops there). Each component sheet is
// read once per build, and parents are found by item id through a hash: the first node holding
// that item id, as a scan from the first node would find it.

#include <QHash>
#include <QIcon>
#include <QSet>
#include <QString>
#include <QTreeWidgetItem>
#include <array>
#include <memory>
#include <vector>

class QTabWidget;
class QTreeWidget;
class QWidget;

namespace pcp {

namespace db {
class DataSource;
class Query;
} // namespace db
namespace ui {
class GridView;
}
class TF_ProgramacaoOrdemProducaoDetalheItem;

// What a node of the technical-sheet tree stands for. Tipo: C component, M raw material, other
// a group.
struct TOption {
    double IdFichaTecnicaItem = 0;
    double level = 0;
    QString descricao;
    double IdFichaTecnicaComponente = 0;
    QString Tipo;
    double IdFichaTecnica = 0;
    double Quantidade = 0;
    double ConsumoReal = 0;
    QString Cor;
    QString Unidade;
};

// A node of the tree, owning its record.
class TNoFichaTecnica : public QTreeWidgetItem {
public:
    explicit TNoFichaTecnica(const TOption& option) : Option(option) {}
    TOption Option;
};

class TArvoreFichaTecnica {
public:
    // `item`: the sheet's items (open); `componente`: the items of one component sheet, with the
    // parameters id_ficha_tecnica and parametro_level and the level column LEVEL#2.
    TArvoreFichaTecnica(QTreeWidget* arvore, db::Query* item, db::Query* componente);

    // Clears the tree, adds the sheet's items and expands the components.
    void Monta();
    // Expands every component node without children, in tree order.
    void GeraSubComponentes();

    // The last node added.
    QTreeWidgetItem* CurrentNode = nullptr;
    // Component sheets read by the last build.
    int consultasComponentes = 0;

    // The node's text of a quantity: blank for zero.
    static QString formataQuantidade(double v);
    // The statements of the sheet's items (Q_Item) and of a component's items (Q_ItemComponente).
    static QString SqlItem();
    static QString SqlItemComponente();

private:
    struct Linha {
        TOption option;
        double pai = 0;
    };
    TNoFichaTecnica* adiciona(QTreeWidgetItem* pai, const TOption& option);
    const std::vector<Linha>& linhasComponente(double idFicha, double nivel, std::vector<Linha>& buffer);
    bool repeteFicha(const TNoFichaTecnica* no) const;

    QTreeWidget* arvore_;
    db::Query* item_;
    db::Query* componente_;
    std::array<QIcon, 3> imagens_;
    QHash<double, TNoFichaTecnica*> primeiroNo_;
    // Rows of each component sheet read, their levels relative to the component (0).
    QHash<double, std::vector<Linha>> componentes_;
    double fichaRaiz_ = 0;
};

class TItemFichaTecnica {
public:
    // Builds the tab's controls into the dialog's tabFichaTecnica.
    explicit TItemFichaTecnica(TF_ProgramacaoOrdemProducaoDetalheItem& dialogo);
    ~TItemFichaTecnica();

    db::Query* qryFichaTecnica;
    db::Query* Q_Item;
    db::Query* Q_ItemComponente;
    db::Query* Q_Processo;
    db::Query* Q_Unidade;
    db::DataSource* dsFichaTecnica;
    db::DataSource* DS_Processo;
    db::DataSource* DS_Unidade;
    QWidget* Panel2;
    QTabWidget* PageControl2;
    QTreeWidget* TreeList1;
    ui::GridView* DBGrid3;
    ui::GridView* DBGrid2;

    void AtualizaFichaTecnica();
    void GeraSubComponentes();
    TArvoreFichaTecnica& arvore() { return *arvore_; }

private:
    TF_ProgramacaoOrdemProducaoDetalheItem& d_;
    std::unique_ptr<TArvoreFichaTecnica> arvore_;
};

} // namespace pcp
