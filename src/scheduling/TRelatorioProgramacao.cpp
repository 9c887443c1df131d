/*
 * Builds and prints the scheduling list's production order report: one order's header, its raw
 * materials and the products it must make. The constructor creates three queries and then a report
 * whose main data set is Q_Relatorio; the raw-material and item sub-reports hang off a group on
 * ORIGEM. The report's beforePrint opens the queries in order, and each query's beforeOpen
 * supplies its order id. Q_Relatorio takes the id from the list's current row, and the other two
 * copy it from Q_Relatorio. B_PrintClick closes everything, so each print reads the row current at
 * that moment, and it closes everything again once the preview ends.
 */
#include "scheduling/TRelatorioProgramacao.h"

#include "data/utilities.h"
#include "framework/TF_Preview.h"
#include "platform/ui/language.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"

#include <QScopeGuard>
#include <memory>

namespace pcp {

using namespace ui::report;

namespace {

// One row per order with its company and production line; family is a LEFT JOIN, so an order
// without a family still prints with an empty family.
const char* const SQL_RELATORIO =
    "/*PRG# 7173*/\n"
    "SELECT T.ID_TABELA_PCP, E.RAZAO_SOCIAL, E.CODIGO_EMPRESA, T.ORIGEM, T.ID_LINHA_PRODUCAO, L.DESCRICAO,\n"
    "       F.DESCRICAO AS DESCRICAO_FAMILIA, T.DATA_PROGRAMACAO\n"
    "  FROM OLVEN_PCP.TABELA_PCP T\n"
    "  JOIN OLVEN_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
    "  JOIN OLVEN_PCP.LINHA_PRODUCAO L ON L.ID_LINHA_PRODUCAO = T.ID_LINHA_PRODUCAO\n"
    "  LEFT JOIN OLVEN_PCP.FAMILIA F ON F.ID_FAMILIA = T.ID_FAMILIA\n"
    " WHERE T.ID_TABELA_PCP = :id_tabela_pcp";

// The raw materials of the order, read through the order's index.
const char* const SQL_DESOSSA =
    "/*PRG# 7173*/\n"
    "SELECT F.CODIGO_FAMILIA, F.DESCRICAO AS DESCRICAO_FAMILIA, PR.DESCRICAO AS DESCRICAO_PROCEDENCIA, OP.PLACA,\n"
    "       OP.OBSERVACAO, OP.DATA, SUM(OP.QUANTIDADE) AS QUANTIDADE,\n"
    "       concat(P.CODIGO_PRODUTO, ' - ', P.DESCRICAO) AS DESCRICAO_PRODUTO, LA.NUMERO_LOTE, OP.DATA_ABATE,\n"
    "       OP.NUMERO_CERTIFICADO, OP.SIF, OP.ID_RECEPCAO_PRODUTO, LP.DESCRICAO AS DESCRICAO_LINHA,\n"
    "       OP.IGNORA_PESAGEM_CONFERENCIA, OP.IGNORA_LEITURA_ETIQUETA, OP.SOBRA\n"
    "  FROM OLVEN_PCP.ORDEM_PRODUCAO OP\n"
    "  JOIN OLVEN_PCP.PROCEDENCIA PR ON PR.ID_PROCEDENCIA = OP.ID_PROCEDENCIA\n"
    "  JOIN OLVEN_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = OP.ID_TABELA_PCP\n"
    "  LEFT JOIN OLVEN_PCP.FAMILIA F ON F.ID_FAMILIA = T.ID_FAMILIA\n"
    "  LEFT JOIN OLVEN_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = OP.SEQUENCIAL_PRODUTO\n"
    "  LEFT JOIN OLVEN_PEC.LOTE_ABATE LA ON LA.ID_LOTE_ABATE = OP.ID_LOTE_ABATE\n"
    "  LEFT JOIN OLVEN_PCP.LINHA_PRODUCAO LP ON LP.ID_LINHA_PRODUCAO = OP.ID_LINHA_PRODUCAO_ABATE\n"
    " WHERE OP.ID_TABELA_PCP = :id_tabela_pcp\n"
    " GROUP BY F.CODIGO_FAMILIA, F.DESCRICAO, PR.DESCRICAO, OP.PLACA, OP.OBSERVACAO, OP.DATA, P.CODIGO_PRODUTO,\n"
    "       P.DESCRICAO, LA.NUMERO_LOTE, OP.DATA_ABATE, OP.NUMERO_CERTIFICADO, OP.SIF, OP.ID_RECEPCAO_PRODUTO,\n"
    "       LP.DESCRICAO, OP.IGNORA_PESAGEM_CONFERENCIA, OP.IGNORA_LEITURA_ETIQUETA, OP.SOBRA\n"
    " ORDER BY F.DESCRICAO, PR.DESCRICAO";

// The products to make: items with a lot parameter, a label layout and a product line only.
// CODIGO_EMPRESA is the value of :codigo_empresa, which the printout leaves unset.
const char* const SQL_ITEM_PRODUCAO =
    "/*PRG# 7173*/\n"
    "SELECT PL.NUMERO_LOTE AS LOTE, LI.SEQUENCIAL_LINHA, concat(LI.CODIGO_LINHA, ' - ', LI.DESCRICAO) AS DESCRICAO_LINHA,\n"
    "       trim(rpad(LI.CODIGO_LINHA, 10)) AS CODIGO_LINHA,\n"
    "       P.CODIGO_PRODUTO, P.DESCRICAO AS DESCRICAO_PRODUTO,\n"
    "       CASE WHEN I.QUANTIDADE_PRODUZIR >= 999999999 THEN '         Ilimitado'\n"
    "            ELSE to_char(I.QUANTIDADE_PRODUZIR, '999999999.000') END AS QUANTIDADE_PRODUZIR,\n"
    "       CASE WHEN I.TIPO_UNIDADE_MEDIDA = 'U' THEN 'Cx' ELSE 'Kg' END AS TIPO_UNIDADE_MEDIDA,\n"
    "       CASE WHEN T.ID_ORDEM_VENDA IS NOT NULL THEN OVT.DESCRICAO ELSE OVI.DESCRICAO END AS DESCRICAO_CONTRATO,\n"
    "       CASE WHEN T.ID_ORDEM_VENDA IS NULL AND I.ID_ORDEM_VENDA IS NULL THEN 'MI'\n"
    "            ELSE concat('ME - ', CASE WHEN T.ID_ORDEM_VENDA IS NOT NULL THEN PT.DESCRICAO ELSE PI.DESCRICAO END)\n"
    "       END AS DESTINO,\n"
    "       CASE WHEN T.ID_ORDEM_VENDA IS NULL AND I.ID_ORDEM_VENDA IS NULL THEN 'MI' ELSE 'ME' END AS DESTINO_ORDEM,\n"
    "       CASE WHEN T.ID_ORDEM_VENDA IS NOT NULL THEN PT.DESCRICAO ELSE PI.DESCRICAO END AS DESC_DESTINO_ORDEM,\n"
    "       coalesce(T.ID_ORDEM_VENDA, I.ID_ORDEM_VENDA) AS ID_ORDEM_VENDA,\n"
    "       CASE WHEN T.ID_ORDEM_VENDA IS NOT NULL\n"
    "              THEN concat('(', OVT.REFERENCIA_CLIENTE, ') ', OVT.REFERENCIA_FRIGORIFICO)\n"
    "            WHEN I.ID_ORDEM_VENDA IS NOT NULL\n"
    "              THEN concat('(', OVI.REFERENCIA_CLIENTE, ') ', OVI.REFERENCIA_FRIGORIFICO)\n"
    "       END AS ORDEM_VENDA,\n"
    "       concat(LE.ID_LAYOUT_EXP, ' - ', LE.DESCRICAO) AS LAYOUT, LE.ID_LAYOUT_EXP,\n"
    "       I.DATA_ETIQUETA, I.OBSERVACAO, I.REGISTRO_ROTULO, I.RASTREABILIDADE, I.ID_TABELA_PCP,\n"
    "       concat(coalesce(I.DIAS_VALIDADE, P.DIAS_VALIDADE), ' Dias') AS DIAS_VALIDADE,\n"
    "       CASE WHEN I.TIPO_UNIDADE_MEDIDA = 'P' AND I.QUANTIDADE_PRODUZIR < 999999999\n"
    "              THEN trim(to_char(I.QUANTIDADE_PRODUZIR\n"
    "                                  / CASE WHEN P.PESO_LIQUIDO = 0 THEN 1 ELSE P.PESO_LIQUIDO END,\n"
    "                                '999,999,999,999,999,999,999'))\n"
    "            ELSE '-' END AS ESTIMATIVA,\n"
    "       CAST(:codigo_empresa AS numeric) AS CODIGO_EMPRESA\n"
    "  FROM OLVEN_PCP.ITEM_TABELA_PCP I\n"
    "  JOIN OLVEN_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = I.ID_TABELA_PCP\n"
    "  JOIN OLVEN_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
    "  JOIN OLVEN_PCP.PARAMETRO_LOTE PL ON PL.ID_PARAMETRO_LOTE = I.ID_PARAMETRO_LOTE\n"
    "  JOIN OLVEN_VEN.LAYOUT_EXP LE ON LE.ID_LAYOUT_EXP = I.ID_LAYOUT_EXP\n"
    "  JOIN OLVEN_VEN.LINHA LI ON LI.SEQUENCIAL_LINHA = P.SEQUENCIAL_LINHA\n"
    "  LEFT JOIN OLVEN_VEN.ORDEM_VENDA OVT ON OVT.ID_ORDEM_VENDA = T.ID_ORDEM_VENDA\n"
    "  LEFT JOIN OLVEN_FIS.PAIS PT ON PT.ID_PAIS = OVT.ID_PAIS\n"
    "  LEFT JOIN OLVEN_VEN.ORDEM_VENDA OVI ON OVI.ID_ORDEM_VENDA = I.ID_ORDEM_VENDA\n"
    "  LEFT JOIN OLVEN_FIS.PAIS PI ON PI.ID_PAIS = OVI.ID_PAIS\n"
    " WHERE I.ID_TABELA_PCP = :id_tabela_pcp\n"
    " ORDER BY rpad(LI.CODIGO_LINHA, 10), P.CODIGO_PRODUTO, DESTINO_ORDEM, DESC_DESTINO_ORDEM";

// Display format shared by every Data column and by the group header's scheduled date.
const QString kData = QStringLiteral("dd/mm/yyyy");

// A column of a sub-report: its head, its field and how the field prints.
struct Coluna {
    // Used both as the data field and as the name of the component that prints it;
    // criaMateriaPrima looks the quantity column up by this name.
    const char* campo;
    // Portuguese, Spanish and English heads; the Portuguese one is the initial caption until the
    // translator applies another.
    ui::Texts titulo;
    // Widths add up left to right to give each column's x, so every later column shifts when one
    // changes.
    qreal largura;
    // Numero aligns right; Marca prints a check box centred under its head; Data uses kData; Texto
    // and Memo wrap.
    enum Tipo { Texto, Numero, Data, Memo, Marca } tipo = Texto;
};

// Every font in the report is Arial; only the size and the weight vary.
QFont fonte(int pontos, bool negrito = false)
{
    QFont f(QStringLiteral("Arial"), pontos);
    f.setBold(negrito);
    return f;
}

} // namespace

// The list is the QObject parent, so this object and the queries and report it owns are destroyed
// with the list.
TRelatorioProgramacao::TRelatorioProgramacao(TF_ProgramacaoOrdemProducao& lista) : QObject(&lista), lista_(lista)
{
    setObjectName(QStringLiteral("RelatorioProgramacao"));
    // The translator must exist before criaRelatorio, because every caption registers a callback
    // with it.
    siLang_RelatorioProgramacao = new ui::Translator(this);
    // The queries come first: the report and its sub-reports bind to them as data sets.
    criaDados();
    criaRelatorio();
}

TRelatorioProgramacao::~TRelatorioProgramacao() = default;

void TRelatorioProgramacao::criaDados()
{
    // Every query is owned by this object and types :id_tabela_pcp as an integer before any value
    // is bound.
    auto consulta = [this](const char* name, const char* sql) {
        auto* q = new db::Query(this);
        q->setObjectName(QString::fromLatin1(name));
        q->setSql(QString::fromUtf8(sql));
        q->paramByName(QStringLiteral("id_tabela_pcp")).setDataType(db::Variant::Type::Integer);
        return q;
    };
    Q_Relatorio = consulta("Q_Relatorio", SQL_RELATORIO);
    Q_Desossa = consulta("Q_Desossa", SQL_DESOSSA);
    Q_ItemProducao = consulta("Q_ItemProducao", SQL_ITEM_PRODUCAO);
    Q_ItemProducao->paramByName(QStringLiteral("codigo_empresa")).setDataType(db::Variant::Type::Integer);
    // The beforeOpen hooks run on every open, including the reopen in
    // ppGroupFooterBand3BeforePrint, so the ids are re-read each time.
    Q_Relatorio->beforeOpen = [this](db::Query&) { Q_RelatorioBeforeOpen(); };
    Q_Desossa->beforeOpen = [this](db::Query&) { Q_DesossaBeforeOpen(); };
    Q_ItemProducao->beforeOpen = [this](db::Query&) { Q_ItemProducaoBeforeOpen(); };
}

void TRelatorioProgramacao::criaRelatorio()
{
    ui::Translator* tr = siLang_RelatorioProgramacao;
    // Creates a label with the Portuguese caption and lets the translator replace the caption when
    // the language changes.
    auto rotulo = [tr](Band* b, const char* name, const QRectF& r, const ui::Texts& t, const QFont& f,
                       Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter) {
        auto* l = b->add<Label>(QString::fromLatin1(name), r, t.pt);
        l->font = f;
        l->alignment = a;
        tr->custom(t, [l](const QString& s) { l->caption = s; });
        return l;
    };
    // Bound text whose field is read from the band's current row.
    auto campo = [](Band* b, const char* name, const QRectF& r, const char* field, const QFont& f) {
        auto* d = b->add<DataText>(QString::fromLatin1(name), r, QString::fromLatin1(field));
        d->font = f;
        return d;
    };

    ppReport1 = new Report(this);
    ppReport1->setObjectName(QStringLiteral("ppReport1"));
    ppReport1->setPageSize(QPageSize(QPageSize::A4));
    ppReport1->setOrientation(QPageLayout::Landscape);
    ppReport1->setMargins(QMarginsF(6.35, 6.35, 6.35, 19.05));
    ppReport1->setDataSet(Q_Relatorio);
    // With no rows in Q_Relatorio, for example when the list has no current order, the report
    // prints nothing.
    ppReport1->printWithoutDataSet = false;
    // Usable width between the margins; full-width lines and sub-reports use it, and the column
    // widths below total 1074.
    const qreal w = ppReport1->bandWidth();

    // Page header: logo, title, a line.
    ppHeaderBand1 = ppReport1->addBand(BandKind::PageHeader, 66, QStringLiteral("ppHeaderBand1"));
    ppImage2 = ppHeaderBand1->add<Image>(QStringLiteral("ppImage2"), QRectF(0, 2, 150, 52));
    rotulo(ppHeaderBand1, "ppLabel1", QRectF(300, 14, w - 300, 30), {"Programação Produção", "Programación Producción",
                                                                      "Production Schedule"},
           fonte(16, true), Qt::AlignRight | Qt::AlignVCenter);
    ppHeaderBand1->add<Shape>(QStringLiteral("ppLine1"), QRectF(0, 58, w, 4))->penWidth = 1.5;

    // Group on the order's origin, a new page for each: the order's header and its raw materials.
    Group& origem = ppReport1->addGroup(QStringLiteral("ORIGEM"), 46, 10, QStringLiteral("ppGroupBand3"));
    // Each origin value starts a new page; with Q_Relatorio returning a single order this means
    // one group.
    origem.newPage = true;
    ppGroupHeaderBand3 = origem.header;
    ppGroupHeaderBand3->name = QStringLiteral("ppGroupHeaderBand3");
    ppGroupFooterBand3 = origem.footer;
    ppGroupFooterBand3->name = QStringLiteral("ppGroupFooterBand3");
    const QFont negrito = fonte(9, true), normal = fonte(9);
    rotulo(ppGroupHeaderBand3, "ppLabel2", QRectF(0, 4, 128, 18), {"Linha Produção:", "Línea Producción:", "Production Line:"},
           negrito);
    campo(ppGroupHeaderBand3, "ppDBText1", QRectF(128, 4, 440, 18), "DESCRICAO", normal);
    rotulo(ppGroupHeaderBand3, "ppLabel3", QRectF(600, 4, 140, 18), {"Ordem Produção:", "Orden Producción:", "Production Order:"},
           negrito);
    campo(ppGroupHeaderBand3, "ppDBText2", QRectF(740, 4, 200, 18), "ID_TABELA_PCP", normal);
    rotulo(ppGroupHeaderBand3, "ppLabel4", QRectF(0, 22, 128, 18), {"Família:", "Familia:", "Family:"}, negrito);
    campo(ppGroupHeaderBand3, "ppDBText3", QRectF(128, 22, 440, 18), "DESCRICAO_FAMILIA", normal);
    rotulo(ppGroupHeaderBand3, "ppLabel5", QRectF(600, 22, 140, 18),
           {"Data Programação:", "Fecha Programación:", "Scheduled Date:"}, negrito);
    campo(ppGroupHeaderBand3, "ppDBText4", QRectF(740, 22, 200, 18), "DATA_PROGRAMACAO", normal)->displayFormat = kData;
    // Height 0: the sub-report's own rows size it; it is shown only for origin 'P'.
    PedidoDesossa = ppGroupHeaderBand3->add<SubReport>(QStringLiteral("PedidoDesossa"), QRectF(0, 46, w, 0));
    criaMateriaPrima(PedidoDesossa->report());
    // The items sit in the group footer, so they print after the raw materials of the same order.
    ItensOrdemProducao = ppGroupFooterBand3->add<SubReport>(QStringLiteral("ItensOrdemProducao"), QRectF(0, 10, w, 0));
    criaItens(ItensOrdemProducao->report());

    // Page footer: a line, the system's name, the print time, the page and the user.
    ppFooterBand2 = ppReport1->addBand(BandKind::PageFooter, 26, QStringLiteral("ppFooterBand2"));
    ppFooterBand2->add<Shape>(QStringLiteral("ppLine2"), QRectF(0, 0, w, 4));
    const QFont rodape = fonte(7);
    rotulo(ppFooterBand2, "ppLabel6", QRectF(0, 6, 300, 16),
           {"OLVEN - Sistema de Gestão", "OLVEN - Sistema de Gestión", "OLVEN - Management System"}, rodape);
    rotulo(ppFooterBand2, "ppLabel7", QRectF(372, 6, 56, 16), {"Emissão:", "Emisión:", "Issued:"}, rodape);
    ppFooterBand2->add<SysData>(QStringLiteral("ppSystemVariable1"), QRectF(428, 6, 130, 16), SysData::Kind::DateTime)
        ->font = rodape;
    rotulo(ppFooterBand2, "ppLabel8", QRectF(578, 6, 40, 16), {"Pag.:", "Pág.:", "Page:"}, rodape);
    ppFooterBand2->add<SysData>(QStringLiteral("ppSystemVariable2"), QRectF(618, 6, 60, 16), SysData::Kind::PageNumber)
        ->font = rodape;
    // Filled on each footer by ppFooterBand2BeforePrint, so it starts empty.
    ppNomeUsuario = ppFooterBand2->add<Label>(QStringLiteral("ppNomeUsuario"), QRectF(700, 6, w - 700, 16), QString());
    ppNomeUsuario->font = rodape;
    ppNomeUsuario->alignment = Qt::AlignRight | Qt::AlignVCenter;

    ppReport1->beforePrint = [this](Report&) {
        // Opens the data before the logo is loaded, in the same print pass that B_PrintClick
        // started with closed queries.
        abreDados();
        ppReport1BeforePrint();
    };
    // The group header needs the current row to decide whether the raw-material sub-report shows.
    ppGroupHeaderBand3->beforePrint = [this](Band&, const PrintContext& ctx, bool&) { ppGroupHeaderBand3BeforePrint(ctx); };
    ppGroupFooterBand3->beforePrint = [this](Band&, const PrintContext&, bool&) { ppGroupFooterBand3BeforePrint(); };
    ppFooterBand2->beforePrint = [this](Band&, const PrintContext&, bool&) { ppFooterBand2BeforePrint(); };
}

// Heads (bold, over a line) above one line per row; texts wrap and stretch their line.
static void colunas(ui::Translator* tr, Band* cabecalho, qreal topo, Band* detalhe, const std::vector<Coluna>& cols)
{
    // Running left edge; after the loop it holds the total width, which also sizes the line under
    // the heads.
    qreal x = 0;
    for (const Coluna& c : cols) {
        const Qt::Alignment h = c.tipo == Coluna::Numero ? Qt::AlignRight
            : c.tipo == Coluna::Marca                    ? Qt::AlignHCenter
                                                         : Qt::AlignLeft;
        // Heads take up to two lines, standing on the line under them.
        auto* head = cabecalho->add<Label>(QStringLiteral("Titulo_") + QString::fromLatin1(c.campo),
                                           QRectF(x, topo, c.largura, 24), c.titulo.pt);
        // Heads are 24 units tall from `topo`, so the line at topo + 24 sits right under them.
        head->font = fonte(7, true);
        head->alignment = h | Qt::AlignBottom;
        head->wordWrap = true;
        tr->custom(c.titulo, [head](const QString& s) { head->caption = s; });
        const QRectF rect(x, 0, c.largura, 14);
        if (c.tipo == Coluna::Marca) {
            // Marca fields print as a check box; they get no font or display format.
            detalhe->add<CheckBox>(QString::fromLatin1(c.campo), rect, QString::fromLatin1(c.campo));
        } else {
            auto* d = detalhe->add<DataText>(QString::fromLatin1(c.campo), rect, QString::fromLatin1(c.campo));
            d->font = fonte(7);
            // Texts break into lines within their column; the line grows to the longest.
            const bool quebra = c.tipo == Coluna::Texto || c.tipo == Coluna::Memo;
            d->alignment = quebra ? Qt::AlignLeft | Qt::AlignTop : (h | Qt::AlignTop);
            d->wordWrap = quebra;
            if (c.tipo == Coluna::Data) d->displayFormat = kData;
        }
        x += c.largura;
    }
    cabecalho->add<Shape>(QStringLiteral("LinhaTitulos"), QRectF(0, topo + 24, x, 4));
    // Lets a detail line grow past its 14 units when a wrapped text needs more room.
    detalhe->stretch = true;
}

void TRelatorioProgramacao::criaMateriaPrima(Report& r)
{
    ui::Translator* tr = siLang_RelatorioProgramacao;
    r.setObjectName(QStringLiteral("ppChildReport1"));
    // Rows come from Q_Desossa, opened in abreDados with the id copied from Q_Relatorio.
    r.setDataSet(Q_Desossa);
    r.printWithoutDataSet = false;
    Band* cabecalho = r.addBand(BandKind::ColumnHeader, 52, QStringLiteral("ppTitleBand1"));
    auto* titulo = cabecalho->add<Label>(QStringLiteral("ppLabel9"), QRectF(0, 2, 400, 18), QStringLiteral("Matéria-Prima"));
    titulo->font = fonte(10, true);
    tr->custom({"Matéria-Prima", "Materia Prima", "Raw Material"}, [titulo](const QString& s) { titulo->caption = s; });
    Band* detalhe = r.addBand(BandKind::Detail, 14, QStringLiteral("ppDetailBand2"));
    // 1074 units: the width between the margins of a landscape A4 page.
    const std::vector<Coluna> cols{
        {"QUANTIDADE", {"Quantidade", "Cantidad", "Quantity"}, 70, Coluna::Numero},
        {"PLACA", {"Placa", "Placa", "Plate"}, 60},
        {"OBSERVACAO", {"Observação", "Observación", "Note"}, 130, Coluna::Memo},
        {"DESCRICAO_PROCEDENCIA", {"Procedência", "Procedencia", "Origin"}, 100},
        {"DESCRICAO_PRODUTO", {"Produto", "Producto", "Product"}, 170},
        {"DATA_ABATE", {"Data Abate", "Fecha Faena", "Slaughter Date"}, 60, Coluna::Data},
        {"NUMERO_LOTE", {"Lote Abate", "Lote Faena", "Slaughter Lot"}, 55},
        {"SIF", {"SIF", "SIF", "SIF"}, 40},
        {"NUMERO_CERTIFICADO", {"Certificado", "Certificado", "Certificate"}, 80},
        {"ID_RECEPCAO_PRODUTO", {"Recepção", "Recepción", "Reception"}, 55},
        {"DESCRICAO_LINHA", {"Linha Abate", "Línea Faena", "Slaughter Line"}, 100},
        {"SOBRA", {"Sobra", "Sobra", "Leftover"}, 40, Coluna::Marca},
        {"IGNORA_PESAGEM_CONFERENCIA", {"Ignorar Pesagem", "Ignorar Pesaje", "Skip Weighing"}, 57, Coluna::Marca},
        {"IGNORA_LEITURA_ETIQUETA", {"Ignorar Leitura", "Ignorar Lectura", "Skip Reading"}, 57, Coluna::Marca},
    };
    // Heads start at 22, below the 18-unit title; widths sum to
    // 70+60+130+100+170+60+55+40+80+55+100+40+57+57 = 1074.
    colunas(tr, cabecalho, 22, detalhe, cols);
    // The cast holds because QUANTIDADE is a Numero column, which colunas builds as a DataText
    // named after its field.
    static_cast<DataText*>(detalhe->find(QStringLiteral("QUANTIDADE")))->displayFormat = QStringLiteral("#,0;-#,0");

    Band* total = r.addBand(BandKind::Summary, 22, QStringLiteral("ppSummaryBand1"));
    total->add<Shape>(QStringLiteral("ppLine3"), QRectF(0, 0, 140, 4));
    // Sums QUANTIDADE over the sub-report's rows; at x 0 and 70 wide it sits under the quantity
    // column.
    auto* soma = total->add<Calc>(QStringLiteral("ppDBCalc1"), QRectF(0, 4, 70, 16), QStringLiteral("QUANTIDADE"));
    soma->displayFormat = QStringLiteral("#,0;-#,0");
    soma->font = fonte(7, true);
    soma->alignment = Qt::AlignRight | Qt::AlignVCenter;
    auto* rotuloTotal = total->add<Label>(QStringLiteral("ppLabel10"), QRectF(72, 4, 80, 16), QStringLiteral("Total"));
    rotuloTotal->font = fonte(7, true);
    tr->custom({"Total", "Total", "Total"}, [rotuloTotal](const QString& s) { rotuloTotal->caption = s; });
}

void TRelatorioProgramacao::criaItens(Report& r)
{
    ui::Translator* tr = siLang_RelatorioProgramacao;
    r.setObjectName(QStringLiteral("ppChildReport2"));
    // Reopened at every ORIGEM group footer, which re-runs Q_ItemProducaoBeforeOpen.
    r.setDataSet(Q_ItemProducao);
    r.printWithoutDataSet = false;
    Band* cabecalho = r.addBand(BandKind::ColumnHeader, 68, QStringLiteral("ppTitleBand2"));
    auto* titulo = cabecalho->add<Label>(QStringLiteral("ppLabel11"), QRectF(0, 4, 400, 18),
                                         QStringLiteral("Produtos a Produzir"));
    titulo->font = fonte(10, true);
    tr->custom({"Produtos a Produzir", "Productos a Producir", "Products to Make"},
               [titulo](const QString& s) { titulo->caption = s; });

    // Nested groups: company (left unset: one group), destination, product line.
    for (const char* g : {"CODIGO_EMPRESA", "DESTINO_ORDEM"}) {
        // Both groups have zero-height, hidden bands: they only nest the line group and print
        // nothing themselves.
        Group& grupo = r.addGroup(QString::fromLatin1(g), 0, 0);
        grupo.header->visible = grupo.footer->visible = false;
    }
    // Only the product-line group shows a header (label and line description) and a 4-unit footer
    // gap.
    Group& linha = r.addGroup(QStringLiteral("CODIGO_LINHA"), 20, 4, QStringLiteral("ppGroupBand6"));
    auto* rotuloLinha = linha.header->add<Label>(QStringLiteral("ppLabel12"), QRectF(0, 3, 40, 16), QStringLiteral("Linha:"));
    rotuloLinha->font = fonte(8, true);
    tr->custom({"Linha:", "Línea:", "Line:"}, [rotuloLinha](const QString& s) { rotuloLinha->caption = s; });
    linha.header->add<DataText>(QStringLiteral("ppDBText5"), QRectF(40, 3, 600, 16), QStringLiteral("DESCRICAO_LINHA"))->font =
        fonte(8, true);

    Band* detalhe = r.addBand(BandKind::Detail, 14, QStringLiteral("ppDetailBand3"));
    const std::vector<Coluna> cols{
        {"CODIGO_PRODUTO", {"Produto", "Producto", "Product"}, 60},
        {"DESCRICAO_PRODUTO", {"Descrição", "Descripción", "Description"}, 164},
        {"QUANTIDADE_PRODUZIR", {"Quantidade", "Cantidad", "Quantity"}, 70, Coluna::Numero},
        {"TIPO_UNIDADE_MEDIDA", {"Und.", "Und.", "Unit"}, 28},
        {"DESTINO", {"Destino", "Destino", "Destination"}, 80},
        {"ORDEM_VENDA", {"Ordem Venda", "Orden Venta", "Sales Order"}, 90},
        {"OBSERVACAO", {"Observações", "Observaciones", "Notes"}, 150, Coluna::Memo},
        {"LOTE", {"Lote", "Lote", "Lot"}, 40},
        {"ID_LAYOUT_EXP", {"Layout", "Layout", "Layout"}, 40},
        {"DATA_ETIQUETA", {"Data", "Fecha", "Date"}, 60, Coluna::Data},
        {"DIAS_VALIDADE", {"Validade", "Validez", "Shelf Life"}, 50},
        {"ESTIMATIVA", {"Estimat. Cx", "Estimat. Cj", "Est. Boxes"}, 70, Coluna::Numero},
        {"REGISTRO_ROTULO", {"Rotulo", "Rótulo", "Label Reg."}, 80},
        {"RASTREABILIDADE", {"Rastreabilidade", "Trazabilidad", "Traceability"}, 92},
    };
    // Heads start at 38, leaving 22–36 for the Etiqueta heading above; widths again total 1074.
    colunas(tr, cabecalho, 38, detalhe, cols);
    // "Etiqueta" over its three columns.
    qreal x = 0;
    // Sums the widths before ID_LAYOUT_EXP: 60+164+70+28+80+90+150+40 = 682.
    for (const Coluna& c : cols) {
        if (qstrcmp(c.campo, "ID_LAYOUT_EXP") == 0) break;
        x += c.largura;
    }
    // Width 150 spans Layout (40), Data (60) and Validade (50), the three columns that start at x.
    auto* etiqueta = cabecalho->add<Label>(QStringLiteral("ppLabel13"), QRectF(x, 22, 150, 14), QStringLiteral("Etiqueta"));
    etiqueta->font = fonte(7, true);
    etiqueta->alignment = Qt::AlignCenter;
    tr->custom({"Etiqueta", "Etiqueta", "Label"}, [etiqueta](const QString& s) { etiqueta->caption = s; });
    // Underline inset by 4 units on each side of the 150-unit heading: x + 4 to x + 146.
    cabecalho->add<Shape>(QStringLiteral("ppLine4"), QRectF(x + 4, 35, 142, 2));
}

// ---- handlers --------------------------------------------------------------------------------------

void TRelatorioProgramacao::B_PrintClick()
{
    // Closing first makes beforePrint reopen every query, so the parameters are read from the
    // list's current row.
    fechaDados();
    auto preview = std::make_unique<TF_Preview>(&lista_);
    // Runs on normal return and on an exception: the preview is destroyed first, then the queries
    // are closed.
    const auto fim = qScopeGuard([&] {
        preview.reset();
        fechaDados();
    });
    preview->Execute(*ppReport1);
}

void TRelatorioProgramacao::ppReport1BeforePrint()
{
    // The logo, once per list screen; without one (or on any error) the header has no picture.
    if (!ppImage2->visible || ppImage2->tag != 0) return;
    // The tag is set before loading, so a failed load is not retried on later prints.
    ppImage2->tag = 1;
    ++logoLoads_;
    try {
        // An empty result leaves any previous picture in place; an exception is swallowed and
        // printing goes on.
        if (std::optional<QImage> logo = LogotipoEmpresa()) ppImage2->picture = *logo;
    } catch (...) {
    }
}

void TRelatorioProgramacao::Q_RelatorioBeforeOpen()
{
    // With the list hidden, the parameter keeps whatever value it last had.
    if (!lista_.isVisible()) return;
    db::Query* m = lista_.MainTable;
    Q_Relatorio->paramByName(QStringLiteral("id_tabela_pcp"))
        .setValue(m->active() && !m->isEmpty() ? m->fieldByName(QStringLiteral("ID_TABELA_PCP")).value() : db::Variant());
}

void TRelatorioProgramacao::Q_DesossaBeforeOpen()
{
    // Copies Q_Relatorio's id, so Q_Relatorio's parameter must be set first; abreDados opens the
    // queries in that order.
    Q_Desossa->paramByName(QStringLiteral("id_tabela_pcp"))
        .setValue(Q_Relatorio->paramByName(QStringLiteral("id_tabela_pcp")).value());
}

void TRelatorioProgramacao::Q_ItemProducaoBeforeOpen()
{
    Q_ItemProducao->paramByName(QStringLiteral("id_tabela_pcp"))
        .setValue(Q_Relatorio->paramByName(QStringLiteral("id_tabela_pcp")).value());
}

void TRelatorioProgramacao::ppGroupHeaderBand3BeforePrint(const PrintContext& ctx)
{
    // Raw materials belong to production (deboning) orders only.
    PedidoDesossa->visible = ctx.row && ctx.row->value(QStringLiteral("ORIGEM")).toString() == QLatin1String("P");
}

void TRelatorioProgramacao::ppGroupFooterBand3BeforePrint()
{
    // Closing and reopening re-runs beforeOpen and brings the item rows back to the start for this
    // group's footer.
    Q_ItemProducao->close();
    Q_ItemProducao->open();
}

void TRelatorioProgramacao::ppFooterBand2BeforePrint()
{
    // Read again for each page footer.
    ppNomeUsuario->caption = UsuarioAtual();
}

// ---- data --------------------------------------------------------------------------------------------

void TRelatorioProgramacao::abreDados()
{
    // Order matters: Q_Relatorio's beforeOpen sets the id that the other two copy. Queries that
    // are already open keep their current parameters.
    for (db::Query* q : {Q_Relatorio, Q_Desossa, Q_ItemProducao})
        if (!q->active()) q->open();
}

void TRelatorioProgramacao::fechaDados()
{
    // Closing all three makes the next print open them again with fresh parameters.
    for (db::Query* q : {Q_Relatorio, Q_Desossa, Q_ItemProducao}) q->close();
}

Document TRelatorioProgramacao::prepare()
{
    // Builds the document without a preview; beforePrint opens the data, and the queries stay open
    // afterwards, since this function does not close them.
    return ppReport1->prepare();
}

} // namespace pcp
