#pragma once
// The item editor's "&Layout Etiquetas" tab: the label language and the six label layouts (the
// searches and the exits), and the registration rule that locks each label value equal to the
// product's (AplicaLayoutsProduto).
//
// Layout exits come in two kinds. Kind A (head labels, reprocessing, pallet) only reports an
// inactive layout and puts the focus back, keeping the typed id; kind B (internal labels) refuses
// an id that does not exist, clearing it.

#include <QString>

class QWidget;

namespace pcp {

namespace ui {
class DBEdit;
class ToolButton;
} // namespace ui

class TF_ProgramacaoOrdemProducaoDetalheItem;

class TItemEtiquetas {
public:
    enum class Layout { Padrao, Secundario, Reprocesso, Pallet, Interna, InternaSecundaria };

    explicit TItemEtiquetas(TF_ProgramacaoOrdemProducaoDetalheItem& dialogo);

    void b_idiomaClick();
    void DBEdit2Exit();
    // The layout search of a button: on a choice the id is stored and the exit runs.
    void pesquisa(Layout layout);
    void saida(Layout layout);
    void AplicaLayoutsProduto();

private:
    struct Definicao {
        const char* campo;
        const char* descricao;
        bool somenteAtivos;      // the button offers active layouts only
        bool tipoA;              // exit kind A (else B)
        const char* condicao;    // condition of the description lookup (kind A)
        const char* prefixo;     // name of the inactive-layout message (kind A)
    };
    static const Definicao& definicao(Layout layout);
    ui::DBEdit* edit(Layout layout) const;
    // Without a product: warning, focus on the product, abort.
    void exigeProduto();

    TF_ProgramacaoOrdemProducaoDetalheItem& d_;
};

} // namespace pcp
