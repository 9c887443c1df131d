/*
 * Edits one raw-material row of a production order: the data-bound edits write into the current
 * row of the data set behind DS_MateriaPrima, which the caller passes in, while lookups fill the
 * row's description fields and side queries hold the allowed origins, slaughter lots and weighing
 * terminals linked to that row. FormShow reads the parent detail dialog's order, parameters and
 * line through detalhe() to decide which panels show, which edits are enabled and which exception
 * flags are forced, then opens the lists and replays the reception exit. Search buttons and exits
 * share one path: a search writes the chosen value into the field and calls the exit, which checks
 * it, fills the dependent fields and, through recusa, shows a message and throws ui::Abort when
 * the value is refused. The three lists are written straight to the database, one committed
 * statement at a time, and the row itself is saved first (gravaLinha or postaLinha) so that its
 * ID_ORDEM_PRODUCAO can be used as the link key.
 */
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheMateria.h"

#include "data/utilities.h"
#include "dialogs/TProcessoLinha.h"
#include "dialogs/ValoresDialogo.h"
#include "framework/SearchKey.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "framework/TF_PesquisaMultiplaSelecao5.h"
#include "host/module.h"
#include "order/TAbaItensProduzir.h"
#include "order/TAbaMateriaPrima.h"
#include "order/TF_ProgramacaoOrdemProducaoDetalhe.h"
#include "platform/db/field.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace pcp {

namespace {

using State = db::Query::State;

// The dialog's fixed width, and its two fixed heights: the taller one when the slaughter-lot or
// terminal tabs show at the bottom. pgLoteAbate is given the difference as its own height, 830 −
// 699 = 131 pixels, so hiding it shrinks the dialog by exactly its height.
constexpr int kLargura = 780;
constexpr int kAlturaComListas = 830;
constexpr int kAlturaSemListas = 699;

// The plate: three letters, a hyphen (stored), a digit, a letter or digit, two digits, in upper
// case; every position may stay blank.
const QString kMascaraPlaca = QStringLiteral(">aaa-0n00;_");

// The cost valuations an origin may have.
const QString kNotaFiscal = QStringLiteral("NOTA FISCAL DE COMPRA");
// AplicaMetodoCusto compares these with the text SQL_DESCRICAO_VALORIZACAO_CUSTO returns, so each
// must match its CASE branch exactly, accents included. A method code the CASE does not know comes
// back as the raw code, matches none of them, and leaves the edits the method would switch as they
// were.
const QString kCustoMedio = QStringLiteral("CUSTO MÉDIO PONDERADO");
const QString kAbateAnterior = QStringLiteral("ABATE DO DIA ANTERIOR");
const QString kAbateSelecionado = QStringLiteral("ABATE DO DIA SELECIONADO");
const QString kValorizacaoManual = QStringLiteral("VALORIZAÇÃO MANUAL");

// Turns the origin's cost-method code into the text shown in txt_DescritivoValorizacaoCusto. An
// unknown origin gives no row, which DescritivoValorizacaoCusto reads as an empty method.
const char* const SQL_DESCRICAO_VALORIZACAO_CUSTO = R"SQL(/*PRG# 7179*/
SELECT CASE P.METODO_CUSTO_MP
         WHEN 'NF' THEN 'NOTA FISCAL DE COMPRA'
         WHEN 'AB' THEN 'ABATE DO DIA SELECIONADO'
         WHEN 'ANT' THEN 'ABATE DO DIA ANTERIOR'
         WHEN 'MAN' THEN 'VALORIZAÇÃO MANUAL'
         WHEN 'CMP' THEN 'CUSTO MÉDIO PONDERADO'
         ELSE P.METODO_CUSTO_MP END DESCRITIVO_VALORIZACAO_CUSTO
  FROM OLVEN_PCP.PROCEDENCIA P
 WHERE P.ID_PROCEDENCIA = :ID_PROCEDENCIA)SQL";

// The slaughter lots linked to one raw-material row; ID_ORDEM_PRODUCAO here is the raw-material
// row's id, as AbreListas passes it. The inner joins drop a link whose lot or cattle purchase is
// gone, while the left joins keep lots without a line or a supplier entity. ID_ORDEM_PRODUCAO_LOTE
// is the key btnExcluiLoteAbateClick deletes by.
const char* const SQL_LOTE_ABATE = R"SQL(/*PRG# 7179*/
SELECT E.NOME NOME_FANTASIA, LP.DESCRICAO DESCRICAO_LINHA, LO.NUMERO_LOTE, LO.ID_LOTE_ABATE, LO.SEQUENCIA,
       OPL.ID_ORDEM_PRODUCAO_LOTE
  FROM OLVEN_PCP.ORDEM_PRODUCAO_LOTE OPL
  JOIN OLVEN_PEC.LOTE_ABATE LO ON LO.ID_LOTE_ABATE = OPL.ID_LOTE_ABATE
  JOIN OLVEN_PEC.ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = LO.ID_ORDEM_COMPRA_GADO
  LEFT JOIN OLVEN_PCP.LINHA_PRODUCAO LP ON LP.ID_LINHA_PRODUCAO = OPL.ID_LINHA_PRODUCAO_ABATE
  LEFT JOIN OLVEN_VEN.ENTIDADE E ON E.ID_ENTIDADE = OC.ID_ENTIDADE
 WHERE OPL.ID_ORDEM_PRODUCAO = :ID_ORDEM_PRODUCAO
 ORDER BY LO.SEQUENCIA, LO.NUMERO_LOTE, OPL.ID_ORDEM_PRODUCAO_LOTE)SQL";

// The weighing terminals linked to the raw-material row, listed by name;
// ID_ORDEM_PRODUCAO_TERMINAL is the key btnExcluirTerminalClick deletes by.
const char* const SQL_TERMINAL = R"SQL(/*PRG# 7179*/
SELECT B.NOME_ALIAS NOME_TERMINAL, T.ID_ORDEM_PRODUCAO_TERMINAL
  FROM OLVEN_PCP.ORDEM_PRODUCAO_TERMINAL T
  JOIN OLVEN_PCP.PARAMETRO_BALANCA B ON B.ID_PARAMETRO_BALANCA = T.ID_PARAMETRO_BALANCA
 WHERE T.ID_ORDEM_PRODUCAO = :ID_ORDEM_PRODUCAO
 ORDER BY B.NOME_ALIAS, T.ID_ORDEM_PRODUCAO_TERMINAL)SQL";

// The active origins of type 'P': those linked to the raw material ticked, with the link's id.
const char* const SQL_PROCEDENCIAS = R"SQL(/*PRG# 7179*/
SELECT CAST(1 AS numeric) SELECIONADO, D.SIGLA, D.DESCRICAO, D.ID_DESTINO_ABATE, OPP.ID_ORDEM_PRODUCAO_PROCEDENCIA,
       OPP.ID_ORDEM_PRODUCAO, D.PRIORIDADE
  FROM OLVEN_PEC.DESTINO_ABATE D
  JOIN OLVEN_PCP.ORDEM_PRODUCAO_PROCEDENCIA OPP ON OPP.ID_DESTINO_ABATE = D.ID_DESTINO_ABATE
 WHERE D.TIPO_DESTINO = 'P'
   AND D.ATIVO = 1
   AND OPP.ID_ORDEM_PRODUCAO = :ID_ORDEM_PRODUCAO
UNION ALL
SELECT CAST(0 AS numeric), D.SIGLA, D.DESCRICAO, D.ID_DESTINO_ABATE, CAST(0 AS numeric), CAST(0 AS numeric), D.PRIORIDADE
  FROM OLVEN_PEC.DESTINO_ABATE D
 WHERE D.TIPO_DESTINO = 'P'
   AND D.ATIVO = 1
   AND NOT EXISTS (SELECT 1 FROM OLVEN_PCP.ORDEM_PRODUCAO_PROCEDENCIA OPP
                    WHERE OPP.ID_DESTINO_ABATE = D.ID_DESTINO_ABATE AND OPP.ID_ORDEM_PRODUCAO = :ID_ORDEM_PRODUCAO)
 ORDER BY PRIORIDADE, SIGLA)SQL";

// The link id comes from the sequence and is handed back through RETURNING, which is why
// InsereProcedencia opens this query as a result set instead of executing it; that id is kept on
// the list row so an untick can delete the same link.
const char* const SQL_INSERE_PROCEDENCIAS = R"SQL(/*PRG# 7179*/
INSERT INTO OLVEN_PCP.ORDEM_PRODUCAO_PROCEDENCIA (ID_ORDEM_PRODUCAO_PROCEDENCIA, ID_ORDEM_PRODUCAO, ID_DESTINO_ABATE)
VALUES (nextval('olven_pcp.sq_ordem_producao_procedencia'), :ID_ORDEM_PRODUCAO, :ID_DESTINO_ABATE)
RETURNING ID_ORDEM_PRODUCAO_PROCEDENCIA)SQL";

// Removes one link by its own id, not by order and origin, so only the row the list holds is
// touched.
const char* const SQL_DELETA_PROCEDENCIAS = R"SQL(/*PRG# 7179*/
DELETE FROM OLVEN_PCP.ORDEM_PRODUCAO_PROCEDENCIA WHERE ID_ORDEM_PRODUCAO_PROCEDENCIA = :ID)SQL";

// Production entries of the order.
const char* const SQL_PRODUCAO = R"SQL(/*PRG# 7179*/
SELECT 1
  FROM OLVEN_PCP.LOTE_ENTRADA L
  JOIN OLVEN_PCP.ITEM_TABELA_PCP I ON I.ID_ITEM_TABELA_PCP = L.ID_ITEM_TABELA_PCP
  JOIN OLVEN_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = I.ID_TABELA_PCP
 WHERE L.PRODUCAO = 1
   AND L.CANCELADO = 0
   AND T.ID_TABELA_PCP = :id_tabela_pcp
 LIMIT 1)SQL";

// The products a raw material may take. Hanging-carcass lines: any product with a material.
const char* const SQL_PRODUTOS_TENDAL = R"SQL(SELECT P.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO, P.CODIGO_UNIDADE_MEDIDA
  FROM OLVEN_MAT.MATERIAL M
  JOIN OLVEN_VEN.PRODUTO P ON P.CODIGO_MATERIAL = M.CODIGO_MATERIAL)SQL";
// Other lines: the raw materials of the family (%1: the order's family, when it has one) and the
// products of lines of production origin (%2 and %3: the yield families' restriction).
const char* const SQL_PRODUTOS = R"SQL(SELECT P.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO, P.CODIGO_UNIDADE_MEDIDA
  FROM OLVEN_PCP.FAMILIA_MATERIA_PRIMA FM
  JOIN OLVEN_PCP.FAMILIA F ON F.ID_FAMILIA = FM.ID_FAMILIA
  JOIN OLVEN_MAT.MATERIAL M ON M.CODIGO_MATERIAL = FM.CODIGO_MATERIAL
  JOIN OLVEN_VEN.PRODUTO P ON P.CODIGO_MATERIAL = M.CODIGO_MATERIAL%1
UNION
SELECT P.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO, P.CODIGO_UNIDADE_MEDIDA
  FROM OLVEN_VEN.PRODUTO P
  JOIN OLVEN_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL
  JOIN OLVEN_VEN.LINHA L ON L.SEQUENCIAL_LINHA = P.SEQUENCIAL_LINHA%2
 WHERE M.TIPO_MATERIAL = 'P'
   AND L.ORIGEM IN ('P', 'M', 'E', 'I')%3)SQL";

// Production lots of the order's company of the operation's kind (%1: leftover lots only).
const char* const SQL_LOTES = R"SQL(/*PRG# 7180*/
SELECT NUMERO_LOTE "Número do Lote", DESCRICAO "Descrição", ORIGEM "Origem", OPERACAO "Operação"
  FROM OLVEN_PCP.PARAMETRO_LOTE
 WHERE CODIGO_EMPRESA = :codigo_empresa
   AND OPERACAO = :operacao%1
 ORDER BY NUMERO_LOTE)SQL";

// The origins for the origin search; the first column is the id written into ID_PROCEDENCIA.
const char* const SQL_PROCEDENCIA = R"SQL(/*PRG #7179*/
SELECT ID_PROCEDENCIA "Código", DESCRICAO "Descrição"
  FROM OLVEN_PCP.PROCEDENCIA
 ORDER BY ID_PROCEDENCIA)SQL";

// A reception with its supplier and rancher. The sanitary body: the supplier's, or 'SIF' when it
// has a SIF number but no body, followed by the number.
const char* const SQL_RECEPCAO_ORIGEM = R"SQL(
  FROM OLVEN_VEN.RECEPCAO_PRODUTO R
  LEFT JOIN OLVEN_VEN.ENTIDADE E ON E.ID_ENTIDADE = R.ID_ENTIDADE
  LEFT JOIN OLVEN_PEC.PECUARISTA PC ON PC.ID_PECUARISTA = R.ID_PECUARISTA
  LEFT JOIN LATERAL (SELECT FO.ORGAO_SANITARIO, FO.SIF
                       FROM OLVEN_MAT.FORNECEDOR FO
                      WHERE FO.ID_ENTIDADE = E.ID_ENTIDADE
                      ORDER BY FO.CODIGO_FORNECEDOR
                      LIMIT 1) F ON TRUE
 WHERE R.CODIGO_EMPRESA = :codigo_empresa)SQL";
// The text shown as the reception's sanitary body. concat_ws skips NULLs: body NULL and SIF '123'
// gives 'SIF - 123'; body 'SIE' and SIF NULL gives 'SIE'; both NULL gives an empty string, which
// NULLIF turns into NULL so the label falls back to its standard caption.
const char* const SQL_ORGAO_SANITARIO =
    "NULLIF(concat_ws(' - ', COALESCE(F.ORGAO_SANITARIO, CASE WHEN F.SIF IS NOT NULL THEN 'SIF' END), F.SIF), '')";

// Slaughter lines are those of process type 'M'; the exits check typed lines against the same
// filter in BuscaCampo, so any line the search offers is one the exit accepts.
const char* const SQL_LINHAS_ABATE = R"SQL(/*PRG# 7179*/
SELECT ID_LINHA_PRODUCAO "Código", DESCRICAO "Descrição"
  FROM OLVEN_PCP.LINHA_PRODUCAO
 WHERE TIPO_PROCESSO = 'M'
 ORDER BY ID_LINHA_PRODUCAO)SQL";

// The slaughter lots of the purchases of a slaughter line on a slaughter day, newest first.
const char* const SQL_LOTES_ABATE_DO_DIA = R"SQL(
  FROM OLVEN_PEC.LOTE_ABATE L
  LEFT JOIN OLVEN_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = L.ID_DESTINO_ABATE
  JOIN OLVEN_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
  LEFT JOIN OLVEN_VEN.ENTIDADE E ON E.ID_ENTIDADE = O.ID_ENTIDADE
 WHERE O.ID_LINHA_PRODUCAO = :id_linha_producao_abate
   AND L.DATA_ABATE >= date_trunc('day', CAST(:data_abate AS timestamp))
   AND L.DATA_ABATE < date_trunc('day', CAST(:data_abate AS timestamp)) + interval '1 day')SQL";

// The multiple-selection search hands back the chosen lot ids as text, hence the cast to numeric
// on the lot id.
const char* const SQL_INSERE_LOTE = R"SQL(/*PRG# 7179*/
INSERT INTO OLVEN_PCP.ORDEM_PRODUCAO_LOTE (ID_ORDEM_PRODUCAO_LOTE, ID_ORDEM_PRODUCAO, ID_LINHA_PRODUCAO_ABATE, ID_LOTE_ABATE)
VALUES (nextval('olven_pcp.sq_ordem_producao_lote'), :id_ordem_producao, :id_linha_producao_abate,
        CAST(:id_lote_abate AS numeric)))SQL";

// A lot counts as used when any entry lot of the order is tied to it: one row means it is used, no
// row means it may be unlinked.
const char* const SQL_PODE_EXCLUIR_LOTE = R"SQL(/*PRG# 7179*/
SELECT 1
  FROM OLVEN_PCP.LOTE_ENTRADA LE
  JOIN OLVEN_PCP.LOTE_ENTRADA_LOTE_ABATE LA ON LA.ID_LOTE_ENTRADA = LE.ID_LOTE_ENTRADA
 WHERE LE.ID_TABELA_PCP = :id_tabela_pcp
   AND LA.ID_LOTE_ABATE = :id_lote_abate
 LIMIT 1)SQL";

// Only scales marked for the deboning terminal are offered for linking.
const char* const SQL_TERMINAIS = R"SQL(/*PRG# 7179*/
SELECT ID_PARAMETRO_BALANCA "Código", NOME_ALIAS "Terminal"
  FROM OLVEN_PCP.PARAMETRO_BALANCA
 WHERE UTILIZA_TERMINAL_DESOSSA = 1
 ORDER BY ID_PARAMETRO_BALANCA)SQL";

// The terminal id arrives as text from the multiple-selection search and is cast here, as the lot
// insert does.
const char* const SQL_INSERE_TERMINAL = R"SQL(/*PRG# 7179*/
INSERT INTO OLVEN_PCP.ORDEM_PRODUCAO_TERMINAL (ID_ORDEM_PRODUCAO_TERMINAL, ID_ORDEM_PRODUCAO, ID_PARAMETRO_BALANCA)
VALUES (nextval('olven_pcp.sq_ordem_producao_terminal'), :id_ordem_producao, CAST(:id_parametro_balanca AS numeric)))SQL";

// A traced item of a reception, for the raw material's product.
const char* const SQL_ITEM_RASTREADO = R"SQL(/*PRG# 7179*/
SELECT I.ID_RECEPCAO_ITEM_RASTREADO, P.CODIGO_PRODUTO, P.DESCRICAO, I.SIF,
       COALESCE(I.DOCUMENTO, R.CERTIFICADO_SANITARIO) DOCUMENTO, I.DATA_PRODUCAO, I.DATA_VALIDADE, I.LOTE,
       R.TIPO_RASTREABILIDADE
  FROM OLVEN_PCP.RECEPCAO_ITEM_RASTREADO I
  JOIN OLVEN_VEN.RECEPCAO_PRODUTO R ON R.ID_RECEPCAO_PRODUTO = I.ID_RECEPCAO_PRODUTO
  JOIN OLVEN_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
 WHERE I.ID_RECEPCAO_ITEM_RASTREADO = :id_recepcao_item_rastreado
   AND P.CODIGO_PRODUTO = :codigo_produto)SQL";

// Reads a flag or id as a number with empty and NULL taken as 0: '' gives 0, '1' gives 1, so a
// parameter is on only when it reads exactly 1.
double numero(const db::Variant& v)
{
    return v.isNullOrEmpty() ? 0 : v.toDouble();
}

// A reception or traced item counts only when it is neither empty nor 0.
bool informado(const db::Variant& v)
{
    return numero(v) != 0;
}

// The colours the rules give edits.
enum class Cor { Branco, Janela, FaceBotao, Menu };

// Janela clears the style sheet so the widget takes the inherited look again; the other colours
// set an explicit background from white or the palette's button and window roles.
void pinta(QWidget* w, Cor cor)
{
    switch (cor) {
    case Cor::Branco: w->setStyleSheet(QStringLiteral("background-color: white;")); break;
    case Cor::Janela: w->setStyleSheet(QString()); break;
    case Cor::FaceBotao: w->setStyleSheet(QStringLiteral("background-color: palette(button);")); break;
    case Cor::Menu: w->setStyleSheet(QStringLiteral("background-color: palette(window);")); break;
    }
}

// Only line edits, plain-text memos and spin boxes (date edits included) report read-only; any
// other widget reads as editable and is painted by HabilitaContainer.
bool somenteLeitura(const QWidget* w)
{
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->isReadOnly();
    if (auto* m = qobject_cast<const QPlainTextEdit*>(w)) return m->isReadOnly();
    if (auto* d = qobject_cast<const QAbstractSpinBox*>(w)) return d->isReadOnly();
    return false;
}

// A panel, group or page: its controls are walked, it is not switched itself.
bool conteiner(const QWidget* w)
{
    // Grids are ruled out first so a grid is switched as one control. The last test matches only
    // objects whose exact class is QWidget, such as the panels painel makes and the button strips
    // in the tabs; any QWidget subclass fails it.
    if (qobject_cast<const ui::GridView*>(w)) return false;
    return qobject_cast<const QGroupBox*>(w) || qobject_cast<const QTabWidget*>(w)
           || qobject_cast<const QStackedWidget*>(w) || w->metaObject() == &QWidget::staticMetaObject;
}

// Names a data-aware control and binds it to one field of the given source; the same pointer comes
// back so creation, binding and geometry read as one statement. T must offer setDataSource and
// setDataField.
template <class T>
T* vincula(T* w, const QString& name, db::DataSource* ds, const QString& field)
{
    w->setObjectName(name);
    w->setDataSource(ds);
    w->setDataField(field);
    return w;
}

// Captions are left empty here; traduz fills them by object name or pointer afterwards.
QLabel* rotulo(QWidget* parent, const QString& name, int x, int y, int largura = 90)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setGeometry(x, y, largura, 18);
    return l;
}

// The '...' search button, 24×22 so it lines up with the 22-pixel edits beside it.
ui::ToolButton* pesquisa(QWidget* parent, const QString& name, int x, int y)
{
    auto* b = new ui::ToolButton(parent);
    b->setObjectName(name);
    b->setText(QStringLiteral("..."));
    b->setGeometry(x, y, 24, 22);
    return b;
}

// A text button whose caption traduz sets; its width is given per use, its height is 24.
ui::ToolButton* comando(QWidget* parent, const QString& name, int x, int y, int largura)
{
    auto* b = new ui::ToolButton(parent);
    b->setObjectName(name);
    b->setGeometry(x, y, largura, 24);
    return b;
}

// Only the height is fixed; the vertical layout in criaControles sets the width, and hiding a
// panel removes its height from the stack.
QWidget* painel(QWidget* parent, const QString& name, int altura)
{
    auto* p = new QWidget(parent);
    p->setObjectName(name);
    p->setFixedHeight(altura);
    return p;
}

// A read-only text bound to a field, 18 pixels high like the labels beside it.
DBText* texto(QWidget* parent, const QString& name, db::DataSource* ds, const QString& field, int x, int y,
              int largura)
{
    auto* t = vincula(new DBText(parent), name, ds, field);
    t->setGeometry(x, y, largura, 18);
    return t;
}

// An empty grid bound to a source; its columns are added by the caller through the grid's model.
ui::GridView* grade(QWidget* parent, const QString& name, db::DataSource* ds)
{
    auto* g = new ui::GridView(parent);
    g->setObjectName(name);
    g->setDataSource(ds);
    return g;
}

} // namespace

// ---- construction ---------------------------------------------------------------------------------

TF_ProgramacaoOrdemProducaoDetalheMateria::TF_ProgramacaoOrdemProducaoDetalheMateria(QWidget* owner,
                                                                                   db::DataSource* dsMateriaPrima)
    : TF_DetailGrid5(owner), DS_MateriaPrima(dsMateriaPrima)
{
    // criaDados runs before criaControles because the controls bind to data sources made there
    // (DS_DescricaoValorizacaoCusto, DS_Procedencias, dsLoteAbate, dsTerminal); traduz runs last
    // because it captions the controls just made.
    setObjectName(QStringLiteral("F_ProgramacaoOrdemProducaoDetalheMateria"));
    criaDados();
    criaControles();
    traduz();

    // Removes every connection from B_Novo to this object, so a click runs only B_NovoClick below,
    // which calls the base's handler itself and then moves the focus.
    QObject::disconnect(B_Novo, &QAbstractButton::clicked, this, nullptr);
    ui::connect(B_Novo, &QAbstractButton::clicked, this, &TF_ProgramacaoOrdemProducaoDetalheMateria::B_NovoClick);
    // Starts at the taller size; FormShow settles the height once it knows whether the bottom tabs
    // show.
    setFixedSize(kLargura, kAlturaComListas);
}

TF_ProgramacaoOrdemProducaoDetalheMateria::~TF_ProgramacaoOrdemProducaoDetalheMateria() = default;

void TF_ProgramacaoOrdemProducaoDetalheMateria::criaDados()
{
    // Every query is owned by the dialog and takes its SQL from a UTF-8 literal, since several
    // texts carry accented Portuguese.
    auto consulta = [this](const char* name, const char* sql) {
        auto* q = new db::Query(this);
        q->setObjectName(QString::fromLatin1(name));
        q->setSql(QString::fromUtf8(sql));
        return q;
    };
    auto fonte = [this](db::Query* q, const char* name) {
        auto* ds = new db::DataSource(q, this);
        ds->setObjectName(QString::fromLatin1(name));
        return ds;
    };
    Q_DescricaoValorizacaoCusto = consulta("Q_DescricaoValorizacaoCusto", SQL_DESCRICAO_VALORIZACAO_CUSTO);
    DS_DescricaoValorizacaoCusto = fonte(Q_DescricaoValorizacaoCusto, "DS_DescricaoValorizacaoCusto");
    Q_LoteAbate = consulta("Q_LoteAbate", SQL_LOTE_ABATE);
    dsLoteAbate = fonte(Q_LoteAbate, "dsLoteAbate");
    Q_Terminal = consulta("Q_Terminal", SQL_TERMINAL);
    dsTerminal = fonte(Q_Terminal, "dsTerminal");
    Q_Procedencias = consulta("Q_Procedencias", SQL_PROCEDENCIAS);
    // The ticks are the screen's own: kept in memory until the list is read again.
    Q_Procedencias->setCachedUpdates(true);
    // A tick posted by the user runs the link handler, which inserts or deletes the link in the
    // database. marcaLocal sets marcando_ while it posts its own corrections, so those posts do
    // not start another insert or delete.
    Q_Procedencias->afterPost = [this](db::Query&) {
        if (!marcando_) CXG_ProcedenciasDBTableViewSelecionadoPropertiesEditValueChanged();
    };
    DS_Procedencias = fonte(Q_Procedencias, "DS_Procedencias");
    // The insert is opened to read its RETURNING id; the delete is executed; neither is bound to a
    // control.
    Q_InsereProcedencias = consulta("Q_InsereProcedencias", SQL_INSERE_PROCEDENCIAS);
    Q_DeletaProcedencias = consulta("Q_DeletaProcedencias", SQL_DELETA_PROCEDENCIAS);
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::criaControles()
{
    // Every data-aware edit below writes into the current row of the caller's raw-material data
    // set.
    db::DataSource* ds = DS_MateriaPrima;
    auto* raiz = new QVBoxLayout(clientArea());
    raiz->setContentsMargins(0, 0, 0, 0);
    // pnlContainer holds every panel and tab, so HabilitaContainer can switch the whole form from
    // this one widget.
    pnlContainer = new QWidget(clientArea());
    pnlContainer->setObjectName(QStringLiteral("pnlContainer"));
    raiz->addWidget(pnlContainer);
    auto* v = new QVBoxLayout(pnlContainer);
    v->setContentsMargins(4, 2, 4, 4);
    v->setSpacing(0);

    // Product, quantity, production lot, origin with its cost valuation and slaughter date.
    Panel8 = painel(pnlContainer, QStringLiteral("Panel8"), 140);
    Label9 = rotulo(Panel8, QStringLiteral("Label9"), 8, 8, 140);
    edtProduto = vincula(new ui::DBEdit(Panel8), QStringLiteral("edtProduto"), ds, QStringLiteral("CODIGO_PRODUTO"));
    edtProduto->setGeometry(150, 4, 90, 22);
    btnProduto = pesquisa(Panel8, QStringLiteral("btnProduto"), 242, 4);
    txtProduto = texto(Panel8, QStringLiteral("txtProduto"), ds, QStringLiteral("DESCRICAO_PRODUTO"), 272, 6, 480);
    lblQuantidade = rotulo(Panel8, QStringLiteral("lblQuantidade"), 8, 34, 140);
    DBEdit1 = vincula(new ui::DBEdit(Panel8), QStringLiteral("DBEdit1"), ds, QStringLiteral("QUANTIDADE"));
    DBEdit1->setGeometry(150, 30, 90, 22);
    txtUnidadeMedida = texto(Panel8, QStringLiteral("txtUnidadeMedida"), ds, QStringLiteral("CODIGO_UNIDADE_MEDIDA"),
                             246, 32, 60);
    lblLote = rotulo(Panel8, QStringLiteral("lblLote"), 8, 60, 140);
    edtLote = vincula(new ui::DBEdit(Panel8), QStringLiteral("edtLote"), ds, QStringLiteral("NUMERO_LOTE_PRODUCAO"));
    edtLote->setGeometry(150, 56, 90, 22);
    b_lote = pesquisa(Panel8, QStringLiteral("b_lote"), 242, 56);
    txtLote = texto(Panel8, QStringLiteral("txtLote"), ds, QStringLiteral("DESCRICAO_LOTE"), 272, 58, 480);
    lblProcedencia = rotulo(Panel8, QStringLiteral("lblProcedencia"), 8, 86, 140);
    DBEdit2 = vincula(new ui::DBEdit(Panel8), QStringLiteral("DBEdit2"), ds, QStringLiteral("ID_PROCEDENCIA"));
    DBEdit2->setGeometry(150, 82, 90, 22);
    b_procedencia = pesquisa(Panel8, QStringLiteral("b_procedencia"), 242, 82);
    DBText1 = texto(Panel8, QStringLiteral("DBText1"), ds, QStringLiteral("DESCRICAO_PROCEDENCIA"), 272, 84, 480);
    lblValorizacaoCusto = rotulo(Panel8, QStringLiteral("lblValorizacaoCusto"), 8, 114, 140);
    // Bound to the valuation query, not to the row: it shows the result of the last
    // DescritivoValorizacaoCusto call and goes blank when that query is closed.
    txt_DescritivoValorizacaoCusto =
        texto(Panel8, QStringLiteral("txt_DescritivoValorizacaoCusto"), DS_DescricaoValorizacaoCusto,
              QStringLiteral("DESCRITIVO_VALORIZACAO_CUSTO"), 150, 114, 260);
    lblDataAbate = rotulo(Panel8, QStringLiteral("lblDataAbate"), 430, 114, 100);
    AdrockDBDateTimeEdit4 = vincula(new ui::DBDateEdit(Panel8), QStringLiteral("AdrockDBDateTimeEdit4"), ds,
                                    QStringLiteral("DATA_ABATE"));
    AdrockDBDateTimeEdit4->setGeometry(534, 110, 120, 22);
    // Disabled until AplicaMetodoCusto finds a known cost method; tagged below, so enabling the
    // container does not turn it on by itself.
    AdrockDBDateTimeEdit4->setEnabled(false);
    // Looked-up descriptions in bold navy, set apart from the edits.
    for (DBText* t : {txtProduto, txtLote, DBText1, txt_DescritivoValorizacaoCusto})
        t->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    v->addWidget(Panel8);

    // One slaughter lot on the row (when the order does not list them).
    pnlLoteAbate = painel(pnlContainer, QStringLiteral("pnlLoteAbate"), 54);
    // Shown by FormShow only when the order does not list slaughter lots in the bottom tab.
    lblLoteAbate = rotulo(pnlLoteAbate, QStringLiteral("lblLoteAbate"), 8, 6, 140);
    DBEditLoteAbate = vincula(new ui::DBEdit(pnlLoteAbate), QStringLiteral("DBEditLoteAbate"), ds,
                              QStringLiteral("NUMERO_LOTE"));
    DBEditLoteAbate->setGeometry(150, 2, 90, 22);
    b_loteAbate = pesquisa(pnlLoteAbate, QStringLiteral("b_loteAbate"), 242, 2);
    DBTextLoteAbate = texto(pnlLoteAbate, QStringLiteral("DBTextLoteAbate"), ds, QStringLiteral("DESCRICAO_LOTE_ABATE"),
                            272, 4, 480);
    lblLinhaProducaoAbate = rotulo(pnlLoteAbate, QStringLiteral("lblLinhaProducaoAbate"), 8, 32, 140);
    DBEditLinhaProducaoAbate = vincula(new ui::DBEdit(pnlLoteAbate), QStringLiteral("DBEditLinhaProducaoAbate"), ds,
                                       QStringLiteral("ID_LINHA_PRODUCAO_ABATE"));
    DBEditLinhaProducaoAbate->setGeometry(150, 28, 90, 22);
    b_linhaProducaoAbate = pesquisa(pnlLoteAbate, QStringLiteral("b_linhaProducaoAbate"), 242, 28);
    DBTextLinhaProducaoAbate = texto(pnlLoteAbate, QStringLiteral("DBTextLinhaProducaoAbate"), ds,
                                     QStringLiteral("DESCRICAO_LINHA_PRODUCAO_ABATE"), 272, 30, 480);
    v->addWidget(pnlLoteAbate);

    // The supplier's reception.
    pnlRecepcaoProduto = painel(pnlContainer, QStringLiteral("pnlRecepcaoProduto"), 50);
    lblRecepcao = rotulo(pnlRecepcaoProduto, QStringLiteral("lblRecepcao"), 8, 6, 140);
    DBEdit6 = vincula(new ui::DBEdit(pnlRecepcaoProduto), QStringLiteral("DBEdit6"), ds,
                      QStringLiteral("ID_RECEPCAO_PRODUTO"));
    DBEdit6->setGeometry(150, 2, 90, 22);
    // The reception edit starts disabled; AplicaMetodoCusto and HabilitaRecepcaoCertificado decide
    // when it opens.
    DBEdit6->setEnabled(false);
    b_pesquisarecepcao = pesquisa(pnlRecepcaoProduto, QStringLiteral("b_pesquisarecepcao"), 242, 2);
    DBText2 = texto(pnlRecepcaoProduto, QStringLiteral("DBText2"), ds, QStringLiteral("NOME_FORNECEDOR"), 272, 4, 480);
    DBTextPecuarista = texto(pnlRecepcaoProduto, QStringLiteral("DBTextPecuarista"), ds, QStringLiteral("PECUARISTA"),
                             272, 26, 480);
    v->addWidget(pnlRecepcaoProduto);

    // Plate, SIF, certificate, traced item, remarks.
    Panel2 = painel(pnlContainer, QStringLiteral("Panel2"), 176);
    lblPlaca = rotulo(Panel2, QStringLiteral("lblPlaca"), 8, 6, 140);
    DBEdit3 = vincula(new ui::DBEdit(Panel2), QStringLiteral("DBEdit3"), ds, QStringLiteral("PLACA"));
    DBEdit3->setGeometry(150, 2, 90, 22);
    // A plate left blank is no plate (not the hyphen alone).
    DBEdit3->link().onUpdateData = [this] {
        // A text holding only the stored hyphen and blanks, as an untouched mask leaves it, is
        // written as an empty string; any letter or digit keeps the whole text, hyphen included.
        QString placa = DBEdit3->text();
        if (QString(placa).remove(u'-').trimmed().isEmpty()) placa.clear();
        DBEdit3->field()->setAsString(placa);
    };
    lblSif = rotulo(Panel2, QStringLiteral("lblSif"), 250, 6, 100);
    lblSif->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtSif = vincula(new ui::DBEdit(Panel2), QStringLiteral("edtSif"), ds, QStringLiteral("SIF"));
    edtSif->setGeometry(354, 2, 80, 22);
    lblTipoCertificado = rotulo(Panel2, QStringLiteral("lblTipoCertificado"), 440, 6, 120);
    lblTipoCertificado->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtNumeroCertificado = vincula(new ui::DBEdit(Panel2), QStringLiteral("edtNumeroCertificado"), ds,
                                   QStringLiteral("NUMERO_CERTIFICADO"));
    edtNumeroCertificado->setGeometry(564, 2, 196, 22);
    lblRastreamento = rotulo(Panel2, QStringLiteral("lblRastreamento"), 8, 32, 140);
    edtRastreamento = vincula(new ui::DBEdit(Panel2), QStringLiteral("edtRastreamento"), ds,
                              QStringLiteral("ID_RECEPCAO_ITEM_RASTREADO"));
    edtRastreamento->setGeometry(150, 28, 90, 22);
    btnRastreamento = pesquisa(Panel2, QStringLiteral("btnRastreamento"), 242, 28);

    // What the traced item says (a traced reception only).
    grbProdutoRastreado = new QGroupBox(Panel2);
    // Hidden until DBEdit6Exit finds a reception with traced items; the texts in it show what
    // edtRastreamentoExit copied into the row.
    grbProdutoRastreado->setObjectName(QStringLiteral("grbProdutoRastreado"));
    grbProdutoRastreado->setGeometry(8, 54, 752, 58);
    rotulo(grbProdutoRastreado, QStringLiteral("lblProdutoRastreado"), 8, 18, 60);
    txtProdutoRastreado = texto(grbProdutoRastreado, QStringLiteral("txtProdutoRastreado"), ds,
                                QStringLiteral("CODIGO_PRODUTO_RASTREADO"), 70, 18, 70);
    txtDescricaoProdutoRastreado = texto(grbProdutoRastreado, QStringLiteral("txtDescricaoProdutoRastreado"), ds,
                                         QStringLiteral("DESCRICAO_PRODUTO_RASTREADO"), 142, 18, 400);
    rotulo(grbProdutoRastreado, QStringLiteral("lblLoteRastreado"), 560, 18, 50);
    txtLoteRastreado = texto(grbProdutoRastreado, QStringLiteral("txtLoteRastreado"), ds, QStringLiteral("LOTE_RASTREADO"),
                             612, 18, 136);
    rotulo(grbProdutoRastreado, QStringLiteral("lblDataProducaoRastreado"), 8, 38, 110);
    txtDataProducaoRastreado = texto(grbProdutoRastreado, QStringLiteral("txtDataProducaoRastreado"), ds,
                                     QStringLiteral("DATA_PRODUCAO_RASTREADO"), 120, 38, 90);
    rotulo(grbProdutoRastreado, QStringLiteral("lblDataValidadeRastreado"), 250, 38, 110);
    txtDataValidadeRastreado = texto(grbProdutoRastreado, QStringLiteral("txtDataValidadeRastreado"), ds,
                                     QStringLiteral("DATA_VALIDADE_RASTREADO"), 362, 38, 90);
    grbProdutoRastreado->hide();

    lblObservacao = rotulo(Panel2, QStringLiteral("lblObservacao"), 8, 120, 140);
    DBMemo1 = vincula(new ui::DBMemo(Panel2), QStringLiteral("DBMemo1"), ds, QStringLiteral("OBSERVACAO"));
    DBMemo1->setGeometry(150, 116, 610, 56);
    v->addWidget(Panel2);

    // The process (lines with production stages).
    pnlProcesso = painel(pnlContainer, QStringLiteral("pnlProcesso"), 28);
    // The panel is shown by FormShow only for lines with production stages.
    lblProcesso = rotulo(pnlProcesso, QStringLiteral("lblProcesso"), 8, 6, 140);
    edtProcesso = vincula(new ui::DBEdit(pnlProcesso), QStringLiteral("edtProcesso"), ds, QStringLiteral("ID_PROCESSO"));
    edtProcesso->setGeometry(150, 2, 90, 22);
    btnProcesso = pesquisa(pnlProcesso, QStringLiteral("btnProcesso"), 242, 2);
    txtProcesso = texto(pnlProcesso, QStringLiteral("txtProcesso"), ds, QStringLiteral("DESCRICAO_PROCESSO"), 272, 4, 480);
    txtProcesso->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    v->addWidget(pnlProcesso);

    // The tabs are built before the tag loop and the wiring below because those refer to controls
    // made in criaAbas: cbxSobra, cbxIgnorar, chkLeituraEtiqueta, edtLinhaAbate, btnLinhaAbate and
    // the list buttons.
    criaAbas(pnlContainer);
    v->addWidget(PGC_Procedencias);
    // The stretch takes up the height left when panels are hidden, keeping the lot and terminal
    // tabs at the bottom edge.
    v->addStretch(1);
    v->addWidget(pgLoteAbate);

    // Controls whose state other rules own keep it when the container is switched on.
    for (QWidget* w : std::initializer_list<QWidget*>{AdrockDBDateTimeEdit4, DBEdit6, b_pesquisarecepcao, edtSif,
                                                      edtNumeroCertificado, edtRastreamento, btnRastreamento, cbxSobra,
                                                      cbxIgnorar, chkLeituraEtiqueta})
        ui::setTag(w, 1);

    // Exits.
    edtProduto->onExit = [this](QWidget* s) { edtProdutoExit(s); };
    // The search buttons write the chosen value into the field and then call these same exits, so
    // a typed value and a chosen one go through one check.
    edtLote->onExit = [this](QWidget* s) { edtLoteExit(s); };
    DBEdit2->onExit = [this](QWidget* s) { DBEdit2Exit(s); };
    DBEdit6->onExit = [this](QWidget* s) { DBEdit6Exit(s); };
    edtRastreamento->onExit = [this](QWidget* s) { edtRastreamentoExit(s); };
    DBEditLoteAbate->onExit = [this](QWidget* s) { DBEditLoteAbateExit(s); };
    DBEditLinhaProducaoAbate->onExit = [this](QWidget* s) { DBEditLinhaProducaoAbateExit(s); };
    edtLinhaAbate->onExit = [this](QWidget* s) { edtLinhaAbateExit(s); };
    edtProcesso->onExit = [this](QWidget* s) { edtProcessoExit(s); };

    // Searches: the buttons, and F3 in the code edits (the lot's only while its button is enabled).
    using F = TF_ProgramacaoOrdemProducaoDetalheMateria;
    const std::pair<ui::ToolButton*, void (F::*)()> botoes[] = {
        {btnProduto, &F::btnProdutoClick},
        {b_lote, &F::b_loteClick},
        {b_procedencia, &F::b_procedenciaClick},
        {b_pesquisarecepcao, &F::b_pesquisarecepcaoClick},
        {btnRastreamento, &F::btnRastreamentoClick},
        {b_loteAbate, &F::b_loteAbateClick},
        {b_linhaProducaoAbate, &F::b_linhaProducaoAbateClick},
        {btnLinhaAbate, &F::btnLinhaAbateClick},
        {btnAdicionarLoteAbate, &F::btnAdicionarLoteAbateClick},
        {btnExcluiLoteAbate, &F::btnExcluiLoteAbateClick},
        {btnAdicionarTerminal, &F::btnAdicionarTerminalClick},
        {btnExcluirTerminal, &F::btnExcluirTerminalClick},
        {btnProcesso, &F::btnProcessoClick},
        {B_SelecionarTodos, &F::B_SelecionarTodosClick},
        {B_DesmarcarTodos, &F::B_DesmarcarTodosClick},
        {B_Inverter, &F::B_InverterClick},
    };
    // Each search button is connected to its handler, which searches, writes the field and runs
    // the exit.
    for (const auto& [botao, handler] : botoes) ui::connect(botao, &QAbstractButton::clicked, this, handler);
    // F3 in the lot edit is tied to its button, so it follows the button's enabled state.
    SearchKey::bind(edtLote, b_lote);
    const std::pair<QWidget*, void (F::*)()> teclas[] = {
        {edtProduto, &F::btnProdutoClick},
        {DBEdit2, &F::b_procedenciaClick},
        {DBEdit6, &F::b_pesquisarecepcaoClick},
        {edtRastreamento, &F::btnRastreamentoClick},
        {DBEditLoteAbate, &F::b_loteAbateClick},
        {DBEditLinhaProducaoAbate, &F::b_linhaProducaoAbateClick},
        {edtLinhaAbate, &F::btnLinhaAbateClick},
        {edtProcesso, &F::btnProcessoClick},
    };
    // F3 in these edits calls the handler directly, whatever the button's state; the handler
    // pointer is captured by value for each edit.
    for (const auto& [edit, handler] : teclas) SearchKey::bind(edit, [this, h = handler] { (this->*h)(); });
    // clicked fires for user clicks only, not for values the data link sets, so FormShow calls
    // cbxSobraClick itself to apply the rule to a loaded row.
    ui::connect(cbxSobra, &QAbstractButton::clicked, this, &F::cbxSobraClick);
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::criaAbas(QWidget* parent)
{
    // Exceptions and allowed origins.
    PGC_Procedencias = new QTabWidget(parent);
    PGC_Procedencias->setObjectName(QStringLiteral("PGC_Procedencias"));
    // Fixed height, so the stretch in criaControles, not this tab, absorbs the space left over.
    PGC_Procedencias->setFixedHeight(196);
    TBS_Excecao = new QWidget(PGC_Procedencias);
    TBS_Excecao->setObjectName(QStringLiteral("TBS_Excecao"));
    PGC_Procedencias->addTab(TBS_Excecao, QStringLiteral("Exceção"));
    gpbExcecao = new QGroupBox(TBS_Excecao);
    gpbExcecao->setObjectName(QStringLiteral("gpbExcecao"));
    gpbExcecao->setGeometry(6, 4, 330, 80);
    // The three exception boxes write the text '1' or '0' into their fields and all start at the
    // same spot; the moves below spread them out.
    auto marca = [this](const QString& name, const QString& field) {
        auto* c = vincula(new ui::DBCheckBox(gpbExcecao), name, DS_MateriaPrima, field);
        c->setValueChecked(QStringLiteral("1"));
        c->setValueUnchecked(QStringLiteral("0"));
        c->setGeometry(10, 18, 310, 18);
        return c;
    };
    cbxSobra = marca(QStringLiteral("cbxSobra"), QStringLiteral("SOBRA"));
    cbxIgnorar = marca(QStringLiteral("cbxIgnorar"), QStringLiteral("IGNORA_PESAGEM_CONFERENCIA"));
    chkLeituraEtiqueta = marca(QStringLiteral("chkLeituraEtiqueta"), QStringLiteral("IGNORA_LEITURA_ETIQUETA"));
    // With the leftover box hidden the two others take the rows at 27 and 46; FormShow moves all
    // three to 18, 36 and 55 for a leftover row and back again otherwise.
    cbxIgnorar->move(10, 27);
    chkLeituraEtiqueta->move(10, 46);
    // Shown by FormShow only for a leftover row.
    cbxSobra->hide();

    TBS_Procedencias = new QWidget(PGC_Procedencias);
    TBS_Procedencias->setObjectName(QStringLiteral("TBS_Procedencias"));
    PGC_Procedencias->addTab(TBS_Procedencias, QStringLiteral("Procedências Permitidas"));
    auto* lp = new QHBoxLayout(TBS_Procedencias);
    lp->setContentsMargins(4, 4, 4, 4);
    CXG_Procedencias = grade(TBS_Procedencias, QStringLiteral("CXG_Procedencias"), DS_Procedencias);
    {
        db::QueryModel* m = CXG_Procedencias->model();
        // The tick column 'SELECIONADO' stores 1 when ticked and 0 when not, the values
        // SQL_PROCEDENCIAS gives.
        const int selecionado = m->addColumn(QStringLiteral("SELECIONADO"), QStringLiteral(" "), 40);
        m->setCheckBox(selecionado, db::Variant(1), db::Variant(0), true);
        // Code and description are read-only, so the tick is the only value a user can change in
        // this grid.
        m->setColumnReadOnly(m->addColumn(QStringLiteral("SIGLA"), QStringLiteral("Sigla"), 80), true);
        m->setColumnReadOnly(m->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descricao"), 360), true);
    }
    lp->addWidget(CXG_Procedencias, 1);
    auto* botoes = new QWidget(TBS_Procedencias);
    botoes->setObjectName(QStringLiteral("pnlBotoesProcedencias"));
    botoes->setFixedWidth(150);
    B_SelecionarTodos = comando(botoes, QStringLiteral("B_SelecionarTodos"), 4, 4, 142);
    B_DesmarcarTodos = comando(botoes, QStringLiteral("B_DesmarcarTodos"), 4, 32, 142);
    B_Inverter = comando(botoes, QStringLiteral("B_Inverter"), 4, 60, 142);
    lp->addWidget(botoes);

    // The raw material's slaughter lots and weighing terminals.
    pgLoteAbate = new QTabWidget(parent);
    pgLoteAbate->setObjectName(QStringLiteral("pgLoteAbate"));
    // Its height is the difference between the two dialog heights, so showing or hiding it matches
    // the resize FormShow makes.
    pgLoteAbate->setFixedHeight(kAlturaComListas - kAlturaSemListas);
    TabLoteAbate = new QWidget(pgLoteAbate);
    TabLoteAbate->setObjectName(QStringLiteral("TabLoteAbate"));
    pgLoteAbate->addTab(TabLoteAbate, QStringLiteral("Lote Abate"));
    auto* ll = new QHBoxLayout(TabLoteAbate);
    ll->setContentsMargins(4, 4, 4, 4);
    cxGridLoteAbate = grade(TabLoteAbate, QStringLiteral("cxGridLoteAbate"), dsLoteAbate);
    {
        db::QueryModel* m = cxGridLoteAbate->model();
        m->addColumn(QStringLiteral("DESCRICAO_LINHA"), QStringLiteral("Linha de Produção Abate"), 170);
        m->addColumn(QStringLiteral("NUMERO_LOTE"), QStringLiteral("Lote"), 60);
        m->addColumn(QStringLiteral("SEQUENCIA"), QStringLiteral("Sequência"), 70);
        m->addColumn(QStringLiteral("NOME_FANTASIA"), QStringLiteral("Pecuárista"), 180);
    }
    // Read-only: lots are added and removed only through the buttons beside the grid.
    cxGridLoteAbate->setReadOnly(true);
    ll->addWidget(cxGridLoteAbate, 1);
    auto* filtro = new QWidget(TabLoteAbate);
    filtro->setObjectName(QStringLiteral("pnlFiltroLoteAbate"));
    filtro->setFixedWidth(200);
    lblLinhaAbate = rotulo(filtro, QStringLiteral("lblLinhaAbate"), 4, 4, 190);
    // An unbound filter for the lot search: value 0 means no slaughter line chosen, and
    // txtLinhaAbate then shows nothing or '<Todas>'.
    edtLinhaAbate = new TNumEdit(filtro);
    edtLinhaAbate->setObjectName(QStringLiteral("edtLinhaAbate"));
    edtLinhaAbate->setDecimals(0);
    edtLinhaAbate->setGeometry(4, 22, 60, 22);
    btnLinhaAbate = pesquisa(filtro, QStringLiteral("btnLinhaAbate"), 66, 22);
    txtLinhaAbate = new QLabel(filtro);
    txtLinhaAbate->setObjectName(QStringLiteral("txtLinhaAbate"));
    txtLinhaAbate->setGeometry(94, 24, 104, 18);
    txtLinhaAbate->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    btnAdicionarLoteAbate = comando(filtro, QStringLiteral("btnAdicionarLoteAbate"), 4, 50, 190);
    btnExcluiLoteAbate = comando(filtro, QStringLiteral("btnExcluiLoteAbate"), 4, 76, 190);
    ll->addWidget(filtro);

    TabTerminal = new QWidget(pgLoteAbate);
    TabTerminal->setObjectName(QStringLiteral("TabTerminal"));
    pgLoteAbate->addTab(TabTerminal, QStringLiteral("Maquina Terminal"));
    auto* lt = new QHBoxLayout(TabTerminal);
    lt->setContentsMargins(4, 4, 4, 4);
    cxGridTerminal = grade(TabTerminal, QStringLiteral("cxGridTerminal"), dsTerminal);
    // One column, the terminal's alias; the link id stays hidden and is read by the delete.
    cxGridTerminal->model()->addColumn(QStringLiteral("NOME_TERMINAL"), QStringLiteral("Terminal"), 300);
    cxGridTerminal->setReadOnly(true);
    lt->addWidget(cxGridTerminal, 1);
    auto* terminais = new QWidget(TabTerminal);
    terminais->setObjectName(QStringLiteral("pnlBotoesTerminal"));
    terminais->setFixedWidth(200);
    btnAdicionarTerminal = comando(terminais, QStringLiteral("btnAdicionarTerminal"), 4, 4, 190);
    btnExcluirTerminal = comando(terminais, QStringLiteral("btnExcluirTerminal"), 4, 30, 190);
    lt->addWidget(terminais);
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::traduz()
{
    // The translator belongs to the dialog; each caption is given in Portuguese, Spanish and
    // English, in that order.
    siLang_F_ProgramacaoOrdemProducaoDetalheMateria = new ui::Translator(this);
    siLang_F_ProgramacaoOrdemProducaoDetalheMateria->setObjectName(
        QStringLiteral("siLang_F_ProgramacaoOrdemProducaoDetalheMateria"));
    ui::Translator* tr = siLang_F_ProgramacaoOrdemProducaoDetalheMateria;
    tr->caption(this, {"Detalhes Matéria-Prima", "Detalles Materia Prima", "Raw Material Details"});
    tr->caption(Label9, {"Produto", "Producto", "Product"});
    tr->caption(lblQuantidade, {"Quantidade", "Cantidad", "Quantity"});
    tr->caption(lblLote, {"Lote", "Lote", "Lot"});
    tr->caption(lblProcedencia, {"Procedência", "Procedencia", "Origin"});
    tr->caption(lblValorizacaoCusto, {"Valorização do Custo", "Valorización del Costo", "Cost Valuation"});
    tr->caption(lblDataAbate, {"Data de Abate", "Fecha de Faena", "Slaughter Date"});
    tr->caption(lblLoteAbate, {"Lote Abate", "Lote Faena", "Slaughter Lot"});
    tr->caption(lblLinhaProducaoAbate, {"Linha Produção Abate", "Línea Producción Faena", "Slaughter Line"});
    tr->caption(lblRecepcao, {"Ordem Recebimento", "Orden Recepción", "Receiving Order"});
    tr->caption(lblPlaca, {"Placa", "Placa", "Plate"});
    tr->caption(lblObservacao, {"Observação", "Observación", "Remarks"});
    tr->caption(lblRastreamento, {"ID Rastreamento", "ID Rastreo", "Tracking ID"});
    tr->caption(grbProdutoRastreado, {"Produto Rastreado", "Producto Rastreado", "Traced Product"});
    tr->caption(grbProdutoRastreado->findChild<QLabel*>(QStringLiteral("lblProdutoRastreado")),
                {"Produto", "Producto", "Product"});
    tr->caption(grbProdutoRastreado->findChild<QLabel*>(QStringLiteral("lblLoteRastreado")), {"Lote", "Lote", "Lot"});
    tr->caption(grbProdutoRastreado->findChild<QLabel*>(QStringLiteral("lblDataProducaoRastreado")),
                {"Data Produção", "Fecha Producción", "Production Date"});
    tr->caption(grbProdutoRastreado->findChild<QLabel*>(QStringLiteral("lblDataValidadeRastreado")),
                {"Data Validade", "Fecha Vencimiento", "Expiry Date"});
    tr->caption(lblProcesso, {"Processo", "Proceso", "Process"});
    tr->caption(TBS_Excecao, {"Exceção", "Excepción", "Exception"});
    tr->caption(gpbExcecao, {"Exceção", "Excepción", "Exception"});
    tr->caption(cbxSobra, {"Sobra", "Sobrante", "Leftover"});
    tr->caption(cbxIgnorar, {"Ignorar Pesagem de Conferência", "Ignorar Pesaje de Conferencia", "Ignore Check Weighing"});
    tr->caption(chkLeituraEtiqueta, {"Ignorar Leitura Etiqueta", "Ignorar Lectura Etiqueta", "Ignore Label Reading"});
    tr->caption(TBS_Procedencias, {"Procedências Permitidas", "Procedencias Permitidas", "Allowed Origins"});
    tr->caption(B_SelecionarTodos, {"Selecionar Todos", "Seleccionar Todos", "Select All"});
    tr->caption(B_DesmarcarTodos, {"Desmarcar Todos", "Desmarcar Todos", "Unselect All"});
    tr->caption(B_Inverter, {"Inverter Seleção", "Invertir Selección", "Invert Selection"});
    tr->caption(TabLoteAbate, {"Lote Abate", "Lote Faena", "Slaughter Lot"});
    tr->caption(lblLinhaAbate, {"Linha de Abate", "Línea de Faena", "Slaughter Line"});
    tr->caption(btnAdicionarLoteAbate, {"Adicionar Lotes", "Agregar Lotes", "Add Lots"});
    tr->caption(btnExcluiLoteAbate, {"Excluir Lote", "Borrar Lote", "Delete Lot"});
    tr->caption(TabTerminal, {"Maquina Terminal", "Máquina Terminal", "Terminal Machine"});
    tr->caption(btnAdicionarTerminal, {"Adicionar Terminais", "Agregar Terminales", "Add Terminals"});
    tr->caption(btnExcluirTerminal, {"Excluir Terminal", "Borrar Terminal", "Delete Terminal"});
    {
        db::QueryModel* m = CXG_Procedencias->model();
        // Indices 1 and 2 because column 0 is the tick column added first in criaAbas.
        tr->custom({"Sigla", "Sigla", "Code"}, [m](const QString& t) { m->setColumnCaption(1, t); });
        tr->custom({"Descricao", "Descripcion", "Description"}, [m](const QString& t) { m->setColumnCaption(2, t); });
        db::QueryModel* l = cxGridLoteAbate->model();
        const char* const titulos[][3] = {{"Linha de Produção Abate", "Línea de Producción Faena", "Slaughter Line"},
                                          {"Lote", "Lote", "Lot"},
                                          {"Sequência", "Secuencia", "Sequence"},
                                          {"Pecuárista", "Ganadero", "Rancher"}};
        // The four captions follow the order the lot grid's columns were added in criaAbas, so
        // index i renames column i.
        for (int i = 0; i < 4; ++i)
            tr->custom({titulos[i][0], titulos[i][1], titulos[i][2]}, [l, i](const QString& t) { l->setColumnCaption(i, t); });
        db::QueryModel* t = cxGridTerminal->model();
        tr->custom({"Terminal", "Terminal", "Terminal"}, [t](const QString& s) { t->setColumnCaption(0, s); });
    }

    // Texts the rules show.
    tr->string(QStringLiteral("SIF"), {"SIF", "SIF", "SIF"});
    // Texts the rules fetch by key with str(); the keys must match those used in the handlers
    // below.
    tr->string(QStringLiteral("NumeroCertificado"), {"Número Certificado", "Número Certificado", "Certificate Number"});
    tr->string(QStringLiteral("Atencao"), {"Atenção", "Atención", "Attention"});
    tr->string(QStringLiteral("ProdutoFamilia"),
               {"Produto não cadastrado para a familia de rendimento! Verifique os Parâmetros do "
                "Rendimento(Matéria-Prima).",
                "¡Producto no registrado para la familia de rendimiento! Verifique los Parámetros del "
                "Rendimiento(Materia Prima).",
                "The product is not registered for the yield family! Check the Yield Parameters (Raw Material)."});
    tr->string(QStringLiteral("ProdutoInvalido"),
               {"Produto inválido ou não cadastrado! Verifique.", "¡Producto inválido o no registrado! Verifique.",
                "Invalid or unknown product! Check."});
    tr->string(QStringLiteral("LoteNaoCadastrado"), {"Lote não Cadastrado!", "¡Lote no Registrado!", "Unknown lot!"});
    tr->string(QStringLiteral("RecepcaoNaoCadastrada"),
               {"Recepção não cadastrada ou não pertence a Empresa da Ordem de Produção!",
                "¡Recepción no registrada o no pertenece a la Empresa de la Orden de Producción!",
                "The reception is unknown or does not belong to the Production Order's company!"});
    tr->string(QStringLiteral("InformeProdutoBotao"),
               {"Atenção! Informe o produto!", "¡Atención! ¡Informe el producto!", "Attention! Enter the product!"});
    tr->string(QStringLiteral("InformeProduto"),
               {"Atenção! Informe o produto.", "¡Atención! Informe el producto.", "Attention! Enter the product."});
    tr->string(QStringLiteral("RastreamentoNaoEncontrado"),
               {"ID Rastreamento não encontrado no Sistema para essa Recepção e Produto informado! Verifique.",
                "¡ID Rastreo no encontrado en el Sistema para esa Recepción y Producto informado! Verifique.",
                "Tracking ID not found for this Reception and Product! Check."});
    tr->string(QStringLiteral("InformeDataAbate"),
               {"Atenção, informe a data do Abate!", "¡Atención, informe la fecha de Faena!",
                "Attention, enter the Slaughter date!"});
    tr->string(QStringLiteral("InformeLinhaAbate"),
               {"Atenção, informe a Linha Produção Abate!", "¡Atención, informe la Línea Producción Faena!",
                "Attention, enter the Slaughter Production Line!"});
    tr->string(QStringLiteral("LinhaAbateLotes"),
               {"É Necessário Informar a Linha de Abate para Selecionar os Lotes",
                "Es Necesario Informar la Línea de Faena para Seleccionar los Lotes",
                "The Slaughter Line must be entered to choose the Lots"});
    tr->string(QStringLiteral("DataAbateLotes"),
               {"É Necessário Informar a Data de Abate para Selecionar os Lotes",
                "Es Necesario Informar la Fecha de Faena para Seleccionar los Lotes",
                "The Slaughter Date must be entered to choose the Lots"});
    tr->string(QStringLiteral("LoteComEtiquetas"),
               {"Operação não permitida! Exitem etiquetas produzidas com este Lote Abate nesta Ordem de Produção!",
                "¡Operación no permitida! ¡Existen etiquetas producidas con este Lote Faena en esta Orden de "
                "Producción!",
                "Operation not allowed! Labels were produced with this Slaughter Lot in this Production Order!"});
    tr->string(QStringLiteral("Todas"), {"<Todas>", "<Todas>", "<All>"});
    tr->string(QStringLiteral("ExcluiSelecionados"),
               {"Deseja excluir o(s) registro(s) selecionado(s)?", "¿Desea borrar el(los) registro(s) seleccionado(s)?",
                "Delete the selected record(s)?"});

    // Texts the rules put into labels follow the language while they are the standard ones.
    connect(tr, &ui::Translator::translated, this, [this] {
        // After a language change the SIF and certificate labels are reset only while they show
        // their standard captions; a sanitary body or certificate type copied from a reception
        // stays. The line label is set to '<Todas>' only when no line is chosen and the label is
        // not blank.
        if (sifPadrao_) mostraSif({});
        if (certificadoPadrao_) mostraTipoCertificado({});
        if (edtLinhaAbate->value() == 0 && !txtLinhaAbate->text().isEmpty())
            txtLinhaAbate->setText(siLang_F_ProgramacaoOrdemProducaoDetalheMateria->str(QStringLiteral("Todas")));
    });
    // The first captions for the labels the rules change, set in the current language.
    mostraSif({});
    mostraTipoCertificado({});
    txtLinhaAbate->setText(tr->str(QStringLiteral("Todas")));
}

// ---- helpers ---------------------------------------------------------------------------------------

void TF_ProgramacaoOrdemProducaoDetalheMateria::mostraSif(const QString& orgao)
{
    // An empty body means the standard caption; the flag records this so a language change can
    // refresh it.
    sifPadrao_ = orgao.isEmpty();
    lblSif->setText(sifPadrao_ ? siLang_F_ProgramacaoOrdemProducaoDetalheMateria->str(QStringLiteral("SIF")) : orgao);
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::mostraTipoCertificado(const QString& tipo)
{
    // Same rule as mostraSif for the certificate label.
    certificadoPadrao_ = tipo.isEmpty();
    lblTipoCertificado->setText(
        certificadoPadrao_ ? siLang_F_ProgramacaoOrdemProducaoDetalheMateria->str(QStringLiteral("NumeroCertificado")) : tipo);
}

TF_ProgramacaoOrdemProducaoDetalhe* TF_ProgramacaoOrdemProducaoDetalheMateria::detalhe() const
{
    // The detail dialog is the parent widget; when the parent is something else the cast gives
    // null, and ordem, parametro and linha then pass null to valorAtual.
    return qobject_cast<TF_ProgramacaoOrdemProducaoDetalhe*>(parentWidget());
}

db::Variant TF_ProgramacaoOrdemProducaoDetalheMateria::ordem(const QString& name) const
{
    TF_ProgramacaoOrdemProducaoDetalhe* f = detalhe();
    // The current value of a field of the order being edited in the detail dialog.
    return dialogos::valorAtual(f ? f->MainTable : nullptr, name);
}

db::Variant TF_ProgramacaoOrdemProducaoDetalheMateria::parametro(const QString& name) const
{
    // The current value of a field of the detail dialog's parameters query.
    TF_ProgramacaoOrdemProducaoDetalhe* f = detalhe();
    return dialogos::valorAtual(f ? f->Q_Parametros : nullptr, name);
}

db::Variant TF_ProgramacaoOrdemProducaoDetalheMateria::linha(const QString& name) const
{
    // The current value of a field of the detail dialog's production-line query.
    TF_ProgramacaoOrdemProducaoDetalhe* f = detalhe();
    return dialogos::valorAtual(f ? f->Q_Linha : nullptr, name);
}

db::Query& TF_ProgramacaoOrdemProducaoDetalheMateria::materia() const
{
    // Dereferences the source's data set, so DS_MateriaPrima must have one for any rule here to
    // run.
    return *DS_MateriaPrima->dataSet();
}

db::Field& TF_ProgramacaoOrdemProducaoDetalheMateria::campo(const QString& name) const
{
    return materia().fieldByName(name);
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::define(const QString& name, const db::Variant& value)
{
    // Every write to the row in this dialog goes through this helper.
    dialogos::defineSeMudou(campo(name), value);
}

QString TF_ProgramacaoOrdemProducaoDetalheMateria::operacaoLote() const
{
    // The lot-parameter operation matching the order's kind: OPERACAO 'P' gives 'PR', 'R' gives
    // 'RP', and any other value, empty included, gives 'RC'. The lot search and the lot exit both
    // use it, so they filter on the same operation.
    const QString operacao = ordem(QStringLiteral("OPERACAO")).toString();
    if (operacao == QLatin1String("P")) return QStringLiteral("PR");
    if (operacao == QLatin1String("R")) return QStringLiteral("RP");
    return QStringLiteral("RC");
}

QString TF_ProgramacaoOrdemProducaoDetalheMateria::sqlProdutos(bool tendal, db::Params& params) const
{
    // Hanging-carcass lines take any product tied to a material; the family rules below do not
    // apply.
    if (tendal) return QString::fromUtf8(SQL_PRODUTOS_TENDAL);
    // The family's raw materials: of the order's family when it has one (the search and the
    // exit alike, so that a product offered is one accepted).
    const db::Variant familia = ordem(QStringLiteral("CODIGO_FAMILIA"));
    // Without a family on the order the first branch lists the raw materials of every family.
    const bool temFamilia = !familia.isNullOrEmpty();
    if (temFamilia) params.push_back({QStringLiteral("codigo_familia"), familia.toString()});
    // Yield families are on only when the setting reads exactly 1.
    const bool rendimento = numero(ValorConfiguracao(QStringLiteral("UTILIZA_RENDIMENTO"))) == 1;
    const QString doFamilia = temFamilia ? QStringLiteral("\n WHERE F.CODIGO_FAMILIA = :codigo_familia") : QString();
    // With yield families the products of production lines belong to a family's group, and to the
    // order's family unless they belong to several.
    const QString grupo = rendimento ? QStringLiteral("\n  JOIN OLVEN_PCP.GRUPO G ON G.ID_GRUPO = P.ID_GRUPO"
                                                      "\n  JOIN OLVEN_PCP.FAMILIA FG ON FG.ID_FAMILIA = G.ID_FAMILIA")
                                     : QString();
    // Example: yield on and order family F gives the group joins plus the condition that the
    // product belongs to several families or to a group of family F; yield on without a family
    // keeps the inner joins, so production-line products without a group drop out, but adds no
    // family condition.
    const QString grupoFamilia =
        rendimento && temFamilia
            ? QStringLiteral("\n   AND (COALESCE(P.PERTENCE_VARIAS_FAMILIAS, 0) = 1 OR FG.CODIGO_FAMILIA = :codigo_familia)")
            : QString();
    // %1 goes after the family join, %2 after the line join, %3 after the origin condition; params
    // already holds codigo_familia whenever %1 or %3 use it.
    return QString::fromUtf8(SQL_PRODUTOS).arg(doFamilia, grupo, grupoFamilia);
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::recusa(const QString& texto, ui::MsgType tipo, QWidget* foco)
{
    // Callers count on this never returning: code after a recusa runs only when the check passed,
    // and the thrown Abort also stops a search handler before anything it would do after the exit.
    ui::MessageDlg(texto, tipo);
    if (foco) foca(foco);
    throw ui::Abort();
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::foca(QWidget* w)
{
    // Does nothing for a missing, hidden, disabled or non-focusable widget, so callers may pass
    // any edit without checking it first.
    if (!w || !w->isVisibleTo(this) || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus) return;
    // The focus moves without finishing anything: the edit left has been dealt with, or is the
    // one to correct.
    ui::ExitSuppressor quiet;
    w->setFocus(Qt::OtherFocusReason);
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::Foca(const QString& edit)
{
    // The by-name form does nothing while the dialog is hidden.
    if (!isVisible()) return;
    foca(findChild<QWidget*>(edit));
}

// ---- operations the checks use ---------------------------------------------------------------------

QString TF_ProgramacaoOrdemProducaoDetalheMateria::DescritivoValorizacaoCusto(const db::Variant& idProcedencia)
{
    // The query is closed first, so an empty origin leaves it closed and the bound valuation text
    // blank.
    db::Query* q = Q_DescricaoValorizacaoCusto;
    q->close();
    if (idProcedencia.isNullOrEmpty()) return {};
    q->paramByName(QStringLiteral("ID_PROCEDENCIA")).setValue(idProcedencia);
    q->open();
    // An unknown origin gives no row and an empty text, which matches none of the method
    // constants.
    return q->isEmpty() ? QString() : q->fieldByName(QStringLiteral("DESCRITIVO_VALORIZACAO_CUSTO")).asString();
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::AbreListas(const db::Variant& idOrdemProducao)
{
    // Both lists are reopened for the given raw-material row; this runs on opening and after every
    // link added or removed, so the grids show what the database now holds.
    for (db::Query* q : {Q_LoteAbate, Q_Terminal}) {
        q->close();
        q->paramByName(QStringLiteral("ID_ORDEM_PRODUCAO")).setValue(idOrdemProducao);
        q->open();
    }
}

// ---- opening ---------------------------------------------------------------------------------------

void TF_ProgramacaoOrdemProducaoDetalheMateria::FormShow()
{
    // The base's preparation runs first; each numbered step below then adjusts it from the order,
    // the parameters and the line.
    TF_DetailGrid5::FormShow();
    TF_ProgramacaoOrdemProducaoDetalhe* f = detalhe();
    db::Database& d = materia().database();
    const db::Variant idOrdem = ordem(QStringLiteral("ID_TABELA_PCP"));
    const db::Variant idMateria = campo(QStringLiteral("ID_ORDEM_PRODUCAO")).value();

    // 1.
    AplicaMetodoCusto();
    // 2. The reception, when receptions go with orders or the line demands one.
    const bool recepcao = numero(parametro(QStringLiteral("RELACIONA_RECEPCAO_COM_OP"))) == 1
                          || numero(ordem(QStringLiteral("OBRIGA_ORDEM_RECEBIMENTO_OP"))) == 1;
    // The reception panel is shown and enabled together; when hidden, the reception rules below
    // still run on the row's values.
    pnlRecepcaoProduto->setVisible(recepcao);
    pnlRecepcaoProduto->setEnabled(recepcao);
    // 3.
    DBEdit3->setInputMask(kMascaraPlaca);
    // 4. A reprocessing order under approval takes no new raw material from here.
    const QString situacao = ordem(QStringLiteral("SITUACAO")).toString();
    // Example: OPERACAO 'R', SITUACAO 'C' and UTILIZA_WF_PRODUCAO 1 make aprovacao true, so B_Novo
    // is disabled while B_Grava stays enabled for the row already open.
    const bool aprovacao = ordem(QStringLiteral("OPERACAO")).toString() == QLatin1String("R")
                           && (situacao == QLatin1String("A") || situacao == QLatin1String("C")
                               || situacao == QLatin1String("P"))
                           && numero(ValorConfiguracao(QStringLiteral("UTILIZA_WF_PRODUCAO"))) == 1;
    B_Grava->setEnabled(true);
    B_Novo->setEnabled(!aprovacao);
    // 5.
    if (f) {
        // Reopens the items tab's check query with this order's id, so its data matches the order
        // being edited.
        db::Query* verifica = f->TabItensProduzir->Q_Verifica_Item;
        verifica->close();
        verifica->paramByName(QStringLiteral("id_tabela_pcp")).setValue(idOrdem);
        verifica->open();
    }
    // 6. Once the order produced, the SIF stays.
    vProssuiProducao = !d.scalar(QString::fromUtf8(SQL_PRODUCAO), {{QStringLiteral("id_tabela_pcp"), idOrdem}}).isNull();
    // With production the SIF edit is locked and greyed; DBEdit6Exit re-enables it only while
    // vProssuiProducao is false.
    edtSif->setEnabled(!vProssuiProducao);
    pinta(edtSif, vProssuiProducao ? Cor::FaceBotao : Cor::Branco);
    // 7.
    AplicaMetodoCusto();
    // 8. A raw material already weighed in deboning keeps what it is.
    const bool pesada = f && f->existePesagemDesossa(numero(idMateria));
    // When enabling, controls tagged 1 are skipped, so the date, reception, SIF, certificate and
    // traced-item edits keep the state the earlier steps gave them; when disabling, everything
    // goes off, tagged controls included. The quantity edit stays enabled either way.
    HabilitaContainer(pnlContainer, !pesada);
    for (QWidget* w : std::initializer_list<QWidget*>{btnAdicionarLoteAbate, edtLinhaAbate, btnLinhaAbate})
        w->setEnabled(true);
    // 9. The product.
    const bool produto = numero(ValorConfiguracao(QStringLiteral("VERSAO_CONTROLE_ESTOQUE"))) == 1
                         || numero(parametro(QStringLiteral("EXIGE_PRODUTO_MATERIA_PRIMA_OP"))) == 1;
    // Product code, button and description show together when stock control requires products or
    // the line's parameter demands one.
    for (QWidget* w : std::initializer_list<QWidget*>{Label9, edtProduto, btnProduto, txtProduto}) w->setVisible(produto);
    // The focus starts on the first editable field: the product when it shows, otherwise the
    // quantity.
    foca(produto ? static_cast<QWidget*>(edtProduto) : DBEdit1);
    // 10. Exceptions: none for hanging carcasses; a production order reads its labels.
    const bool tendal = ordem(QStringLiteral("ORIGEM")).toString() == QLatin1String("T");
    // Hanging-carcass orders take no leftover or check-weighing exception: both flags are forced
    // to 0 and locked. Other orders unlock them and apply the leftover rule to the loaded value.
    if (!tendal) {
        cbxSobra->setEnabled(true);
        cbxIgnorar->setEnabled(true);
        cbxSobraClick();
    } else {
        define(QStringLiteral("SOBRA"), 0);
        define(QStringLiteral("IGNORA_PESAGEM_CONFERENCIA"), 0);
        cbxSobra->setEnabled(false);
        cbxIgnorar->setEnabled(false);
    }
    // A production order always reads labels, so the label-reading exception is cleared and
    // locked.
    if (ordem(QStringLiteral("OPERACAO")).toString() == QLatin1String("P")) {
        define(QStringLiteral("IGNORA_LEITURA_ETIQUETA"), 0);
        chkLeituraEtiqueta->setEnabled(false);
    } else {
        chkLeituraEtiqueta->setEnabled(true);
    }
    // 11.
    DBTextPecuarista->setVisible(materia().state() == State::Edit && !campo(QStringLiteral("PECUARISTA")).isNull());
    // 12. Slaughter lots listed (lots required on labels) or one lot on the row; the terminals.
    const bool listaLotes = numero(ordem(QStringLiteral("LOTE_ABATE_ETIQUETA"))) != 0;
    // Exactly one way of giving slaughter lots shows: the list tab when the order puts lots on
    // labels, otherwise the single lot on the row.
    pgLoteAbate->setTabVisible(pgLoteAbate->indexOf(TabLoteAbate), listaLotes);
    pnlLoteAbate->setVisible(!listaLotes);
    // Without terminal control the terminal tab is removed for good; a later FormShow finds no
    // index and skips this.
    if (numero(parametro(QStringLiteral("CONTROLA_PRODUCAO_TERMINAL"))) == 0 && pgLoteAbate->indexOf(TabTerminal) >= 0) {
        // For the rest of the dialog's life.
        pgLoteAbate->removeTab(pgLoteAbate->indexOf(TabTerminal));
        TabTerminal->hide();
    }
    // True only while the terminal tab is still in the widget.
    const bool terminais = pgLoteAbate->indexOf(TabTerminal) >= 0;
    // The lot tab is preferred when both show.
    if (listaLotes) pgLoteAbate->setCurrentWidget(TabLoteAbate);
    else if (terminais) pgLoteAbate->setCurrentWidget(TabTerminal);
    const bool listas = listaLotes || terminais;
    pgLoteAbate->setVisible(listas);
    // Example: no lot list and no terminals give the 699-pixel height with the bottom tabs hidden;
    // either one gives 830.
    setFixedSize(kLargura, listas ? kAlturaComListas : kAlturaSemListas);
    if (listaLotes) {
        // Each opening of the lot list starts with no slaughter line filter and an empty line
        // label.
        edtLinhaAbate->setValue(0);
        txtLinhaAbate->clear();
    }
    // 13.
    AbreListas(idMateria);
    pgLoteAbate->update();
    // 14. The process on lines with production stages; the unit where inputs have units.
    pnlProcesso->setVisible(numero(linha(QStringLiteral("POSSUI_ETAPAS_PRODUCAO"))) == 1);
    // The unit is shown only for lines that use units on consumed inputs.
    txtUnidadeMedida->setVisible(numero(linha(QStringLiteral("UTILIZA_UN_MEDIDA_INSUMO_CONS"))) == 1);
    // On lines with stages the focus moves to the process, overriding the product or quantity
    // focus set above.
    if (!pnlProcesso->isHidden()) foca(edtProcesso);
    // 15. Leftover layout and values.
    if (vSobra) {
        // A leftover row hides the process, reception and single-lot panels, forces SOBRA to 1,
        // check weighing ignored to 1 and label reading ignored to 0, and locks all of them.
        // vSobra is read here and by the lot search and exit, and no handler in this class changes
        // it.
        pnlProcesso->hide();
        pnlRecepcaoProduto->hide();
        pnlLoteAbate->hide();
        cbxSobra->show();
        cbxSobra->setEnabled(false);
        define(QStringLiteral("SOBRA"), 1);
        define(QStringLiteral("IGNORA_PESAGEM_CONFERENCIA"), 1);
        define(QStringLiteral("IGNORA_LEITURA_ETIQUETA"), 0);
        gpbExcecao->setEnabled(false);
        cbxIgnorar->setEnabled(false);
        chkLeituraEtiqueta->setEnabled(false);
        // The three boxes are stacked at 18, 36 and 55 to fit in the group with the leftover box
        // shown.
        cbxSobra->move(cbxSobra->x(), 18);
        cbxIgnorar->move(cbxIgnorar->x(), 36);
        chkLeituraEtiqueta->move(chkLeituraEtiqueta->x(), 55);
    } else {
        // A regular row is never a leftover: SOBRA goes to 0, the box hides and the two others
        // move back to 27 and 46.
        define(QStringLiteral("SOBRA"), 0);
        cbxSobra->hide();
        cbxIgnorar->move(cbxIgnorar->x(), 27);
        chkLeituraEtiqueta->move(chkLeituraEtiqueta->x(), 46);
        gpbExcecao->setEnabled(true);
    }
    // 16.
    PGC_Procedencias->setCurrentIndex(0);
    // Reopening discards any ticks kept in the cache, so the list shows the links stored in the
    // database.
    abreProcedencias();
    // The origins tab is shown only when the line validates origins; the reception exit then runs
    // once to set up the reception, SIF, certificate and traced-item edits for the loaded row.
    ValidaProcedencia();
    // 17.
    DBEdit6Exit(DBEdit6);
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::HabilitaContainer(QWidget* container, bool habilita)
{
    // Walks only direct children and recurses into containers, so nested panels and group boxes
    // are reached through their parents.
    for (QObject* o : container->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        // Child windows, such as dialogs parented to a panel, are skipped.
        if (!w || w->isWindow()) continue;
        // Tagged controls keep their state only when enabling; disabling switches them off too.
        if (habilita && ui::tag(w) == 1) continue;
        if (conteiner(w)) {
            HabilitaContainer(w, habilita);
        } else if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QDateEdit*>(w)) {
            w->setEnabled(habilita);
            // Read-only edits keep their colour; editable ones turn white when enabled and take
            // the window colour when disabled.
            if (!somenteLeitura(w)) pinta(w, habilita ? Cor::Branco : Cor::Menu);
        } else if (qobject_cast<QAbstractButton*>(w) || qobject_cast<ui::RadioGroup*>(w)
                   || qobject_cast<ui::DBLookupComboBox*>(w) || qobject_cast<ui::GridView*>(w)) {
            w->setEnabled(habilita);
        }
    }
    // The quantity stays editable and white whatever the container's state, so a weighed row can
    // still have its quantity changed.
    DBEdit1->setEnabled(true);
    pinta(DBEdit1, Cor::Branco);
}

// ---- product -----------------------------------------------------------------------------------------

void TF_ProgramacaoOrdemProducaoDetalheMateria::btnProdutoClick()
{
    // Here a hanging-carcass line is one whose TIPO_PROCESSO is 'T', read from the order's line,
    // which also decides the product list.
    const bool tendal = BuscaCampo(QStringLiteral("OLVEN_PCP.LINHA_PRODUCAO"), QStringLiteral("TIPO_PROCESSO"),
                                   QStringLiteral("ID_LINHA_PRODUCAO"), {}, ordem(QStringLiteral("ID_LINHA_PRODUCAO")))
                            .toString()
                        == QLatin1String("T");
    db::Params params;
    // Wraps the product list in a two-column select, code and description, ordered by code.
    const QString sql = QStringLiteral("/*PRG# 7179*/\nSELECT X.CODIGO_PRODUTO \"Código\", X.DESCRICAO \"Descrição\"\n"
                                       "  FROM (%1) X\n ORDER BY X.CODIGO_PRODUTO")
                            .arg(sqlProdutos(tendal, params));
    // Makes the product edit active first when it can take focus, so the search starts from the
    // field it will fill.
    if (activeControl() != edtProduto && edtProduto->isVisible() && edtProduto->isEnabled())
        setActiveControl(edtProduto);
    db::Variant escolhido;
    F_PesquisaGlobal5->Open(sql, 1, escolhido, {}, pgWordSearch, 3, 2, params);
    // A cancelled search gives NULL and leaves the row unchanged.
    if (escolhido.isNull()) return;
    define(QStringLiteral("CODIGO_PRODUTO"), escolhido.toString());
    // The exit checks the chosen code and fills description and unit, as for a typed one.
    edtProdutoExit(edtProduto);
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::edtProdutoExit(QWidget*)
{
    ui::Translator* tr = siLang_F_ProgramacaoOrdemProducaoDetalheMateria;
    // Spaces around the code are ignored.
    const QString codigo = campo(QStringLiteral("CODIGO_PRODUTO")).asString().trimmed();
    // An empty code clears only the description; the unit keeps its value.
    if (codigo.isEmpty()) {
        define(QStringLiteral("DESCRICAO_PRODUTO"), {});
        return;
    }
    const bool tendal = BuscaCampo(QStringLiteral("OLVEN_PCP.LINHA_PRODUCAO"), QStringLiteral("TIPO_PROCESSO"),
                                   QStringLiteral("ID_LINHA_PRODUCAO"), {}, ordem(QStringLiteral("ID_LINHA_PRODUCAO")))
                            .toString()
                        == QLatin1String("T");
    db::Params params;
    // The same list as the search, narrowed to the typed code, so a product is accepted only if
    // the search would offer it.
    const QString lista = sqlProdutos(tendal, params);
    params.push_back({QStringLiteral("codigo_produto"), codigo});
    const db::Result r = materia().database().exec(
        QStringLiteral("/*PRG# 7179*/\nSELECT X.SEQUENCIAL_PRODUTO, X.DESCRICAO, X.CODIGO_UNIDADE_MEDIDA, UM.DESCRICAO\n"
                       "  FROM (%1) X\n"
                       "  LEFT JOIN OLVEN_MAT.UNIDADE_MEDIDA UM ON UM.CODIGO_UNIDADE_MEDIDA = X.CODIGO_UNIDADE_MEDIDA\n"
                       " WHERE X.CODIGO_PRODUTO = :codigo_produto\n LIMIT 1")
            .arg(lista),
        params);
    // A code outside the list clears the code, description and unit, and refuses with the
    // invalid-product text on hanging-carcass lines and the yield-family text on others; recusa
    // throws, so the reads below always find a row.
    if (r.rowCount() == 0) {
        for (const char* c : {"CODIGO_PRODUTO", "DESCRICAO_PRODUTO", "CODIGO_UNIDADE_MEDIDA", "DESCRICAO_UNIDADE_MEDIDA"})
            define(QString::fromLatin1(c), {});
        recusa(tr->str(tendal ? QStringLiteral("ProdutoInvalido") : QStringLiteral("ProdutoFamilia")),
               ui::MsgType::Error, edtProduto);
    }
    // Column 1 of the result is the description.
    define(QStringLiteral("DESCRICAO_PRODUTO"), r.value(0, 1));
    // The unit comes with a product new to the row.
    const bool outroProduto = materia().state() == State::Edit
                              && !(campo(QStringLiteral("SEQUENCIAL_PRODUTO")).oldValue() == r.value(0, 0));
    // The unit is set on a new row, or on an edited row whose stored SEQUENCIAL_PRODUTO differs
    // from the product found. Example: a stored row with product 10 and a code resolving to 12
    // takes the new unit; a code resolving to 10 keeps the stored one.
    if (materia().state() == State::Insert || outroProduto) {
        define(QStringLiteral("CODIGO_UNIDADE_MEDIDA"), r.value(0, 2));
        define(QStringLiteral("DESCRICAO_UNIDADE_MEDIDA"), r.value(0, 3));
    }
}

// ---- origin and cost method ------------------------------------------------------------------------

void TF_ProgramacaoOrdemProducaoDetalheMateria::b_procedenciaClick()
{
    // The origin edit is made active first, when it can take focus, as for the product.
    if (activeControl() != DBEdit2 && DBEdit2->isVisible() && DBEdit2->isEnabled()) setActiveControl(DBEdit2);
    db::Variant escolhido;
    F_PesquisaGlobal5->Open(QString::fromUtf8(SQL_PROCEDENCIA), 1, escolhido, {}, pgWordSearch, 1, 1);
    if (escolhido.isNull()) return;
    define(QStringLiteral("ID_PROCEDENCIA"), escolhido);
    // The exit applies the new origin's cost method.
    DBEdit2Exit(DBEdit2);
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::DBEdit2Exit(QWidget*)
{
    // Leaving the origin edit only reapplies the cost method; its description is looked up there.
    AplicaMetodoCusto();
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::AplicaMetodoCusto()
{
    const db::Variant procedencia = campo(QStringLiteral("ID_PROCEDENCIA")).value();
    // The description is looked up first, so an unknown or empty origin leaves whatever BuscaCampo
    // returns for it.
    define(QStringLiteral("DESCRICAO_PROCEDENCIA"),
           BuscaCampo(QStringLiteral("OLVEN_PCP.PROCEDENCIA"), QStringLiteral("descricao"),
                      QStringLiteral("id_procedencia"), {}, procedencia));
    // The edit's text decides, not the field: an empty edit clears the origin, clears the
    // slaughter date on a new row without a lot, and closes the valuation query so its text goes
    // blank.
    if (DBEdit2->text().trimmed().isEmpty()) {
        define(QStringLiteral("ID_PROCEDENCIA"), {});
        LimpaDataAbate();
        Q_DescricaoValorizacaoCusto->close();
        return;
    }
    const QString metodo = DescritivoValorizacaoCusto(procedencia);
    // Purchase-valued origins (invoice or weighted average cost) open the slaughter date and the
    // reception.
    if (metodo == kNotaFiscal || metodo == kCustoMedio) {
        AdrockDBDateTimeEdit4->setEnabled(true);
        DBEdit6->setEnabled(true);
        pinta(DBEdit6, Cor::Branco);
        foca(AdrockDBDateTimeEdit4);
    } else if (metodo == kAbateAnterior || metodo == kAbateSelecionado || metodo == kValorizacaoManual) {
        // Slaughter-valued and manual origins open the date and close the reception unless the
        // line demands one; with no reception id the supplier name is cleared, and a new row
        // without a lot loses its date.
        AdrockDBDateTimeEdit4->setEnabled(true);
        // Valued by slaughter: no reception unless the line demands one.
        if (DBEdit6->isEnabled() && numero(ordem(QStringLiteral("OBRIGA_ORDEM_RECEBIMENTO_OP"))) == 0) {
            DBEdit6->setEnabled(false);
            pinta(DBEdit6, Cor::FaceBotao);
        }
        // An empty or zero reception id counts as none.
        if (numero(campo(QStringLiteral("ID_RECEPCAO_PRODUTO")).value()) == 0)
            define(QStringLiteral("NOME_FORNECEDOR"), {});
        LimpaDataAbate();
        foca(AdrockDBDateTimeEdit4);
    }
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::LimpaDataAbate()
{
    // Only a row being inserted without a slaughter lot loses its date; stored rows and rows with
    // a lot keep it.
    if (materia().state() == State::Insert && campo(QStringLiteral("ID_LOTE_ABATE")).isNull())
        define(QStringLiteral("DATA_ABATE"), {});
}

// ---- production lot ----------------------------------------------------------------------------------

void TF_ProgramacaoOrdemProducaoDetalheMateria::b_loteClick()
{
    if (activeControl() != edtLote && edtLote->isVisible() && edtLote->isEnabled()) setActiveControl(edtLote);
    db::Variant escolhido;
    // A leftover row lists only the company's lots marked as production leftovers; others list
    // every lot of the operation.
    F_PesquisaGlobal5->Open(QString::fromUtf8(SQL_LOTES).arg(vSobra ? QStringLiteral("\n   AND COALESCE(SOBRA_PRODUCAO, 0) = 1")
                                                                   : QString()),
                            1, escolhido, {}, pgWordSearch, 3, 2,
                            {{QStringLiteral("codigo_empresa"), ordem(QStringLiteral("CODIGO_EMPRESA"))},
                             {QStringLiteral("operacao"), operacaoLote()}});
    if (escolhido.isNull()) return;
    define(QStringLiteral("NUMERO_LOTE_PRODUCAO"), escolhido);
    // The exit checks the chosen lot as it would a typed one.
    edtLoteExit(edtLote);
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::edtLoteExit(QWidget*)
{
    const db::Variant numeroLote = campo(QStringLiteral("NUMERO_LOTE_PRODUCAO")).value();
    // An empty or zero lot number clears the description and the lot parameter id.
    if (numero(numeroLote) == 0) {
        define(QStringLiteral("DESCRICAO_LOTE"), {});
        define(QStringLiteral("ID_PARAMETRO_LOTE"), {});
        return;
    }
    TF_ProgramacaoOrdemProducaoDetalhe* f = detalhe();
    // Without the detail dialog the lot is not checked and the row keeps its values.
    if (!f) return;
    // Reuses the items tab's lot query with company, lot number, operation and the leftover flag,
    // so both screens accept the same lots.
    db::Query* q = f->TabItensProduzir->Q_Lote;
    q->close();
    q->paramByName(QStringLiteral("codigo_empresa")).setValue(ordem(QStringLiteral("CODIGO_EMPRESA")));
    q->paramByName(QStringLiteral("numero_lote")).setValue(numeroLote);
    q->paramByName(QStringLiteral("operacao")).setValue(operacaoLote());
    q->paramByName(QStringLiteral("sobra")).setValue(vSobra ? 1 : 0);
    q->open();
    // An unknown lot clears all three lot fields and refuses with focus back on the lot edit.
    if (q->isEmpty()) {
        for (const char* c : {"DESCRICAO_LOTE", "ID_PARAMETRO_LOTE", "NUMERO_LOTE_PRODUCAO"})
            define(QString::fromLatin1(c), {});
        recusa(siLang_F_ProgramacaoOrdemProducaoDetalheMateria->str(QStringLiteral("LoteNaoCadastrado")),
               ui::MsgType::Warning, edtLote);
    }
    // The description and parameter id come from the row the lot query found.
    define(QStringLiteral("DESCRICAO_LOTE"), q->fieldByName(QStringLiteral("DESCRICAO")).value());
    define(QStringLiteral("ID_PARAMETRO_LOTE"), q->fieldByName(QStringLiteral("ID_PARAMETRO_LOTE")).value());
}

// ---- reception -----------------------------------------------------------------------------------------

void TF_ProgramacaoOrdemProducaoDetalheMateria::b_pesquisarecepcaoClick()
{
    // F3 in the reception edit reaches this even while the edit is disabled, so a disabled edit
    // stops the search silently.
    if (!DBEdit6->isEnabled()) throw ui::Abort();
    // %1 is the sanitary-body expression and %2 the FROM and company WHERE; a certificate type T
    // with number N shows as 'T - N', otherwise just the number.
    const QString sql =
        QStringLiteral("/*PRG# 7179*/\n"
                       "SELECT R.ID_RECEPCAO_PRODUTO \"Recepção Produto\", E.CODIGO_ENTIDADE \"Fornecedor\",\n"
                       "       E.NOME \"Razão Social\", R.DATA_RECEPCAO \"Data Recepção\", R.NOTA_ENTRADA \"Nota Entrada\",\n"
                       "       PC.CODIGO_PECUARISTA \"Código Pecuarista\", PC.NOME \"Pecuarista\",\n"
                       "       %1 \"Orgão Sanitário\",\n"
                       "       CASE WHEN R.TIPO_CERTIFICADO IS NOT NULL THEN concat(R.TIPO_CERTIFICADO, ' - ', "
                       "R.CERTIFICADO_SANITARIO)\n"
                       "            ELSE R.CERTIFICADO_SANITARIO END \"Certificado\"%2\n"
                       " ORDER BY R.DATA_RECEPCAO DESC, R.ID_RECEPCAO_PRODUTO DESC")
            .arg(QString::fromLatin1(SQL_ORGAO_SANITARIO), QString::fromUtf8(SQL_RECEPCAO_ORIGEM));
    if (activeControl() != DBEdit6) setActiveControl(DBEdit6);
    db::Variant escolhido;
    // Only receptions of the order's company are offered.
    F_PesquisaGlobal5->Open(sql, 1, escolhido, {}, pgWordSearch, 3, 3,
                            {{QStringLiteral("codigo_empresa"), ordem(QStringLiteral("CODIGO_EMPRESA"))}});
    if (escolhido.isNull()) return;
    define(QStringLiteral("ID_RECEPCAO_PRODUTO"), escolhido);
    // The exit checks the reception and fills supplier, rancher, SIF and certificate.
    DBEdit6Exit(DBEdit6);
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::DBEdit6Exit(QWidget*)
{
    ui::Translator* tr = siLang_F_ProgramacaoOrdemProducaoDetalheMateria;
    // Switches the traced-item edit and its button together and paints the edit to match.
    auto rastreamento = [this](bool habilitado) {
        edtRastreamento->setEnabled(habilitado);
        btnRastreamento->setEnabled(habilitado);
        pinta(edtRastreamento, habilitado ? Cor::Branco : Cor::FaceBotao);
    };
    const db::Variant recepcao = campo(QStringLiteral("ID_RECEPCAO_PRODUTO")).value();
    // No reception, or 0: supplier, rancher and certificate number are cleared, the SIF reopens
    // unless the order produced, both labels go back to their standard captions, and traced items
    // are switched off.
    if (!informado(recepcao)) {
        for (const char* c : {"NOME_FORNECEDOR", "PECUARISTA_GRID", "NUMERO_CERTIFICADO"}) define(QString::fromLatin1(c), {});
        DBTextPecuarista->hide();
        if (!vProssuiProducao) {
            edtSif->setEnabled(true);
            pinta(edtSif, Cor::Janela);
        }
        mostraTipoCertificado({});
        mostraSif({});
        HabilitaRecepcaoCertificado(false);
        rastreamento(false);
        grbProdutoRastreado->hide();
        return;
    }

    // The valor(n) indexes below follow this column order: 0 supplier, 1 rancher code, 2 rancher
    // text, 3 rancher name, 4 certificate type, 5 sanitary body, 6 SIF, 7 certificate, 8
    // traceability type, 9 traced items flag. Example for column 2: code 15 and name A give '15 -
    // A'; no code gives the name alone. The company filter makes a reception of another company
    // read as not found.
    const db::Result r = materia().database().exec(
        QStringLiteral("/*PRG# 7179*/\n"
                       "SELECT E.NOME, PC.CODIGO_PECUARISTA TESTE,\n"
                       "       CASE WHEN PC.CODIGO_PECUARISTA IS NOT NULL THEN concat(PC.CODIGO_PECUARISTA, ' - ', PC.NOME)\n"
                       "            ELSE PC.NOME END PECUARISTA,\n"
                       "       PC.NOME PECUARISTA_GRID, R.TIPO_CERTIFICADO, %1 ORGAO_SANITARIO, F.SIF,\n"
                       "       R.CERTIFICADO_SANITARIO, R.TIPO_RASTREABILIDADE,\n"
                       "       CASE WHEN EXISTS (SELECT 1 FROM OLVEN_PCP.RECEPCAO_ITEM_RASTREADO I\n"
                       "                          WHERE I.ID_RECEPCAO_PRODUTO = R.ID_RECEPCAO_PRODUTO) THEN 1 ELSE 0 END\n"
                       "         POSSUI_RASTREABILIDADE%2\n"
                       "   AND R.ID_RECEPCAO_PRODUTO = :id_recepcao_produto")
            .arg(QString::fromLatin1(SQL_ORGAO_SANITARIO), QString::fromUtf8(SQL_RECEPCAO_ORIGEM)),
        {{QStringLiteral("codigo_empresa"), ordem(QStringLiteral("CODIGO_EMPRESA"))},
         {QStringLiteral("id_recepcao_produto"), recepcao}});
    // 1. An unknown reception is told; the row then reads as one without supplier.
    const bool achou = r.rowCount() > 0;
    // For a reception not found every value reads as NULL, so the steps below treat the row as one
    // without supplier.
    auto valor = [&](int coluna) { return achou ? r.value(0, coluna) : db::Variant(); };
    // An unknown reception is told, not refused: the typed id stays in the row and nothing is
    // thrown.
    if (!achou) {
        ui::MessageBox(tr->str(QStringLiteral("RecepcaoNaoCadastrada")), tr->str(QStringLiteral("Atencao")),
                       ui::MsgType::Warning);
        define(QStringLiteral("NOME_FORNECEDOR"), {});
        define(QStringLiteral("PECUARISTA_GRID"), {});
        DBTextPecuarista->hide();
    }
    // The rancher shows only when the rancher has a code, since this reads the code column.
    const QString rancher = valor(1).toString();
    const QString tipoCertificado = valor(4).toString();
    const QString orgao = valor(5).toString();
    // 2.
    define(QStringLiteral("NOME_FORNECEDOR"), valor(0));
    define(QStringLiteral("PECUARISTA"), valor(2));
    define(QStringLiteral("PECUARISTA_GRID"), valor(3));
    // A SIF already on the row is kept; the supplier's SIF fills it only when it is empty.
    if (campo(QStringLiteral("SIF")).value().isNullOrEmpty()) define(QStringLiteral("SIF"), valor(6));
    // 3. Traced: of finished-product traceability with traced items.
    const bool rastreada = valor(8).toString() == QLatin1String("P") && numero(valor(9)) == 1;
    // Step 6 switches the traced-item edit off again for any untraced reception, so after both
    // steps it is enabled only for a traced one; what this step leaves in force is the SIF label
    // and whether edtSif is enabled.
    if (!rastreada && orgao.isEmpty()) {
        mostraSif({});
        if (!vProssuiProducao) {
            edtSif->setEnabled(true);
            pinta(edtSif, Cor::Janela);
        }
        rastreamento(false);
        define(QStringLiteral("ID_RECEPCAO_ITEM_RASTREADO"), {});
        edtRastreamentoExit(edtRastreamento);
    } else {
        // The label shows the supplier's sanitary body and the SIF is locked.
        mostraSif(orgao);
        edtSif->setEnabled(false);
        pinta(edtSif, Cor::FaceBotao);
        rastreamento(true);
    }
    // 4. The certificate the reception brought.
    if (!tipoCertificado.isEmpty() && !rastreada) {
        // An untraced reception with a certificate type shows the type as the label, copies its
        // certificate number and locks the number edit; otherwise the label is the standard one
        // and the number edit follows the parameters.
        mostraTipoCertificado(tipoCertificado);
        define(QStringLiteral("NUMERO_CERTIFICADO"), valor(7));
        HabilitaRecepcaoCertificado(true);
    } else {
        mostraTipoCertificado({});
        HabilitaRecepcaoCertificado(false);
    }
    // 5.
    DBTextPecuarista->setVisible(!rancher.isEmpty());
    // The traced-product box shows only for a traced reception.
    grbProdutoRastreado->setVisible(rastreada);
    // 6. A traced reception's SIF and document come from its traced item.
    if (!rastreada) {
        // Untraced: SIF and certificate are typed, so both turn editable and the traced item is
        // cleared.
        for (ui::DBEdit* e : {edtSif, edtNumeroCertificado}) {
            e->setReadOnly(false);
            pinta(e, Cor::Janela);
        }
        rastreamento(false);
        define(QStringLiteral("ID_RECEPCAO_ITEM_RASTREADO"), {});
        edtRastreamentoExit(edtRastreamento);
    } else {
        // Traced: SIF and certificate come from the traced item, so both are made read-only.
        for (ui::DBEdit* e : {edtSif, edtNumeroCertificado}) {
            e->setReadOnly(true);
            pinta(e, Cor::FaceBotao);
        }
        rastreamento(true);
    }
    // 7.
    edtRastreamentoExit(edtRastreamento);
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::HabilitaRecepcaoCertificado(bool certificado)
{
    // Receptions are tied to certificates only when both parameters read 1.
    const bool relaciona = numero(parametro(QStringLiteral("RELACIONA_RECEPCAO_COM_OP"))) == 1
                           && numero(parametro(QStringLiteral("CERTIFICADO_RECEPCAO_ETIQUETA"))) == 1;
    // The reception edit is opened from these parameters and the line's demand alone, so it can
    // come back on after AplicaMetodoCusto closed it for a slaughter method.
    const bool recepcao = relaciona || numero(ordem(QStringLiteral("OBRIGA_ORDEM_RECEBIMENTO_OP"))) == 1;
    DBEdit6->setEnabled(recepcao);
    b_pesquisarecepcao->setEnabled(recepcao);
    pinta(DBEdit6, recepcao ? Cor::Branco : Cor::FaceBotao);
    // Example: with receptions tied to certificates, a reception that brought a certificate locks
    // the number edit (true gives false), while no such certificate leaves it open for typing.
    const bool numeroCertificado = !certificado && relaciona;
    edtNumeroCertificado->setEnabled(numeroCertificado);
    pinta(edtNumeroCertificado, numeroCertificado ? Cor::Branco : Cor::FaceBotao);
}

// ---- traced item -------------------------------------------------------------------------------------

void TF_ProgramacaoOrdemProducaoDetalheMateria::btnRastreamentoClick()
{
    ui::Translator* tr = siLang_F_ProgramacaoOrdemProducaoDetalheMateria;
    const QString produto = campo(QStringLiteral("CODIGO_PRODUTO")).asString().trimmed();
    // Items are listed per product, so the product must be given first; no focus is moved.
    if (produto.isEmpty()) recusa(tr->str(QStringLiteral("InformeProdutoBotao")), ui::MsgType::Warning);
    // The reception's items of the product with weight left.
    const QString sql = QStringLiteral(
                            "SELECT X.\"ID Rastreamento\", X.\"Produto\", X.\"Descrição\", X.\"SIF\", X.\"Tipo Doc\",\n"
                            "       X.\"Documento\", X.\"Data Produção\", X.\"Data Validade\", X.\"Lote\",\n"
                            "       to_char(X.\"Saldo\", 'FM999999999999.00') \"Saldo\"\n"
                            "  FROM (%1) X\n"
                            " WHERE X.\"Saldo\" > 0\n"
                            " ORDER BY X.\"ID Rastreamento\"")
                            .arg(TAbaMateriaPrima::SqlRastreamento(
                                QStringLiteral("I.ID_RECEPCAO_PRODUTO = :id_recepcao_produto AND P.CODIGO_PRODUTO = "
                                               ":codigo_produto")));
    // The inner select lists the reception's traced items of the product; only those with balance
    // above zero are offered, the balance shown with two decimals.
    db::Variant escolhido;
    F_PesquisaGlobal5->Open(sql, 1, escolhido, {}, pgWordSearch, 3, 2,
                            {{QStringLiteral("id_recepcao_produto"), campo(QStringLiteral("ID_RECEPCAO_PRODUTO")).value()},
                             {QStringLiteral("codigo_produto"), produto}});
    if (escolhido.isNull()) return;
    define(QStringLiteral("ID_RECEPCAO_ITEM_RASTREADO"), escolhido);
    // The exit copies the chosen item's SIF, document and details into the row.
    edtRastreamentoExit(edtRastreamento);
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::edtRastreamentoExit(QWidget*)
{
    ui::Translator* tr = siLang_F_ProgramacaoOrdemProducaoDetalheMateria;
    // The traced item's fields; the document too when it came from an item looked for.
    auto limpa = [this](bool documento) {
        for (const char* c : {"CODIGO_PRODUTO_RASTREADO", "DESCRICAO_PRODUTO_RASTREADO", "SIF_RASTREADO",
                              "DATA_PRODUCAO_RASTREADO", "DATA_VALIDADE_RASTREADO", "LOTE_RASTREADO"})
            define(QString::fromLatin1(c), {});
        // The certificate number is cleared only when it came from an item looked up and not
        // found.
        if (documento) define(QStringLiteral("NUMERO_CERTIFICADO"), {});
    };
    // An empty or zero item id counts as none.
    const db::Variant item = campo(QStringLiteral("ID_RECEPCAO_ITEM_RASTREADO")).value();
    // Without a traced item the certificate number is the reception's (or typed): it stays.
    if (!informado(item)) {
        limpa(false);
        return;
    }
    const QString produto = campo(QStringLiteral("CODIGO_PRODUTO")).asString().trimmed();
    // The item is matched against the product, so the product must be given.
    if (produto.isEmpty()) recusa(tr->str(QStringLiteral("InformeProduto")), ui::MsgType::Warning);
    // The item must exist under this id and belong to the row's product.
    const db::Result r = materia().database().exec(
        QString::fromUtf8(SQL_ITEM_RASTREADO),
        {{QStringLiteral("id_recepcao_item_rastreado"), item}, {QStringLiteral("codigo_produto"), produto}});
    // Not found: the traced fields and the certificate number are cleared and an error is shown,
    // but nothing is thrown and the typed id stays.
    if (r.rowCount() == 0) {
        limpa(true);
        ui::MessageDlg(tr->str(QStringLiteral("RastreamentoNaoEncontrado")), ui::MsgType::Error);
        return;
    }
    // Column 3 is the item's SIF and column 4 its document, or the reception's certificate when
    // the item has none; columns 1, 2, 7, 5 and 6 are product code, description, lot, production
    // and expiry dates.
    define(QStringLiteral("SIF"), r.value(0, 3));
    define(QStringLiteral("NUMERO_CERTIFICADO"), r.value(0, 4));
    define(QStringLiteral("CODIGO_PRODUTO_RASTREADO"), r.value(0, 1));
    define(QStringLiteral("DESCRICAO_PRODUTO_RASTREADO"), r.value(0, 2));
    define(QStringLiteral("LOTE_RASTREADO"), r.value(0, 7));
    define(QStringLiteral("DATA_PRODUCAO_RASTREADO"), r.value(0, 5));
    define(QStringLiteral("DATA_VALIDADE_RASTREADO"), r.value(0, 6));
}

// ---- one slaughter lot ----------------------------------------------------------------------------------

void TF_ProgramacaoOrdemProducaoDetalheMateria::b_linhaProducaoAbateClick()
{
    // The line edit is made active first, when it can take focus.
    if (activeControl() != DBEditLinhaProducaoAbate && DBEditLinhaProducaoAbate->isVisible()
        && DBEditLinhaProducaoAbate->isEnabled())
        setActiveControl(DBEditLinhaProducaoAbate);
    db::Variant escolhido;
    F_PesquisaGlobal5->Open(QString::fromUtf8(SQL_LINHAS_ABATE), 1, escolhido, {}, pgWordSearch, 3, 2);
    if (escolhido.isNull()) return;
    // The chosen line is written as text, as a typed one would be.
    define(QStringLiteral("ID_LINHA_PRODUCAO_ABATE"), escolhido.toString());
    DBEditLinhaProducaoAbateExit(DBEditLinhaProducaoAbate);
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::DBEditLinhaProducaoAbateExit(QWidget*)
{
    const db::Variant linhaAbate = campo(QStringLiteral("ID_LINHA_PRODUCAO_ABATE")).value();
    // An empty line clears its description.
    if (linhaAbate.isNullOrEmpty()) {
        define(QStringLiteral("DESCRICAO_LINHA_PRODUCAO_ABATE"), {});
        return;
    }
    // The description is looked up only among slaughter lines, type 'M'.
    const db::Variant descricao = BuscaCampo(QStringLiteral("olven_pcp.linha_producao"), QStringLiteral("descricao"),
                                             QStringLiteral("id_linha_producao"), QStringLiteral("tipo_processo = 'M'"),
                                             linhaAbate);
    // An unknown line leaves the description shown.
    if (!descricao.isNull()) define(QStringLiteral("DESCRICAO_LINHA_PRODUCAO_ABATE"), descricao);
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::b_loteAbateClick()
{
    ui::Translator* tr = siLang_F_ProgramacaoOrdemProducaoDetalheMateria;
    const db::Variant data = campo(QStringLiteral("DATA_ABATE")).value();
    const db::Variant linhaAbate = campo(QStringLiteral("ID_LINHA_PRODUCAO_ABATE")).value();
    // The lot search needs both the slaughter date and the line; each missing one refuses before
    // the search opens.
    if (data.isNull()) recusa(tr->str(QStringLiteral("InformeDataAbate")), ui::MsgType::Warning);
    if (linhaAbate.isNullOrEmpty()) recusa(tr->str(QStringLiteral("InformeLinhaAbate")), ui::MsgType::Warning);
    // The supplier code is padded to ten digits: code 42 and name N show as '0000000042-N'; the
    // origin shows as code and description when the lot has one.
    const QString sql =
        QStringLiteral("/*PRG# 7179*/\n"
                       "SELECT L.NUMERO_LOTE \"Nr Lote\",\n"
                       "       concat(lpad(CAST(E.CODIGO_ENTIDADE AS text), 10, '0'), '-', E.NOME) \"Fornecedor\",\n"
                       "       CASE WHEN D.ID_DESTINO_ABATE IS NOT NULL THEN concat(D.SIGLA, '-', D.DESCRICAO) END "
                       "\"Procedência\"%1\n"
                       " ORDER BY L.DATA_ABATE DESC, L.NUMERO_LOTE DESC")
            .arg(QString::fromUtf8(SQL_LOTES_ABATE_DO_DIA));
    if (activeControl() != DBEditLoteAbate && DBEditLoteAbate->isVisible() && DBEditLoteAbate->isEnabled())
        setActiveControl(DBEditLoteAbate);
    db::Variant escolhido;
    F_PesquisaGlobal5->Open(sql, 1, escolhido, {}, pgWordSearch, 1, 1,
                            {{QStringLiteral("id_linha_producao_abate"), linhaAbate}, {QStringLiteral("data_abate"), data}});
    if (escolhido.isNull()) return;
    // The lot number is written as a number, not as the text the search returns.
    define(QStringLiteral("NUMERO_LOTE"), escolhido.toDouble());
    DBEditLoteAbateExit(DBEditLoteAbate);
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::DBEditLoteAbateExit(QWidget*)
{
    ui::Translator* tr = siLang_F_ProgramacaoOrdemProducaoDetalheMateria;
    const db::Variant lote = campo(QStringLiteral("NUMERO_LOTE")).value();
    // An empty lot clears its description.
    if (lote.isNullOrEmpty()) {
        define(QStringLiteral("DESCRICAO_LOTE_ABATE"), {});
        return;
    }
    const db::Variant data = campo(QStringLiteral("DATA_ABATE")).value();
    const db::Variant linhaAbate = campo(QStringLiteral("ID_LINHA_PRODUCAO_ABATE")).value();
    // Told, not refused: the row's checks refuse a lot without date when it is stored.
    if (data.isNull()) {
        ui::MessageDlg(tr->str(QStringLiteral("InformeDataAbate")), ui::MsgType::Warning);
        return;
    }
    if (linhaAbate.isNullOrEmpty()) {
        ui::MessageDlg(tr->str(QStringLiteral("InformeLinhaAbate")), ui::MsgType::Warning);
        return;
    }
    // Takes the newest lot of that number among the line's lots slaughtered on the row's date.
    const db::Variant descricao = materia().database().scalar(
        QStringLiteral("/*PRG# 7179*/\n"
                       "SELECT concat(' Fornecedor: ', E.CODIGO_ENTIDADE, '-', E.NOME,\n"
                       "              CASE WHEN D.ID_DESTINO_ABATE IS NOT NULL THEN concat('Procedência: ', D.SIGLA) END)%1\n"
                       "   AND L.NUMERO_LOTE = :numero_lote\n"
                       " ORDER BY L.DATA_ABATE DESC\n LIMIT 1")
            .arg(QString::fromUtf8(SQL_LOTES_ABATE_DO_DIA)),
        {{QStringLiteral("id_linha_producao_abate"), linhaAbate},
         {QStringLiteral("data_abate"), data},
         {QStringLiteral("numero_lote"), lote}});
    define(QStringLiteral("DESCRICAO_LOTE_ABATE"), descricao);
}

// ---- slaughter-lot list ----------------------------------------------------------------------------------

void TF_ProgramacaoOrdemProducaoDetalheMateria::btnLinhaAbateClick()
{
    // The filter line is picked from the slaughter lines, the same list the row's line uses.
    db::Variant escolhido;
    F_PesquisaGlobal5->Open(QString::fromUtf8(SQL_LINHAS_ABATE), 1, escolhido, {}, pgWordSearch, 3, 2);
    if (escolhido.isNull()) return;
    edtLinhaAbate->setValue(escolhido.toDouble());
    edtLinhaAbateExit(edtLinhaAbate);
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::edtLinhaAbateExit(QWidget*)
{
    const double linhaAbate = edtLinhaAbate->value();
    if (linhaAbate == 0) {
        txtLinhaAbate->clear();
        return;
    }
    // The description is looked up only among slaughter lines, type 'M'.
    txtLinhaAbate->setText(BuscaCampo(QStringLiteral("olven_pcp.linha_producao"), QStringLiteral("descricao"),
                                      QStringLiteral("id_linha_producao"), QStringLiteral("tipo_processo = 'M'"),
                                      linhaAbate)
                               .toString());
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::gravaLinha()
{
    // A row with pending changes is saved through the dialog's save; Altera then reopens it for
    // editing, so the list links added next hang on the saved row.
    const State s = materia().state();
    if (s == State::Insert || s == State::Edit) Grava();
    Altera();
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::executaLista(const QString& sql, const db::Params& params)
{
    // The statement is run and the connection committed at once, so each link stands on its own.
    db::Database& d = materia().database();
    d.exec(sql, params);
    d.commit();
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::btnAdicionarLoteAbateClick()
{
    ui::Translator* tr = siLang_F_ProgramacaoOrdemProducaoDetalheMateria;
    // Lots are picked for one slaughter line and the row's slaughter date; missing either refuses
    // with focus on the edit to fill.
    const double linhaAbate = edtLinhaAbate->value();
    if (linhaAbate == 0) recusa(tr->str(QStringLiteral("LinhaAbateLotes")), ui::MsgType::Warning, edtLinhaAbate);
    const db::Variant data = campo(QStringLiteral("DATA_ABATE")).value();
    if (data.isNull()) recusa(tr->str(QStringLiteral("DataAbateLotes")), ui::MsgType::Warning, AdrockDBDateTimeEdit4);
    // The row is saved before the search opens, so its id exists for the links.
    gravaLinha();
    TF_PesquisaMultiplaSelecao5 pesquisa(this);
    // Returns the chosen lot ids as text, or nothing when cancelled.
    const std::optional<QStringList> lotes = pesquisa.Open(
        QStringLiteral("/*PRG# 7179*/\n"
                       "SELECT L.ID_LOTE_ABATE \"Código\", L.NUMERO_LOTE \"Número Lote\", L.SEQUENCIA \"Sequência\"%1\n"
                       " ORDER BY L.DATA_ABATE DESC, L.ID_LOTE_ABATE DESC")
            .arg(QString::fromUtf8(SQL_LOTES_ABATE_DO_DIA)),
        1, {}, pgWordSearchMultiplaSelecao, 3, 2,
        {{QStringLiteral("id_linha_producao_abate"), linhaAbate}, {QStringLiteral("data_abate"), data}});
    if (!lotes) return;
    // The id is read after the save, so a new row links with the id it just received.
    const db::Variant idMateria = campo(QStringLiteral("ID_ORDEM_PRODUCAO")).value();
    try {
        // Each link committed by itself: a failure keeps those already made.
        for (const QString& lote : *lotes)
            executaLista(QString::fromUtf8(SQL_INSERE_LOTE), {{QStringLiteral("id_ordem_producao"), idMateria},
                                                              {QStringLiteral("id_linha_producao_abate"), linhaAbate},
                                                              {QStringLiteral("id_lote_abate"), lote}});
    } catch (...) {
        // On failure the lists are reopened inside ui::guard to show what was committed, and the
        // first error is then passed on.
        ui::guard([&] { AbreListas(idMateria); });
        throw;
    }
    AbreListas(idMateria);
}

bool TF_ProgramacaoOrdemProducaoDetalheMateria::PodeExcluirLoteAbate(const db::Variant& idTabelaPcp,
                                                                   const db::Variant& idLoteAbate)
{
    // Any result row means labels were produced with this lot in the order; the user is warned and
    // false comes back.
    const bool produzido = !materia()
                                .database()
                                .scalar(QString::fromUtf8(SQL_PODE_EXCLUIR_LOTE),
                                        {{QStringLiteral("id_tabela_pcp"), idTabelaPcp},
                                         {QStringLiteral("id_lote_abate"), idLoteAbate}})
                                .isNull();
    if (produzido)
        ui::MessageDlg(siLang_F_ProgramacaoOrdemProducaoDetalheMateria->str(QStringLiteral("LoteComEtiquetas")),
                       ui::MsgType::Warning);
    return !produzido;
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::btnExcluiLoteAbateClick()
{
    // Nothing to delete when the list is closed or empty.
    if (!Q_LoteAbate->active() || Q_LoteAbate->isEmpty()) return;
    if (ui::MessageDlg(siLang_F_ProgramacaoOrdemProducaoDetalheMateria->str(QStringLiteral("ExcluiSelecionados")),
                       ui::MsgType::Confirmation, ui::Button::Yes | ui::Button::No)
        != ui::mrYes)
        return;
    // A lot with labels produced in this order stays linked.
    if (!PodeExcluirLoteAbate(ordem(QStringLiteral("ID_TABELA_PCP")),
                              Q_LoteAbate->fieldByName(QStringLiteral("ID_LOTE_ABATE")).value()))
        return;
    // Deletes the link under the grid's cursor and commits it.
    executaLista(QStringLiteral("/*PRG# 7179*/\nDELETE FROM OLVEN_PCP.ORDEM_PRODUCAO_LOTE\n"
                                " WHERE ID_ORDEM_PRODUCAO_LOTE = :id_ordem_producao_lote"),
                 {{QStringLiteral("id_ordem_producao_lote"),
                   Q_LoteAbate->fieldByName(QStringLiteral("ID_ORDEM_PRODUCAO_LOTE")).value()}});
    AbreListas(campo(QStringLiteral("ID_ORDEM_PRODUCAO")).value());
}

// ---- terminals -----------------------------------------------------------------------------------------

void TF_ProgramacaoOrdemProducaoDetalheMateria::btnAdicionarTerminalClick()
{
    // The row is saved first, as for lots, so its id exists for the links.
    gravaLinha();
    TF_PesquisaMultiplaSelecao5 pesquisa(this);
    const std::optional<QStringList> terminais =
        pesquisa.Open(QString::fromUtf8(SQL_TERMINAIS), 1, {}, pgWordSearchMultiplaSelecao, 3, 2);
    if (!terminais) return;
    // The id is read after the save.
    const db::Variant idMateria = campo(QStringLiteral("ID_ORDEM_PRODUCAO")).value();
    try {
        for (const QString& terminal : *terminais)
            executaLista(QString::fromUtf8(SQL_INSERE_TERMINAL), {{QStringLiteral("id_ordem_producao"), idMateria},
                                                                  {QStringLiteral("id_parametro_balanca"), terminal}});
    } catch (...) {
        // On failure the lists show what was committed before the error is passed on.
        ui::guard([&] { AbreListas(idMateria); });
        throw;
    }
    AbreListas(idMateria);
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::btnExcluirTerminalClick()
{
    // Nothing to delete when the list is closed or empty.
    if (!Q_Terminal->active() || Q_Terminal->isEmpty()) return;
    if (ui::MessageDlg(siLang_F_ProgramacaoOrdemProducaoDetalheMateria->str(QStringLiteral("ExcluiSelecionados")),
                       ui::MsgType::Confirmation, ui::Button::Yes | ui::Button::No)
        != ui::mrYes)
        return;
    // Deletes the terminal link under the cursor; terminals are not checked for use as lots are.
    executaLista(QStringLiteral("/*PRG# 7179*/\nDELETE FROM OLVEN_PCP.ORDEM_PRODUCAO_TERMINAL\n"
                                " WHERE ID_ORDEM_PRODUCAO_TERMINAL = :id_ordem_producao_terminal"),
                 {{QStringLiteral("id_ordem_producao_terminal"),
                   Q_Terminal->fieldByName(QStringLiteral("ID_ORDEM_PRODUCAO_TERMINAL")).value()}});
    AbreListas(campo(QStringLiteral("ID_ORDEM_PRODUCAO")).value());
}

// ---- allowed origins ------------------------------------------------------------------------------------

void TF_ProgramacaoOrdemProducaoDetalheMateria::abreProcedencias()
{
    // Closing and reopening drops the cached ticks and reads the links stored for the row.
    Q_Procedencias->close();
    Q_Procedencias->paramByName(QStringLiteral("ID_ORDEM_PRODUCAO")).setValue(campo(QStringLiteral("ID_ORDEM_PRODUCAO")).value());
    Q_Procedencias->open();
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::ValidaProcedencia()
{
    const db::Variant valida = BuscaCampo(QStringLiteral("OLVEN_PCP.LINHA_PRODUCAO"),
                                          QStringLiteral("ATIVAR_VALIDACAO_PROCEDENCIA"),
                                          QStringLiteral("ID_LINHA_PRODUCAO"), {}, ordem(QStringLiteral("ID_LINHA_PRODUCAO")));
    // The origins tab shows only when the order's line turns origin validation on; the exception
    // tab always shows.
    PGC_Procedencias->setTabVisible(PGC_Procedencias->indexOf(TBS_Procedencias), numero(valida) == 1);
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::postaLinha()
{
    db::Query& q = materia();
    // Only a row being inserted or edited is saved.
    if (q.state() != State::Insert && q.state() != State::Edit) return;
    q.post();
    if (q.cachedUpdates()) q.applyUpdates();
    // Stored now: the dialog's save does not write it again.
    q.commitUpdates();
    // The row goes back into editing, so the dialog keeps working on it.
    q.edit();
}

db::Variant TF_ProgramacaoOrdemProducaoDetalheMateria::InsereProcedencia(const db::Variant& idDestinoAbate,
                                                                        const db::Variant& idOrdemProducao)
{
    // The row is saved before linking, so the link refers to a stored row.
    postaLinha();
    db::Query* q = Q_InsereProcedencias;
    q->close();
    q->paramByName(QStringLiteral("ID_ORDEM_PRODUCAO")).setValue(idOrdemProducao);
    q->paramByName(QStringLiteral("ID_DESTINO_ABATE")).setValue(idDestinoAbate);
    // Opening runs the insert and exposes the RETURNING id as a field.
    q->open();
    const db::Variant id = q->fieldByName(QStringLiteral("ID_ORDEM_PRODUCAO_PROCEDENCIA")).value();
    q->close();
    // Committed at once, as each link is.
    q->database().commit();
    return id;
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::ExcluiProcedencia(const db::Variant& idOrdemProducaoProcedencia)
{
    // The row is saved first, as for an insert.
    postaLinha();
    db::Query* q = Q_DeletaProcedencias;
    q->paramByName(QStringLiteral("ID")).setValue(idOrdemProducaoProcedencia);
    q->execSql();
    q->database().commit();
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::marcaLocal(const db::Variant& selecionado, const db::Variant& idLigacao)
{
    // Sets marcando_ for this call and clears it on leaving, also when post throws, so the
    // afterPost handler skips these posts.
    struct Marcando {
        bool& flag;
        explicit Marcando(bool& f) : flag(f) { flag = true; }
        ~Marcando() { flag = false; }
    } marcando(marcando_);
    // The tick and link id are changed in the cached list only; nothing is written to the database
    // here.
    Q_Procedencias->edit();
    Q_Procedencias->fieldByName(QStringLiteral("SELECIONADO")).setValue(selecionado);
    Q_Procedencias->fieldByName(QStringLiteral("ID_ORDEM_PRODUCAO_PROCEDENCIA")).setValue(idLigacao);
    Q_Procedencias->post();
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::CXG_ProcedenciasDBTableViewSelecionadoPropertiesEditValueChanged()
{
    db::Query* q = Q_Procedencias;
    // The tick just posted by the user, and the link id the row held before it.
    const db::Variant selecionado = q->fieldByName(QStringLiteral("SELECIONADO")).value();
    const db::Variant ligacao = q->fieldByName(QStringLiteral("ID_ORDEM_PRODUCAO_PROCEDENCIA")).value();
    try {
        // The row keeps the new link's id, so that unticking it again removes that link.
        if (numero(selecionado) == 1)
            marcaLocal(1, InsereProcedencia(q->fieldByName(QStringLiteral("ID_DESTINO_ABATE")).value(),
                                            campo(QStringLiteral("ID_ORDEM_PRODUCAO")).value()));
        else {
            // Example: an origin linked as 57 and unticked deletes link 57 and leaves the row at
            // tick 0, link 0.
            ExcluiProcedencia(ligacao);
            marcaLocal(0, 0);
        }
    } catch (...) {
        // Nothing was linked or unlinked: the tick shows what the list holds.
        ui::guard([&] { marcaLocal(numero(selecionado) == 1 ? 0 : 1, ligacao); });
        // The tick is set back inside ui::guard before the error goes on to the caller.
        throw;
    }
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::MarcaProcedencias(int valor)
{
    // Starts from the stored links, so the loop sees what the database holds.
    abreProcedencias();
    QStringList siglas;
    // The codes are collected first and each row is then found by SIGLA, so the walk does not
    // depend on where edit, post and the inserts leave the cursor.
    for (int i = 0; i < Q_Procedencias->rowCount(); ++i)
        siglas << db::RowView(*Q_Procedencias, i).value(QStringLiteral("SIGLA")).toString();
    for (const QString& sigla : siglas) {
        if (!Q_Procedencias->locate(QStringLiteral("SIGLA"), db::Variant(sigla))) continue;
        // Rows already at the wanted value are skipped, so selecting all adds links only for
        // unticked origins.
        if (numero(Q_Procedencias->fieldByName(QStringLiteral("SELECIONADO")).value()) == valor) continue;
        if (valor == 1)
            marcaLocal(1, InsereProcedencia(Q_Procedencias->fieldByName(QStringLiteral("ID_DESTINO_ABATE")).value(),
                                            campo(QStringLiteral("ID_ORDEM_PRODUCAO")).value()));
        else {
            ExcluiProcedencia(Q_Procedencias->fieldByName(QStringLiteral("ID_ORDEM_PRODUCAO_PROCEDENCIA")).value());
            marcaLocal(0, 0);
        }
    }
    // Reopened at the end to show the stored links.
    abreProcedencias();
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::B_SelecionarTodosClick()
{
    // Ticks every origin, adding one link for each unticked one.
    MarcaProcedencias(1);
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::B_DesmarcarTodosClick()
{
    // Unticks every origin, deleting each link.
    MarcaProcedencias(0);
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::B_InverterClick()
{
    // Starts from the stored links, as MarcaProcedencias does.
    abreProcedencias();
    QStringList siglas;
    for (int i = 0; i < Q_Procedencias->rowCount(); ++i)
        siglas << db::RowView(*Q_Procedencias, i).value(QStringLiteral("SIGLA")).toString();
    for (const QString& sigla : siglas) {
        if (!Q_Procedencias->locate(QStringLiteral("SIGLA"), db::Variant(sigla))) continue;
        // Each origin is flipped: a ticked one loses its link, an unticked one gains a new one.
        if (numero(Q_Procedencias->fieldByName(QStringLiteral("SELECIONADO")).value()) == 1) {
            ExcluiProcedencia(Q_Procedencias->fieldByName(QStringLiteral("ID_ORDEM_PRODUCAO_PROCEDENCIA")).value());
            marcaLocal(0, 0);
        } else {
            marcaLocal(1, InsereProcedencia(Q_Procedencias->fieldByName(QStringLiteral("ID_DESTINO_ABATE")).value(),
                                            campo(QStringLiteral("ID_ORDEM_PRODUCAO")).value()));
        }
    }
    // Reopened at the end to show the stored links.
    abreProcedencias();
}

// ---- process, exceptions, new ----------------------------------------------------------------------------

void TF_ProgramacaoOrdemProducaoDetalheMateria::btnProcessoClick()
{
    // The process search is limited to the order's line and shows each process with its sequence
    // on the line.
    TProcessoLinha::Pesquisa(edtProcesso, btnProcesso, ordem(QStringLiteral("ID_LINHA_PRODUCAO")),
                             TProcessoLinha::Descricao::SequenciaProcesso);
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::edtProcessoExit(QWidget*)
{
    // As the raw materials show it: the sequence on the line and the description.
    TProcessoLinha::Valida(edtProcesso, ordem(QStringLiteral("ID_LINHA_PRODUCAO")),
                           TProcessoLinha::Descricao::SequenciaProcesso);
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::cbxSobraClick()
{
    // Applies only while the row is being inserted or edited and never on hanging-carcass orders.
    const State s = materia().state();
    if ((s != State::Insert && s != State::Edit) || ordem(QStringLiteral("ORIGEM")).toString() == QLatin1String("T"))
        return;
    // A leftover is never weighed again for checking.
    if (cbxSobra->isChecked()) {
        // Ticking leftover forces check weighing to be ignored and locks that box; unticking only
        // unlocks it and keeps its value.
        define(QStringLiteral("IGNORA_PESAGEM_CONFERENCIA"), 1);
        cbxIgnorar->setEnabled(false);
    } else {
        cbxIgnorar->setEnabled(true);
    }
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::B_NovoClick()
{
    // The base starts the new row first; the focus then goes to the quantity edit, even when the
    // product edit shows.
    TF_DetailGrid5::B_NovoClick();
    foca(DBEdit1);
}

} // namespace pcp
