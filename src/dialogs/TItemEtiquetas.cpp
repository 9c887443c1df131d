/*
 * Runs the item editor's label tab: a language search and exit checked against the languages the
 * product offers, a table-driven search and exit for each of the six label layouts, and the rule
 * that disables a label's edit and button when its value equals the product registration's. Layout
 * definitions are indexed by the Layout value, so the table follows the enum's order. A search
 * stores the chosen id and then runs the same exit that leaving the edit runs, so both paths
 * validate alike. AplicaLayoutsProduto reopens d_.Q_Produto, which DBEdit2Exit then prefers as the
 * source of the product.
 */
#include "dialogs/TItemEtiquetas.h"

#include "data/utilities.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheItem.h"
#include "dialogs/TItemEditorApoio.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "host/module.h"
#include "platform/db/field.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/language.h"

namespace pcp {

using namespace item_editor;

namespace {

// Lists the languages from the product's PCP registration together with its label language. UNION
// drops a language that both halves find.
const char* const SQL_PESQUISA_IDIOMA = R"SQL(/*PRG# 7180*/
SELECT I.ID_IDIOMA "Código", I.DESCRICAO "Descrição"
  FROM OLVEN_PCP.IDIOMA I
  JOIN OLVEN_VEN.PRODUTO_PCP PP ON PP.ID_IDIOMA = I.ID_IDIOMA
 WHERE PP.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO
UNION
SELECT I.ID_IDIOMA "Código", I.DESCRICAO "Descrição"
  FROM OLVEN_PCP.IDIOMA I
  JOIN OLVEN_VEN.PRODUTO P ON P.ID_IDIOMA_ETIQUETA = I.ID_IDIOMA
 WHERE P.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO)SQL";

const char* const SQL_PESQUISA_LAYOUT = R"SQL(/*PRG# 7180*/
SELECT ID_LAYOUT_EXP "Código", DESCRICAO "Descrição", CODIGO_EMPRESA "Empresa"
  FROM OLVEN_VEN.LAYOUT_EXP)SQL";

// Offered by the layout buttons whose definition has somenteAtivos set; the others use the
// unfiltered query above.
const char* const SQL_PESQUISA_LAYOUT_ATIVO = R"SQL(/*PRG# 7180*/
SELECT ID_LAYOUT_EXP "Código", DESCRICAO "Descrição", CODIGO_EMPRESA "Empresa"
  FROM OLVEN_VEN.LAYOUT_EXP
 WHERE ATIVO = 1)SQL";

} // namespace

// Messages are registered by key and looked up with str in the exits. LayoutPalletInativo carries
// %1, which saida fills with the layout id.
TItemEtiquetas::TItemEtiquetas(TF_ProgramacaoOrdemProducaoDetalheItem& dialogo) : d_(dialogo)
{
    ui::Translator& tr = *d_.translator();
    tr.string(QStringLiteral("InformeProdutoIdioma"), {"É Necessário Informar o Produto!",
                                                       "¡Es Necesario Informar el Producto!", "The product is required!"});
    tr.string(QStringLiteral("IdiomaProduto"),
              {"Idioma não cadastrado para este Produto! Verifique o Cadastro de Produtos.",
               "¡Idioma no registrado para este Producto! Verifique el Registro de Productos.",
               "Language not registered for this product! Check the product registration."});
    tr.string(QStringLiteral("LayoutPalletInativo"),
              {"O Layout Etiqueta Pallet (%1) encontra-se inativo! Por favor, verifique! ",
               "¡El Layout Etiqueta Pallet (%1) está inactivo! Por favor, verifique! ",
               "Pallet label layout (%1) is inactive! Please check! "});
    tr.string(QStringLiteral("LayoutInvalido"), {"Layout de etiqueta Inválido!", "¡Layout de etiqueta Inválido!",
                                                 "Invalid label layout!"});
}

// The array follows Layout's order (Padrao first, InternaSecundaria sixth), and int(layout)
// indexes it directly, so a new enum value needs a row at the same position. The function-local
// static is built on first use.
const TItemEtiquetas::Definicao& TItemEtiquetas::definicao(Layout layout)
{
    static const Definicao definicoes[] = {
        {"ID_LAYOUT_EXP", "DESCRICAO_LAYOUT", true, true, "ativo = 1", "LayoutInativo"},
        {"ID_LAYOUT_EXP_SECUNDARIO", "DESCRICAO_LAYOUT_SECUNDARIO", true, true, "ativo = 1", "LayoutInativo"},
        {"ID_LAYOUT_EXP_REPROCESSO", "DESCRICAO_LAYOUT_REPROCESSO", true, true, "", "LayoutInativo"},
        {"ID_LAYOUT_ETIQUETA_PALLET", "DESCRICAO_LAYOUT_PALLET", true, true, "", "LayoutPalletInativo"},
        {"ID_LAYOUT_ETQ_INTERNA", "DESCRICAO_LAYOUT_ETQ_INTERNA", false, false, "", ""},
        {"ID_LAYOUT_ETQ_INTERNA_SEC", "DESCRICAO_LAYOUT_ETQ_INTERNA_SEC", false, false, "", ""}};
    return definicoes[int(layout)];
}

// Gives the edit that receives the focus on a search or on a refusal. The last return covers a
// value outside the enum.
ui::DBEdit* TItemEtiquetas::edit(Layout layout) const
{
    switch (layout) {
    case Layout::Padrao: return d_.DBEdit3;
    case Layout::Secundario: return d_.edtLayoutEtiquetaSecundaria;
    case Layout::Reprocesso: return d_.DBEdit19;
    case Layout::Pallet: return d_.edtLayoutEtiquetaPallet;
    case Layout::Interna: return d_.edtLayoutEtiquetaInterna;
    case Layout::InternaSecundaria: return d_.EdtLayoutEtiquetaInternaSecundaria;
    }
    return d_.DBEdit3;
}

// A product counts as given when SEQUENCIAL_PRODUTO is nonzero. The product edit must also be
// visible and enabled, so a product that cannot be typed raises no warning.
void TItemEtiquetas::exigeProduto()
{
    if (numero(d_.item(QStringLiteral("SEQUENCIAL_PRODUTO")).value()) != 0) return;
    if (!d_.DBEdit4->isVisible() || !d_.DBEdit4->isEnabled()) return;
    d_.recusa(d_.translator()->str(QStringLiteral("InformeProdutoIdioma")), ui::MsgType::Warning, d_.DBEdit4);
}

// ---- language -------------------------------------------------------------------------------------

void TItemEtiquetas::b_idiomaClick()
{
    // The language edit gets the focus before the product check, so the check starts from that
    // edit.
    d_.foca(d_.DBEdit2);
    exigeProduto();
    db::Variant escolhido;
    // The item's product is bound to :SEQUENCIAL_PRODUTO in both halves of the union. A null
    // choice leaves the item unchanged.
    F_PesquisaGlobal5->Open(QString::fromUtf8(SQL_PESQUISA_IDIOMA), 1, escolhido, QStringLiteral("Descrição"),
                            pgWordSearch, 3, 2,
                            {{QStringLiteral("SEQUENCIAL_PRODUTO"), d_.item(QStringLiteral("SEQUENCIAL_PRODUTO")).value()}});
    if (escolhido.isNull()) return;
    // The choice is stored and then validated through the exit, exactly as a typed id would be.
    d_.item(QStringLiteral("ID_IDIOMA")).setValue(escolhido);
    DBEdit2Exit();
}

void TItemEtiquetas::DBEdit2Exit()
{
    db::Field& idioma = d_.item(QStringLiteral("ID_IDIOMA"));
    db::Field& descricao = d_.item(QStringLiteral("DESCRICAO_IDIOMA"));
    // A zero or empty language clears only the description.
    if (numero(idioma.value()) == 0) {
        limpa(descricao);
        return;
    }
    exigeProduto();
    db::Query* q = d_.Q_Idioma;
    // Q_Produto holds the row that AplicaLayoutsProduto loaded by code and company; when it has no
    // row, the item's own SEQUENCIAL_PRODUTO is used.
    const db::Variant produto = d_.Q_Produto->active() && !d_.Q_Produto->isEmpty()
                                    ? d_.Q_Produto->fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).value()
                                    : d_.item(QStringLiteral("SEQUENCIAL_PRODUTO")).value();
    q->close();
    q->paramByName(QStringLiteral("SEQUENCIAL_PRODUTO")).setValue(produto);
    q->open();
    const int coluna = q->fieldIndex(QStringLiteral("ID_IDIOMA"));
    // Looks for the item's language among the product's languages and stops at the first match.
    // Comparing through numero makes 3 and "3.0" equal.
    int linha = -1;
    for (int r = 0; r < q->rowCount() && linha < 0; ++r)
        if (numero(q->valueAt(r, coluna)) == numero(idioma.value())) linha = r;
    // A language the product does not offer clears both fields and warns on the language edit.
    if (linha < 0) {
        limpa(idioma);
        limpa(descricao);
        d_.recusa(d_.translator()->str(QStringLiteral("IdiomaProduto")), ui::MsgType::Warning, d_.DBEdit2);
    }
    define(descricao, q->valueAt(linha, q->fieldIndex(QStringLiteral("DESCRICAO"))));
}

// ---- layouts --------------------------------------------------------------------------------------

void TItemEtiquetas::pesquisa(Layout layout)
{
    // The definition decides both which query the search offers and which item field receives the
    // choice.
    const Definicao& def = definicao(layout);
    d_.foca(edit(layout));
    db::Variant escolhido;
    F_PesquisaGlobal5->Open(QString::fromUtf8(def.somenteAtivos ? SQL_PESQUISA_LAYOUT_ATIVO : SQL_PESQUISA_LAYOUT), 1,
                            escolhido, QStringLiteral("Descrição"), pgWordSearch, 3, 2);
    if (escolhido.isNull()) return;
    d_.item(QString::fromLatin1(def.campo)).setValue(escolhido);
    saida(layout);
}

void TItemEtiquetas::saida(Layout layout)
{
    const Definicao& def = definicao(layout);
    db::Field& id = d_.item(QString::fromLatin1(def.campo));
    db::Field& descricao = d_.item(QString::fromLatin1(def.descricao));
    const QString tabela = QStringLiteral("OLVEN_VEN.LAYOUT_EXP");
    // Kind A: an empty id clears the description. Otherwise the description is looked up under the
    // definition's condition, and then the layout's active state is checked.
    if (def.tipoA) {
        if (id.value().isNullOrEmpty()) {
            limpa(descricao);
            return;
        }
        define(descricao, BuscaCampo(tabela, QStringLiteral("DESCRICAO"), QStringLiteral("ID_LAYOUT_EXP"),
                                     QString::fromLatin1(def.condicao), id.value()));
        // When LayoutExportacaoAtivo returns 0, the message named by def.prefixo is shown with the
        // id as plain text.
        if (LayoutExportacaoAtivo(numero(id.value())) == 0) {
            // Reported, the value kept: the focus goes back to the edit.
            ui::MessageDlg(d_.translator()->str(QString::fromLatin1(def.prefixo)).arg(db::Field::plainText(id.value())),
                           ui::MsgType::Error);
            d_.foca(edit(layout));
        }
        return;
    }
    // Kind B treats 0 like empty, then refuses an id for which no layout description is found.
    if (numero(id.value()) == 0) {
        limpa(descricao);
        return;
    }
    const db::Variant achada =
        BuscaCampo(tabela, QStringLiteral("DESCRICAO"), QStringLiteral("ID_LAYOUT_EXP"), QString(), id.value());
    if (achada.isNull()) {
        limpa(id);
        limpa(descricao);
        d_.recusa(d_.translator()->str(QStringLiteral("LayoutInvalido")), ui::MsgType::Warning, edit(layout));
    }
    define(descricao, achada);
}

// ---- registration ---------------------------------------------------------------------------------

void TItemEtiquetas::AplicaLayoutsProduto()
{
    // Runs only while the item is being edited or inserted; a row that is only being browsed is
    // left as it is.
    if (!d_.emEdicao() && !d_.emInsercao()) return;
    db::Query* produto = d_.Q_Produto;
    produto->close();
    // The product code is trimmed before binding, while the company is bound as stored.
    produto->paramByName(QStringLiteral("CODIGO_PRODUTO")).setValue(d_.item(QStringLiteral("CODIGO_PRODUTO")).asString().trimmed());
    produto->paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(d_.item(QStringLiteral("CODIGO_EMPRESA")).value());
    produto->open();
    // An empty registration gives null, which numero turns into 0, so no rule can lock.
    auto doProduto = [produto](const char* c) {
        return produto->isEmpty() ? db::Variant() : produto->fieldByName(QString::fromLatin1(c)).value();
    };
    // A dialog in read-only mode disables every edit and button, whatever the registration says.
    const bool somenteLeitura = d_.vDesabilitaTodosCamposParaEdicao;
    struct Regra {
        const char* campo;
        const char* cadastro;
        QWidget* edit;
        QWidget* botao;
        void (TItemEtiquetas::*saida)();
        Layout layout;
    };
    // The language row runs DBEdit2Exit, and the layout rows, whose exit member is nullptr, run
    // saida with their layout. Every exit runs, so the descriptions are refreshed after the
    // enabling.
    const Regra regras[] = {
        {"ID_IDIOMA", "ID_IDIOMA_ETIQUETA", d_.DBEdit2, d_.b_idioma, &TItemEtiquetas::DBEdit2Exit, Layout::Padrao},
        {"ID_LAYOUT_EXP", "ID_LAYOUT_TEST_PADRAO", d_.DBEdit3, d_.b_layoutP, nullptr, Layout::Padrao},
        {"ID_LAYOUT_EXP_SECUNDARIO", "ID_LAYOUT_TEST_SECUNDARIO", d_.edtLayoutEtiquetaSecundaria,
         d_.btnLayoutEtiquetaSecundaria, nullptr, Layout::Secundario},
        {"ID_LAYOUT_ETQ_INTERNA", "ID_LAYOUT_ETQ_INTERNA", d_.edtLayoutEtiquetaInterna, d_.btnLayoutEtiquetaInterna,
         nullptr, Layout::Interna},
        {"ID_LAYOUT_ETQ_INTERNA_SEC", "ID_LAYOUT_ETQ_INTERNA_SEC", d_.EdtLayoutEtiquetaInternaSecundaria,
         d_.BtnEtiquetaInternaSecundaria, nullptr, Layout::InternaSecundaria}};
    auto aplica = [&](const Regra& r, bool bloqueia) {
        const bool on = !bloqueia && !somenteLeitura;
        r.edit->setEnabled(on);
        r.botao->setEnabled(on);
        if (r.saida) (this->*r.saida)();
        else saida(r.layout);
    };
    for (const Regra& r : regras) {
        const db::Variant valor = d_.item(QString::fromLatin1(r.campo)).value();
        // Locks only on a positive value equal to the registration's: item 5 against registration
        // 5 locks, while 0 against 0 stays editable.
        const bool igual = numero(valor) > 0 && numero(valor) == numero(doProduto(r.cadastro));
        aplica(r, igual);
    }
    // The pallet layout locks only on a positive value equal to the registration's.
    const db::Variant pallet = d_.item(QStringLiteral("ID_LAYOUT_ETIQUETA_PALLET")).value();
    // Applied after the five table rules, with the same comparison against the registration's
    // ID_LAYOUT_ETQ_PALLET.
    aplica({"ID_LAYOUT_ETIQUETA_PALLET", "ID_LAYOUT_ETQ_PALLET", d_.edtLayoutEtiquetaPallet, d_.btnLayoutEtiquetaPallet,
            nullptr, Layout::Pallet},
           numero(pallet) > 0 && numero(pallet) == numero(doProduto("ID_LAYOUT_ETQ_PALLET")));
}

} // namespace pcp
