/*
 * Adds one input row (a material for one of the order's products) to the inputs data set behind
 * ds_insumos, and every control is bound to that data set. The constructor builds the two code
 * rows and routes the save button to B_GravaClick, which saves through the base class and then has
 * the inputs tab recompute. FormShow locks the product for joint production and resolves a product
 * handed over through codigo_produto. The exit handlers turn codes into keys and names with direct
 * queries, and through the inputs tab they refuse products outside the order and materials already
 * used. Grava and Altera remember a running insert, so that an insert dropped by the data set's
 * checks closes the dialog.
 */
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheInsumos.h"

#include "dialogs/ValoresDialogo.h"
#include "framework/SearchKey.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "host/module.h"
#include "order/TAbaInsumos.h"
#include "order/TF_ProgramacaoOrdemProducaoDetalhe.h"
#include "platform/db/field.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"

namespace pcp {

namespace {

using State = db::Query::State;

// The products of the order's items.
const char* const SQL_PRODUTOS = R"SQL(/*PRG #0000*/
SELECT P.CODIGO_PRODUTO "Código", P.DESCRICAO "Descrição"
  FROM OLVEN_VEN.PRODUTO P
 WHERE EXISTS (SELECT 1 FROM OLVEN_PCP.ITEM_TABELA_PCP I
                WHERE I.ID_TABELA_PCP = CAST(:id_tabela_pcp AS numeric)
                  AND I.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO)
 ORDER BY P.CODIGO_PRODUTO)SQL";

// One product by code: column 0 is its key and column 1 its name; when several rows share the
// code, ORDER BY with LIMIT 1 makes the lowest key win.
const char* const SQL_PRODUTO = R"SQL(/*PRG #0000*/
SELECT SEQUENCIAL_PRODUTO, DESCRICAO
  FROM OLVEN_VEN.PRODUTO
 WHERE CODIGO_PRODUTO = CAST(:codigo_produto AS varchar)
 ORDER BY SEQUENCIAL_PRODUTO
 LIMIT 1)SQL";

// Materials that are not blocked (their latest blocking record, by key, is not a block) and not
// yet an input of the order (%1: of the input's product).
const char* const SQL_MATERIAIS = R"SQL(/*PRG #0000*/
SELECT M.CODIGO_MATERIAL "Código", M.NOME "Descrição", M.CODIGO_UNIDADE_MEDIDA "Und"
  FROM OLVEN_MAT.MATERIAL M
 WHERE COALESCE((SELECT H.TIPO FROM OLVEN_MAT.HISTORICO_BLOQUEIO_MATERIAL H
                  WHERE H.CODIGO_MATERIAL = M.CODIGO_MATERIAL
                  ORDER BY H.ID_HISTORICO_BLOQUEIO_MATERIAL DESC
                  LIMIT 1), ' ') <> 'B'
   AND NOT EXISTS (SELECT 1 FROM OLVEN_PCP.ITEM_TABELA_PCP_INSUMO I
                    WHERE I.ID_TABELA_PCP = CAST(:id_tabela_pcp AS numeric)
                      AND I.CODIGO_MATERIAL = M.CODIGO_MATERIAL%1)
 ORDER BY M.CODIGO_MATERIAL)SQL";

// Put in place of %1 only when the input already has a product key, so the duplicate filter then
// looks at that product's inputs alone; without it, a material that is an input of any product of
// the order is left out of the list.
const char* const SQL_MATERIAIS_PRODUTO = R"SQL(
                      AND I.SEQUENCIAL_PRODUTO = CAST(:sequencial_produto AS numeric))SQL";

// Name (column 0) and unit (column 1) of one material; an unknown code gives no row.
const char* const SQL_MATERIAL = R"SQL(/*PRG #0000*/
SELECT NOME, CODIGO_UNIDADE_MEDIDA
  FROM OLVEN_MAT.MATERIAL
 WHERE CODIGO_MATERIAL = CAST(:codigo_material AS numeric))SQL";

// Null and empty both read as 0, so flags and keys compare against 0 or 1 with no null check: an
// order whose PRODUCAO_CONJUNTA is null counts as not joint.
double numero(const db::Variant& v)
{
    return v.isNullOrEmpty() ? 0 : v.toDouble();
}

// true restores the default look by clearing the style sheet; false paints the edit in the button
// colour to mark it as locked.
void pinta(QWidget* w, bool janela)
{
    w->setStyleSheet(janela ? QString() : QStringLiteral("background-color: palette(button);"));
}

QLabel* rotulo(QWidget* parent, const QString& name, int x, int y)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setGeometry(x, y, 80, 18);
    return l;
}

// A data-aware edit bound to one field of the given source, with a fixed 90×22 geometry.
ui::DBEdit* edicao(QWidget* parent, const QString& name, db::DataSource* ds, const QString& field, int x, int y)
{
    auto* e = new ui::DBEdit(parent);
    e->setObjectName(name);
    e->setDataSource(ds);
    e->setDataField(field);
    e->setGeometry(x, y, 90, 22);
    return e;
}

// A read-only description bound to a field, drawn bold and navy so it stands apart from the
// editable codes.
DBText* texto(QWidget* parent, const QString& name, db::DataSource* ds, const QString& field, int x, int y)
{
    auto* t = new DBText(parent);
    t->setObjectName(name);
    t->setDataSource(ds);
    t->setDataField(field);
    t->setGeometry(x, y, 330, 18);
    t->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    return t;
}

ui::ToolButton* pesquisa(QWidget* parent, const QString& name, int x, int y)
{
    auto* b = new ui::ToolButton(parent);
    b->setObjectName(name);
    b->setText(QStringLiteral("..."));
    b->setGeometry(x, y, 24, 22);
    return b;
}

} // namespace

// `owner` becomes the Qt parent, and detalhe() later casts parentWidget() back to the order
// editor, so the helpers below find the editor only when the editor is what was passed.
TF_ProgramacaoOrdemProducaoDetalheInsumos::TF_ProgramacaoOrdemProducaoDetalheInsumos(QWidget* owner,
                                                                                     db::DataSource* dsInsumos)
    : TF_DetailGrid5(owner), ds_insumos(dsInsumos)
{
    setObjectName(QStringLiteral("F_ProgramacaoOrdemProducaoDetalheInsumos"));
    criaControles();
    traduz();
    // Every click connection from B_Grava to this dialog is dropped first, so a click reaches the
    // base save only once, through B_GravaClick.
    QObject::disconnect(B_Grava, &QAbstractButton::clicked, this, nullptr);
    ui::connect(B_Grava, &QAbstractButton::clicked, this, &TF_ProgramacaoOrdemProducaoDetalheInsumos::B_GravaClick);
    FirstTabField = edtCodigoProduto;
    setFixedSize(560, 130);
}

TF_ProgramacaoOrdemProducaoDetalheInsumos::~TF_ProgramacaoOrdemProducaoDetalheInsumos() = default;

void TF_ProgramacaoOrdemProducaoDetalheInsumos::criaControles()
{
    QWidget* c = clientArea();
    lblProduto = rotulo(c, QStringLiteral("lblProduto"), 8, 14);
    edtCodigoProduto = edicao(c, QStringLiteral("edtCodigoProduto"), ds_insumos, QStringLiteral("CODIGO_PRODUTO"), 90, 10);
    btnProduto = pesquisa(c, QStringLiteral("btnProduto"), 182, 10);
    txtProduto = texto(c, QStringLiteral("txtProduto"), ds_insumos, QStringLiteral("PRODUTO"), 212, 14);
    lblMaterial = rotulo(c, QStringLiteral("lblMaterial"), 8, 42);
    edtCodigoMaterial =
        edicao(c, QStringLiteral("edtCodigoMaterial"), ds_insumos, QStringLiteral("CODIGO_MATERIAL"), 90, 38);
    btnMaterial = pesquisa(c, QStringLiteral("btnMaterial"), 182, 38);
    txtMaterial = texto(c, QStringLiteral("txtMaterial"), ds_insumos, QStringLiteral("MATERIAL"), 212, 42);
    setTabOrder(edtCodigoProduto, edtCodigoMaterial);

    using F = TF_ProgramacaoOrdemProducaoDetalheInsumos;
    // onExit runs the resolver when focus leaves a code edit; after a choice, the search button
    // and the search key feed the same resolver.
    edtCodigoProduto->onExit = [this](QWidget* s) { edtCodigoProdutoExit(s); };
    edtCodigoMaterial->onExit = [this](QWidget* s) { edtCodigoMaterialExit(s); };
    ui::connect(btnProduto, &QAbstractButton::clicked, this, &F::btnProdutoClick);
    ui::connect(btnMaterial, &QAbstractButton::clicked, this, &F::btnMaterialClick);
    SearchKey::bind(edtCodigoProduto, [this] { btnProdutoClick(); });
    SearchKey::bind(edtCodigoMaterial, [this] { btnMaterialClick(); });
}

void TF_ProgramacaoOrdemProducaoDetalheInsumos::traduz()
{
    siLang_F_ProgramacaoOrdemProducaoDetalheInsumos = new ui::Translator(this);
    siLang_F_ProgramacaoOrdemProducaoDetalheInsumos->setObjectName(
        QStringLiteral("siLang_F_ProgramacaoOrdemProducaoDetalheInsumos"));
    ui::Translator* tr = siLang_F_ProgramacaoOrdemProducaoDetalheInsumos;
    tr->caption(this, {"Programação Ordem Produção Detalhe Insumos", "Programación Orden Producción Detalle Insumos",
                       "Production Order Schedule Input Details"});
    tr->caption(lblProduto, {"Produto", "Producto", "Product"});
    tr->caption(lblMaterial, {"Material", "Material", "Material"});
}

// ---- helpers -----------------------------------------------------------------------------------------

TF_ProgramacaoOrdemProducaoDetalhe* TF_ProgramacaoOrdemProducaoDetalheInsumos::detalhe() const
{
    // Null when the parent is not the order editor; insumos() is then null too and ordem() reads
    // from a null table, so the product and material exits skip the tab's tests.
    return qobject_cast<TF_ProgramacaoOrdemProducaoDetalhe*>(parentWidget());
}

TAbaInsumos* TF_ProgramacaoOrdemProducaoDetalheInsumos::insumos() const
{
    TF_ProgramacaoOrdemProducaoDetalhe* f = detalhe();
    return f ? f->tbInsumos : nullptr;
}

db::Variant TF_ProgramacaoOrdemProducaoDetalheInsumos::ordem(const QString& name) const
{
    TF_ProgramacaoOrdemProducaoDetalhe* f = detalhe();
    return dialogos::valorAtual(f ? f->MainTable : nullptr, name);
}

db::Query& TF_ProgramacaoOrdemProducaoDetalheInsumos::insumo() const
{
    // Assumes ds_insumos has a data set; every field access in this dialog goes through it.
    return *ds_insumos->dataSet();
}

db::Field& TF_ProgramacaoOrdemProducaoDetalheInsumos::campo(const QString& name) const
{
    return insumo().fieldByName(name);
}

void TF_ProgramacaoOrdemProducaoDetalheInsumos::define(const QString& name, const db::Variant& value)
{
    dialogos::defineSeMudou(campo(name), value);
}

void TF_ProgramacaoOrdemProducaoDetalheInsumos::foca(QWidget* w)
{
    // Focus moves only to a widget that can take it, and the ExitSuppressor around the move keeps
    // the field being left from running its exit handler.
    if (!isVisible() || !w->isVisibleTo(this) || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus) return;
    ui::ExitSuppressor quiet;
    w->setFocus(Qt::OtherFocusReason);
}

double TF_ProgramacaoOrdemProducaoDetalheInsumos::retornaSequencialProduto(const QString& codigo)
{
    // A blank code returns 0 without a database call, the same key the code uses for "no product".
    if (codigo.trimmed().isEmpty()) return 0;
    const db::Result r = insumo().database().exec(QString::fromUtf8(SQL_PRODUTO),
                                                  {{QStringLiteral("codigo_produto"), codigo.trimmed()}});
    // An unknown code gives 0, and numero also turns a null key into 0.
    return r.rowCount() == 0 ? 0 : numero(r.value(0, 0));
}

// ---- opening and saving ------------------------------------------------------------------------------

void TF_ProgramacaoOrdemProducaoDetalheInsumos::FormShow()
{
    // The base show runs first, and the locks below go on top of whatever it enabled.
    TF_DetailGrid5::FormShow();
    // Joint production keeps the product handed over.
    const bool livre = numero(ordem(QStringLiteral("PRODUCAO_CONJUNTA"))) != 1;
    edtCodigoProduto->setEnabled(livre);
    btnProduto->setEnabled(livre);
    pinta(edtCodigoProduto, livre);
    // A handed product is written and resolved as if it had been typed, and focus skips to the
    // material; when nothing was handed over and the product edit is locked, focus also skips
    // there, since the product can't be typed.
    if (!codigo_produto.trimmed().isEmpty()) {
        define(QStringLiteral("CODIGO_PRODUTO"), codigo_produto.trimmed());
        edtCodigoProdutoExit(edtCodigoProduto);
        foca(edtCodigoMaterial);
    } else if (!livre) {
        foca(edtCodigoMaterial);
    }
}

void TF_ProgramacaoOrdemProducaoDetalheInsumos::B_GravaClick()
{
    // The tab recompute runs only when the base save returns; a refused save carries its exception
    // past it.
    TF_DetailGrid5::B_GravaClick();
    if (TAbaInsumos* aba = insumos()) aba->atualizaInsumos(false);
}

void TF_ProgramacaoOrdemProducaoDetalheInsumos::Grava()
{
    // Taken before the base save, because once the save posts or drops the row the state is no
    // longer Insert and the kind of save can no longer be told.
    gravandoNovo_ = MainTable && MainTable->state() == State::Insert;
    try {
        TF_DetailGrid5::Grava();
    } catch (...) {
        // The checks gave the new input up (its values are gone): nothing is left to edit here,
        // and the list's current input is no business of this dialog.
        const bool desistiu = insercaoDesistida();
        gravandoNovo_ = false;
        // done() runs only while the dialog is shown, and the exception is still rethrown so the
        // caller sees the failure.
        if (desistiu && isVisible()) done(ui::mrCancel);
        throw;
    }
    gravandoNovo_ = false;
}

// True only after an insert save whose row is no longer in Insert and is not cached as a pending
// update; a new row posted to the cache leaves updatesPending true, so it yields false.
bool TF_ProgramacaoOrdemProducaoDetalheInsumos::insercaoDesistida() const
{
    // Neither being typed nor waiting to be written: the new input is gone.
    return gravandoNovo_ && MainTable && MainTable->state() != State::Insert && !MainTable->updatesPending();
}

void TF_ProgramacaoOrdemProducaoDetalheInsumos::Altera()
{
    // A new input given up never puts another row of the list into edit.
    if (insercaoDesistida()) return;
    TF_DetailGrid5::Altera();
}

// ---- product -----------------------------------------------------------------------------------------

void TF_ProgramacaoOrdemProducaoDetalheInsumos::btnProdutoClick()
{
    // Focus moves first, so the product edit is the active field when the choice is written back.
    foca(edtCodigoProduto);
    db::Variant escolhido;
    // Lists only products among the order's items; escolhido stays null when the search closes
    // without a choice.
    F_PesquisaGlobal5->Open(QString::fromUtf8(SQL_PRODUTOS), 1, escolhido, {}, pgWordSearch, 3, 2,
                            {{QStringLiteral("id_tabela_pcp"), ordem(QStringLiteral("ID_TABELA_PCP"))}});
    if (escolhido.isNull()) return;
    define(QStringLiteral("CODIGO_PRODUTO"), escolhido.toString());
    edtCodigoProdutoExit(edtCodigoProduto);
}

void TF_ProgramacaoOrdemProducaoDetalheInsumos::edtCodigoProdutoExit(QWidget*)
{
    const QString codigo = campo(QStringLiteral("CODIGO_PRODUTO")).asString().trimmed();
    if (codigo.isEmpty()) {
        // No product: neither its name nor its key stay behind.
        define(QStringLiteral("PRODUTO"), {});
        define(QStringLiteral("SEQUENCIAL_PRODUTO"), {});
        return;
    }
    const double sequencial = retornaSequencialProduto(codigo);
    // An unknown code stores a null key rather than 0, while the tab check below still receives 0
    // for it.
    define(QStringLiteral("SEQUENCIAL_PRODUTO"), sequencial == 0 ? db::Variant() : db::Variant(qint64(sequencial)));
    TAbaInsumos* aba = insumos();
    if (aba && !aba->verificaProdutoExisteFicha(sequencial, numero(ordem(QStringLiteral("ID_TABELA_PCP"))))) {
        ui::MessageDlg(aba->siLang_TabInsumos->str(QStringLiteral("ProdutoForaDaLista")), ui::MsgType::Information,
                       ui::Button::Ok);
        // Abort stops the exit with the typed code left in place and the name not refreshed.
        throw ui::Abort();
    }
    // The product is read again for its name (column 1); an unknown code clears the name.
    const db::Result r = insumo().database().exec(QString::fromUtf8(SQL_PRODUTO), {{QStringLiteral("codigo_produto"), codigo}});
    define(QStringLiteral("PRODUTO"), r.rowCount() == 0 ? db::Variant() : r.value(0, 1));
}

// ---- material ----------------------------------------------------------------------------------------

void TF_ProgramacaoOrdemProducaoDetalheInsumos::btnMaterialClick()
{
    foca(edtCodigoMaterial);
    const db::Variant produto = campo(QStringLiteral("SEQUENCIAL_PRODUTO")).value();
    // Example: a product key of 0 or null searches materials over the whole order; a key of 123
    // limits the duplicate filter to inputs of product 123.
    const bool doProduto = numero(produto) != 0;
    db::Params params{{QStringLiteral("id_tabela_pcp"), ordem(QStringLiteral("ID_TABELA_PCP"))}};
    if (doProduto) params.push_back({QStringLiteral("sequencial_produto"), produto});
    db::Variant escolhido;
    F_PesquisaGlobal5->Open(
        QString::fromUtf8(SQL_MATERIAIS).arg(doProduto ? QString::fromUtf8(SQL_MATERIAIS_PRODUTO) : QString()), 1,
        escolhido, {}, pgWordSearch, 3, 2, params);
    if (escolhido.isNull()) return;
    // The unit is taken from the chosen material before the code is written, so it stays set even
    // when the exit below refuses the material.
    const db::Result r = insumo().database().exec(QString::fromUtf8(SQL_MATERIAL),
                                                  {{QStringLiteral("codigo_material"), escolhido}});
    define(QStringLiteral("CODIGO_UNIDADE_MEDIDA"), r.rowCount() == 0 ? db::Variant() : r.value(0, 1));
    define(QStringLiteral("CODIGO_MATERIAL"), escolhido);
    edtCodigoMaterialExit(edtCodigoMaterial);
}

void TF_ProgramacaoOrdemProducaoDetalheInsumos::edtCodigoMaterialExit(QWidget*)
{
    const db::Variant codigo = campo(QStringLiteral("CODIGO_MATERIAL")).value();
    const double material = numero(codigo);
    // Zero, negative and blank codes all clear the name and skip the checks.
    if (material <= 0) {
        define(QStringLiteral("MATERIAL"), {});
        return;
    }
    TAbaInsumos* aba = insumos();
    // The duplicate test is per order and per product key of the input, which is 0 when the input
    // has no product.
    if (aba
        && aba->verificaMaterialExisteFicha(material, numero(ordem(QStringLiteral("ID_TABELA_PCP"))),
                                            numero(campo(QStringLiteral("SEQUENCIAL_PRODUTO")).value()))) {
        ui::MessageDlg(aba->siLang_TabInsumos->str(QStringLiteral("MaterialRepetido"))
                           .arg(campo(QStringLiteral("CODIGO_PRODUTO")).asString(),
                                campo(QStringLiteral("PRODUTO")).asString()),
                       ui::MsgType::Information, ui::Button::Ok);
        // The code stays as typed; name and unit are not refreshed.
        throw ui::Abort();
    }
    const db::Result r = insumo().database().exec(QString::fromUtf8(SQL_MATERIAL), {{QStringLiteral("codigo_material"), codigo}});
    // An unknown material only clears the name; a unit that was already set stays.
    if (r.rowCount() == 0) {
        define(QStringLiteral("MATERIAL"), {});
        return;
    }
    define(QStringLiteral("MATERIAL"), r.value(0, 0));
    define(QStringLiteral("CODIGO_UNIDADE_MEDIDA"), r.value(0, 1));
}

} // namespace pcp
