/*
 * Records one manual weighing of a raw material on the row behind DS_MateriaPrimaManual: the user
 * picks a lot, then a product, then types the weight. The product must be one of the order's
 * non-leftover raw materials, optionally narrowed to the order's family; on a new row it sets
 * NUMERO to one above the highest number already recorded for that raw material and moves the
 * editor's raw-material tab to it. The lot is checked against the family when UTILIZA_RENDIMENTO
 * is 1, and its description is filled in. Lot and product can only be changed while inserting, and
 * Enter on a complete weight starts the next weighing through B_NovoClick.
 */
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual.h"

#include "data/utilities.h"
#include "dialogs/ValoresDialogo.h"
#include "framework/SearchKey.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "host/module.h"
#include "order/TAbaMateriaPrima.h"
#include "order/TF_ProgramacaoOrdemProducaoDetalhe.h"
#include "platform/db/field.h"
#include "platform/format_locale.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"

#include <QKeyEvent>

namespace pcp {

namespace {

using State = db::Query::State;

// The highest number recorded for a raw material (scale weighings included).
const char* const SQL_NUMERO_PESAGEM = R"SQL(/*PRG #0000*/
SELECT MAX(NUMERO) NUMERO_MAXIMO
  FROM OLVEN_PEC.PESAGEM_DESOSSA
 WHERE ID_ORDEM_PRODUCAO = :ID_ORDEM_PRODUCAO)SQL";

// The products a weighing may take: those of the order's raw materials (not leftovers) whose
// material is the production parameters' material of the line's company, any material when the
// parameters name none; one row per raw material. %1: the family's raw materials only.
const char* const SQL_PRODUTOS = R"SQL(SELECT P.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO, OP.ID_ORDEM_PRODUCAO
  FROM OLVEN_PCP.ORDEM_PRODUCAO OP
  JOIN OLVEN_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = OP.SEQUENCIAL_PRODUTO
  LEFT JOIN (SELECT PA.CODIGO_MATERIAL
               FROM OLVEN_PCP.PARAMETROS PA
               JOIN OLVEN_PCP.LINHA_PRODUCAO L ON L.CODIGO_EMPRESA = PA.CODIGO_EMPRESA
              WHERE L.ID_LINHA_PRODUCAO = CAST(:id_linha_producao AS numeric)) PM ON TRUE
 WHERE OP.ID_TABELA_PCP = CAST(:id_tabela_pcp AS numeric)
   AND COALESCE(OP.SOBRA, 0) = 0
   AND (PM.CODIGO_MATERIAL IS NULL OR P.CODIGO_MATERIAL = PM.CODIGO_MATERIAL)%1)SQL";

// Filled into the %1 of SQL_PRODUTOS only when the family filter is wanted; it binds :id_familia,
// which sqlProdutos pushes only in that same case, so the parameter list always matches the
// placeholders.
const char* const SQL_FAMILIA = R"SQL(
   AND EXISTS (SELECT 1 FROM OLVEN_PCP.FAMILIA_MATERIA_PRIMA FM
                WHERE FM.ID_FAMILIA = CAST(:id_familia AS numeric) AND FM.CODIGO_MATERIAL = P.CODIGO_MATERIAL))SQL";

// The production lots of the order's company the user may weigh under (%1: of the order's family).
const char* const SQL_LOTES = R"SQL(/*PRG #0000*/
SELECT PL.NUMERO_LOTE "Número Lote", PL.DESCRICAO "Descrição", PL.CODIGO_EMPRESA "Empresa", PL.ORIGEM "Origem",
       PL.OPERACAO "Operação"
  FROM OLVEN_PCP.PARAMETRO_LOTE PL
 WHERE PL.CODIGO_EMPRESA = CAST(:codigo_empresa AS numeric)
   AND EXISTS (SELECT 1 FROM OLVEN_PCP.PARAMETRO_LOTE_USUARIO U
                WHERE U.ID_PARAMETRO_LOTE = PL.ID_PARAMETRO_LOTE AND U.USUARIO = CAST(:usuario AS varchar))%1
 ORDER BY PL.NUMERO_LOTE, PL.ID_PARAMETRO_LOTE)SQL";

// Filled into the %1 of SQL_LOTES, which comes before its ORDER BY, so the family condition joins
// the WHERE clause; :id_familia is bound by btnLoteClick only when this text is used.
const char* const SQL_LOTES_FAMILIA = R"SQL(
   AND EXISTS (SELECT 1 FROM OLVEN_PCP.FAMILIA_LOTE FL
                WHERE FL.ID_PARAMETRO_LOTE = PL.ID_PARAMETRO_LOTE AND FL.ID_FAMILIA = CAST(:id_familia AS numeric)))SQL";

// A lot of the company linked to the family.
const char* const SQL_LOTE_DA_FAMILIA = R"SQL(/*PRG #0000*/
SELECT 1
  FROM OLVEN_PCP.PARAMETRO_LOTE PL
  JOIN OLVEN_PCP.FAMILIA_LOTE FL ON FL.ID_PARAMETRO_LOTE = PL.ID_PARAMETRO_LOTE
 WHERE PL.NUMERO_LOTE = CAST(:numero_lote AS numeric)
   AND PL.CODIGO_EMPRESA = CAST(:codigo_empresa AS numeric)
   AND FL.ID_FAMILIA = CAST(:id_familia AS numeric)
 LIMIT 1)SQL";

// The description of a lot of the company (the one the weighing stores, see its save).
const char* const SQL_DESCRICAO_LOTE = R"SQL(/*PRG #0000*/
SELECT DESCRICAO
  FROM OLVEN_PCP.PARAMETRO_LOTE
 WHERE NUMERO_LOTE = CAST(:numero_lote AS numeric)
   AND CODIGO_EMPRESA = CAST(:codigo_empresa AS numeric)
 ORDER BY ID_PARAMETRO_LOTE
 LIMIT 1)SQL";

// Null or empty becomes 0, so a raw material with no weighings, where MAX gives NULL, yields 0 and
// its first weighing is numbered 1.
double numero(const db::Variant& v)
{
    return v.isNullOrEmpty() ? 0 : v.toDouble();
}

// Window colour (editable) or button face (locked).
void pinta(QWidget* w, bool janela)
{
    // An empty style sheet brings back the default editable look; the locked look only changes the
    // background.
    w->setStyleSheet(janela ? QString() : QStringLiteral("background-color: palette(button);"));
}

// Labels get a fixed 136x18 box; their text is set later by traduz.
QLabel* rotulo(QWidget* parent, const QString& name, int x, int y)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setGeometry(x, y, 136, 18);
    return l;
}

// Edits are bound to `field` of `ds`, so typing writes straight into the row; the height is fixed
// at 22.
ui::DBEdit* edicao(QWidget* parent, const QString& name, db::DataSource* ds, const QString& field, int x, int y, int w)
{
    auto* e = new ui::DBEdit(parent);
    e->setObjectName(name);
    e->setDataSource(ds);
    e->setDataField(field);
    e->setGeometry(x, y, w, 22);
    return e;
}

// Read-only display of a bound field, shown in navy bold to tell it apart from the edits.
DBText* texto(QWidget* parent, const QString& name, db::DataSource* ds, const QString& field, int x, int y, int w)
{
    auto* t = new DBText(parent);
    t->setObjectName(name);
    t->setDataSource(ds);
    t->setDataField(field);
    t->setGeometry(x, y, w, 18);
    t->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    return t;
}

// Search button labelled "..."; the caller connects its click.
ui::ToolButton* pesquisa(QWidget* parent, const QString& name, int x, int y)
{
    auto* b = new ui::ToolButton(parent);
    b->setObjectName(name);
    b->setText(QStringLiteral("..."));
    b->setGeometry(x, y, 24, 22);
    return b;
}

} // namespace

// The number query is created before the controls, and the controls before traduz, because traduz
// captions the labels that criaControles creates.
TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual::TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual(
    QWidget* owner, db::DataSource* dsMateriaPrimaManual)
    : TF_DetailGrid5(owner), DS_MateriaPrimaManual(dsMateriaPrimaManual)
{
    setObjectName(QStringLiteral("F_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual"));
    Q_NumeroPesagem = new db::Query(this);
    Q_NumeroPesagem->setObjectName(QStringLiteral("Q_NumeroPesagem"));
    Q_NumeroPesagem->setSql(QString::fromUtf8(SQL_NUMERO_PESAGEM));
    criaControles();
    traduz();
    setFixedSize(560, 200);
}

TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual::~TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual() = default;

// Every control is bound to the same data source, so the row holds the lot, product, number and
// weight the handlers read through campo.
void TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual::criaControles()
{
    db::DataSource* ds = DS_MateriaPrimaManual;
    QWidget* c = clientArea();
    lblOrdemProducao = rotulo(c, QStringLiteral("lblOrdemProducao"), 8, 12);
    txtOrdemProducao = texto(c, QStringLiteral("txtOrdemProducao"), ds, QStringLiteral("ID_TABELA_PCP"), 148, 12, 120);
    lblLote = rotulo(c, QStringLiteral("lblLote"), 8, 40);
    edtLote = edicao(c, QStringLiteral("edtLote"), ds, QStringLiteral("NUMERO_LOTE"), 148, 36, 90);
    btnLote = pesquisa(c, QStringLiteral("btnLote"), 240, 36);
    txtLote = texto(c, QStringLiteral("txtLote"), ds, QStringLiteral("DESCRICAO_LOTE"), 270, 40, 280);
    lblProduto = rotulo(c, QStringLiteral("lblProduto"), 8, 68);
    edtProduto = edicao(c, QStringLiteral("edtProduto"), ds, QStringLiteral("CODIGO_PRODUTO"), 148, 64, 90);
    btnProduto = pesquisa(c, QStringLiteral("btnProduto"), 240, 64);
    txtProduto = texto(c, QStringLiteral("txtProduto"), ds, QStringLiteral("DESCRICAO_PRODUTO"), 270, 68, 280);
    lblNumero = rotulo(c, QStringLiteral("lblNumero"), 8, 96);
    edtNumero = edicao(c, QStringLiteral("edtNumero"), ds, QStringLiteral("NUMERO"), 148, 92, 90);
    // The number is only filled in by edtProdutoExit, so it can never be typed and never takes the
    // focus.
    edtNumero->setReadOnly(true);
    edtNumero->setFocusPolicy(Qt::NoFocus);
    lblPeso = rotulo(c, QStringLiteral("lblPeso"), 8, 124);
    edtPeso = edicao(c, QStringLiteral("edtPeso"), ds, QStringLiteral("PESO"), 148, 120, 90);
    // Tab order lot, product, weight, the same order in which the exit checks depend on each
    // other.
    setTabOrder(edtLote, edtProduto);
    setTabOrder(edtProduto, edtPeso);

    // Leaving the edits runs the same checks as the search buttons, so a typed code is validated
    // like a chosen one.
    edtProduto->onExit = [this](QWidget* s) { edtProdutoExit(s); };
    edtLote->onExit = [this](QWidget* s) { edtLoteExit(s); };
    using F = TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual;
    ui::connect(btnProduto, &QAbstractButton::clicked, this, &F::btnProdutoClick);
    ui::connect(btnLote, &QAbstractButton::clicked, this, &F::btnLoteClick);
    // F3 runs the searches directly.
    SearchKey::bind(edtProduto, [this] { btnProdutoClick(); });
    SearchKey::bind(edtLote, [this] { btnLoteClick(); });
}

// Each caption lists Portuguese, Spanish and English in that order; the two strings are fetched
// with str by the exit handlers, and %1 of LoteFamilia takes the family description.
void TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual::traduz()
{
    siLang_F_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual = new ui::Translator(this);
    siLang_F_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual->setObjectName(
        QStringLiteral("siLang_F_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual"));
    ui::Translator* tr = siLang_F_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual;
    tr->caption(this, {"Matéria-Prima", "Materia Prima", "Raw Material"});
    tr->caption(lblProduto, {"Produto", "Producto", "Product"});
    tr->caption(lblNumero, {"Número(Sequencia)", "Número(Secuencia)", "Number(Sequence)"});
    tr->caption(lblPeso, {"Peso", "Peso", "Weight"});
    tr->caption(lblOrdemProducao, {"OP", "OP", "PO"});
    tr->caption(lblLote, {"Lote", "Lote", "Lot"});
    tr->string(QStringLiteral("ProdutoNaoMateria"),
               {"Este Produto não está cadastrado como Matéria-Prima para esta Ordem de Produção! Verifique!",
                "¡Este Producto no está registrado como Materia Prima para esta Orden de Producción! ¡Verifique!",
                "This Product is not registered as Raw Material for this Production Order! Check!"});
    tr->string(QStringLiteral("LoteFamilia"),
               {"Este Lote não pertence à Família %1!", "¡Este Lote no pertenece a la Familia %1!",
                "This Lot does not belong to Family %1!"});
}

// ---- helpers -----------------------------------------------------------------------------------------

TF_ProgramacaoOrdemProducaoDetalhe* TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual::detalhe() const
{
    // Null when the parent is not the order editor; ordem then reads from a null table.
    return qobject_cast<TF_ProgramacaoOrdemProducaoDetalhe*>(parentWidget());
}

db::Variant TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual::ordem(const QString& name) const
{
    TF_ProgramacaoOrdemProducaoDetalhe* f = detalhe();
    // Reads the current value of the editor's order row; without an editor it passes nullptr to
    // valorAtual.
    return dialogos::valorAtual(f ? f->MainTable : nullptr, name);
}

db::Query& TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual::pesagem() const
{
    // The weighing row's data set; every field access and the database used for lookups go through
    // it.
    return *DS_MateriaPrimaManual->dataSet();
}

db::Field& TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual::campo(const QString& name) const
{
    return pesagem().fieldByName(name);
}

void TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual::define(const QString& name, const db::Variant& value)
{
    dialogos::defineSeMudou(campo(name), value);
}

void TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual::foca(QWidget* w)
{
    // Returns without doing anything while the dialog is hidden or the target cannot take focus,
    // so the exit handlers can call it when they run from the search buttons.
    if (!isVisible() || !w->isVisibleTo(this) || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus) return;
    // The edit left has been dealt with: the focus moves without finishing anything.
    ui::ExitSuppressor quiet;
    w->setFocus(Qt::OtherFocusReason);
}

// Pushes id_tabela_pcp and id_linha_producao on every call, and id_familia only with `familia`;
// callers append further parameters, such as codigo_produto, after these.
QString TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual::sqlProdutos(bool familia, db::Params& params) const
{
    params.push_back({QStringLiteral("id_tabela_pcp"), ordem(QStringLiteral("ID_TABELA_PCP"))});
    params.push_back({QStringLiteral("id_linha_producao"), ordem(QStringLiteral("ID_LINHA_PRODUCAO"))});
    if (familia) params.push_back({QStringLiteral("id_familia"), ordem(QStringLiteral("ID_FAMILIA"))});
    return QString::fromUtf8(SQL_PRODUTOS).arg(familia ? QString::fromUtf8(SQL_FAMILIA) : QString());
}

// Reads the edit's text rather than the field, trying the configured format locale first and then
// the C locale; empty, unparsable, zero or negative text gives false.
bool TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual::pesoInformado() const
{
    const QString t = edtPeso->text().trimmed();
    bool ok = false;
    double peso = formatLocale().toDouble(t, &ok);
    if (!ok) peso = QLocale::c().toDouble(t, &ok);
    return ok && peso > 0;
}

// ---- opening -----------------------------------------------------------------------------------------

void TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual::FormShow()
{
    // A row with no product yet starts at the lot; one that already has a product starts at the
    // weight, so the next weighing with the same lot and product only needs its weight.
    FirstTabField = edtProduto->text().trimmed().isEmpty() ? static_cast<QWidget*>(edtLote) : edtPeso;
    TF_DetailGrid5::FormShow();
    // Read again at every show; a missing or empty configuration gives 0, which turns off every
    // family check.
    utiliza_rendimento = int(numero(ValorConfiguracao(QStringLiteral("UTILIZA_RENDIMENTO"))));
    // Runs after the base show so the lock follows the state the row is in once the dialog is
    // open.
    desabilitaEdicao();
}

// Lot and product are editable only in Insert; a stored weighing keeps them locked and shows them
// in the button colour, and the number is always read-only but painted like an edit on a new row.
void TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual::desabilitaEdicao()
{
    const bool novo = pesagem().state() == State::Insert;
    for (ui::DBEdit* e : {edtLote, edtProduto}) {
        e->setReadOnly(!novo);
        pinta(e, novo);
    }
    edtNumero->setReadOnly(true);
    pinta(edtNumero, novo);
    btnLote->setEnabled(novo);
    btnProduto->setEnabled(novo);
}

// ---- product -----------------------------------------------------------------------------------------

void TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual::btnProdutoClick()
{
    // Products are narrowed to the family only when UTILIZA_RENDIMENTO is 1 and the order has a
    // family, whereas the lot search narrows whenever UTILIZA_RENDIMENTO is 1.
    const bool familia = utiliza_rendimento == 1 && !ordem(QStringLiteral("ID_FAMILIA")).isNullOrEmpty();
    db::Params params;
    // SQL_PRODUTOS gives one row per raw material, so a product that is the order's raw material
    // twice would be listed twice without this grouping.
    const QString sql = QStringLiteral("/*PRG #0000*/\nSELECT X.CODIGO_PRODUTO \"Código\", X.DESCRICAO \"Descrição\"\n"
                                       "  FROM (%1) X\n GROUP BY X.CODIGO_PRODUTO, X.DESCRICAO\n"
                                       " ORDER BY X.CODIGO_PRODUTO")
                            .arg(sqlProdutos(familia, params));
    db::Variant escolhido;
    F_PesquisaGlobal5->Open(sql, 1, escolhido, {}, pgWordSearch, 3, 2, params);
    // A null result means the search was left without a choice; the row stays as it was.
    if (escolhido.isNull()) return;
    define(QStringLiteral("CODIGO_PRODUTO"), escolhido.toString());
    const QString codigo = escolhido.toString().trimmed();
    // An empty code or "0" stops here, before any lookup.
    if (codigo.isEmpty() || codigo == QLatin1String("0")) return;
    // A fresh parameter list is needed because sqlProdutos appends to the list it is given; the
    // description is read with the same family filter as the search, and cleared when no row is
    // found.
    db::Params leitura;
    const QString lista = sqlProdutos(familia, leitura);
    leitura.push_back({QStringLiteral("codigo_produto"), codigo});
    const db::Result r = pesagem().database().exec(
        QStringLiteral("/*PRG #0000*/\nSELECT X.SEQUENCIAL_PRODUTO, X.DESCRICAO, X.CODIGO_PRODUTO\n  FROM (%1) X\n"
                       " WHERE X.CODIGO_PRODUTO = CAST(:codigo_produto AS varchar)\n LIMIT 1")
            .arg(lista),
        leitura);
    define(QStringLiteral("DESCRICAO_PRODUTO"), r.rowCount() > 0 ? r.value(0, 1) : db::Variant());
    // The exit check runs again without the family filter and, on a new row, sets the number.
    edtProdutoExit(edtProduto);
}

// Accepts the code only when it is a raw material of the order, with no family filter; when the
// product is the raw material of several entries, the one with the lowest ID_ORDEM_PRODUCAO is
// taken.
void TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual::edtProdutoExit(QWidget*)
{
    const QString codigo = campo(QStringLiteral("CODIGO_PRODUTO")).asString().trimmed();
    if (codigo.isEmpty() || codigo == QLatin1String("0")) return;
    db::Params params;
    const QString lista = sqlProdutos(false, params);
    params.push_back({QStringLiteral("codigo_produto"), codigo});
    const db::Result r = pesagem().database().exec(
        QStringLiteral("/*PRG #0000*/\nSELECT X.SEQUENCIAL_PRODUTO, X.DESCRICAO, X.CODIGO_PRODUTO, X.ID_ORDEM_PRODUCAO\n"
                       "  FROM (%1) X\n WHERE X.CODIGO_PRODUTO = CAST(:codigo_produto AS varchar)\n"
                       " ORDER BY X.ID_ORDEM_PRODUCAO\n LIMIT 1")
            .arg(lista),
        params);
    // Unknown product: description and number are cleared and the focus goes back to the product,
    // but the handler returns normally instead of aborting, unlike edtLoteExit.
    if (r.rowCount() == 0) {
        define(QStringLiteral("DESCRICAO_PRODUTO"), {});
        define(QStringLiteral("NUMERO"), {});
        ui::MessageDlg(siLang_F_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual->str(QStringLiteral("ProdutoNaoMateria")),
                       ui::MsgType::Error);
        foca(edtProduto);
        return;
    }
    define(QStringLiteral("DESCRICAO_PRODUTO"), r.value(0, 1));
    // Only a new weighing is numbered; a stored one keeps its number even if its product is
    // checked again.
    if (pesagem().state() == State::Insert) {
        // The raw material weighed becomes the tab's current one; the weighing is numbered after
        // the highest number recorded for it.
        const db::Variant idMateria = r.value(0, 3);
        if (TF_ProgramacaoOrdemProducaoDetalhe* f = detalhe()) {
            db::Query* materias = f->TabMateriaPrima->Q_MateriaPrima;
            // Moves the tab's raw-material cursor only when that query is open; nothing happens
            // when the raw material is not found there.
            if (materias->active()) materias->locate(QStringLiteral("ID_ORDEM_PRODUCAO"), idMateria);
        }
        Q_NumeroPesagem->close();
        Q_NumeroPesagem->paramByName(QStringLiteral("ID_ORDEM_PRODUCAO")).setValue(idMateria);
        Q_NumeroPesagem->open();
        // MAX returns one NULL row when nothing is recorded, so numero gives 0; for example, a
        // highest number of 7 gives 8, and none gives 1.
        const db::Variant maximo = Q_NumeroPesagem->isEmpty()
                                       ? db::Variant()
                                       : Q_NumeroPesagem->fieldByName(QStringLiteral("NUMERO_MAXIMO")).value();
        Q_NumeroPesagem->close();
        numero_carcaca = int(numero(maximo)) + 1;
        define(QStringLiteral("NUMERO"), numero_carcaca);
    }
    // Keeps the last accepted code in vProdutoAnterior.
    vProdutoAnterior = codigo;
    foca(edtPeso);
}

// ---- lot ---------------------------------------------------------------------------------------------

void TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual::btnLoteClick()
{
    // The focus goes to the lot first, so it stays there after a choice or a cancel.
    foca(edtLote);
    db::Params params{{QStringLiteral("codigo_empresa"), ordem(QStringLiteral("CODIGO_EMPRESA"))},
                      {QStringLiteral("usuario"), UsuarioAtual()}};
    const bool familia = utiliza_rendimento == 1;
    if (familia) params.push_back({QStringLiteral("id_familia"), ordem(QStringLiteral("ID_FAMILIA"))});
    db::Variant escolhido;
    F_PesquisaGlobal5->Open(QString::fromUtf8(SQL_LOTES).arg(familia ? QString::fromUtf8(SQL_LOTES_FAMILIA) : QString()),
                            1, escolhido, {}, pgWordSearch, 2, 2, params);
    if (escolhido.isNull()) return;
    // The chosen value goes into NUMERO_LOTE and then through the same check as a typed lot.
    define(QStringLiteral("NUMERO_LOTE"), escolhido);
    edtLoteExit(edtLote);
}

// An empty lot only clears its description; with UTILIZA_RENDIMENTO 1 the lot must be linked to
// the order's family for the order's company.
void TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual::edtLoteExit(QWidget*)
{
    const db::Variant lote = campo(QStringLiteral("NUMERO_LOTE")).value();
    if (lote.isNullOrEmpty()) {
        define(QStringLiteral("DESCRICAO_LOTE"), {});
        return;
    }
    db::Database& d = pesagem().database();
    const db::Variant empresa = ordem(QStringLiteral("CODIGO_EMPRESA"));
    if (utiliza_rendimento == 1) {
        // scalar gives null when SQL_LOTE_DA_FAMILIA finds no row, which means the lot is not of
        // the family.
        const bool daFamilia = !d.scalar(QString::fromUtf8(SQL_LOTE_DA_FAMILIA),
                                         {{QStringLiteral("numero_lote"), lote},
                                          {QStringLiteral("codigo_empresa"), empresa},
                                          {QStringLiteral("id_familia"), ordem(QStringLiteral("ID_FAMILIA"))}})
                                    .isNull();
        if (!daFamilia) {
            ui::MessageDlg(siLang_F_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual->str(QStringLiteral("LoteFamilia"))
                               .arg(ordem(QStringLiteral("DESCRICAO_FAMILIA")).toString()),
                           ui::MsgType::Error);
            // Throwing instead of returning leaves vLoteAnterior and the lot description untouched
            // after the message.
            throw ui::Abort();
        }
    }
    vLoteAnterior = lote;
    // When several lots of the company share the number, the description of the lowest
    // ID_PARAMETRO_LOTE is taken; it is null when there is none.
    define(QStringLiteral("DESCRICAO_LOTE"),
           d.scalar(QString::fromUtf8(SQL_DESCRICAO_LOTE),
                    {{QStringLiteral("numero_lote"), lote}, {QStringLiteral("codigo_empresa"), empresa}}));
}

// ---- keys --------------------------------------------------------------------------------------------

bool TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual::formKeyPress(QKeyEvent* e)
{
    // Both Return and the keypad Enter count, but only with no modifier held and only on the
    // weight edit, with lot and product text filled and a positive weight; any other key goes to
    // the base handling.
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (enter && e->modifiers() == Qt::NoModifier && activeControl() == edtPeso
        && !edtLote->text().trimmed().isEmpty() && !edtProduto->text().trimmed().isEmpty() && pesoInformado()) {
        // The weighing is complete: saved, and the next one starts with the same lot and product.
        B_NovoClick();
        return true;
    }
    return TF_DetailGrid5::formKeyPress(e);
}

} // namespace pcp
