/*
 * Edits one row of the items tab's Q_ItemTabelaPCP as a detail-grid dialog, with every control
 * bound to that tab's DS_ItemTabelaPCP. The constructor creates its own lookup queries, the header
 * and three tabs, then creates helper objects for dates, labels, parameters and the technical
 * sheet, shows their queries under its own member names and forwards most tab handlers to them.
 * FormShow sets the read-only flag first and then runs numbered steps that enable or lock controls
 * from the order row (the editor's MainTable), the production line, the company parameters and the
 * item itself. The product exit copies the product registration into the item and, for a changed
 * product, also pulls in its sales order, layouts and priority; the sales-order exit checks the
 * item against that order. Refusals go through recusa, which shows a message and throws ui::Abort.
 */
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheItem.h"

#include "data/utilities.h"
#include "dialogs/TItemDatas.h"
#include "dialogs/TItemEditorApoio.h"
#include "dialogs/TItemEtiquetas.h"
#include "dialogs/TItemFichaTecnica.h"
#include "dialogs/TItemParametros.h"
#include "dialogs/TProcessoLinha.h"
#include "framework/SearchKey.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "host/module.h"
#include "order/TAbaItensProduzir.h"
#include "order/TAbaMateriaPrima.h"
#include "order/TF_ProgramacaoOrdemProducaoDetalhe.h"
#include "platform/db/field.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QVBoxLayout>

namespace pcp {

using namespace item_editor;

namespace {

// The product registration: the company's label registration first.
const char* const SQL_PRODUTO = R"SQL(/*PRG# 7180*/
SELECT P.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO, P.DIAS_VALIDADE,
       COALESCE(P.EMBALAGEM_INDIVIDUAL, 0) * COALESCE(P.QUANTIDADE_EMBALAGEM, 0) + COALESCE(P.EMBALAGEM_COLETIVA, 0)
         TARA_EMBALAGEM,
       M.ID_LAYOUT_EXP, P.PESO_BRUTO, P.QUANTIDADE_CAIXA_PALLET, P.SEQUENCIAL_LINHA, L.CODIGO_LINHA,
       P.RENDIMENTO_PADRAO, LA.DESCRICAO DESC_LAYOUT, LA.ATIVO,
       COALESCE((SELECT R.REGISTRO_ROTULO FROM OLVEN_VEN.PRODUTO_REGISTRO_ROTULO R
                  WHERE R.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO
                    AND R.CODIGO_EMPRESA = CAST(:CODIGO_EMPRESA AS numeric)), P.REGISTRO_ROTULO) REGISTRO_ROTULO,
       P.FATOR_RASTREABILIDADE_DESOSSA, M.SITUACAO, P.LIMITE_PESO_MINIMO, P.LIMITE_PESO_MAXIMO,
       P.QUANTIDADE_MINIMA_PECAS, P.QUANTIDADE_MAXIMA_PECAS, P.ID_FICHA_TECNICA, P.FORMA_MOVIMENTACAO,
       P.ENDERECAR_AUTOMATICAMENTE, P.ID_ENDERECO_ALMOXARIFADO, P.ID_CAMARA, C.CODIGO_CAMARA,
       C.DESCRICAO DESCRICAO_CAMARA, E.BUSCA CODIGO_ENDERECO, E.DESCRICAO DESCRICAO_ENDERECO,
       P.FORMATO_PADRAO_DATA, P.ID_LAYOUT_ETQ_INTERNA, LI.DESCRICAO DESCRICAO_LAYOUT_ETQ_INTERNA, EB.PESO TARA_CAIXA,
       COALESCE(P.TARA_GANCHEIRA, 0) + COALESCE(P.TARA_CARRETILHA, 0) + COALESCE(P.TARA_VARA, 0) TARA_TERCIARIA,
       P.ID_IDIOMA_ETIQUETA, P.ID_LAYOUT_TEST_PADRAO, P.ID_LAYOUT_TEST_SECUNDARIO, P.ID_LAYOUT_ETQ_INTERNA_SEC,
       P.ID_LAYOUT_ETQ_PALLET, COALESCE(P.CALCULA_VALIDADE_SOBRE, 'E') CALCULA_VALIDADE_SOBRE
  FROM OLVEN_VEN.PRODUTO P
  JOIN OLVEN_VEN.LINHA L ON L.SEQUENCIAL_LINHA = P.SEQUENCIAL_LINHA
  JOIN OLVEN_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL
  LEFT JOIN OLVEN_VEN.LAYOUT_EXP LA ON LA.ID_LAYOUT_EXP = M.ID_LAYOUT_EXP
  LEFT JOIN OLVEN_VEN.LAYOUT_EXP LI ON LI.ID_LAYOUT_EXP = P.ID_LAYOUT_ETQ_INTERNA
  LEFT JOIN OLVEN_MAT.CAMARA C ON C.ID_CAMARA = P.ID_CAMARA
  LEFT JOIN OLVEN_MAT.ENDERECO_ALMOXARIFADO E ON E.ID_ENDERECO_ALMOXARIFADO = P.ID_ENDERECO_ALMOXARIFADO
  LEFT JOIN OLVEN_VEN.EMBALAGEM EB ON EB.ID_EMBALAGEM = P.ID_EMBALAGEM
 WHERE P.CODIGO_PRODUTO = CAST(:CODIGO_PRODUTO AS varchar))SQL";

// Company parameters; the readers below treat a closed or empty result as all flags off.
const char* const SQL_PARAMETROS = R"SQL(/*PRG# 7180*/
SELECT LOTE_PRODUCAO, PERCENTUAL_VARIACAO_PESO, INFORMAR_LAYOUT_REPROCESSO, FILTRAR_ORDEM_VENDA_LINHA,
       EXIBIR_FATOR_FICHA
  FROM OLVEN_PCP.PARAMETROS
 WHERE CODIGO_EMPRESA = :codigo_empresa)SQL";

// The order's production line: its company feeds the lot search and the lot check,
// INFORMAR_QTDE_PECAS decides whether the piece limits come from the product, and
// PERMITE_INFORMAR_DIAS_VALIDADE unlocks the shelf-life days.
const char* const SQL_LINHA = R"SQL(/*PRG# 7180*/
SELECT CODIGO_EMPRESA, INFORMAR_QTDE_PECAS, PERMITE_INFORMAR_DIAS_VALIDADE
  FROM OLVEN_PCP.LINHA_PRODUCAO
 WHERE ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO)SQL";

// The head-label layout a sales order sets for one product; because of the inner join, rows come
// back only where the sales-order item names an existing layout.
const char* const SQL_LAYOUT_EXP_OV = R"SQL(/*PRG# 7180*/
SELECT I.LAYOUT_TESTEIRA, L.DESCRICAO DESCRICAO_LAYOUT, L.ATIVO
  FROM OLVEN_VEN.ORDEM_VENDA_ITEM I
  JOIN OLVEN_VEN.LAYOUT_EXP L ON L.ID_LAYOUT_EXP = I.LAYOUT_TESTEIRA
 WHERE I.ID_ORDEM_VENDA = :id_ordem_venda
   AND I.SEQUENCIAL_PRODUTO = :sequencial_produto)SQL";

// The export flag of the product's line, which B_GravaClick reads to require a sales order.
const char* const SQL_VALIDA_PRODUTO = R"SQL(/*PRG# 7180*/
SELECT L.PRODUTO_EXPORTACAO
  FROM OLVEN_VEN.PRODUTO P
  JOIN OLVEN_VEN.LINHA L ON L.SEQUENCIAL_LINHA = P.SEQUENCIAL_LINHA
 WHERE P.CODIGO_PRODUTO = CAST(:CODIGO_PRODUTO AS varchar))SQL";

// Languages reached from a product through its PCP registration or through its label language;
// UNION drops a language reached both ways, and the product exit falls back on the first row.
const char* const SQL_IDIOMA = R"SQL(/*PRG# 7180*/
SELECT I.ID_IDIOMA, I.DESCRICAO
  FROM OLVEN_PCP.IDIOMA I
  JOIN OLVEN_VEN.PRODUTO_PCP PP ON PP.ID_IDIOMA = I.ID_IDIOMA
 WHERE PP.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO
UNION
SELECT I.ID_IDIOMA, I.DESCRICAO
  FROM OLVEN_PCP.IDIOMA I
  JOIN OLVEN_VEN.PRODUTO P ON P.ID_IDIOMA_ETIQUETA = I.ID_IDIOMA
 WHERE P.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO)SQL";

// Open sales orders holding a product: one row per sales order.
const char* const SQL_ORDEM_VENDA_UNICA = R"SQL(/*PRG# 7180*/
SELECT DISTINCT OV.ID_ORDEM_VENDA
  FROM OLVEN_VEN.ORDEM_VENDA OV
  JOIN OLVEN_VEN.ORDEM_VENDA_ITEM I ON I.ID_ORDEM_VENDA = OV.ID_ORDEM_VENDA
 WHERE COALESCE(OV.SITUACAO_CONCLUSAO_EXPEDICAO, 0) = 0
   AND I.SEQUENCIAL_PRODUTO = :sequencial_produto
   AND (COALESCE(CAST(:codigo_empresa AS numeric), 0) = 0 OR OV.CODIGO_EMPRESA = CAST(:codigo_empresa AS numeric))
 LIMIT 2)SQL";

// Any row means the product is of material type 'P' and on a line of one of the accepted origins;
// a null scalar makes ValidaProdutoOrigem refuse it.
const char* const SQL_ORIGEM_PRODUTO = R"SQL(/*PRG# 7180*/
SELECT 1
  FROM OLVEN_VEN.PRODUTO P
  JOIN OLVEN_VEN.LINHA L ON L.SEQUENCIAL_LINHA = P.SEQUENCIAL_LINHA
  JOIN OLVEN_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL
 WHERE M.TIPO_MATERIAL = 'P'
   AND L.ORIGEM IN ('P', 'M', 'E', 'I', 'T')
   AND P.CODIGO_PRODUTO = CAST(:codigo_produto AS varchar))SQL";

// Origin of one line; a null or empty result makes the product exit refuse the product.
const char* const SQL_ORIGEM_LINHA = R"SQL(/*PRG# 7180*/
SELECT ORIGEM FROM OLVEN_VEN.LINHA WHERE SEQUENCIAL_LINHA = :sequencial_linha)SQL";

// Lots of the line's company for the operation code from operacaoLote, so each order kind sees
// only its own lots.
const char* const SQL_PESQUISA_LOTE = R"SQL(/*PRG# 7180*/
SELECT NUMERO_LOTE "Número do Lote", DESCRICAO "Descrição", ORIGEM "Origem", OPERACAO "Operação"
  FROM OLVEN_PCP.PARAMETRO_LOTE
 WHERE CODIGO_EMPRESA = :codigo_empresa
   AND OPERACAO = CAST(:operacao AS varchar(2)))SQL";

// Open sales orders holding the product; a company of 0 or null turns the company filter off, and
// that is what empresaFiltroOrdemVenda returns unless the parameter asks for filtering.
const char* const SQL_PESQUISA_ORDEM_VENDA = R"SQL(/*PRG# 7180*/
SELECT OV.ID_ORDEM_VENDA "Código", OV.DESCRICAO "Descrição"
  FROM OLVEN_VEN.ORDEM_VENDA OV
 WHERE (COALESCE(CAST(:codigo_empresa AS numeric), 0) = 0 OR OV.CODIGO_EMPRESA = CAST(:codigo_empresa AS numeric))
   AND COALESCE(OV.SITUACAO_CONCLUSAO_EXPEDICAO, 0) = 0
   AND EXISTS (SELECT 1 FROM OLVEN_VEN.ORDEM_VENDA_ITEM I
                WHERE I.ID_ORDEM_VENDA = OV.ID_ORDEM_VENDA AND I.SEQUENCIAL_PRODUTO = :sequencial_produto))SQL";

// The sales-order item for the product, with its order's description, layout, status and
// destination flag; the left joins keep the row when there is no layout or destination, and LIMIT
// 1 picks one row when the product appears several times.
const char* const SQL_ITEM_ORDEM_VENDA = R"SQL(/*PRG# 7180*/
SELECT C.DESCRICAO, I.LAYOUT_TESTEIRA, I.LAYOUT_INTERNA, L.DESCRICAO DESCRICAO_LAYOUT, C.SITUACAO_CONCLUSAO_EXPEDICAO,
       L.ATIVO, I.TIPO_UNIDADE, DA.EXIGE_CONTROLE_CONTRA_MARCA
  FROM OLVEN_VEN.ORDEM_VENDA_ITEM I
  JOIN OLVEN_VEN.ORDEM_VENDA C ON C.ID_ORDEM_VENDA = I.ID_ORDEM_VENDA
  LEFT JOIN OLVEN_VEN.LAYOUT_EXP L ON L.ID_LAYOUT_EXP = I.LAYOUT_TESTEIRA
  LEFT JOIN OLVEN_PEC.DESTINO_ABATE DA ON DA.ID_DESTINO_ABATE = C.ID_DESTINO_ABATE
 WHERE I.ID_ORDEM_VENDA = :id_ordem_venda
   AND I.SEQUENCIAL_PRODUTO = :sequencial_produto
   AND (COALESCE(CAST(:codigo_empresa AS numeric), 0) = 0 OR C.CODIGO_EMPRESA = CAST(:codigo_empresa AS numeric))
 LIMIT 1)SQL";

// Counter-mark items of one sales order, limited to the item's product code; the chosen value is
// then stored as ID_OV_CONTRA_MARCA_ITEM.
const char* const SQL_PESQUISA_CONTRA_MARCA = R"SQL(/*PRG# 7180*/
SELECT CMI.ID_OV_CONTRA_MARCA_ITEM "Id", CM.CONTRA_MARCA "Contra Marca", PR.CODIGO_PRODUTO "Produto"
  FROM OLVEN_VEN.ORDEM_VENDA_CONTRA_MARCA CM
  JOIN OLVEN_VEN.ORDEM_VENDA_CONTRA_MARCA_ITEM CMI ON CMI.ID_ORDEM_VENDA_CONTRA_MARCA = CM.ID_ORDEM_VENDA_CONTRA_MARCA
  JOIN OLVEN_VEN.ORDEM_VENDA_ITEM OVI ON OVI.ID_ORDEM_VENDA_ITEM = CMI.ID_ORDEM_VENDA_ITEM
  JOIN OLVEN_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = OVI.SEQUENCIAL_PRODUTO
 WHERE CM.ID_ORDEM_VENDA = :id_ordem_venda
   AND PR.CODIGO_PRODUTO = CAST(:codigo_produto AS varchar))SQL";

// Names a data-aware control and binds it to one field of a data source; W must offer
// setDataSource and setDataField.
template <class W>
W* bound(W* w, const QString& name, db::DataSource* source, const QString& field)
{
    w->setObjectName(name);
    w->setDataSource(source);
    w->setDataField(field);
    return w;
}

QLabel* rotulo(QWidget* parent, const QString& name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    return l;
}

// Every search button shares the "..." text and a fixed 24×22 size.
ui::ToolButton* botao(QWidget* parent, const QString& name)
{
    auto* b = new ui::ToolButton(parent);
    b->setObjectName(name);
    b->setText(QStringLiteral("..."));
    b->setFixedSize(24, 22);
    return b;
}

// A code edit with its search button and the description after them.
QWidget* linhaCodigo(QWidget* parent, QWidget* edit, QWidget* button, QWidget* texto, int larguraEdit = 70)
{
    // The button and description are optional: with no description, a stretch keeps the
    // fixed-width edit on the left; with one, the description takes the spare width.
    auto* w = new QWidget(parent);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    edit->setFixedWidth(larguraEdit);
    l->addWidget(edit);
    if (button) l->addWidget(button);
    if (texto) l->addWidget(texto, 1);
    else l->addStretch(1);
    return w;
}

} // namespace

// The editor is the Qt parent and, through editor_, also the source of the items tab and the order
// row; as a child, the dialog is deleted with it, so the reference stays valid for the dialog's
// life.
TF_ProgramacaoOrdemProducaoDetalheItem::TF_ProgramacaoOrdemProducaoDetalheItem(TF_ProgramacaoOrdemProducaoDetalhe& editor)
    : TF_DetailGrid5(&editor), editor_(editor)
{
    setObjectName(QStringLiteral("F_ProgramacaoOrdemProducaoDetalheItem"));
    // The items tab's own data source, so every bound control edits Q_ItemTabelaPCP in place.
    DS_ItemTabelaPCP = editor.TabItensProduzir->DS_ItemTabelaPCP;

    // Each query is parented to the dialog and only gets its SQL here; the handlers open it later
    // with parameters.
    auto consulta = [this](const char* name, const char* sql) {
        auto* q = new db::Query(this);
        q->setObjectName(QString::fromLatin1(name));
        q->setSql(QString::fromUtf8(sql));
        return q;
    };
    Q_Produto = consulta("Q_Produto", SQL_PRODUTO);
    Q_Parametros = consulta("Q_Parametros", SQL_PARAMETROS);
    Q_Linha = consulta("Q_Linha", SQL_LINHA);
    Q_Layout_Exp_OV = consulta("Q_Layout_Exp_OV", SQL_LAYOUT_EXP_OV);
    Q_Valida_Produto = consulta("Q_Valida_Produto", SQL_VALIDA_PRODUTO);
    Q_Idioma = consulta("Q_Idioma", SQL_IDIOMA);

    // The client area's vertical layout must exist before criaCabecalho, which casts
    // area->layout() to QVBoxLayout and appends the header to it; the tab widget then goes below
    // the header.
    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(6, 6, 6, 6);
    criaCabecalho(clientArea());
    PgControlDetalhes = new QTabWidget(clientArea());
    PgControlDetalhes->setObjectName(QStringLiteral("PgControlDetalhes"));
    layout->addWidget(PgControlDetalhes, 1);
    criaDetalhes();
    criaParametros();
    criaEtiquetas();
    tabFichaTecnica = new QWidget(PgControlDetalhes);
    tabFichaTecnica->setObjectName(QStringLiteral("tabFichaTecnica"));
    // The helpers are created once every tab page exists and each is handed the whole dialog; the
    // query and widget pointers copied below come from them.
    datas_ = std::make_unique<TItemDatas>(*this);
    etiquetas_ = std::make_unique<TItemEtiquetas>(*this);
    parametros_ = std::make_unique<TItemParametros>(*this);
    ficha_ = std::make_unique<TItemFichaTecnica>(*this);
    Q_Rastreabilidade = datas_->Q_Rastreabilidade;
    Q_DataAbateLote = datas_->Q_DataAbateLote;
    Q_LinhaProducaoDestino = parametros_->Q_LinhaProducaoDestino;
    Q_ProcessoDestino = parametros_->Q_ProcessoDestino;
    qryFichaTecnica = ficha_->qryFichaTecnica;
    Q_Item = ficha_->Q_Item;
    Q_ItemComponente = ficha_->Q_ItemComponente;
    Q_Processo = ficha_->Q_Processo;
    Q_Unidade = ficha_->Q_Unidade;
    PageControl2 = ficha_->PageControl2;
    TreeList1 = ficha_->TreeList1;
    // The tab indexes follow this order (0 details, 1 parameters, 2 labels, 3 technical sheet),
    // and the setTabVisible call below and traduz both rely on it.
    PgControlDetalhes->addTab(tabDetalhes, QString());
    PgControlDetalhes->addTab(tabParametros, QString());
    PgControlDetalhes->addTab(tabEtiquetas, QString());
    PgControlDetalhes->addTab(tabFichaTecnica, QString());
    // The technical sheet shows for a product that has one (AtualizaFichaTecnica).
    PgControlDetalhes->setTabVisible(3, false);

    // Handlers.
    QObject::disconnect(B_Novo, &QAbstractButton::clicked, this, nullptr);
    // Both base click connections are dropped so that B_NovoClick and B_GravaClick, which each do
    // their own work before calling the base, are the only handlers.
    QObject::disconnect(B_Grava, &QAbstractButton::clicked, this, nullptr);
    ui::connect(B_Novo, &QAbstractButton::clicked, this, &TF_ProgramacaoOrdemProducaoDetalheItem::B_NovoClick);
    ui::connect(B_Grava, &QAbstractButton::clicked, this, &TF_ProgramacaoOrdemProducaoDetalheItem::B_GravaClick);
    ui::connect(b_produto, &QAbstractButton::clicked, this, &TF_ProgramacaoOrdemProducaoDetalheItem::b_produtoClick);
    ui::connect(b_lote, &QAbstractButton::clicked, this, &TF_ProgramacaoOrdemProducaoDetalheItem::b_loteClick);
    ui::connect(b_contrato, &QAbstractButton::clicked, this, &TF_ProgramacaoOrdemProducaoDetalheItem::b_contratoClick);
    ui::connect(btnContraMarca, &QAbstractButton::clicked, this,
                &TF_ProgramacaoOrdemProducaoDetalheItem::btnContraMarcaClick);
    // The posted call runs inside ui::guard and reads itemIndex(), where index 1 of this group is
    // kilos.
    connect(AdrockDBRadioGroup2, &ui::RadioGroup::itemClicked, this, [this](int) {
        // The click reaches the field first.
        QMetaObject::invokeMethod(this, [this] { ui::guard([this] { AdrockDBRadioGroup2Click(); }); },
                                  Qt::QueuedConnection);
    });
    // The filter catches DBEdit4's focus-in so that DBEdit4Enter records the product code on
    // entry, which DBEdit4Exit later compares against to tell a changed product.
    DBEdit4->installEventFilter(this);
    DBEdit4->onExit = [this](QWidget*) { DBEdit4Exit(); };
    DBEdit1->onExit = [this](QWidget*) { DBEdit1Exit(); };
    DBEdit17->onExit = [this](QWidget*) { DBEdit17Exit(); };
    using Self = TF_ProgramacaoOrdemProducaoDetalheItem;
    // A single table of button-to-handler pairs lets these plain click wirings run in one loop.
    const std::pair<QAbstractButton*, void (Self::*)()> cliques[] = {
        {b_idioma, &Self::b_idiomaClick},
        {b_layoutP, &Self::b_layoutPClick},
        {btnLayoutEtiquetaSecundaria, &Self::btnLayoutEtiquetaSecundariaClick},
        {btnLayoutEtiquetaInterna, &Self::btnLayoutEtiquetaInternaClick},
        {BtnEtiquetaInternaSecundaria, &Self::BtnEtiquetaInternaSecundariaClick},
        {b_layout_reprocesso, &Self::b_layout_reprocessoClick},
        {btnLayoutEtiquetaPallet, &Self::btnLayoutEtiquetaPalletClick},
        {B_Camara, &Self::B_CamaraClick},
        {B_Endereco, &Self::B_EnderecoClick},
        {btnProcesso, &Self::btnProcessoClick},
        {cbIMPRIME_RASTREABILIDADE, &Self::cbIMPRIME_RASTREABILIDADEClick},
        {DBCheckDataAbateProducao, &Self::DBCheckDataAbateProducaoClick},
        {DBchkEtiquetaPallet, &Self::DBchkEtiquetaPalletClick},
        {chkModificarTara, &Self::chkModificarTaraClick},
        {ckbGeraConsumoAutomaticoOutraOP, &Self::ckbGeraConsumoAutomaticoOutraOPClick}};
    for (const auto& [botao, handler] : cliques) ui::connect(botao, &QAbstractButton::clicked, this, handler);
    connect(cxDBRdUnidadePallet, &ui::RadioGroup::itemClicked, this, [this](int) {
        // The click reaches the field first.
        QMetaObject::invokeMethod(this, [this] { ui::guard([this] { cxDBRdUnidadePalletClick(); }); },
                                  Qt::QueuedConnection);
    });
    // Connected after the lookup's own handler: the chosen line is in the item already.
    ui::connect(cmbLinhaProducaoDestino, &QComboBox::activated, this, &Self::cmbLinhaProducaoDestinoCloseUp);
    const std::pair<ui::ExitControl*, void (Self::*)()> saidas[] = {
        {DBEdit2, &Self::DBEdit2Exit},
        {DBEdit3, &Self::DBEdit3Exit},
        {edtLayoutEtiquetaSecundaria, &Self::edtLayoutEtiquetaSecundariaExit},
        {edtLayoutEtiquetaInterna, &Self::edtLayoutEtiquetaInternaExit},
        {EdtLayoutEtiquetaInternaSecundaria, &Self::EdtLayoutEtiquetaInternaSecundariaExit},
        {DBEdit19, &Self::DBEdit19Exit},
        {edtLayoutEtiquetaPallet, &Self::edtLayoutEtiquetaPalletExit},
        {AdrockDBDateTimeEdit3, &Self::AdrockDBDateTimeEdit3Exit},
        {AdrockDBDateTimeEdit4, &Self::AdrockDBDateTimeEdit4Exit},
        {spnDiasValidade, &Self::spnDiasValidadeExit},
        {DBEdit_Camara, &Self::DBEdit_CamaraExit},
        {DBEdit_Endereco, &Self::DBEdit_EnderecoExit},
        {edtProcesso, &Self::edtProcessoExit}};
    // h captures each member-function pointer by value, so every exit lambda calls its own handler
    // after the loop ends.
    for (const auto& [controle, handler] : saidas) controle->onExit = [this, h = handler](QWidget*) { (this->*h)(); };
    // F3 in every code edit clicks its search button while the button is enabled.
    const std::pair<QWidget*, QAbstractButton*> pesquisas[] = {
        {DBEdit4, b_produto},
        {DBEdit17, b_contrato},
        {DBEdit1, b_lote},
        {edtContraMarca, btnContraMarca},
        {edtProcesso, btnProcesso},
        {DBEdit_Camara, B_Camara},
        {DBEdit_Endereco, B_Endereco},
        {DBEdit3, b_layoutP},
        {edtLayoutEtiquetaSecundaria, btnLayoutEtiquetaSecundaria},
        {edtLayoutEtiquetaInterna, btnLayoutEtiquetaInterna},
        {EdtLayoutEtiquetaInternaSecundaria, BtnEtiquetaInternaSecundaria},
        {DBEdit2, b_idioma},
        {DBEdit19, b_layout_reprocesso},
        {edtLayoutEtiquetaPallet, btnLayoutEtiquetaPallet}};
    for (const auto& [edit, button] : pesquisas) SearchKey::bind(edit, button);

    // Tabbing into the form starts at the lot edit, not at the product.
    FirstTabField = DBEdit1;
    // traduz finds most controls by object name, so it must run after every control exists.
    traduz();
    resize(760, 600);
}

TF_ProgramacaoOrdemProducaoDetalheItem::~TF_ProgramacaoOrdemProducaoDetalheItem() = default;

void TF_ProgramacaoOrdemProducaoDetalheItem::criaCabecalho(QWidget* area)
{
    db::DataSource* ds = DS_ItemTabelaPCP;
    auto* cab = new QWidget(area);
    cab->setObjectName(QStringLiteral("Panel_Cabecalho"));
    auto* g = new QGridLayout(cab);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(6);
    // Relies on the QVBoxLayout the constructor set on the client area; any other layout type
    // would make this cast invalid.
    static_cast<QVBoxLayout*>(area->layout())->addWidget(cab);

    lblProduto = rotulo(cab, QStringLiteral("lblProduto"));
    DBEdit4 = bound(new ui::DBEdit(cab), QStringLiteral("DBEdit4"), ds, QStringLiteral("CODIGO_PRODUTO"));
    b_produto = botao(cab, QStringLiteral("b_produto"));
    DBText4 = bound(new DBText(cab), QStringLiteral("DBText4"), ds, QStringLiteral("NOME_PRODUTO"));
    g->addWidget(lblProduto, 0, 0);
    g->addWidget(linhaCodigo(cab, DBEdit4, b_produto, DBText4, 90), 0, 1, 1, 3);

    Label5 = rotulo(cab, QStringLiteral("Label5"));
    DBEdit17 = bound(new ui::DBEdit(cab), QStringLiteral("DBEdit17"), ds, QStringLiteral("ID_ORDEM_VENDA"));
    b_contrato = botao(cab, QStringLiteral("b_contrato"));
    DBText6 = bound(new DBText(cab), QStringLiteral("DBText6"), ds, QStringLiteral("DESCRICAO_ORDEM_VENDA"));
    g->addWidget(Label5, 1, 0);
    // Sales order and priority share row 1: the code row sits in column 1, the priority label and
    // edit in columns 2 and 3.
    g->addWidget(linhaCodigo(cab, DBEdit17, b_contrato, DBText6, 90), 1, 1);
    lblPrioridadeProducao = rotulo(cab, QStringLiteral("lblPrioridadeProducao"));
    edtPrioridadeProducao = bound(new ui::DBEdit(cab), QStringLiteral("edtPrioridadeProducao"), ds,
                                  QStringLiteral("PRIORIDADE_PRODUCAO"));
    edtPrioridadeProducao->setFixedWidth(60);
    g->addWidget(lblPrioridadeProducao, 1, 2);
    g->addWidget(edtPrioridadeProducao, 1, 3);

    lblQuantidade = rotulo(cab, QStringLiteral("lblQuantidade"));
    DBEdit12 = bound(new ui::DBEdit(cab), QStringLiteral("DBEdit12"), ds, QStringLiteral("QUANTIDADE_PRODUZIR"));
    AdrockDBRadioGroup2 = bound(new ui::DBRadioGroup(cab), QStringLiteral("AdrockDBRadioGroup2"), ds,
                                QStringLiteral("TIPO_UNIDADE_MEDIDA"));
    // Item index and stored value line up: index 0 'Unidade' stores "U" and index 1 'Quilos'
    // stores "P", which is why AdrockDBRadioGroup2Click tests index 1 and FormShow tests "P" for
    // the tolerance field.
    AdrockDBRadioGroup2->setColumns(2);
    AdrockDBRadioGroup2->setItems({QStringLiteral("Unidade"), QStringLiteral("Quilos")});
    AdrockDBRadioGroup2->setValues({QStringLiteral("U"), QStringLiteral("P")});
    g->addWidget(lblQuantidade, 2, 0);
    g->addWidget(linhaCodigo(cab, DBEdit12, AdrockDBRadioGroup2, nullptr, 110), 2, 1);

    lblLote = rotulo(cab, QStringLiteral("lblLote"));
    DBEdit1 = bound(new ui::DBEdit(cab), QStringLiteral("DBEdit1"), ds, QStringLiteral("NUMERO_LOTE"));
    b_lote = botao(cab, QStringLiteral("b_lote"));
    DBText1 = bound(new DBText(cab), QStringLiteral("DBText1"), ds, QStringLiteral("DESCRICAO_LOTE"));
    g->addWidget(lblLote, 3, 0);
    g->addWidget(linhaCodigo(cab, DBEdit1, b_lote, DBText1, 90), 3, 1);
    DBRadioSituacao = bound(new ui::DBRadioGroup(cab), QStringLiteral("DBRadioSituacao"), ds, QStringLiteral("SITUACAO"));
    DBRadioSituacao->setColumns(3);
    DBRadioSituacao->setItems({QStringLiteral("Ativa"), QStringLiteral("Concluída"), QStringLiteral("Pausa")});
    // The item status is stored as "A", "C" or "P"; FormShow and DBEdit17Exit treat "C" as
    // concluded.
    DBRadioSituacao->setValues({QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("P")});
    g->addWidget(DBRadioSituacao, 3, 2, 1, 2);

    // FormShow step 21 shows or hides it from the editor's line flag POSSUI_ETAPAS_PRODUCAO.
    pnlProcesso = new QWidget(cab);
    pnlProcesso->setObjectName(QStringLiteral("pnlProcesso"));
    auto* lp = new QHBoxLayout(pnlProcesso);
    lp->setContentsMargins(0, 0, 0, 0);
    lblProcesso = rotulo(pnlProcesso, QStringLiteral("lblProcesso"));
    edtProcesso = bound(new ui::DBEdit(pnlProcesso), QStringLiteral("edtProcesso"), ds, QStringLiteral("ID_PROCESSO"));
    btnProcesso = botao(pnlProcesso, QStringLiteral("btnProcesso"));
    txtProcesso = bound(new DBText(pnlProcesso), QStringLiteral("txtProcesso"), ds, QStringLiteral("DESCRICAO_PROCESSO"));
    lp->addWidget(lblProcesso);
    lp->addWidget(linhaCodigo(pnlProcesso, edtProcesso, btnProcesso, txtProcesso), 1);
    g->addWidget(pnlProcesso, 4, 0, 1, 4);
    g->setColumnStretch(1, 1);
    // Long descriptions are cut at their column, never pushing the priority aside.
    for (QLabel* t : std::initializer_list<QLabel*>{DBText4, DBText6, DBText1, txtProcesso})
        t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void TF_ProgramacaoOrdemProducaoDetalheItem::criaDetalhes()
{
    db::DataSource* ds = DS_ItemTabelaPCP;
    tabDetalhes = new QWidget(PgControlDetalhes);
    tabDetalhes->setObjectName(QStringLiteral("tabDetalhes"));
    auto* l = new QVBoxLayout(tabDetalhes);

    Panel3 = new QWidget(tabDetalhes);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* f3 = new QFormLayout(Panel3);
    AdrockDBDateTimeEdit1 = bound(new ui::DBDateEdit(Panel3), QStringLiteral("AdrockDBDateTimeEdit1"), ds,
                                  QStringLiteral("DATA_PRODUCAO"));
    AdrockDBDateTimeEdit3 = bound(new ui::DBDateEdit(Panel3), QStringLiteral("AdrockDBDateTimeEdit3"), ds,
                                  QStringLiteral("DATA_ETIQUETA"));
    DBComboBox1 = bound(new ui::DBComboBox(Panel3), QStringLiteral("DBComboBox1"), ds,
                        QStringLiteral("FORMATO_DATA_ETIQUETA"));
    // The chosen format is stored as its text; on insert, a product's FORMATO_PADRAO_DATA
    // overwrites it.
    DBComboBox1->addItems({QStringLiteral("DD/MM/YYYY"), QStringLiteral("DD/MM/YY"), QStringLiteral("MM/DD/YYYY"),
                           QStringLiteral("MM/YYYY"), QStringLiteral("YYYY/MM"), QStringLiteral("YYYY/MM/DD")});
    DBCheckBox2 = bound(new ui::DBCheckBox(Panel3), QStringLiteral("DBCheckBox2"), ds,
                        QStringLiteral("IMPRIME_DATA_PRODUCAO"));
    DBCheckBox1 = bound(new ui::DBCheckBox(Panel3), QStringLiteral("DBCheckBox1"), ds, QStringLiteral("IMPRIME_VALIDADE"));
    lbNomeDataValidade = rotulo(Panel3, QStringLiteral("lbNomeDataValidade"));
    lbDataValidade = rotulo(Panel3, QStringLiteral("lbDataValidade"));
    lblDiasValidade = rotulo(Panel3, QStringLiteral("lblDiasValidade"));
    spnDiasValidade = bound(new ui::DBEdit(Panel3), QStringLiteral("spnDiasValidade"), ds, QStringLiteral("DIAS_VALIDADE"));
    spnDiasValidade->setFixedWidth(60);
    auto* datas = new QWidget(Panel3);
    auto* ld = new QHBoxLayout(datas);
    ld->setContentsMargins(0, 0, 0, 0);
    auto* lblDataProducao = rotulo(datas, QStringLiteral("lblDataProducao"));
    auto* lblDataEtiqueta = rotulo(datas, QStringLiteral("lblDataEtiqueta"));
    auto* lblFormato = rotulo(datas, QStringLiteral("lblFormato"));
    for (QWidget* w : std::initializer_list<QWidget*>{lblDataProducao, AdrockDBDateTimeEdit1, lblDataEtiqueta,
                                                      AdrockDBDateTimeEdit3, lblFormato, DBComboBox1})
        ld->addWidget(w);
    ld->addStretch(1);
    f3->addRow(datas);
    auto* marcas = new QWidget(Panel3);
    auto* lm = new QHBoxLayout(marcas);
    lm->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : std::initializer_list<QWidget*>{DBCheckBox2, DBCheckBox1, lbNomeDataValidade, lbDataValidade,
                                                      lblDiasValidade, spnDiasValidade})
        lm->addWidget(w);
    lm->addStretch(1);
    f3->addRow(marcas);
    l->addWidget(Panel3);

    // FormShow step 15 locks its two fields when the order has slaughter dates.
    pnlDataAbate = new QWidget(tabDetalhes);
    pnlDataAbate->setObjectName(QStringLiteral("pnlDataAbate"));
    auto* la = new QHBoxLayout(pnlDataAbate);
    la->setContentsMargins(9, 0, 9, 0);
    AdrockDBDateTimeEdit4 = bound(new ui::DBDateEdit(pnlDataAbate), QStringLiteral("AdrockDBDateTimeEdit4"), ds,
                                  QStringLiteral("DATA_ABATE"));
    DBEdit18 = bound(new ui::DBEdit(pnlDataAbate), QStringLiteral("DBEdit18"), ds, QStringLiteral("RASTREABILIDADE"));
    la->addWidget(rotulo(pnlDataAbate, QStringLiteral("lblDataAbate")));
    la->addWidget(AdrockDBDateTimeEdit4);
    la->addWidget(rotulo(pnlDataAbate, QStringLiteral("lblRastreabilidade")));
    la->addWidget(DBEdit18, 1);
    l->addWidget(pnlDataAbate);

    PnlImprimeDataAbate = new QWidget(tabDetalhes);
    PnlImprimeDataAbate->setObjectName(QStringLiteral("PnlImprimeDataAbate"));
    auto* li = new QHBoxLayout(PnlImprimeDataAbate);
    li->setContentsMargins(9, 0, 9, 0);
    DBCheckDataAbateProducao = bound(new ui::DBCheckBox(PnlImprimeDataAbate), QStringLiteral("DBCheckDataAbateProducao"),
                                     ds, QStringLiteral("IMPRIMIR_DATA_ABATE_REPROCESSO"));
    li->addWidget(DBCheckDataAbateProducao);
    l->addWidget(PnlImprimeDataAbate);

    Panel1 = new QWidget(tabDetalhes);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* f1 = new QGridLayout(Panel1);
    cbIMPRIME_RASTREABILIDADE = bound(new ui::DBCheckBox(Panel1), QStringLiteral("cbIMPRIME_RASTREABILIDADE"), ds,
                                      QStringLiteral("IMPRIME_RASTREABILIDADE"));
    DBEdit20 = bound(new ui::DBEdit(Panel1), QStringLiteral("DBEdit20"), ds, QStringLiteral("SIF"));
    DBEdit22 = bound(new ui::DBEdit(Panel1), QStringLiteral("DBEdit22"), ds, QStringLiteral("CODIGO_LOGISTICA"));
    DBEdit21 = bound(new ui::DBEdit(Panel1), QStringLiteral("DBEdit21"), ds, QStringLiteral("REGISTRO_ROTULO"));
    // The label registration is filled only from the product (DBEdit4Exit step 3.5); FormShow sets
    // it read-only again after enabling everything.
    DBEdit21->setReadOnly(true);
    DBMemo1 = bound(new ui::DBMemo(Panel1), QStringLiteral("DBMemo1"), ds, QStringLiteral("OBSERVACAO"));
    DBMemo1->setFixedHeight(48);
    Label24 = rotulo(Panel1, QStringLiteral("Label24"));
    DBEdit5 = bound(new ui::DBEdit(Panel1), QStringLiteral("DBEdit5"), ds, QStringLiteral("TOLERANCIA"));
    lblContraMarca = rotulo(Panel1, QStringLiteral("lblContraMarca"));
    edtContraMarca = bound(new ui::DBEdit(Panel1), QStringLiteral("edtContraMarca"), ds, QStringLiteral("CONTRA_MARCA"));
    // The validator is removed so counter-marks take free text.
    edtContraMarca->setValidator(nullptr);
    // Only user edits (textEdited) are upper-cased, in place and keeping the cursor position;
    // values set from the data arrive unchanged.
    connect(edtContraMarca, &QLineEdit::textEdited, edtContraMarca, [e = edtContraMarca](const QString& t) {
        if (t != t.toUpper()) {
            const int pos = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(pos);
        }
    });
    btnContraMarca = botao(Panel1, QStringLiteral("btnContraMarca"));
    f1->addWidget(cbIMPRIME_RASTREABILIDADE, 0, 0, 1, 2);
    f1->addWidget(rotulo(Panel1, QStringLiteral("lblSif")), 1, 0);
    f1->addWidget(DBEdit20, 1, 1);
    f1->addWidget(rotulo(Panel1, QStringLiteral("lblCodigoLogistica")), 1, 2);
    f1->addWidget(DBEdit22, 1, 3);
    f1->addWidget(rotulo(Panel1, QStringLiteral("lblRegistroRotulo")), 2, 0);
    f1->addWidget(DBEdit21, 2, 1, 1, 3);
    f1->addWidget(Label24, 3, 0);
    f1->addWidget(DBEdit5, 3, 1);
    f1->addWidget(lblContraMarca, 3, 2);
    f1->addWidget(linhaCodigo(Panel1, edtContraMarca, btnContraMarca, nullptr, 160), 3, 3);
    f1->addWidget(rotulo(Panel1, QStringLiteral("lblObservacao")), 4, 0);
    f1->addWidget(DBMemo1, 4, 1, 1, 3);
    l->addWidget(Panel1);
    l->addStretch(1);
}

void TF_ProgramacaoOrdemProducaoDetalheItem::criaParametros()
{
    db::DataSource* ds = DS_ItemTabelaPCP;
    tabParametros = new QWidget(PgControlDetalhes);
    tabParametros->setObjectName(QStringLiteral("tabParametros"));
    auto* g = new QGridLayout(tabParametros);

    auto* topo = new QWidget(tabParametros);
    auto* lt = new QHBoxLayout(topo);
    lt->setContentsMargins(0, 0, 0, 0);
    DBEdit7 = bound(new ui::DBEdit(topo), QStringLiteral("DBEdit7"), ds, QStringLiteral("DIAS_CONGELAMENTO"));
    DBEdit7->setFixedWidth(50);
    AdrockDBRadioGroup3 = bound(new ui::DBRadioGroup(topo), QStringLiteral("AdrockDBRadioGroup3"), ds, QStringLiteral("SEXO"));
    AdrockDBRadioGroup3->setColumns(2);
    AdrockDBRadioGroup3->setItems({QStringLiteral("Macho"), QStringLiteral("Fêmea")});
    AdrockDBRadioGroup3->setValues({QStringLiteral("M"), QStringLiteral("F")});
    spnFatorRstDs = bound(new ui::DBEdit(topo), QStringLiteral("spnFatorRstDs"), ds,
                          QStringLiteral("FATOR_RASTREABILIDADE_DESOSSA"));
    spnFatorRstDs->setFixedWidth(70);
    lt->addWidget(rotulo(topo, QStringLiteral("lblDiasCongelamento")));
    lt->addWidget(DBEdit7);
    lt->addWidget(AdrockDBRadioGroup3);
    lt->addWidget(rotulo(topo, QStringLiteral("lblFatorRstDs")));
    lt->addWidget(spnFatorRstDs);
    lt->addStretch(1);
    g->addWidget(topo, 0, 0, 1, 2);

    GroupBox1 = new QGroupBox(tabParametros);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* f1 = new QFormLayout(GroupBox1);
    DBEdit9 = bound(new ui::DBEdit(GroupBox1), QStringLiteral("DBEdit9"), ds, QStringLiteral("LIMITE_MINIMO_PESO"));
    DBEdit10 = bound(new ui::DBEdit(GroupBox1), QStringLiteral("DBEdit10"), ds, QStringLiteral("LIMITE_MAXIMO_PESO"));
    DBEdit14 = bound(new ui::DBEdit(GroupBox1), QStringLiteral("DBEdit14"), ds, QStringLiteral("QTD_MINIMA_PECAS"));
    DBEdit15 = bound(new ui::DBEdit(GroupBox1), QStringLiteral("DBEdit15"), ds, QStringLiteral("QTD_MAXIMA_PECAS"));
    f1->addRow(rotulo(GroupBox1, QStringLiteral("lblPesoMinimo")), DBEdit9);
    f1->addRow(rotulo(GroupBox1, QStringLiteral("lblPesoMaximo")), DBEdit10);
    f1->addRow(rotulo(GroupBox1, QStringLiteral("lblQtdMinimaPecas")), DBEdit14);
    f1->addRow(rotulo(GroupBox1, QStringLiteral("lblQtdMaximaPecas")), DBEdit15);
    g->addWidget(GroupBox1, 1, 0);

    GroupBox2 = new QGroupBox(tabParametros);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* f2 = new QFormLayout(GroupBox2);
    DBEdit_Camara = bound(new ui::DBEdit(GroupBox2), QStringLiteral("DBEdit_Camara"), ds, QStringLiteral("CODIGO_CAMARA"));
    B_Camara = botao(GroupBox2, QStringLiteral("B_Camara"));
    DBText_Camara = bound(new DBText(GroupBox2), QStringLiteral("DBText_Camara"), ds, QStringLiteral("DESCRICAO_CAMARA"));
    DBEdit_Endereco = bound(new ui::DBEdit(GroupBox2), QStringLiteral("DBEdit_Endereco"), ds,
                            QStringLiteral("BUSCA_ENDERECO"));
    B_Endereco = botao(GroupBox2, QStringLiteral("B_Endereco"));
    DBText_Endereco = bound(new DBText(GroupBox2), QStringLiteral("DBText_Endereco"), ds,
                            QStringLiteral("DESCRICAO_ENDERECO"));
    DBCheckEnderecar = bound(new ui::DBCheckBox(GroupBox2), QStringLiteral("DBCheckEnderecar"), ds,
                             QStringLiteral("ENDERECAR_AUTOMATICAMENTE"));
    f2->addRow(rotulo(GroupBox2, QStringLiteral("lblCamara")), linhaCodigo(GroupBox2, DBEdit_Camara, B_Camara, DBText_Camara));
    f2->addRow(rotulo(GroupBox2, QStringLiteral("lblEndereco")),
               linhaCodigo(GroupBox2, DBEdit_Endereco, B_Endereco, DBText_Endereco));
    f2->addRow(DBCheckEnderecar);
    g->addWidget(GroupBox2, 1, 1);

    GroupBox3 = new QGroupBox(tabParametros);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    auto* f3 = new QFormLayout(GroupBox3);
    ckbGeraConsumoAutomaticoOutraOP = bound(new ui::DBCheckBox(GroupBox3), QStringLiteral("ckbGeraConsumoAutomaticoOutraOP"),
                                            ds, QStringLiteral("GERA_CONSUMO_AUTO_OP_DESTINO"));
    cmbLinhaProducaoDestino = bound(new ui::DBLookupComboBox(GroupBox3), QStringLiteral("cmbLinhaProducaoDestino"), ds,
                                    QStringLiteral("ID_LINHA_PRODUCAO_DESTINO"));
    cmbProcessoDestino = bound(new ui::DBLookupComboBox(GroupBox3), QStringLiteral("cmbProcessoDestino"), ds,
                               QStringLiteral("ID_PROCESSO_DESTINO"));
    f3->addRow(ckbGeraConsumoAutomaticoOutraOP);
    f3->addRow(rotulo(GroupBox3, QStringLiteral("lblLinhaProducaoDestino")), cmbLinhaProducaoDestino);
    f3->addRow(rotulo(GroupBox3, QStringLiteral("lblProcessoDestino")), cmbProcessoDestino);
    g->addWidget(GroupBox3, 2, 0);

    grpbxPallet = new QGroupBox(tabParametros);
    grpbxPallet->setObjectName(QStringLiteral("grpbxPallet"));
    auto* fp = new QFormLayout(grpbxPallet);
    cxDBRdUnidadePallet = bound(new ui::DBRadioGroup(grpbxPallet), QStringLiteral("cxDBRdUnidadePallet"), ds,
                                QStringLiteral("UNIDADE_PRODUZIDA_PALLET"));
    cxDBRdUnidadePallet->setColumns(2);
    cxDBRdUnidadePallet->setItems({QStringLiteral("Caixas Produzidas"), QStringLiteral("Quilos Produzidos")});
    cxDBRdUnidadePallet->setValues({QStringLiteral("C"), QStringLiteral("K")});
    DBEdt_QtdeProduzidaPallet = bound(new ui::DBEdit(grpbxPallet), QStringLiteral("DBEdt_QtdeProduzidaPallet"), ds,
                                      QStringLiteral("QUANTIDADE_PRODUZIDA_PALLET"));
    chkPalletDistinto = bound(new ui::DBCheckBox(grpbxPallet), QStringLiteral("chkPalletDistinto"), ds,
                              QStringLiteral("PALLET_DISTINTO"));
    fp->addRow(rotulo(grpbxPallet, QStringLiteral("lblACada")), cxDBRdUnidadePallet);
    fp->addRow(QString(), DBEdt_QtdeProduzidaPallet);
    fp->addRow(chkPalletDistinto);
    // The pallet-label check sits above the pallet group, in the same grid cell.
    DBchkEtiquetaPallet = bound(new ui::DBCheckBox(tabParametros), QStringLiteral("DBchkEtiquetaPallet"), ds,
                                QStringLiteral("IMPRIME_ETIQUETA_PALLET"));
    auto* pallet = new QWidget(tabParametros);
    auto* lpl = new QVBoxLayout(pallet);
    lpl->setContentsMargins(0, 0, 0, 0);
    lpl->addWidget(DBchkEtiquetaPallet);
    lpl->addWidget(grpbxPallet);
    g->addWidget(pallet, 2, 1);

    GroupBox4 = new QGroupBox(tabParametros);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    auto* f4 = new QFormLayout(GroupBox4);
    txtTaraPrimaria = bound(new DBText(GroupBox4), QStringLiteral("txtTaraPrimaria"), ds, QStringLiteral("TARA_PRIMARIA"));
    txtTaraSecundaria = bound(new DBText(GroupBox4), QStringLiteral("txtTaraSecundaria"), ds,
                              QStringLiteral("TARA_SECUNDARIA"));
    txtTaraTerciaria = bound(new DBText(GroupBox4), QStringLiteral("txtTaraTerciaria"), ds,
                             QStringLiteral("TARA_TERCIARIA"));
    f4->addRow(rotulo(GroupBox4, QStringLiteral("lblTaraPrimaria")), txtTaraPrimaria);
    f4->addRow(rotulo(GroupBox4, QStringLiteral("lblTaraSecundaria")), txtTaraSecundaria);
    f4->addRow(rotulo(GroupBox4, QStringLiteral("lblTaraTerciaria")), txtTaraTerciaria);
    g->addWidget(GroupBox4, 3, 0);

    GroupBoxModificarTara = new QGroupBox(tabParametros);
    GroupBoxModificarTara->setObjectName(QStringLiteral("GroupBoxModificarTara"));
    auto* fm = new QFormLayout(GroupBoxModificarTara);
    // A plain check box bound to no field: FormShow step 26 sets it from the two tare fields and
    // then runs its click handler.
    chkModificarTara = new QCheckBox(GroupBoxModificarTara);
    chkModificarTara->setObjectName(QStringLiteral("chkModificarTara"));
    DBEdit11 = bound(new ui::DBEdit(GroupBoxModificarTara), QStringLiteral("DBEdit11"), ds, QStringLiteral("TARA_EMBALAGEM"));
    DBEdit13 = bound(new ui::DBEdit(GroupBoxModificarTara), QStringLiteral("DBEdit13"), ds,
                     QStringLiteral("TARA_ORDEM_PRODUCAO"));
    fm->addRow(chkModificarTara);
    fm->addRow(rotulo(GroupBoxModificarTara, QStringLiteral("lblTaraEmbalagem")), DBEdit11);
    fm->addRow(rotulo(GroupBoxModificarTara, QStringLiteral("lblTaraOrdemProducao")), DBEdit13);
    g->addWidget(GroupBoxModificarTara, 3, 1);
    // The empty fifth row takes the spare height and keeps the groups at the top.
    g->setRowStretch(4, 1);
}

void TF_ProgramacaoOrdemProducaoDetalheItem::criaEtiquetas()
{
    db::DataSource* ds = DS_ItemTabelaPCP;
    tabEtiquetas = new QWidget(PgControlDetalhes);
    tabEtiquetas->setObjectName(QStringLiteral("tabEtiquetas"));
    auto* l = new QVBoxLayout(tabEtiquetas);

    Panel6 = new QWidget(tabEtiquetas);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    auto* f = new QFormLayout(Panel6);
    // Builds one label-layout row: it creates the edit, button and description, stores them in the
    // members through the reference arguments, and adds the row with the given label to the form.
    auto linha = [&](QLabel* label, ui::DBEdit*& edit, const char* nomeEdit, const char* campo, ui::ToolButton*& botaoP,
                     const char* nomeBotao, DBText*& texto, const char* nomeTexto, const char* campoTexto) {
        edit = bound(new ui::DBEdit(Panel6), QString::fromLatin1(nomeEdit), ds, QString::fromLatin1(campo));
        botaoP = botao(Panel6, QString::fromLatin1(nomeBotao));
        texto = bound(new DBText(Panel6), QString::fromLatin1(nomeTexto), ds, QString::fromLatin1(campoTexto));
        f->addRow(label, linhaCodigo(Panel6, edit, botaoP, texto));
    };
    // Kept as a member because habilitaTestira enables and disables it together with its edit.
    lbLayoutProducao = rotulo(Panel6, QStringLiteral("lbLayoutProducao"));
    linha(lbLayoutProducao, DBEdit3, "DBEdit3", "ID_LAYOUT_EXP", b_layoutP, "b_layoutP", DBText3, "DBText3",
          "DESCRICAO_LAYOUT");
    lbLayoutEtiquetaSecundaria = rotulo(Panel6, QStringLiteral("lbLayoutEtiquetaSecundaria"));
    linha(lbLayoutEtiquetaSecundaria, edtLayoutEtiquetaSecundaria, "edtLayoutEtiquetaSecundaria",
          "ID_LAYOUT_EXP_SECUNDARIO", btnLayoutEtiquetaSecundaria, "btnLayoutEtiquetaSecundaria", DBText8, "DBText8",
          "DESCRICAO_LAYOUT_SECUNDARIO");
    // The labels of this row and the next ones are not kept; traduz reaches them by object name.
    linha(rotulo(Panel6, QStringLiteral("lbLayoutEtiquetaInterna")), edtLayoutEtiquetaInterna, "edtLayoutEtiquetaInterna",
          "ID_LAYOUT_ETQ_INTERNA", btnLayoutEtiquetaInterna, "btnLayoutEtiquetaInterna", DBText7, "DBText7",
          "DESCRICAO_LAYOUT_ETQ_INTERNA");
    linha(rotulo(Panel6, QStringLiteral("lbLayoutEtiquetaInternaSecundaria")), EdtLayoutEtiquetaInternaSecundaria,
          "EdtLayoutEtiquetaInternaSecundaria", "ID_LAYOUT_ETQ_INTERNA_SEC", BtnEtiquetaInternaSecundaria,
          "BtnEtiquetaInternaSecundaria", TxtEtiquetaInternaSecundaria, "TxtEtiquetaInternaSecundaria",
          "DESCRICAO_LAYOUT_ETQ_INTERNA_SEC");
    linha(rotulo(Panel6, QStringLiteral("lbIdioma")), DBEdit2, "DBEdit2", "ID_IDIOMA", b_idioma, "b_idioma", DBText2,
          "DBText2", "DESCRICAO_IDIOMA");
    l->addWidget(Panel6);

    pnlEtiquetaReprocesso = new QWidget(tabEtiquetas);
    pnlEtiquetaReprocesso->setObjectName(QStringLiteral("pnlEtiquetaReprocesso"));
    auto* fr = new QFormLayout(pnlEtiquetaReprocesso);
    DBEdit19 = bound(new ui::DBEdit(pnlEtiquetaReprocesso), QStringLiteral("DBEdit19"), ds,
                     QStringLiteral("ID_LAYOUT_EXP_REPROCESSO"));
    b_layout_reprocesso = botao(pnlEtiquetaReprocesso, QStringLiteral("b_layout_reprocesso"));
    DBText5 = bound(new DBText(pnlEtiquetaReprocesso), QStringLiteral("DBText5"), ds,
                    QStringLiteral("DESCRICAO_LAYOUT_REPROCESSO"));
    fr->addRow(rotulo(pnlEtiquetaReprocesso, QStringLiteral("lbLayoutReprocesso")),
               linhaCodigo(pnlEtiquetaReprocesso, DBEdit19, b_layout_reprocesso, DBText5));
    l->addWidget(pnlEtiquetaReprocesso);

    pnlLayoutPallet = new QWidget(tabEtiquetas);
    pnlLayoutPallet->setObjectName(QStringLiteral("pnlLayoutPallet"));
    auto* fpl = new QFormLayout(pnlLayoutPallet);
    edtLayoutEtiquetaPallet = bound(new ui::DBEdit(pnlLayoutPallet), QStringLiteral("edtLayoutEtiquetaPallet"), ds,
                                    QStringLiteral("ID_LAYOUT_ETIQUETA_PALLET"));
    btnLayoutEtiquetaPallet = botao(pnlLayoutPallet, QStringLiteral("btnLayoutEtiquetaPallet"));
    txtLayoutEtiquetaPallet = bound(new DBText(pnlLayoutPallet), QStringLiteral("txtLayoutEtiquetaPallet"), ds,
                                    QStringLiteral("DESCRICAO_LAYOUT_PALLET"));
    fpl->addRow(rotulo(pnlLayoutPallet, QStringLiteral("lbLayoutEtiquetaPallet")),
                linhaCodigo(pnlLayoutPallet, edtLayoutEtiquetaPallet, btnLayoutEtiquetaPallet, txtLayoutEtiquetaPallet));
    l->addWidget(pnlLayoutPallet);
    l->addStretch(1);
}

void TF_ProgramacaoOrdemProducaoDetalheItem::traduz()
{
    ui::Translator& tr = *translator();
    tr.caption(this, {"Itens Ordem de Produção", "Ítems Orden de Producción", "Production Order Items"});
    auto cap = [&](const QString& nome, const ui::Texts& textos) {
        // A name with no matching child is skipped without notice.
        if (QWidget* w = findChild<QWidget*>(nome)) tr.caption(w, textos);
    };
    cap(QStringLiteral("lblProduto"), {"Produto", "Producto", "Product"});
    cap(QStringLiteral("Label5"), {"Ordem Venda", "Orden Venta", "Sales Order"});
    cap(QStringLiteral("lblPrioridadeProducao"), {"Prioridade Produção", "Prioridad Producción", "Production Priority"});
    cap(QStringLiteral("lblQuantidade"), {"Quantidade a Produzir", "Cantidad a Producir", "Quantity to Produce"});
    cap(QStringLiteral("lblLote"), {"Lote", "Lote", "Lot"});
    cap(QStringLiteral("lblProcesso"), {"Processo", "Proceso", "Process"});
    cap(QStringLiteral("lblDataProducao"), {"Data de Produção", "Fecha de Producción", "Production Date"});
    cap(QStringLiteral("lblDataEtiqueta"), {"Data  Etiqueta", "Fecha Etiqueta", "Label Date"});
    cap(QStringLiteral("lblFormato"), {"Formato", "Formato", "Format"});
    cap(QStringLiteral("DBCheckBox2"), {"Imprime Data de Produção", "Imprime Fecha de Producción", "Print Production Date"});
    cap(QStringLiteral("DBCheckBox1"), {"Imprime Validade", "Imprime Validez", "Print Expiry"});
    cap(QStringLiteral("lbNomeDataValidade"), {"Data de Validade", "Fecha de Validez", "Expiry Date"});
    cap(QStringLiteral("lblDiasValidade"), {"Dias Validade", "Días Validez", "Shelf Life Days"});
    cap(QStringLiteral("lblDataAbate"), {"Data de Abate", "Fecha de Faena", "Slaughter Date"});
    cap(QStringLiteral("lblRastreabilidade"), {"Rastreabilidade", "Trazabilidad", "Traceability"});
    cap(QStringLiteral("DBCheckDataAbateProducao"),
        {"Imprime data abate na saída da produção para ordens de reprocesso",
         "Imprime fecha faena en la salida de producción para órdenes de reproceso",
         "Print slaughter date at production output for reprocessing orders"});
    cap(QStringLiteral("cbIMPRIME_RASTREABILIDADE"), {"Imprime Rastreabilidade", "Imprime Trazabilidad", "Print Traceability"});
    cap(QStringLiteral("lblSif"), {"SIF", "SIF", "SIF"});
    cap(QStringLiteral("lblCodigoLogistica"), {"Código Logística", "Código Logística", "Logistics Code"});
    cap(QStringLiteral("lblRegistroRotulo"), {"Registro Rótulo", "Registro Rótulo", "Label Registration"});
    cap(QStringLiteral("lblObservacao"), {"Observação", "Observación", "Remarks"});
    cap(QStringLiteral("Label24"), {"Tolerância", "Tolerancia", "Tolerance"});
    cap(QStringLiteral("lblContraMarca"), {"Contra Marca", "Contra Marca", "Counter Mark"});
    cap(QStringLiteral("lblDiasCongelamento"), {"Dias de Congelamento", "Días de Congelación", "Freezing Days"});
    cap(QStringLiteral("lblFatorRstDs"), {"Fator Rastreabilidade Desossa", "Factor Trazabilidad Deshuese",
                                          "Deboning Traceability Factor"});
    cap(QStringLiteral("GroupBox1"), {"Limites", "Límites", "Limits"});
    cap(QStringLiteral("lblPesoMinimo"), {"Peso Mínimo", "Peso Mínimo", "Minimum Weight"});
    cap(QStringLiteral("lblPesoMaximo"), {"Peso Máximo", "Peso Máximo", "Maximum Weight"});
    cap(QStringLiteral("lblQtdMinimaPecas"), {"Qtde. Mínima Peças", "Cant. Mínima Piezas", "Min. Pieces"});
    cap(QStringLiteral("lblQtdMaximaPecas"), {"Qtde Máxima Peças", "Cant. Máxima Piezas", "Max. Pieces"});
    cap(QStringLiteral("lblCamara"), {"Câmara", "Cámara", "Chamber"});
    cap(QStringLiteral("lblEndereco"), {"Endereço", "Dirección", "Address"});
    cap(QStringLiteral("DBCheckEnderecar"), {"Endereçar Automaticamente", "Direccionar Automáticamente",
                                             "Address Automatically"});
    cap(QStringLiteral("ckbGeraConsumoAutomaticoOutraOP"),
        {"Gerar consumo automático em outra Ordem Produção", "Generar consumo automático en otra Orden Producción",
         "Generate automatic consumption in another Production Order"});
    cap(QStringLiteral("lblLinhaProducaoDestino"), {"Linha Produção Destino", "Línea Producción Destino",
                                                    "Destination Line"});
    cap(QStringLiteral("lblProcessoDestino"), {"Processo Destino", "Proceso Destino", "Destination Process"});
    cap(QStringLiteral("lblACada"), {"A cada", "A cada", "Every"});
    cap(QStringLiteral("chkPalletDistinto"), {"Gerar Pallet distinto nos casos de produção simultânea",
                                              "Generar Pallet distinto en producción simultánea",
                                              "Separate pallet for simultaneous production"});
    cap(QStringLiteral("DBchkEtiquetaPallet"), {"Gerar etiqueta Pallet", "Generar etiqueta Pallet", "Print Pallet Label"});
    cap(QStringLiteral("GroupBox4"), {"Tara Padrão", "Tara Estándar", "Standard Tare"});
    cap(QStringLiteral("lblTaraPrimaria"), {"Primária", "Primaria", "Primary"});
    cap(QStringLiteral("lblTaraSecundaria"), {"Secundária", "Secundaria", "Secondary"});
    cap(QStringLiteral("lblTaraTerciaria"), {"Terciária", "Terciaria", "Tertiary"});
    cap(QStringLiteral("chkModificarTara"), {"Modificar Tara", "Modificar Tara", "Change Tare"});
    cap(QStringLiteral("lblTaraEmbalagem"), {"Primária", "Primaria", "Primary"});
    cap(QStringLiteral("lblTaraOrdemProducao"), {"Secundária", "Secundaria", "Secondary"});
    cap(QStringLiteral("lbLayoutProducao"), {"Layout Testeira Padrão", "Layout Testera Estándar", "Standard Head Label"});
    cap(QStringLiteral("lbLayoutEtiquetaSecundaria"), {"Layout Testeira Secundário", "Layout Testera Secundario",
                                                       "Secondary Head Label"});
    cap(QStringLiteral("lbLayoutEtiquetaInterna"), {"Layout Etiqueta Interna", "Layout Etiqueta Interna",
                                                    "Internal Label"});
    cap(QStringLiteral("lbLayoutEtiquetaInternaSecundaria"), {"Layout Etiq. Interna Secundária",
                                                              "Layout Etiq. Interna Secundaria", "Secondary Internal Label"});
    cap(QStringLiteral("lbIdioma"), {"Idioma", "Idioma", "Language"});
    cap(QStringLiteral("lbLayoutReprocesso"), {"Layout Reprocesso", "Layout Reproceso", "Reprocessing Layout"});
    cap(QStringLiteral("lbLayoutEtiquetaPallet"), {"Layout Etiqueta Pallet", "Layout Etiqueta Pallet", "Pallet Label"});
    tr.hint(btnContraMarca, {"Adicionar Contra Marca", "Agregar Contra Marca", "Add Counter Mark"});
    // Tab captions in the same order as the pages below (details, parameters, labels, technical
    // sheet), each in three languages.
    const char* const abas[][3] = {{"&Detalhes", "&Detalles", "&Details"},
                                   {"&Parâmetros Adicionais", "&Parámetros Adicionales", "&Additional Parameters"},
                                   {"&Layout Etiquetas", "&Layout Etiquetas", "&Label Layouts"},
                                   {"&Ficha Técnica", "&Ficha Técnica", "&Technical Sheet"}};
    QWidget* const paginas[] = {tabDetalhes, tabParametros, tabEtiquetas, tabFichaTecnica};
    for (int i = 0; i < 4; ++i) tr.caption(paginas[i], {abas[i][0], abas[i][1], abas[i][2]});
    // Item captions for each language follow the order of the values set on the groups, so
    // translation never changes which value is stored.
    tr.items(AdrockDBRadioGroup2, {{QStringLiteral("Unidade"), QStringLiteral("Quilos")},
                                   {QStringLiteral("Unidad"), QStringLiteral("Kilos")},
                                   {QStringLiteral("Unit"), QStringLiteral("Kilos")}});
    tr.items(DBRadioSituacao, {{QStringLiteral("Ativa"), QStringLiteral("Concluída"), QStringLiteral("Pausa")},
                               {QStringLiteral("Activa"), QStringLiteral("Concluida"), QStringLiteral("Pausa")},
                               {QStringLiteral("Active"), QStringLiteral("Concluded"), QStringLiteral("Paused")}});
    tr.items(AdrockDBRadioGroup3, {{QStringLiteral("Macho"), QStringLiteral("Fêmea")},
                                   {QStringLiteral("Macho"), QStringLiteral("Hembra")},
                                   {QStringLiteral("Male"), QStringLiteral("Female")}});
    tr.items(cxDBRdUnidadePallet, {{QStringLiteral("Caixas Produzidas"), QStringLiteral("Quilos Produzidos")},
                                   {QStringLiteral("Cajas Producidas"), QStringLiteral("Kilos Producidos")},
                                   {QStringLiteral("Boxes Produced"), QStringLiteral("Kilos Produced")}});
    // Message texts are registered under keys that the handlers read back with translator()->str.
    tr.string(QStringLiteral("OrigemLinha"),
              {"Operação não permitida! \rA linha informada no cadastro do produto não é de origem Miúdos, Tendal, "
               "Embutidos e Industrializados.",
               "¡Operación no permitida! \rLa línea del producto no es de origen Menudencias, Tendal, Embutidos e "
               "Industrializados.",
               "Operation not allowed! \rThe product's line is not of offal, hanging, sausage or industrialized origin."});
    tr.string(QStringLiteral("Titulo"), {"Programação de Produção", "Programación de Producción", "Production Scheduling"});
    tr.string(QStringLiteral("FamiliaRendimento"),
              {"Produto não cadastrado para a familia de rendimento! Verifique o cadastro de produto ou linha.",
               "¡Producto no registrado para la familia de rendimiento! Verifique el producto o la línea.",
               "Product not registered for the yield family! Check the product or line."});
    tr.string(QStringLiteral("SemOrigemLinha"), {"Não existe origem linha cadastrado para linha: ",
                                                 "No existe origen registrado para la línea: ",
                                                 "No origin registered for line: "});
    tr.string(QStringLiteral("LayoutInativo"), {"O Layout (%1) encontra-se inativo! Por favor, verifique! ",
                                                "¡El Layout (%1) está inactivo! Por favor, verifique! ",
                                                "Layout (%1) is inactive! Please check! "});
    tr.string(QStringLiteral("ProdutoOrdemVenda"), {"Produto inexistente nesta ordem de venda !",
                                                    "¡Producto inexistente en esta orden de venta!",
                                                    "Product not in this sales order!"});
    tr.string(QStringLiteral("OrdemVendaExpedida"), {"Operação não Permitida!\r\nOrdem de Venda Expedida.",
                                                     "¡Operación no Permitida!\r\nOrden de Venta Expedida.",
                                                     "Operation not Allowed!\r\nSales Order Shipped."});
    tr.string(QStringLiteral("InformeOrdemVenda"), {"É Necessário informar a ordem de venda! ",
                                                    "¡Es necesario informar la orden de venta! ",
                                                    "The sales order is required! "});
    tr.string(QStringLiteral("InformeProduto"), {"É Necessário informar o produto! ",
                                                 "¡Es necesario informar el producto! ", "The product is required! "});
    tr.string(QStringLiteral("Exportacao"),
              {"O Produto %1 pertence a uma linha de exportação, sendo obrigatório informar a Ordem de Venda para "
               "produção!",
               "¡El Producto %1 pertenece a una línea de exportación, es obligatorio informar la Orden de Venta para "
               "producción!",
               "Product %1 belongs to an export line: a sales order is required for production!"});
}

// ---- access ---------------------------------------------------------------------------------------

db::Variant TF_ProgramacaoOrdemProducaoDetalheItem::ordem(const QString& name) const
{
    // Null when the editor has no order table, when that table is closed or empty, or when the
    // field doesn't exist; callers go through numero or isNullOrEmpty, so a missing order reads as
    // 0 or blank.
    db::Query* q = editor_.MainTable;
    if (!q || !q->active() || q->isEmpty()) return {};
    const db::Field* f = q->findField(name);
    return f ? f->value() : db::Variant();
}

db::Field& TF_ProgramacaoOrdemProducaoDetalheItem::item(const QString& name) const
{
    return editor_.TabItensProduzir->Q_ItemTabelaPCP->fieldByName(name);
}

bool TF_ProgramacaoOrdemProducaoDetalheItem::emEdicao() const
{
    // Edit and Insert are told apart because several rules hold for only one of them: the
    // shipped-sales-order exception and the forced label registration apply in edit, the
    // registration defaults in insert.
    return editor_.TabItensProduzir->Q_ItemTabelaPCP->state() == db::Query::State::Edit;
}

bool TF_ProgramacaoOrdemProducaoDetalheItem::emInsercao() const
{
    return editor_.TabItensProduzir->Q_ItemTabelaPCP->state() == db::Query::State::Insert;
}

// Example: an order OPERACAO of "P" gives "PR", "R" gives "RP", and any other value, null
// included, gives "RC"; the lot search and the lot check both filter by it.
QString TF_ProgramacaoOrdemProducaoDetalheItem::operacaoLote() const
{
    const QString operacao = ordem(QStringLiteral("OPERACAO")).toString();
    if (operacao == QLatin1String("P")) return QStringLiteral("PR");
    if (operacao == QLatin1String("R")) return QStringLiteral("RP");
    return QStringLiteral("RC");
}

// 0 means no company filter in the sales-order SQL; the item's company is used only when the
// parameters are open and FILTRAR_ORDEM_VENDA_LINHA is 1, so the filter stays off until FormShow
// opens them.
db::Variant TF_ProgramacaoOrdemProducaoDetalheItem::empresaFiltroOrdemVenda() const
{
    if (Q_Parametros->active() && !Q_Parametros->isEmpty()
        && numero(Q_Parametros->fieldByName(QStringLiteral("FILTRAR_ORDEM_VENDA_LINHA")).value()) == 1)
        return item(QStringLiteral("CODIGO_EMPRESA")).value();
    return db::Variant(0);
}

// The standard and secondary head-label rows move together: a sales order that fixes the head
// label locks both.
void TF_ProgramacaoOrdemProducaoDetalheItem::habilitaTestira(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{DBEdit3, b_layoutP, lbLayoutProducao, edtLayoutEtiquetaSecundaria,
                                                      btnLayoutEtiquetaSecundaria, lbLayoutEtiquetaSecundaria})
        w->setEnabled(on);
}

void TF_ProgramacaoOrdemProducaoDetalheItem::foca(QWidget* w)
{
    // Does nothing for a missing, hidden, disabled or already focused widget; the ExitSuppressor
    // keeps the field being left from running its exit during the move.
    if (!w || !isVisible() || !w->isVisible() || !w->isEnabled() || focusWidget() == w) return;
    ui::ExitSuppressor quiet;
    w->setFocus(Qt::OtherFocusReason);
}

void TF_ProgramacaoOrdemProducaoDetalheItem::editaItem()
{
    // Puts the item into edit unless it is already editing or inserting, so an Insert row is left
    // as it is.
    if (!emEdicao() && !emInsercao()) editor_.TabItensProduzir->Q_ItemTabelaPCP->edit();
}

// Always ends in ui::Abort, after the message and an optional focus move, so callers use it to
// stop a handler; any field cleared before the call stays cleared.
void TF_ProgramacaoOrdemProducaoDetalheItem::recusa(const QString& texto, ui::MsgType tipo, QWidget* foco)
{
    ui::MessageDlg(texto, tipo, ui::Button::Ok);
    if (foco && isVisible() && foco->isVisible() && foco->isEnabled()) {
        ui::ExitSuppressor quiet;
        foco->setFocus(Qt::OtherFocusReason);
    }
    throw ui::Abort();
}

bool TF_ProgramacaoOrdemProducaoDetalheItem::eventFilter(QObject* watched, QEvent* event)
{
    // Only DBEdit4's focus-in is handled here, inside ui::guard; the event still goes on to the
    // base filter.
    if (watched == DBEdit4 && event->type() == QEvent::FocusIn)
        ui::guard([this] { DBEdit4Enter(); });
    return TF_DetailGrid5::eventFilter(watched, event);
}

void TF_ProgramacaoOrdemProducaoDetalheItem::hideEvent(QHideEvent* e)
{
    // Clears editorItemExibido on every hide; FormShow sets it again on the next show.
    editor_.TabItensProduzir->editorItemExibido = false;
    TF_DetailGrid5::hideEvent(e);
}

void TF_ProgramacaoOrdemProducaoDetalheItem::LiberaEntrada()
{
    // Re-enables new, lot and product entry, the controls FormShow step 10 locks for an item that
    // has already produced.
    for (QWidget* w : std::initializer_list<QWidget*>{B_Novo, b_lote, b_produto}) w->setEnabled(true);
    habilita(DBEdit1, true);
    habilita(DBEdit4, true);
}

// ---- opening ----------------------------------------------------------------------------------------

void TF_ProgramacaoOrdemProducaoDetalheItem::FormShow()
{
    TAbaItensProduzir& aba = *editor_.TabItensProduzir;
    db::Query* itens = aba.Q_ItemTabelaPCP;
    // Set before anything else, so the flag is already true while the rest of the show runs.
    aba.editorItemExibido = true;
    // The sales-order controls follow what the item allowed as it entered edit; the opening's
    // own rules below may lock them further.
    if (emEdicao() && !aba.ordemVendaEditavel) {
        habilita(DBEdit17, false);
        b_contrato->setEnabled(false);
        Label5->setEnabled(false);
    }
    // An order status of "C" skips step 4, so nothing is re-enabled, and makes the item read-only.
    const bool fechada = ordem(QStringLiteral("SITUACAO")).toString() == QLatin1String("C");
    // A released order (LIBERADO = 1) also makes the item read-only, and in steps 27 and 29 it
    // locks the status, the quantity and the pallet label.
    const bool liberado = numero(ordem(QStringLiteral("LIBERADO"))) == 1;
    // Read-only items: computed before any rule reads it (the sales-order exit below does).
    vDesabilitaTodosCamposParaEdicao =
        fechada || liberado
        || (emEdicao()
            && (numero(item(QStringLiteral("QUANTIDADE_PRODUZIDA")).value()) > 0
                || numero(item(QStringLiteral("QTDE_ETIQUETA_INTERNA")).value()) > 0));
    // A snapshot of the flag for this show, while DBEdit17Exit reads the member itself. Example:
    // an item in edit with QUANTIDADE_PRODUZIDA 12 in an open, unreleased order is read-only; a
    // new item is read-only only when the order is closed or released.
    const bool somenteLeitura = vDesabilitaTodosCamposParaEdicao;

    // 1.
    TF_DetailGrid5::FormShow();
    // 2.
    vAtivaCadProdutoSuprimento = numero(ValorConfiguracao(QStringLiteral("ATIVA_CAD_PRODUTO_SUPRIMENTO"))) == 1;
    // Enabled here so that step 22 can lock it again for a product that addresses automatically.
    DBCheckEnderecar->setEnabled(true);
    // 3.
    Q_Linha->close();
    // Q_Linha is reopened for the order's line on every show; steps 5 and 30, the lot search and
    // the lot check all read it.
    Q_Linha->paramByName(QStringLiteral("ID_LINHA_PRODUCAO")).setValue(ordem(QStringLiteral("ID_LINHA_PRODUCAO")));
    Q_Linha->open();
    // Read once at this point; steps 4, 10, 13 and 14 use this value.
    const db::Variant ordemVendaItem = item(QStringLiteral("ID_ORDEM_VENDA")).value();
    // 4.
    if (!fechada) {
        // Enables everything first; the locks that follow, including the sales-order lock repeated
        // below, are applied on top.
        HabilitaControles(this, true);
        DBCheckBox2->setEnabled(true);
        DBCheckBox1->setEnabled(true);
        // The unit can be chosen only when the item has no sales order, because DBEdit17Exit
        // copies the sales order's unit.
        AdrockDBRadioGroup2->setEnabled(numero(ordemVendaItem) == 0);
        DBComboBox1->setEnabled(true);
        DBEdit21->setReadOnly(true);
        if (emEdicao() && !aba.ordemVendaEditavel) {
            habilita(DBEdit17, false);
            b_contrato->setEnabled(false);
            Label5->setEnabled(false);
        }
    }
    // 5.
    if (!Q_Linha->isEmpty() && numero(Q_Linha->fieldByName(QStringLiteral("PERMITE_INFORMAR_DIAS_VALIDADE")).value()) == 1) {
        // A browsing item is put into edit on show so the days field can be typed in.
        if (!emEdicao() && !emInsercao()) itens->edit();
        spnDiasValidade->setEnabled(true);
    } else {
        spnDiasValidade->setEnabled(false);
    }
    // 6.
    MostraDataValidade();
    // 7.
    Q_Parametros->close();
    // The parameters are those of the item's company and are reopened on every show.
    Q_Parametros->paramByName(QStringLiteral("codigo_empresa")).setValue(item(QStringLiteral("CODIGO_EMPRESA")).value());
    Q_Parametros->open();
    // Without a product code Q_Produto keeps whatever state it had; step 22 checks active() before
    // it reads the query.
    if (!item(QStringLiteral("CODIGO_PRODUTO")).asString().trimmed().isEmpty()) {
        Q_Produto->close();
        Q_Produto->paramByName(QStringLiteral("CODIGO_PRODUTO")).setValue(item(QStringLiteral("CODIGO_PRODUTO")).asString());
        Q_Produto->paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(item(QStringLiteral("CODIGO_EMPRESA")).value());
        Q_Produto->open();
    }
    // 8.
    if (emInsercao()) {
        // Reopened with its current parameters; an empty result puts the focus on the lot edit,
        // any row puts it on the product edit.
        aba.Q_Verifica_Item->close();
        aba.Q_Verifica_Item->open();
        QWidget* foco = aba.Q_Verifica_Item->isEmpty() ? static_cast<QWidget*>(DBEdit1) : DBEdit4;
        if (foco->isVisible() && foco->isEnabled()) {
            ui::ExitSuppressor quiet;
            foco->setFocus(Qt::OtherFocusReason);
        }
    }
    // 9.
    PgControlDetalhes->setCurrentIndex(0);
    // Tolerance shows only for kilos ("P"); AdrockDBRadioGroup2Click keeps it in step with later
    // changes.
    const bool quilos = item(QStringLiteral("TIPO_UNIDADE_MEDIDA")).asString() == QLatin1String("P");
    Label24->setVisible(quilos);
    DBEdit5->setVisible(quilos);
    // 10.
    const bool produzido = emEdicao() && numero(item(QStringLiteral("QUANTIDADE_PRODUZIDA")).value()) > 0;
    // An item in edit that has produced anything keeps its label date, format, lot and product.
    for (QWidget* w : std::initializer_list<QWidget*>{AdrockDBDateTimeEdit3, DBComboBox1, DBEdit1, DBEdit4})
        habilita(w, !produzido);
    for (QWidget* w : std::initializer_list<QWidget*>{b_lote, b_produto, B_Novo}) w->setEnabled(!produzido);
    // <= 0 lets a null sales order through, since numero reads null as 0.
    AdrockDBRadioGroup2->setEnabled(!produzido && numero(ordemVendaItem) <= 0);
    // 11.
    const QString situacaoOrdem = ordem(QStringLiteral("SITUACAO")).toString();
    // A reprocess order that is active or paused, with the production workflow on, locks new, lot
    // and product entry even for an item that has produced nothing.
    if (ordem(QStringLiteral("OPERACAO")).toString() == QLatin1String("R")
        && (situacaoOrdem == QLatin1String("A") || situacaoOrdem == QLatin1String("P"))
        && numero(ValorConfiguracao(QStringLiteral("UTILIZA_WF_PRODUCAO"))) == 1) {
        for (QWidget* w : std::initializer_list<QWidget*>{B_Novo, DBEdit1, b_lote, b_produto, DBEdit4}) habilita(w, false);
        pinta(B_Novo, Cor::Janela);
        pinta(b_lote, Cor::Janela);
        pinta(b_produto, Cor::Janela);
    } else if (numero(item(QStringLiteral("QUANTIDADE_PRODUZIDA")).value()) == 0) {
        // Otherwise an item with nothing produced gets lot and product entry back, which undoes
        // the locks of earlier steps.
        for (QWidget* w : std::initializer_list<QWidget*>{DBEdit1, DBEdit4}) habilita(w, true);
        for (QWidget* w : std::initializer_list<QWidget*>{B_Novo, b_lote, b_produto}) w->setEnabled(true);
    }
    // 12. A read-only item keeps what it has.
    if (numero(Q_Parametros->isEmpty() ? db::Variant()
                                       : Q_Parametros->fieldByName(QStringLiteral("INFORMAR_LAYOUT_REPROCESSO")).value())
        != 0) {
        // Shown only when the company's INFORMAR_LAYOUT_REPROCESSO is not zero; an empty parameter
        // set hides it.
        pnlEtiquetaReprocesso->setVisible(true);
    } else {
        pnlEtiquetaReprocesso->setVisible(false);
        // A hidden reprocess layout is cleared from an editable item, and only when it holds a
        // value.
        if (!somenteLeitura && !item(QStringLiteral("ID_LAYOUT_EXP_REPROCESSO")).isNull())
            item(QStringLiteral("ID_LAYOUT_EXP_REPROCESSO")).clear();
    }
    // 13.
    const db::Variant ordemVendaOrdem = ordem(QStringLiteral("ID_ORDEM_VENDA"));
    // When the order has no sales order, the item may pick its own, unless the item entered edit
    // without leave to change it.
    if (ordemVendaOrdem.isNullOrEmpty()) {
        if (!(emEdicao() && !aba.ordemVendaEditavel)) {
            habilita(DBEdit17, true);
            b_contrato->setEnabled(true);
            Label5->setEnabled(true);
        }
        // An editable item with no sales order of its own loses any sales-order description left
        // over.
        if (!somenteLeitura && numero(ordemVendaItem) == 0 && !item(QStringLiteral("DESCRICAO_ORDEM_VENDA")).isNull())
            item(QStringLiteral("DESCRICAO_ORDEM_VENDA")).clear();
        if (!vAtivaCadProdutoSuprimento) {
            habilita(edtLayoutEtiquetaInterna, true);
            btnLayoutEtiquetaInterna->setEnabled(true);
        }
    } else {
        // When the order has a sales order, that order rules: the edit stays enabled but painted
        // in the menu colour, while its search button and label are turned off.
        DBEdit17->setEnabled(true);
        pinta(DBEdit17, Cor::Menu);
        b_contrato->setEnabled(false);
        Label5->setEnabled(false);
        if (!vAtivaCadProdutoSuprimento) {
            // With the order's sales order, the internal label is not chosen here: edit and button
            // are locked and, for an editable item, the stored internal layout is cleared.
            habilita(edtLayoutEtiquetaInterna, false, Cor::Botao);
            btnLayoutEtiquetaInterna->setEnabled(false);
            if (!somenteLeitura) {
                for (const char* c : {"ID_LAYOUT_ETQ_INTERNA", "DESCRICAO_LAYOUT_ETQ_INTERNA"})
                    if (!item(QString::fromLatin1(c)).isNull()) item(QString::fromLatin1(c)).clear();
            }
        }
    }
    // 14.
    if (!vAtivaCadProdutoSuprimento) {
        // The order's sales order wins; the item's is used only when the order has none.
        Q_Layout_Exp_OV->close();
        Q_Layout_Exp_OV->paramByName(QStringLiteral("id_ordem_venda"))
            .setValue(ordemVendaOrdem.isNullOrEmpty() ? ordemVendaItem : ordemVendaOrdem);
        Q_Layout_Exp_OV->paramByName(QStringLiteral("sequencial_produto"))
            .setValue(item(QStringLiteral("SEQUENCIAL_PRODUTO")).value());
        Q_Layout_Exp_OV->open();
        // The head-label rows unlock only when the sales order fixes no head label for this
        // product.
        habilitaTestira(Q_Layout_Exp_OV->isEmpty()
                        || Q_Layout_Exp_OV->fieldByName(QStringLiteral("LAYOUT_TESTEIRA")).isNull());
    }
    // 15. The order's slaughter dates lock the item's slaughter date and traceability code.
    AbreDatasAbateOrdem();
    // Asked after AbreDatasAbateOrdem has loaded the order's dates.
    const bool datasAbate = datas_->possuiDatasAbate();
    habilita(AdrockDBDateTimeEdit4, !datasAbate, Cor::Botao);
    habilita(DBEdit18, !datasAbate, Cor::Botao);
    // The item's slaughter date is refreshed from the order only for an editable item.
    if (!somenteLeitura) AtualizaDataAbateItem();
    // 16.
    aba.quantidade_anterior = item(QStringLiteral("QUANTIDADE_PRODUZIR")).value();
    // The quantity and the label registration as they stood at opening are kept on the tab.
    aba.Registro_Rotulo_Anterior = item(QStringLiteral("REGISTRO_ROTULO")).value();
    // 17.
    const QString tipoProcesso = ordem(QStringLiteral("TIPO_PROCESSO")).toString();
    // With habilitadoUE, a process type of "T" or "D" and a current SIF in the raw materials, the
    // traceability print and the SIF are locked.
    if (editor_.habilitadoUE && (tipoProcesso == QLatin1String("T") || tipoProcesso == QLatin1String("D"))
        && !editor_.TabMateriaPrima->SifAtual().isNullOrEmpty()) {
        cbIMPRIME_RASTREABILIDADE->setEnabled(false);
        habilita(DBEdit20, false, Cor::Botao);
    } else {
        cbIMPRIME_RASTREABILIDADE->setEnabled(true);
        habilita(DBEdit20, true);
    }
    // 18.
    const bool dataAbateReprocesso = numero(ValorConfiguracao(QStringLiteral("PERMITE_DATA_ABATE_IMPRES_ETQ"))) == 1
                                     && ordem(QStringLiteral("OPERACAO")).toString() == QLatin1String("R");
    // The reprocess slaughter-date option shows only for a reprocess order ("R") with
    // PERMITE_DATA_ABATE_IMPRES_ETQ = 1, and its handler then runs once for the current value.
    PnlImprimeDataAbate->setVisible(dataAbateReprocesso);
    if (dataAbateReprocesso) DBCheckDataAbateProducaoClick();
    // 19. A read-only item is not re-read into.
    if (DBEdit17->isEnabled() && !somenteLeitura) DBEdit17Exit();
    // 20.
    AtualizaFichaTecnica();
    // Also switches back to the first tab, as step 9 did.
    MostraPrioridade(true);
    // 21.
    AdrockDBDateTimeEdit1->setEnabled(numero(ordem(QStringLiteral("DATA_PRODUCAO_IGUAL_PROGRAM"))) == 0);
    db::Query* linhaEditor = editor_.Q_Linha;
    // The process row shows only when the editor's line is open, has a row and has
    // POSSUI_ETAPAS_PRODUCAO = 1.
    pnlProcesso->setVisible(linhaEditor && linhaEditor->active() && !linhaEditor->isEmpty()
                            && numero(linhaEditor->fieldByName(QStringLiteral("POSSUI_ETAPAS_PRODUCAO")).value()) == 1);
    // 22.
    habilitaGeraConsumoAutomaticoOutraOP(numero(item(QStringLiteral("GERA_CONSUMO_AUTO_OP_DESTINO")).value()) == 1);
    // A product that addresses automatically locks the check again, overriding the enable from
    // step 2.
    if (Q_Produto->active() && !Q_Produto->isEmpty()
        && numero(Q_Produto->fieldByName(QStringLiteral("ENDERECAR_AUTOMATICAMENTE")).value()) == 1
        && DBCheckEnderecar->isEnabled())
        DBCheckEnderecar->setEnabled(false);
    // 23.
    Q_Idioma->close();
    // The languages are reopened for the item's product, so later language lookups read this
    // product's list.
    Q_Idioma->paramByName(QStringLiteral("SEQUENCIAL_PRODUTO")).setValue(item(QStringLiteral("SEQUENCIAL_PRODUTO")).value());
    Q_Idioma->open();
    // 24.
    if (somenteLeitura) {
        // The save button keeps the state it had, every other control is locked, and only the exit
        // stays usable.
        const bool grava = B_Grava->isEnabled();
        HabilitaControles(this, false);
        B_Sair->setEnabled(true);
        B_Grava->setEnabled(grava);
        for (QWidget* w : std::initializer_list<QWidget*>{DBCheckBox2, DBCheckBox1, AdrockDBRadioGroup2,
                                                          AdrockDBRadioGroup3, AdrockDBDateTimeEdit1, spnFatorRstDs,
                                                          chkModificarTara})
            w->setEnabled(false);
        HabilitaControles(tabEtiquetas, false);
    } else {
        // An editable item gets the registration-driven locks instead, which apply only with
        // vAtivaCadProdutoSuprimento.
        BloqueiaCamposCadastroProduto();
    }
    // 25.
    const bool itemConcluido = item(QStringLiteral("SITUACAO")).asString() == QLatin1String("C");
    // A read-only item keeps them locked as well (the label date format of a produced item).
    const bool porSituacao = !itemConcluido && !somenteLeitura;
    // Weight and piece limits and the deboning factor can be edited only for an item that is
    // neither concluded nor read-only.
    GroupBox1->setEnabled(porSituacao);
    spnFatorRstDs->setEnabled(porSituacao);
    // The format locked by the registration stays locked.
    habilita(DBComboBox1, porSituacao && DBComboBox1->isEnabled());
    // 26.
    {
        // The check box's signals are blocked while its state is set from the data; the handler is
        // then called directly, once.
        const QSignalBlocker b(chkModificarTara);
        // Example: TARA_EMBALAGEM 0.2 with TARA_ORDEM_PRODUCAO null checks it, while both at 0 or
        // null leave it unchecked.
        chkModificarTara->setChecked(numero(item(QStringLiteral("TARA_EMBALAGEM")).value()) > 0
                                     || numero(item(QStringLiteral("TARA_ORDEM_PRODUCAO")).value()) > 0);
    }
    chkModificarTaraClick();
    // 27.
    DBRadioSituacao->setEnabled(!liberado && DBRadioSituacao->isEnabled());
    // These keep any lock from earlier steps and add the released-order lock; for a released item
    // the quantity also becomes read-only.
    DBEdit12->setEnabled(!liberado && DBEdit12->isEnabled());
    DBEdit12->setReadOnly(liberado);
    // 28.
    if (!item(QStringLiteral("CODIGO_PRODUTO")).asString().trimmed().isEmpty()) {
        // Reloaded for the item's product so the export check on save reads the current product;
        // with no product the query is closed, and B_GravaClick then skips the check.
        Q_Valida_Produto->close();
        Q_Valida_Produto->paramByName(QStringLiteral("CODIGO_PRODUTO"))
            .setValue(item(QStringLiteral("CODIGO_PRODUTO")).asString());
        Q_Valida_Produto->open();
    } else {
        Q_Valida_Produto->close();
    }
    // 29.
    DBchkEtiquetaPallet->setEnabled(!liberado && DBchkEtiquetaPallet->isEnabled());
    // The pallet group follows IMPRIME_ETIQUETA_PALLET = 1.
    HabilitaPallet(numero(item(QStringLiteral("IMPRIME_ETIQUETA_PALLET")).value()) == 1);
    AtualizaContraMarca();
    // 30.
    chkModificarTara->setEnabled(
        !somenteLeitura
        || (!itemConcluido && !Q_Linha->isEmpty() && linhaEditor && linhaEditor->active() && !linhaEditor->isEmpty()
            && numero(linhaEditor->fieldByName(QStringLiteral("EDITAR_MODIFICAR_TARA")).value()) == 1));
}

// ---- product ----------------------------------------------------------------------------------------

void TF_ProgramacaoOrdemProducaoDetalheItem::DBEdit4Enter()
{
    // Trimmed, because DBEdit4Exit also trims before it compares.
    vOldProduto = item(QStringLiteral("CODIGO_PRODUTO")).asString().trimmed();
}

QString TF_ProgramacaoOrdemProducaoDetalheItem::SqlPesquisaProduto(db::Params& params, const QString& codigoProduto) const
{
    // Builds the product search over material type 'P' and the accepted line origins, adding each
    // filter's parameters to params as it goes; the SQL returned must be run with those same
    // params.
    QString sql = QStringLiteral("/*PRG# 7180*/\nSELECT DISTINCT P.CODIGO_PRODUTO \"Código\", P.DESCRICAO \"Descrição\"\n"
                                 "  FROM OLVEN_VEN.PRODUTO P\n"
                                 "  JOIN OLVEN_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL\n"
                                 "  JOIN OLVEN_VEN.LINHA L ON L.SEQUENCIAL_LINHA = P.SEQUENCIAL_LINHA\n");
    const db::Variant ordemVenda = ordem(QStringLiteral("ID_ORDEM_VENDA"));
    // A sales order on the order counts only when it is neither blank nor zero.
    const bool comOrdemVenda = !ordemVenda.isNullOrEmpty() && numero(ordemVenda) != 0;
    const bool rendimento = numero(ValorConfiguracao(QStringLiteral("UTILIZA_RENDIMENTO"))) == 1;
    // When yield is in use, the product must have a group, and its family must match the order's
    // CODIGO_FAMILIA unless the product belongs to several families; an order without a family
    // skips the family test.
    if (rendimento)
        sql += QStringLiteral("  JOIN OLVEN_PCP.GRUPO G ON G.ID_GRUPO = P.ID_GRUPO\n"
                              "  JOIN OLVEN_PCP.FAMILIA F ON F.ID_FAMILIA = G.ID_FAMILIA\n");
    sql += QStringLiteral(" WHERE M.TIPO_MATERIAL = 'P'\n   AND L.ORIGEM IN ('P', 'M', 'E', 'I', 'T')\n");
    if (rendimento) {
        sql += QStringLiteral("   AND P.ID_GRUPO IS NOT NULL\n");
        const db::Variant familia = ordem(QStringLiteral("CODIGO_FAMILIA"));
        if (!familia.isNullOrEmpty()) {
            sql += QStringLiteral("   AND (F.CODIGO_FAMILIA = CAST(:codigo_familia AS varchar)"
                                  " OR COALESCE(P.PERTENCE_VARIAS_FAMILIAS, 0) = 1)\n");
            params.push_back({QStringLiteral("codigo_familia"), familia.toString()});
        }
    }
    // With the order's sales order, only products that sales order holds are offered.
    if (comOrdemVenda) {
        sql += QStringLiteral("   AND EXISTS (SELECT 1 FROM OLVEN_VEN.ORDEM_VENDA_ITEM OVI\n"
                              "                WHERE OVI.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO\n"
                              "                  AND OVI.ID_ORDEM_VENDA = :id_ordem_venda)\n");
        params.push_back({QStringLiteral("id_ordem_venda"), ordemVenda});
    }
    // A product code turns the search into an existence check for that one product, which is how
    // ValidaProdutoOrigem uses it.
    if (!codigoProduto.isEmpty()) {
        sql += QStringLiteral("   AND P.CODIGO_PRODUTO = CAST(:codigo_produto AS varchar)\n");
        params.push_back({QStringLiteral("codigo_produto"), codigoProduto});
    }
    return sql;
}

void TF_ProgramacaoOrdemProducaoDetalheItem::ValidaProdutoOrigem()
{
    // Runs only for orders of origin "P"; other orders accept any product code.
    if (ordem(QStringLiteral("ORIGEM")).toString() != QLatin1String("P")) return;
    const QString codigo = item(QStringLiteral("CODIGO_PRODUTO")).asString().trimmed();
    db::Database& d = sharedDatabase();
    auto limpa = [this] {
        item(QStringLiteral("CODIGO_PRODUTO")).clear();
        item(QStringLiteral("NOME_PRODUTO")).clear();
    };
    // A product that fails the origin test is cleared before the message, so the edit comes back
    // empty.
    if (d.scalar(QString::fromUtf8(SQL_ORIGEM_PRODUTO), {{QStringLiteral("codigo_produto"), codigo}}).isNull()) {
        limpa();
        ui::MessageBox(translator()->str(QStringLiteral("OrigemLinha")), translator()->str(QStringLiteral("Titulo")),
                       ui::MsgType::Error, ui::Button::Ok);
        throw ui::Abort();
    }
    db::Params params;
    const QString sql = SqlPesquisaProduto(params, codigo);
    // Wraps the search so that one row proves the product passes the family and sales-order
    // filters. Example: with yield on and order family F1, a product of another family that isn't
    // marked as belonging to several gives no row, so it is cleared and refused.
    if (d.scalar(QStringLiteral("SELECT 1 FROM (%1) X LIMIT 1").arg(sql), params).isNull()) {
        limpa();
        recusa(translator()->str(QStringLiteral("FamiliaRendimento")), ui::MsgType::Error, DBEdit4);
    }
}

double TF_ProgramacaoOrdemProducaoDetalheItem::OrdemVendaUnicaProduto(const db::Variant& sequencialProduto)
{
    // LIMIT 2 is enough to tell exactly one open sales order apart from several.
    const db::Result r = sharedDatabase().exec(QString::fromUtf8(SQL_ORDEM_VENDA_UNICA),
                                               {{QStringLiteral("sequencial_produto"), sequencialProduto},
                                                {QStringLiteral("codigo_empresa"), empresaFiltroOrdemVenda()}});
    // 0 for no open sales order and also for two or more, so only a single open sales order is
    // taken over.
    if (r.rowCount() != 1) return 0;
    return numero(r.value(0, 0));
}

void TF_ProgramacaoOrdemProducaoDetalheItem::DBEdit4Exit()
{
    ui::Translator* tr = translator();
    auto campoProduto = [this](const char* c) { return Q_Produto->fieldByName(QString::fromLatin1(c)).value(); };
    // 1.
    Q_Produto->close();
    // The product is reloaded from the trimmed code on every exit, so Q_Produto always matches the
    // current code and is empty for a blank or unknown one.
    Q_Produto->paramByName(QStringLiteral("CODIGO_PRODUTO")).setValue(item(QStringLiteral("CODIGO_PRODUTO")).asString().trimmed());
    Q_Produto->paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(item(QStringLiteral("CODIGO_EMPRESA")).value());
    Q_Produto->open();
    // 2.
    if (!DBEdit4->text().trimmed().isEmpty()) ValidaProdutoOrigem();
    // Read after the origin check, which may have cleared the code.
    const QString codigo = item(QStringLiteral("CODIGO_PRODUTO")).asString().trimmed();
    // vOldProduto comes from DBEdit4Enter, or is blank after a search choice.
    const bool mudou = codigo != vOldProduto;
    const bool editando = emEdicao() || emInsercao();
    // 3.
    if (!Q_Produto->isEmpty()) {
        // 3.1
        const db::Variant origem = sharedDatabase().scalar(QString::fromUtf8(SQL_ORIGEM_LINHA),
                                                           {{QStringLiteral("sequencial_linha"), campoProduto("SEQUENCIAL_LINHA")}});
        // A line with no origin refuses the product; the code stays, and the item fields this exit
        // would write are left as they were.
        if (origem.isNullOrEmpty())
            recusa(tr->str(QStringLiteral("SemOrigemLinha")) + campoProduto("CODIGO_LINHA").toString(), ui::MsgType::Error,
                   DBEdit4);
        // 3.2
        item(QStringLiteral("NOME_PRODUTO")).setValue(campoProduto("DESCRICAO"));
        // Name, key, yield and validity base are copied on every exit with a known product, in
        // insert and edit alike.
        item(QStringLiteral("SEQUENCIAL_PRODUTO")).setValue(campoProduto("SEQUENCIAL_PRODUTO"));
        item(QStringLiteral("RENDIMENTO_PRODUTO")).setValue(campoProduto("RENDIMENTO_PADRAO"));
        item(QStringLiteral("CALCULA_VALIDADE_SOBRE")).setValue(campoProduto("CALCULA_VALIDADE_SOBRE"));
        // 3.3
        const double enderecar = numero(campoProduto("ENDERECAR_AUTOMATICAMENTE"));
        // The product's auto-addressing is copied, and the check can be edited only when the
        // product doesn't impose it.
        item(QStringLiteral("ENDERECAR_AUTOMATICAMENTE")).setValue(enderecar);
        DBCheckEnderecar->setEnabled(enderecar == 0);
        // 3.4
        if (numero(campoProduto("ID_ENDERECO_ALMOXARIFADO")) != 0) {
            // A product with an address sets it on the item; one without clears any address the
            // item had.
            item(QStringLiteral("ID_ENDERECO_ALMOXARIFADO")).setValue(campoProduto("ID_ENDERECO_ALMOXARIFADO"));
            item(QStringLiteral("DESCRICAO_ENDERECO")).setValue(campoProduto("DESCRICAO_ENDERECO"));
            item(QStringLiteral("BUSCA_ENDERECO")).setValue(campoProduto("CODIGO_ENDERECO"));
        } else {
            for (const char* c : {"ID_ENDERECO_ALMOXARIFADO", "DESCRICAO_ENDERECO", "BUSCA_ENDERECO"})
                item(QString::fromLatin1(c)).clear();
        }
        // The cold chamber works the same way: the product's chamber, or none.
        if (numero(campoProduto("CODIGO_CAMARA")) != 0) {
            item(QStringLiteral("CODIGO_CAMARA")).setValue(campoProduto("CODIGO_CAMARA"));
            item(QStringLiteral("DESCRICAO_CAMARA")).setValue(campoProduto("DESCRICAO_CAMARA"));
        } else {
            item(QStringLiteral("CODIGO_CAMARA")).clear();
            item(QStringLiteral("DESCRICAO_CAMARA")).clear();
        }
        // 3.5
        if (item(QStringLiteral("REGISTRO_ROTULO")).asString().isEmpty() || emEdicao())
            item(QStringLiteral("REGISTRO_ROTULO")).setValue(campoProduto("REGISTRO_ROTULO"));
        // 3.6
        Q_Idioma->close();
        // Reloaded here so the insert defaults below can fall back on the product's languages.
        Q_Idioma->paramByName(QStringLiteral("SEQUENCIAL_PRODUTO")).setValue(campoProduto("SEQUENCIAL_PRODUTO"));
        Q_Idioma->open();
        // 3.7
        if (emInsercao()) {
            // Insert only: unless the product has its own limits, the weight limits default to a
            // band around the gross weight set by the company's percentage. Example: PESO_BRUTO 10
            // with 5 % gives 9.5 and 10.5.
            const double variacao =
                Q_Parametros->isEmpty() ? 0 : numero(Q_Parametros->fieldByName(QStringLiteral("PERCENTUAL_VARIACAO_PESO")).value());
            const double pesoBruto = numero(campoProduto("PESO_BRUTO"));
            item(QStringLiteral("PERCENTUAL_VARIACAO_EMBALAGEM")).setValue(variacao);
            const db::Variant minimo = campoProduto("LIMITE_PESO_MINIMO");
            const db::Variant maximo = campoProduto("LIMITE_PESO_MAXIMO");
            item(QStringLiteral("LIMITE_MINIMO_PESO"))
                .setValue(minimo.isNull() ? db::Variant(pesoBruto - pesoBruto * variacao / 100) : minimo);
            item(QStringLiteral("LIMITE_MAXIMO_PESO"))
                .setValue(maximo.isNull() ? db::Variant(pesoBruto + pesoBruto * variacao / 100) : maximo);
            // Piece limits come from the product only when the line asks for piece counts;
            // otherwise both are set to 1.
            if (!Q_Linha->isEmpty() && numero(Q_Linha->fieldByName(QStringLiteral("INFORMAR_QTDE_PECAS")).value()) != 0) {
                item(QStringLiteral("QTD_MINIMA_PECAS")).setValue(campoProduto("QUANTIDADE_MINIMA_PECAS"));
                item(QStringLiteral("QTD_MAXIMA_PECAS")).setValue(campoProduto("QUANTIDADE_MAXIMA_PECAS"));
            } else {
                item(QStringLiteral("QTD_MINIMA_PECAS")).setValue(1);
                item(QStringLiteral("QTD_MAXIMA_PECAS")).setValue(1);
            }
            item(QStringLiteral("FATOR_RASTREABILIDADE_DESOSSA")).setValue(campoProduto("FATOR_RASTREABILIDADE_DESOSSA"));
            db::Variant idioma = campoProduto("ID_IDIOMA_ETIQUETA");
            // When the product has no label language, the first of its linked languages is taken;
            // with none, the item's language stays null.
            if (idioma.isNull() && !Q_Idioma->isEmpty()) idioma = Q_Idioma->fieldByName(QStringLiteral("ID_IDIOMA")).value();
            item(QStringLiteral("ID_IDIOMA")).setValue(idioma);
            // Resolves the language just written, as if it had been typed.
            DBEdit2Exit();
            if (!campoProduto("FORMATO_PADRAO_DATA").isNullOrEmpty())
                item(QStringLiteral("FORMATO_DATA_ETIQUETA")).setValue(campoProduto("FORMATO_PADRAO_DATA"));
            item(QStringLiteral("DIAS_VALIDADE")).setValue(campoProduto("DIAS_VALIDADE"));
        }
        // 3.8
        if (editando) {
            if (mudou) {
                // A changed product with exactly one open sales order takes that order and runs
                // the sales-order checks on it.
                const double ov = OrdemVendaUnicaProduto(campoProduto("SEQUENCIAL_PRODUTO"));
                if (ov != 0) {
                    item(QStringLiteral("ID_ORDEM_VENDA")).setValue(ov);
                    DBEdit17Exit();
                }
            }
            // The head label is redone when the item has none or the product changed; here it is
            // the order's sales order, not the item's, that decides it.
            if (item(QStringLiteral("ID_LAYOUT_EXP")).isNull() || mudou) {
                const db::Variant ordemVenda = ordem(QStringLiteral("ID_ORDEM_VENDA"));
                if (!ordemVenda.isNullOrEmpty() && numero(ordemVenda) != 0) {
                    Q_Layout_Exp_OV->close();
                    Q_Layout_Exp_OV->paramByName(QStringLiteral("id_ordem_venda")).setValue(ordemVenda);
                    Q_Layout_Exp_OV->paramByName(QStringLiteral("sequencial_produto"))
                        .setValue(item(QStringLiteral("SEQUENCIAL_PRODUTO")).value());
                    Q_Layout_Exp_OV->open();
                    // When no row comes back, the head label stays as it was.
                    if (!Q_Layout_Exp_OV->isEmpty()) {
                        const db::Variant layout = Q_Layout_Exp_OV->fieldByName(QStringLiteral("LAYOUT_TESTEIRA")).value();
                        if (layout.isNullOrEmpty()) {
                            habilitaTestira(true);
                        } else if (numero(Q_Layout_Exp_OV->fieldByName(QStringLiteral("ATIVO")).value()) == 0) {
                            // An inactive sales-order layout refuses the product and leaves the
                            // item's earlier layout in place.
                            recusa(tr->str(QStringLiteral("LayoutInativo")).arg(layout.toString()), ui::MsgType::Error,
                                   DBEdit3);
                        } else {
                            item(QStringLiteral("ID_LAYOUT_EXP")).setValue(layout);
                            item(QStringLiteral("DESCRICAO_LAYOUT"))
                                .setValue(Q_Layout_Exp_OV->fieldByName(QStringLiteral("DESCRICAO_LAYOUT")).value());
                            habilitaTestira(false);
                        }
                    }
                } else if (!vAtivaCadProdutoSuprimento) {
                    // When the order has no sales order, the product's head label is taken; a
                    // non-zero one that is inactive is refused.
                    const db::Variant layout = campoProduto("ID_LAYOUT_EXP");
                    if (numero(campoProduto("ATIVO")) == 0 && numero(layout) != 0)
                        recusa(tr->str(QStringLiteral("LayoutInativo")).arg(layout.toString()), ui::MsgType::Error, DBEdit3);
                    item(QStringLiteral("ID_LAYOUT_EXP")).setValue(layout);
                    item(QStringLiteral("DESCRICAO_LAYOUT")).setValue(campoProduto("DESC_LAYOUT"));
                    // The head-label row stays editable only when the product gave no layout.
                    const bool vazio = item(QStringLiteral("ID_LAYOUT_EXP")).isNull();
                    DBEdit3->setEnabled(vazio);
                    b_layoutP->setEnabled(vazio);
                }
            }
            if (mudou) {
                // A changed product also resets the language from its registration, even to null.
                item(QStringLiteral("ID_IDIOMA")).setValue(campoProduto("ID_IDIOMA_ETIQUETA"));
                DBEdit2Exit();
                // One default per label field: the item field, the product column it is taken
                // from, and that field's controls and exit handler.
                struct Padrao {
                    const char* campo;
                    const char* produto;
                    QWidget* edit;
                    QWidget* botao;
                    void (TF_ProgramacaoOrdemProducaoDetalheItem::*saida)();
                };
                const Padrao padroes[] = {
                    {"ID_LAYOUT_EXP", "ID_LAYOUT_TEST_PADRAO", DBEdit3, b_layoutP,
                     &TF_ProgramacaoOrdemProducaoDetalheItem::DBEdit3Exit},
                    {"ID_LAYOUT_EXP_SECUNDARIO", "ID_LAYOUT_TEST_SECUNDARIO", edtLayoutEtiquetaSecundaria,
                     btnLayoutEtiquetaSecundaria, &TF_ProgramacaoOrdemProducaoDetalheItem::edtLayoutEtiquetaSecundariaExit},
                    {"ID_LAYOUT_ETQ_INTERNA", "ID_LAYOUT_ETQ_INTERNA", edtLayoutEtiquetaInterna, btnLayoutEtiquetaInterna,
                     &TF_ProgramacaoOrdemProducaoDetalheItem::edtLayoutEtiquetaInternaExit},
                    {"ID_LAYOUT_ETQ_INTERNA_SEC", "ID_LAYOUT_ETQ_INTERNA_SEC", EdtLayoutEtiquetaInternaSecundaria,
                     BtnEtiquetaInternaSecundaria, &TF_ProgramacaoOrdemProducaoDetalheItem::EdtLayoutEtiquetaInternaSecundariaExit},
                    {"ID_LAYOUT_ETIQUETA_PALLET", "ID_LAYOUT_ETQ_PALLET", edtLayoutEtiquetaPallet, btnLayoutEtiquetaPallet,
                     &TF_ProgramacaoOrdemProducaoDetalheItem::edtLayoutEtiquetaPalletExit}};
                // Each default is written, resolved through its exit handler, and locks its row
                // when the product supplied it, while a blank default unlocks the row; since this
                // runs after the head-label step above, the product's standard head label replaces
                // the one that step wrote.
                for (const Padrao& p : padroes) {
                    const db::Variant v = campoProduto(p.produto);
                    item(QString::fromLatin1(p.campo)).setValue(v);
                    (this->*p.saida)();
                    p.edit->setEnabled(v.isNullOrEmpty());
                    p.botao->setEnabled(v.isNullOrEmpty());
                }
                // Standard tares are copied only for a changed product: tertiary from the
                // product's total, primary from its packaging tare, secondary from its box weight.
                item(QStringLiteral("TARA_TERCIARIA")).setValue(campoProduto("TARA_TERCIARIA"));
                item(QStringLiteral("TARA_PRIMARIA")).setValue(campoProduto("TARA_EMBALAGEM"));
                item(QStringLiteral("TARA_SECUNDARIA")).setValue(campoProduto("TARA_CAIXA"));
            }
        }
        // 3.9
        if (item(QStringLiteral("CALCULA_VALIDADE_SOBRE")).asString() == QLatin1String("A")) AdrockDBDateTimeEdit4Exit();
        // 3.10
        AtualizaFichaTecnica();
    }
    // 4.
    if (!DBEdit4->text().trimmed().isEmpty()) BloqueiaCamposCadastroProduto();
    // A priority is generated for an item being edited or inserted that has a product, when it has
    // no priority yet or the product changed; an unchanged product keeps its priority.
    if (editando && numero(item(QStringLiteral("SEQUENCIAL_PRODUTO")).value()) != 0
        && (numero(item(QStringLiteral("PRIORIDADE_PRODUCAO")).value()) == 0 || mudou))
        item(QStringLiteral("PRIORIDADE_PRODUCAO"))
            .setValue(editor_.TabItensProduzir->geraPrioridadeProducao(numero(item(QStringLiteral("ID_TABELA_PCP")).value()),
                                                                        numero(item(QStringLiteral("ID_ITEM_TABELA_PCP")).value()),
                                                                        numero(item(QStringLiteral("SEQUENCIAL_PRODUTO")).value())));
    // 5.
    Q_Valida_Produto->close();
    // Reloaded even for a blank code, so the export check on save follows the product just left.
    Q_Valida_Produto->paramByName(QStringLiteral("CODIGO_PRODUTO")).setValue(item(QStringLiteral("CODIGO_PRODUTO")).asString());
    Q_Valida_Produto->open();
    // This becomes the reference for the next exit, so leaving the edit again without changing it
    // does not count as a change.
    vOldProduto = item(QStringLiteral("CODIGO_PRODUTO")).asString().trimmed();
}

void TF_ProgramacaoOrdemProducaoDetalheItem::b_produtoClick()
{
    // Focus moves to the product edit first, without running an exit.
    if (DBEdit4->isVisible() && DBEdit4->isEnabled()) {
        ui::ExitSuppressor quiet;
        DBEdit4->setFocus(Qt::OtherFocusReason);
    }
    db::Params params;
    const QString sql = SqlPesquisaProduto(params);
    db::Variant escolhido;
    // Searches with the same filters ValidaProdutoOrigem checks, except the code.
    F_PesquisaGlobal5->Open(sql, 1, escolhido, QStringLiteral("Descrição"), pgWordSearch, 3, 2, params);
    if (escolhido.isNull()) return;
    // A choice always counts as a change, even of the same product.
    vOldProduto.clear();
    // The choice is written into the item and then handled as a typed exit.
    item(QStringLiteral("CODIGO_PRODUTO")).setValue(escolhido.toString());
    DBEdit4Exit();
}

// ---- lot --------------------------------------------------------------------------------------------

void TF_ProgramacaoOrdemProducaoDetalheItem::b_loteClick()
{
    // The focus target before the search: normally the product edit, the quantity when the lot
    // edit is locked, and the process edit when that row can be used.
    QWidget* foco = DBEdit4;
    if (!DBEdit1->isEnabled()) foco = DBEdit12;
    else if (pnlProcesso->isVisible() && edtProcesso->isEnabled()) foco = edtProcesso;
    // The focus moves on first: the field left runs its exit.
    if (foco->isVisible() && foco->isEnabled()) foco->setFocus(Qt::OtherFocusReason);
    db::Variant escolhido;
    // The company comes from the order's line and is null when the line has no row.
    F_PesquisaGlobal5->Open(QString::fromUtf8(SQL_PESQUISA_LOTE), 1, escolhido, QStringLiteral("Descrição"), pgWordSearch,
                            3, 2,
                            {{QStringLiteral("codigo_empresa"), Q_Linha->isEmpty() ? db::Variant()
                                                                  : Q_Linha->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value()},
                             {QStringLiteral("operacao"), operacaoLote()}});
    if (escolhido.isNull()) return;
    // Written first and then checked, so a chosen lot gets its description and id just like a
    // typed one.
    item(QStringLiteral("NUMERO_LOTE")).setValue(escolhido);
    DBEdit1Exit();
}

void TF_ProgramacaoOrdemProducaoDetalheItem::DBEdit1Exit()
{
    // The items tab's lot query is shared, so all four parameters are set again on every check.
    db::Query* lote = editor_.TabItensProduzir->Q_Lote;
    lote->close();
    lote->paramByName(QStringLiteral("numero_lote")).setValue(item(QStringLiteral("NUMERO_LOTE")).value());
    lote->paramByName(QStringLiteral("codigo_empresa"))
        .setValue(Q_Linha->isEmpty() ? db::Variant() : Q_Linha->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value());
    lote->paramByName(QStringLiteral("operacao")).setValue(operacaoLote());
    lote->paramByName(QStringLiteral("sobra")).setValue(0);
    lote->open();
    // An unknown lot keeps the typed number but blanks the description and sets the lot id to 0.
    if (lote->isEmpty()) {
        item(QStringLiteral("DESCRICAO_LOTE")).setValue(QString());
        item(QStringLiteral("ID_PARAMETRO_LOTE")).setValue(0);
    } else {
        item(QStringLiteral("DESCRICAO_LOTE")).setValue(lote->fieldByName(QStringLiteral("DESCRICAO")).value());
        item(QStringLiteral("ID_PARAMETRO_LOTE")).setValue(lote->fieldByName(QStringLiteral("ID_PARAMETRO_LOTE")).value());
    }
}

// ---- sales order ------------------------------------------------------------------------------------

void TF_ProgramacaoOrdemProducaoDetalheItem::b_contratoClick()
{
    if (DBEdit17->isVisible() && DBEdit17->isEnabled()) {
        ui::ExitSuppressor quiet;
        DBEdit17->setFocus(Qt::OtherFocusReason);
    }
    db::Variant escolhido;
    // Offers only open sales orders that hold the item's product, with the company filter from
    // empresaFiltroOrdemVenda.
    F_PesquisaGlobal5->Open(QString::fromUtf8(SQL_PESQUISA_ORDEM_VENDA), 1, escolhido, QStringLiteral("Descrição"),
                            pgWordSearch, 3, 2,
                            {{QStringLiteral("codigo_empresa"), empresaFiltroOrdemVenda()},
                             {QStringLiteral("sequencial_produto"), item(QStringLiteral("SEQUENCIAL_PRODUTO")).value()}});
    if (escolhido.isNull()) return;
    item(QStringLiteral("ID_ORDEM_VENDA")).setValue(escolhido);
    DBEdit17Exit();
}

void TF_ProgramacaoOrdemProducaoDetalheItem::DBEdit17Exit()
{
    // Acts only while the item is being edited or inserted; on a browsing item, FormShow's call
    // does nothing.
    if (!emEdicao() && !emInsercao()) return;
    ui::Translator* tr = translator();
    const bool concluido = item(QStringLiteral("SITUACAO")).asString() == QLatin1String("C");
    const db::Variant ordemVenda = item(QStringLiteral("ID_ORDEM_VENDA")).value();
    // With no sales order, the counter-mark, its requirement and the description are cleared, and
    // a non-concluded item gets the unit choice back.
    if (ordemVenda.isNullOrEmpty()) {
        for (const char* c : {"ID_OV_CONTRA_MARCA_ITEM", "EXIGE_CONTROLE_CONTRA_MARCA", "DESCRICAO_ORDEM_VENDA"})
            if (!item(QString::fromLatin1(c)).isNull()) item(QString::fromLatin1(c)).clear();
        if (!concluido) AdrockDBRadioGroup2->setEnabled(true);
        // The internal label unlocks only for an editable item whose internal-label edit is not
        // blank, and the head label only when, in addition, the order itself has no sales order
        // and the item isn't concluded.
        if (!vDesabilitaTodosCamposParaEdicao && !vAtivaCadProdutoSuprimento
            && !edtLayoutEtiquetaInterna->text().isEmpty()) {
            habilita(edtLayoutEtiquetaInterna, true);
            btnLayoutEtiquetaInterna->setEnabled(true);
            if (ordem(QStringLiteral("ID_ORDEM_VENDA")).isNullOrEmpty() && !concluido) {
                habilitaTestira(true);
                AdrockDBRadioGroup2->setEnabled(true);
            }
        }
    } else {
        AdrockDBRadioGroup2->setEnabled(false);
        // The product must be on the sales order; a product missing from it, or an order of
        // another company while filtering is on, gives no row and is refused.
        const db::Result r = sharedDatabase().exec(
            QString::fromUtf8(SQL_ITEM_ORDEM_VENDA),
            {{QStringLiteral("id_ordem_venda"), ordemVenda},
             {QStringLiteral("sequencial_produto"), item(QStringLiteral("SEQUENCIAL_PRODUTO")).value()},
             {QStringLiteral("codigo_empresa"), empresaFiltroOrdemVenda()}});
        // 1.
        if (r.rowCount() == 0) recusa(tr->str(QStringLiteral("ProdutoOrdemVenda")), ui::MsgType::Error, DBEdit17);
        // Reads the single row's columns by name.
        auto valor = [&](const char* c) { return r.value(0, QString::fromLatin1(c)); };
        // 2.
        if (item(QStringLiteral("TIPO_UNIDADE_MEDIDA")).asString() != valor("TIPO_UNIDADE").toString())
            item(QStringLiteral("TIPO_UNIDADE_MEDIDA")).setValue(valor("TIPO_UNIDADE"));
        // The counter-mark requirement is copied from the sales order on every check.
        item(QStringLiteral("EXIGE_CONTROLE_CONTRA_MARCA")).setValue(valor("EXIGE_CONTROLE_CONTRA_MARCA"));
        // 3. An item may keep the shipped sales order it had; none may take one.
        if (numero(valor("SITUACAO_CONCLUSAO_EXPEDICAO")) == 1) {
            // Example: an item saved with shipped sales order 15 and reopened in edit keeps it,
            // since old and new are both 15; typing shipped order 20, or picking any shipped order
            // on insert, is refused.
            const db::Variant antes = item(QStringLiteral("ID_ORDEM_VENDA")).oldValue();
            if (!emEdicao() || numero(antes) != numero(ordemVenda))
                recusa(tr->str(QStringLiteral("OrdemVendaExpedida")), ui::MsgType::Warning, DBEdit17);
        }
        // 4.
        item(QStringLiteral("DESCRICAO_ORDEM_VENDA")).setValue(valor("DESCRICAO"));
        // 5.
        if (!vDesabilitaTodosCamposParaEdicao && !vAtivaCadProdutoSuprimento) {
            // A sales order with a head label fixes it and locks the head-label rows; when that
            // layout is inactive, the check is refused.
            const db::Variant testeira = valor("LAYOUT_TESTEIRA");
            if (testeira.isNullOrEmpty()) {
                if (!concluido) habilitaTestira(true);
            } else if (numero(valor("ATIVO")) == 0) {
                recusa(tr->str(QStringLiteral("LayoutInativo")).arg(testeira.toString()), ui::MsgType::Error, nullptr);
            } else {
                item(QStringLiteral("ID_LAYOUT_EXP")).setValue(testeira);
                item(QStringLiteral("DESCRICAO_LAYOUT")).setValue(valor("DESCRICAO_LAYOUT"));
                habilitaTestira(false);
            }
            // The sales order's internal label wins over the product's; with neither, the internal
            // label is cleared and left free to choose.
            const db::Variant interna = valor("LAYOUT_INTERNA");
            const db::Variant internaProduto = Q_Produto->active() && !Q_Produto->isEmpty()
                                                   ? Q_Produto->fieldByName(QStringLiteral("ID_LAYOUT_ETQ_INTERNA")).value()
                                                   : db::Variant();
            if (interna.isNullOrEmpty() && internaProduto.isNullOrEmpty()) {
                habilita(edtLayoutEtiquetaInterna, true);
                btnLayoutEtiquetaInterna->setEnabled(true);
                item(QStringLiteral("ID_LAYOUT_ETQ_INTERNA")).clear();
                item(QStringLiteral("DESCRICAO_LAYOUT_ETQ_INTERNA")).clear();
            } else {
                // Resolved through its exit handler, then locked.
                item(QStringLiteral("ID_LAYOUT_ETQ_INTERNA")).setValue(interna.isNullOrEmpty() ? internaProduto : interna);
                edtLayoutEtiquetaInternaExit();
                edtLayoutEtiquetaInterna->setEnabled(false);
                btnLayoutEtiquetaInterna->setEnabled(false);
            }
        }
    }
    // Runs on every path that isn't refused, so the counter-mark controls follow
    // EXIGE_CONTROLE_CONTRA_MARCA.
    AtualizaContraMarca();
}

// ---- counter-mark -----------------------------------------------------------------------------------

void TF_ProgramacaoOrdemProducaoDetalheItem::AtualizaContraMarca()
{
    // Without the requirement, the counter-mark is free text and its search is off; with it, the
    // text is read-only and comes only from the search, which is enabled only while the sales
    // order can be changed.
    if (numero(item(QStringLiteral("EXIGE_CONTROLE_CONTRA_MARCA")).value()) != 1) {
        edtContraMarca->setReadOnly(false);
        pinta(edtContraMarca, Cor::Janela);
        btnContraMarca->setEnabled(false);
    } else {
        edtContraMarca->setReadOnly(true);
        pinta(edtContraMarca, Cor::Botao);
        btnContraMarca->setEnabled(b_contrato->isEnabled());
    }
}

void TF_ProgramacaoOrdemProducaoDetalheItem::btnContraMarcaClick()
{
    ui::Translator* tr = translator();
    const db::Variant ordemVenda = item(QStringLiteral("ID_ORDEM_VENDA")).value();
    // A sales order and a product are both required before the search, and recusa stops the
    // handler when either is missing.
    if (numero(ordemVenda) == 0) recusa(tr->str(QStringLiteral("InformeOrdemVenda")), ui::MsgType::Error, nullptr);
    const QString produto = item(QStringLiteral("CODIGO_PRODUTO")).asString();
    if (produto.trimmed().isEmpty()) recusa(tr->str(QStringLiteral("InformeProduto")), ui::MsgType::Error, nullptr);
    db::Variant escolhido;
    F_PesquisaGlobal5->Open(QString::fromUtf8(SQL_PESQUISA_CONTRA_MARCA), 1, escolhido, QStringLiteral("Contra Marca"),
                            pgWordSearch, 3, 2,
                            {{QStringLiteral("id_ordem_venda"), ordemVenda}, {QStringLiteral("codigo_produto"), produto}});
    if (escolhido.isNull()) return;
    // Looks up the counter-mark text for the chosen item id; an empty result stores an empty
    // counter-mark while the id is still set.
    const std::optional<db::Params> marca =
        BuscaCampos(QStringLiteral("OLVEN_VEN.ORDEM_VENDA_CONTRA_MARCA CM , OLVEN_VEN.ORDEM_VENDA_CONTRA_MARCA_ITEM CMI "),
                    QStringLiteral("CM.CONTRA_MARCA"), QStringLiteral("CMI.ID_OV_CONTRA_MARCA_ITEM"),
                    QStringLiteral("CMI.ID_ORDEM_VENDA_CONTRA_MARCA = CM.ID_ORDEM_VENDA_CONTRA_MARCA "), escolhido);
    item(QStringLiteral("CONTRA_MARCA")).setValue(marca && !marca->empty() ? marca->front().value.toString() : QString());
    item(QStringLiteral("ID_OV_CONTRA_MARCA_ITEM")).setValue(escolhido);
}

// ---- unit, save, new ----------------------------------------------------------------------------------

void TF_ProgramacaoOrdemProducaoDetalheItem::AdrockDBRadioGroup2Click()
{
    // Index 1 is kilos, matching the stored values "U" and "P".
    const bool quilos = AdrockDBRadioGroup2->itemIndex() == 1;
    Label24->setVisible(quilos);
    DBEdit5->setVisible(quilos);
    // Leaving kilos while editing sets a non-zero tolerance to 0, since the field is then hidden.
    if (!quilos && (emEdicao() || emInsercao()) && numero(item(QStringLiteral("TOLERANCIA")).value()) != 0)
        item(QStringLiteral("TOLERANCIA")).setValue(0);
}

void TF_ProgramacaoOrdemProducaoDetalheItem::B_GravaClick()
{
    // A product of an export line needs a sales order before the base save runs; the test reads
    // the edit's text, not the field.
    if (Q_Valida_Produto->active() && !Q_Valida_Produto->isEmpty()
        && numero(Q_Valida_Produto->fieldByName(QStringLiteral("PRODUTO_EXPORTACAO")).value()) == 1
        && DBEdit17->text().trimmed().isEmpty())
        recusa(translator()->str(QStringLiteral("Exportacao")).arg(item(QStringLiteral("CODIGO_PRODUTO")).asString()),
               ui::MsgType::Warning, DBEdit17);
    TF_DetailGrid5::B_GravaClick();
}

void TF_ProgramacaoOrdemProducaoDetalheItem::B_NovoClick()
{
    // Sets the tab's sender_insert to "b_addItem" before the base starts the new row.
    editor_.TabItensProduzir->sender_insert = QStringLiteral("b_addItem");
    TF_DetailGrid5::B_NovoClick();
}

// ---- registration locks, priority -----------------------------------------------------------------

void TF_ProgramacaoOrdemProducaoDetalheItem::BloqueiaCamposCadastroProduto()
{
    // Only with ATIVA_CAD_PRODUTO_SUPRIMENTO: each registration-fed control that already holds a
    // value is locked, the tare check is enabled, and then the product's label layouts are
    // applied.
    if (!vAtivaCadProdutoSuprimento) return;
    if (!DBComboBox1->currentText().isEmpty()) DBComboBox1->setEnabled(false);
    if (!DBEdit21->text().isEmpty()) DBEdit21->setEnabled(false);
    if (!item(QStringLiteral("ENDERECAR_AUTOMATICAMENTE")).isNull()) DBCheckEnderecar->setEnabled(false);
    if (!DBEdit_Camara->text().isEmpty()) DBEdit_Camara->setEnabled(false);
    if (!DBEdit_Endereco->text().isEmpty()) DBEdit_Endereco->setEnabled(false);
    chkModificarTara->setEnabled(true);
    AplicaLayoutsProduto();
}

void TF_ProgramacaoOrdemProducaoDetalheItem::MostraPrioridade(bool visivel)
{
    lblPrioridadeProducao->setVisible(visivel);
    edtPrioridadeProducao->setVisible(visivel);
    // A hidden priority can't take focus, and the form returns to its first tab.
    edtPrioridadeProducao->setFocusPolicy(visivel ? Qt::StrongFocus : Qt::NoFocus);
    update();
    PgControlDetalhes->setCurrentIndex(0);
}

// ---- labels, dates, storage, process, technical sheet: the tab helpers' work ----------------------

using Layout = TItemEtiquetas::Layout;

// The labels helper carries out the label-layout handlers; each pesquisa/saida pair names the
// layout row it serves.
void TF_ProgramacaoOrdemProducaoDetalheItem::b_idiomaClick() { etiquetas_->b_idiomaClick(); }
void TF_ProgramacaoOrdemProducaoDetalheItem::DBEdit2Exit() { etiquetas_->DBEdit2Exit(); }
void TF_ProgramacaoOrdemProducaoDetalheItem::b_layoutPClick() { etiquetas_->pesquisa(Layout::Padrao); }
void TF_ProgramacaoOrdemProducaoDetalheItem::DBEdit3Exit() { etiquetas_->saida(Layout::Padrao); }
void TF_ProgramacaoOrdemProducaoDetalheItem::btnLayoutEtiquetaSecundariaClick() { etiquetas_->pesquisa(Layout::Secundario); }
void TF_ProgramacaoOrdemProducaoDetalheItem::edtLayoutEtiquetaSecundariaExit() { etiquetas_->saida(Layout::Secundario); }
void TF_ProgramacaoOrdemProducaoDetalheItem::btnLayoutEtiquetaInternaClick() { etiquetas_->pesquisa(Layout::Interna); }
void TF_ProgramacaoOrdemProducaoDetalheItem::edtLayoutEtiquetaInternaExit() { etiquetas_->saida(Layout::Interna); }
void TF_ProgramacaoOrdemProducaoDetalheItem::BtnEtiquetaInternaSecundariaClick()
{
    etiquetas_->pesquisa(Layout::InternaSecundaria);
}
void TF_ProgramacaoOrdemProducaoDetalheItem::EdtLayoutEtiquetaInternaSecundariaExit()
{
    etiquetas_->saida(Layout::InternaSecundaria);
}
void TF_ProgramacaoOrdemProducaoDetalheItem::b_layout_reprocessoClick() { etiquetas_->pesquisa(Layout::Reprocesso); }
void TF_ProgramacaoOrdemProducaoDetalheItem::DBEdit19Exit() { etiquetas_->saida(Layout::Reprocesso); }
void TF_ProgramacaoOrdemProducaoDetalheItem::btnLayoutEtiquetaPalletClick() { etiquetas_->pesquisa(Layout::Pallet); }
void TF_ProgramacaoOrdemProducaoDetalheItem::edtLayoutEtiquetaPalletExit() { etiquetas_->saida(Layout::Pallet); }
void TF_ProgramacaoOrdemProducaoDetalheItem::AplicaLayoutsProduto() { etiquetas_->AplicaLayoutsProduto(); }

// The dates helper handles the date, slaughter and traceability handlers.
void TF_ProgramacaoOrdemProducaoDetalheItem::MostraDataValidade() { datas_->MostraDataValidade(); }
void TF_ProgramacaoOrdemProducaoDetalheItem::AdrockDBDateTimeEdit3Exit() { datas_->AdrockDBDateTimeEdit3Exit(); }
void TF_ProgramacaoOrdemProducaoDetalheItem::AdrockDBDateTimeEdit4Exit() { datas_->AdrockDBDateTimeEdit4Exit(); }
void TF_ProgramacaoOrdemProducaoDetalheItem::spnDiasValidadeExit() { datas_->spnDiasValidadeExit(); }
void TF_ProgramacaoOrdemProducaoDetalheItem::AbreDatasAbateOrdem() { datas_->AbreDatasAbateOrdem(); }
void TF_ProgramacaoOrdemProducaoDetalheItem::AtualizaDataAbateItem() { datas_->AtualizaDataAbateItem(); }
void TF_ProgramacaoOrdemProducaoDetalheItem::CalculaRastreabilidade() { datas_->CalculaRastreabilidade(); }
void TF_ProgramacaoOrdemProducaoDetalheItem::cbIMPRIME_RASTREABILIDADEClick() { datas_->cbIMPRIME_RASTREABILIDADEClick(); }
void TF_ProgramacaoOrdemProducaoDetalheItem::DBCheckDataAbateProducaoClick() { datas_->DBCheckDataAbateProducaoClick(); }

// The parameters helper handles the storage, pallet, tare and destination handlers.
void TF_ProgramacaoOrdemProducaoDetalheItem::B_CamaraClick() { parametros_->B_CamaraClick(); }
void TF_ProgramacaoOrdemProducaoDetalheItem::DBEdit_CamaraExit() { parametros_->DBEdit_CamaraExit(); }
void TF_ProgramacaoOrdemProducaoDetalheItem::B_EnderecoClick() { parametros_->B_EnderecoClick(); }
void TF_ProgramacaoOrdemProducaoDetalheItem::DBEdit_EnderecoExit() { parametros_->DBEdit_EnderecoExit(); }
void TF_ProgramacaoOrdemProducaoDetalheItem::HabilitaPallet(bool habilitar) { parametros_->HabilitaPallet(habilitar); }
void TF_ProgramacaoOrdemProducaoDetalheItem::DBchkEtiquetaPalletClick() { parametros_->DBchkEtiquetaPalletClick(); }
void TF_ProgramacaoOrdemProducaoDetalheItem::cxDBRdUnidadePalletClick() { parametros_->cxDBRdUnidadePalletClick(); }
void TF_ProgramacaoOrdemProducaoDetalheItem::AjustaQuantidadePallet(bool forcar) { parametros_->AjustaQuantidadePallet(forcar); }
void TF_ProgramacaoOrdemProducaoDetalheItem::chkModificarTaraClick() { parametros_->chkModificarTaraClick(); }
void TF_ProgramacaoOrdemProducaoDetalheItem::habilitaGeraConsumoAutomaticoOutraOP(bool status)
{
    parametros_->habilitaGeraConsumoAutomaticoOutraOP(status);
}
void TF_ProgramacaoOrdemProducaoDetalheItem::ckbGeraConsumoAutomaticoOutraOPClick()
{
    parametros_->ckbGeraConsumoAutomaticoOutraOPClick();
}
void TF_ProgramacaoOrdemProducaoDetalheItem::cmbLinhaProducaoDestinoCloseUp() { parametros_->cmbLinhaProducaoDestinoCloseUp(); }

// The process of the order's line: the raw-material editor's search and check.
void TF_ProgramacaoOrdemProducaoDetalheItem::btnProcessoClick()
{
    // The process search and check are both limited to the order's production line.
    TProcessoLinha::Pesquisa(edtProcesso, btnProcesso, ordem(QStringLiteral("ID_LINHA_PRODUCAO")));
}

void TF_ProgramacaoOrdemProducaoDetalheItem::edtProcessoExit()
{
    TProcessoLinha::Valida(edtProcesso, ordem(QStringLiteral("ID_LINHA_PRODUCAO")));
}

// The technical-sheet work runs in its own helper.
void TF_ProgramacaoOrdemProducaoDetalheItem::AtualizaFichaTecnica() { ficha_->AtualizaFichaTecnica(); }
void TF_ProgramacaoOrdemProducaoDetalheItem::GeraSubComponentes() { ficha_->GeraSubComponentes(); }

} // namespace pcp
