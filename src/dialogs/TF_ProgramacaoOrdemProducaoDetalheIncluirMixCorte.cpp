/*
 * Lets the user give one production order a lot, an origin and a slaughter date, plus a scheduled
 * quantity for each cut mix, and writes them into the editor's mix tab. Two cached queries serve
 * the screen and are never applied: Q_MixCorte holds one header row and Q_MixCorteItens lists
 * every registered mix with the order's quantities. FormShow must run first, because it binds both
 * queries to the order's ID_TABELA_PCP. Exit handlers and search buttons fill the header's ids and
 * descriptions through define. OK checks the header, then passes each grid row to gravaMix, which
 * adds, updates or deletes the matching row of the editor's Q_MixCorte in its own transaction.
 */
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheIncluirMixCorte.h"

#include "data/utilities.h"
#include "dialogs/ValoresDialogo.h"
#include "framework/SearchKey.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "host/module.h"
#include "order/TAbaItensProduzir.h"
#include "order/TAbaMixCorte.h"
#include "order/TF_ProgramacaoOrdemProducaoDetalhe.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query_model.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"
#include "platform/ui/screen.h"

#include <QApplication>
#include <QGridLayout>
#include <QTreeView>
#include <QVBoxLayout>

namespace pcp {

namespace {

using State = db::Query::State;

// The columns both data sets share: the mix, its origin, lot, slaughter date and quantity, and
// the descriptions shown beside them.
#define PCP_MIX_COLUNAS_ORDEM                                                                                  \
    "M.ID_MIX_CORTE, M.ID_PROCEDENCIA, M.ID_PARAMETRO_LOTE, M.DATA_ABATE, M.QUANTIDADE_PROGRAMADA,\n"          \
    "       MC.DESCRICAO DESCRICAO_MIX_CORTE, P.DESCRICAO DESCRICAO_PROCEDENCIA, L.NUMERO_LOTE,\n"                \
    "       L.DESCRICAO DESCRICAO_LOTE"
// The order's stored mix rows. These are inner joins, so a stored row whose mix, origin or lot is
// null or has no matching record is not returned.
#define PCP_MIX_DA_ORDEM                                                                                       \
    "  FROM OLVEN_PCP.ITEM_TABELA_PCP_MIX M\n"                                                                 \
    "  JOIN OLVEN_PCP.MIX_CORTE MC ON MC.ID_MIX_CORTE = M.ID_MIX_CORTE\n"                                      \
    "  JOIN OLVEN_PCP.PROCEDENCIA P ON P.ID_PROCEDENCIA = M.ID_PROCEDENCIA\n"                                  \
    "  JOIN OLVEN_PCP.PARAMETRO_LOTE L ON L.ID_PARAMETRO_LOTE = M.ID_PARAMETRO_LOTE\n"                         \
    " WHERE M.ID_TABELA_PCP = :id_tabela_pcp\n"
// Gives mixes outside the order the same nine columns, with typed nulls and quantity 0, so the
// UNION ALL branches line up. In the header query, GRUPO 0 sorts the order's rows first by their
// own key. An order holding mix rows with keys 9 and 12 yields key 9; an order holding none yields
// the registered mix with the lowest id.
#define PCP_MIX_FORA_DA_ORDEM                                                                                  \
    "SELECT MC.ID_MIX_CORTE, CAST(NULL AS numeric) ID_PROCEDENCIA, CAST(NULL AS numeric) ID_PARAMETRO_LOTE,\n"    \
    "       CAST(NULL AS timestamp(0)) DATA_ABATE, CAST(0 AS numeric) QUANTIDADE_PROGRAMADA,\n"                   \
    "       MC.DESCRICAO DESCRICAO_MIX_CORTE, CAST(NULL AS varchar) DESCRICAO_PROCEDENCIA,\n"                      \
    "       CAST(NULL AS numeric) NUMERO_LOTE, CAST(NULL AS varchar) DESCRICAO_LOTE"
// NOT EXISTS keeps only the mixes this order does not hold, so no mix comes from both branches.
#define PCP_MIX_NAO_TIDO                                                                                       \
    "  FROM OLVEN_PCP.MIX_CORTE MC\n"                                                                          \
    " WHERE NOT EXISTS (SELECT 1 FROM OLVEN_PCP.ITEM_TABELA_PCP_MIX X\n"                                       \
    "                    WHERE X.ID_TABELA_PCP = :id_tabela_pcp AND X.ID_MIX_CORTE = MC.ID_MIX_CORTE)\n"

// The header: the order's mix row with the lowest key, else a mix the order does not hold with
// nothing filled in.
const char* const SQL_MIX_CORTE = "SELECT ID_MIX_CORTE, ID_PROCEDENCIA, ID_PARAMETRO_LOTE, DATA_ABATE, QUANTIDADE_PROGRAMADA,\n"
                                  "       DESCRICAO_MIX_CORTE, DESCRICAO_PROCEDENCIA, NUMERO_LOTE, DESCRICAO_LOTE\n"
                                  "  FROM (SELECT " PCP_MIX_COLUNAS_ORDEM ", 0 GRUPO, M.ID_ITEM_TABELA_PCP_MIX CHAVE\n"
                                  PCP_MIX_DA_ORDEM
                                  "        UNION ALL\n"
                                  PCP_MIX_FORA_DA_ORDEM ", 1, MC.ID_MIX_CORTE\n"
                                  PCP_MIX_NAO_TIDO
                                  "       ) MIX\n"
                                  " ORDER BY GRUPO, CHAVE\n"
                                  " LIMIT 1";

// The grid: every registered mix, those the order does not hold at 0, the order's as stored.
const char* const SQL_MIX_CORTE_ITENS = "SELECT * FROM (\n"
                                        PCP_MIX_FORA_DA_ORDEM "\n"
                                        PCP_MIX_NAO_TIDO
                                        "UNION ALL\n"
                                        "SELECT " PCP_MIX_COLUNAS_ORDEM "\n"
                                        PCP_MIX_DA_ORDEM
                                        ") MIX\n"
                                        " ORDER BY ID_MIX_CORTE";

#undef PCP_MIX_COLUNAS_ORDEM
#undef PCP_MIX_DA_ORDEM
#undef PCP_MIX_FORA_DA_ORDEM
#undef PCP_MIX_NAO_TIDO

// The production lots of the order's company and operation; leftover lots are not taken here.
const char* const SQL_PESQUISA_LOTES = R"SQL(/*PRG# 7180*/
SELECT NUMERO_LOTE "Número do Lote", DESCRICAO "Descrição", ORIGEM "Origem", OPERACAO "Operação"
  FROM OLVEN_PCP.PARAMETRO_LOTE
 WHERE CODIGO_EMPRESA = :codigo_empresa
   AND OPERACAO = :operacao
   AND COALESCE(SOBRA_PRODUCAO, 0) = 0
 ORDER BY NUMERO_LOTE)SQL";

const char* const SQL_PESQUISA_PROCEDENCIAS = R"SQL(SELECT ID_PROCEDENCIA "Código", DESCRICAO "Descrição"
  FROM OLVEN_PCP.PROCEDENCIA
 ORDER BY ID_PROCEDENCIA)SQL";

// A null or empty value counts as 0. Callers treat 0 as "no lot" or "remove the row".
double numero(const db::Variant& v)
{
    return v.isNullOrEmpty() ? 0 : v.toDouble();
}

// A slaughter date without its time of day.
db::Variant soData(const db::Variant& v)
{
    // A null, empty or invalid value gives an empty Variant. A valid value keeps its day at
    // midnight, so a 14:30 reading becomes 00:00 of the same day.
    if (v.isNullOrEmpty()) return {};
    const QDateTime d = v.toDateTime();
    return d.isValid() ? db::Variant(QDateTime(d.date(), QTime(0, 0))) : db::Variant();
}

// Names and binds a data-aware control, then returns it so creation and binding fit in one
// expression.
template <class T>
T* vincula(T* w, const QString& name, db::DataSource* ds, const QString& field)
{
    w->setObjectName(name);
    w->setDataSource(ds);
    w->setDataField(field);
    return w;
}

QLabel* rotulo(QWidget* parent, const QString& name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

ui::ToolButton* pesquisa(QWidget* parent, const QString& name)
{
    auto* b = new ui::ToolButton(parent);
    b->setObjectName(name);
    b->setText(QStringLiteral("..."));
    b->setFixedSize(24, 22);
    return b;
}

} // namespace

TF_ProgramacaoOrdemProducaoDetalheIncluirMixCorte::TF_ProgramacaoOrdemProducaoDetalheIncluirMixCorte(
    TF_ProgramacaoOrdemProducaoDetalhe* detalhe)
    : TFilter5(detalhe), detalhe_(detalhe)
{
    setObjectName(QStringLiteral("F_ProgramacaoOrdemProducaoDetalheIncluirMixCorte"));
    setWindowTitle(QStringLiteral("Itens da Ordem de Produção - Mix Corte"));
    // criaDados must run before criaControles, because the controls bind to DS_MixCorte and
    // DS_MixCorteItens. traduz needs the controls and the grid model to exist.
    criaDados();
    criaControles();
    traduz();
    resize(700, 442 + Panel_ToolBar->sizeHint().height());

    // OK runs this dialog's checks and writes before the base's OK.
    QObject::disconnect(SpeedButton2, &QAbstractButton::clicked, nullptr, nullptr);
    // All receivers of the clicked signal were dropped, so only this handler runs. It calls
    // TFilter5::SpeedButton2Click itself, at the end, so any refusal or write error thrown earlier
    // keeps the base OK from running.
    ui::connect(SpeedButton2, &QAbstractButton::clicked, this,
                &TF_ProgramacaoOrdemProducaoDetalheIncluirMixCorte::SpeedButton2Click);
}

TF_ProgramacaoOrdemProducaoDetalheIncluirMixCorte::~TF_ProgramacaoOrdemProducaoDetalheIncluirMixCorte() = default;

void TF_ProgramacaoOrdemProducaoDetalheIncluirMixCorte::criaDados()
{
    // Each query is owned by the dialog and is opened later, in FormShow, once id_tabela_pcp is
    // set.
    auto consulta = [this](const char* name, const char* sql) {
        auto* q = new db::Query(this);
        q->setObjectName(QString::fromLatin1(name));
        q->setSql(QString::fromUtf8(sql));
        // The screen's own rows: changes stay in memory, nothing is ever applied.
        q->setCachedUpdates(true);
        return q;
    };
    Q_MixCorte = consulta("Q_MixCorte", SQL_MIX_CORTE);
    DS_MixCorte = new db::DataSource(Q_MixCorte, this);
    DS_MixCorte->setObjectName(QStringLiteral("DS_MixCorte"));
    Q_MixCorteItens = consulta("Q_MixCorteItens", SQL_MIX_CORTE_ITENS);
    DS_MixCorteItens = new db::DataSource(Q_MixCorteItens, this);
    DS_MixCorteItens->setObjectName(QStringLiteral("DS_MixCorteItens"));
}

void TF_ProgramacaoOrdemProducaoDetalheIncluirMixCorte::criaControles()
{
    auto* raiz = new QVBoxLayout(ClientArea);
    raiz->setContentsMargins(8, 8, 8, 8);

    auto* cabecalho = new QWidget(ClientArea);
    cabecalho->setObjectName(QStringLiteral("Panel1"));
    auto* grid = new QGridLayout(cabecalho);
    grid->setContentsMargins(0, 0, 0, 0);
    Label1 = rotulo(cabecalho, QStringLiteral("Label1"), QStringLiteral("Lote"));
    // The header controls all edit the single row of Q_MixCorte. The two DBTexts show the
    // descriptions that define writes after each lookup.
    edtLote = vincula(new ui::DBEdit(cabecalho), QStringLiteral("edtLote"), DS_MixCorte, QStringLiteral("NUMERO_LOTE"));
    edtLote->setFixedWidth(90);
    b_lote = pesquisa(cabecalho, QStringLiteral("b_lote"));
    DBText1 = vincula(new DBText(cabecalho), QStringLiteral("DBText1"), DS_MixCorte, QStringLiteral("DESCRICAO_LOTE"));
    Label2 = rotulo(cabecalho, QStringLiteral("Label2"), QStringLiteral("Procedência"));
    DBEdit2 = vincula(new ui::DBEdit(cabecalho), QStringLiteral("DBEdit2"), DS_MixCorte, QStringLiteral("ID_PROCEDENCIA"));
    DBEdit2->setFixedWidth(90);
    b_procedencia = pesquisa(cabecalho, QStringLiteral("b_procedencia"));
    DBText2 = vincula(new DBText(cabecalho), QStringLiteral("DBText2"), DS_MixCorte,
                      QStringLiteral("DESCRICAO_PROCEDENCIA"));
    Label3 = rotulo(cabecalho, QStringLiteral("Label3"), QStringLiteral("Data  Abate"));
    AdrockDBDateTimeEdit4 = vincula(new ui::DBDateEdit(cabecalho), QStringLiteral("AdrockDBDateTimeEdit4"), DS_MixCorte,
                                    QStringLiteral("DATA_ABATE"));
    AdrockDBDateTimeEdit4->setFixedWidth(120);
    for (DBText* t : {DBText1, DBText2}) t->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(edtLote, 0, 1);
    grid->addWidget(b_lote, 0, 2);
    grid->addWidget(DBText1, 0, 3);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(DBEdit2, 1, 1);
    grid->addWidget(b_procedencia, 1, 2);
    grid->addWidget(DBText2, 1, 3);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(AdrockDBDateTimeEdit4, 2, 1, 1, 2);
    grid->setColumnStretch(3, 1);
    Label1->setBuddy(edtLote);
    Label2->setBuddy(DBEdit2);
    Label3->setBuddy(AdrockDBDateTimeEdit4);
    raiz->addWidget(cabecalho);

    GroupBox1 = new QGroupBox(QStringLiteral("Mix Corte"), ClientArea);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* caixa = new QVBoxLayout(GroupBox1);
    cxGrid1 = new ui::GridView(GroupBox1);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    // Only the quantity column (2) can be edited. Code and description come from the query.
    cxGrid1->setDataSource(DS_MixCorteItens);
    cxGrid1->setGroupByBoxVisible(false);
    db::QueryModel* m = cxGrid1->model();
    m->addColumn(QStringLiteral("ID_MIX_CORTE"), QStringLiteral("Código"), 80);
    m->addColumn(QStringLiteral("DESCRICAO_MIX_CORTE"), QStringLiteral("Descrição"), 420);
    m->addColumn(QStringLiteral("QUANTIDADE_PROGRAMADA"), QStringLiteral("Programado"), 120);
    m->setColumnReadOnly(0, true);
    m->setColumnReadOnly(1, true);
    m->setColumnDisplayFormat(2, QStringLiteral(",0.000"));
    caixa->addWidget(cxGrid1);
    raiz->addWidget(GroupBox1, 1);

    setTabOrder(edtLote, DBEdit2);
    setTabOrder(DBEdit2, AdrockDBDateTimeEdit4);
    setTabOrder(AdrockDBDateTimeEdit4, cxGrid1);

    // These exit handlers validate the code fields. foca suppresses them while it moves focus, so
    // a refusal does not trigger another exit check.
    edtLote->onExit = [this](QWidget* s) { edtLoteExit(s); };
    DBEdit2->onExit = [this](QWidget* s) { DBEdit2Exit(s); };
    ui::connect(b_lote, &QAbstractButton::clicked, this, &TF_ProgramacaoOrdemProducaoDetalheIncluirMixCorte::b_loteClick);
    ui::connect(b_procedencia, &QAbstractButton::clicked, this,
                &TF_ProgramacaoOrdemProducaoDetalheIncluirMixCorte::b_procedenciaClick);
    // F3 in the code fields clicks their search buttons.
    SearchKey::bind(edtLote, b_lote);
    SearchKey::bind(DBEdit2, b_procedencia);
}

void TF_ProgramacaoOrdemProducaoDetalheIncluirMixCorte::traduz()
{
    ui::Translator* tr = siLang;
    tr->caption(this, {"Itens da Ordem de Produção - Mix Corte", "Ítems de la Orden de Producción - Mix Corte",
                       "Production Order Items - Cut Mix"});
    tr->caption(Label1, {"Lote", "Lote", "Lot"});
    tr->caption(Label2, {"Procedência", "Procedencia", "Origin"});
    tr->caption(Label3, {"Data  Abate", "Fecha Faena", "Slaughter Date"});
    tr->caption(GroupBox1, {"Mix Corte", "Mix Corte", "Cut Mix"});
    db::QueryModel* m = cxGrid1->model();
    const char* const titulos[3][3] = {{"Código", "Código", "Code"},
                                       {"Descrição", "Descripción", "Description"},
                                       {"Programado", "Programado", "Scheduled"}};
    // The lambda captures m and c by value; c must match the grid's addColumn order, where 0 is
    // the code and 2 the quantity.
    for (int c = 0; c < 3; ++c)
        tr->custom({titulos[c][0], titulos[c][1], titulos[c][2]}, [m, c](const QString& t) { m->setColumnCaption(c, t); },
                   this);
    // Texts used by recusa, in edtLoteExit and SpeedButton2Click.
    tr->string(QStringLiteral("LoteNaoCadastrado"), {"Lote não Cadastrado!", "¡Lote no Registrado!", "Lot not Registered!"});
    tr->string(QStringLiteral("InformeLote"),
               {"Atenção! Informe o campo Lote!", "¡Atención! ¡Informe el campo Lote!", "Attention! Enter the Lot field!"});
    tr->string(QStringLiteral("InformeProcedencia"),
               {"Atenção! Informe o campo Procedência!", "¡Atención! ¡Informe el campo Procedencia!",
                "Attention! Enter the Origin field!"});
}

// ---- pieces -------------------------------------------------------------------------------------------

db::Variant TF_ProgramacaoOrdemProducaoDetalheIncluirMixCorte::ordem(const QString& name) const
{
    // Without an editor every order field reads as an empty Variant, so the lot lookup and the
    // writes are skipped further on.
    return detalhe_ ? dialogos::valorAtual(detalhe_->DS_MainTable->dataSet(), name) : db::Variant();
}

db::Field& TF_ProgramacaoOrdemProducaoDetalheIncluirMixCorte::cabecalho(const QString& name) const
{
    return Q_MixCorte->fieldByName(name);
}

void TF_ProgramacaoOrdemProducaoDetalheIncluirMixCorte::define(const QString& name, const db::Variant& value)
{
    // Edit is started only from Browse, so a header row already in insert or edit stays as it is.
    if (Q_MixCorte->state() == State::Browse) Q_MixCorte->edit();
    dialogos::defineSeMudou(cabecalho(name), value);
}

QString TF_ProgramacaoOrdemProducaoDetalheIncluirMixCorte::operacaoLote() const
{
    // P maps to PR and R maps to RP; any other operation, including an empty one, maps to RC.
    const QString operacao = ordem(QStringLiteral("OPERACAO")).toString();
    if (operacao == QLatin1String("P")) return QStringLiteral("PR");
    if (operacao == QLatin1String("R")) return QStringLiteral("RP");
    return QStringLiteral("RC");
}

void TF_ProgramacaoOrdemProducaoDetalheIncluirMixCorte::recusa(const QString& texto, QWidget* foco)
{
    // Warns, moves focus to the field to correct, then throws ui::Abort. The caller stops at once:
    // in SpeedButton2Click no row is written and the base OK is not reached.
    ui::MessageDlg(texto, ui::MsgType::Warning);
    foca(foco);
    throw ui::Abort();
}

void TF_ProgramacaoOrdemProducaoDetalheIncluirMixCorte::foca(QWidget* w)
{
    // A null, hidden or disabled target leaves focus where it is.
    if (!w || !w->isVisibleTo(this) || !w->isEnabled()) return;
    // The field left has been dealt with, or is the one to correct: nothing more runs on the way.
    ui::ExitSuppressor quiet;
    w->setFocus(Qt::OtherFocusReason);
}

// ---- show ---------------------------------------------------------------------------------------------

void TF_ProgramacaoOrdemProducaoDetalheIncluirMixCorte::FormShow()
{
    const db::Variant ordemProducao = ordem(QStringLiteral("ID_TABELA_PCP"));
    Q_MixCorte->close();
    // Both queries are closed and rebound to the current order each time the screen is shown.
    Q_MixCorte->paramByName(QStringLiteral("id_tabela_pcp")).setValue(ordemProducao);
    Q_MixCorte->open();
    // On an order without mixes of cuts and none registered this starts a blank row.
    Q_MixCorte->edit();
    Q_MixCorteItens->close();
    Q_MixCorteItens->paramByName(QStringLiteral("id_tabela_pcp")).setValue(ordemProducao);
    Q_MixCorteItens->open();
}

// ---- production lot ------------------------------------------------------------------------------------

void TF_ProgramacaoOrdemProducaoDetalheIncluirMixCorte::edtLoteExit(QWidget*)
{
    const QString operacao = operacaoLote();
    const db::Variant numeroLote = cabecalho(QStringLiteral("NUMERO_LOTE")).value();
    // A lot of 0 or empty clears the lot's description and id without a query. For example, typing
    // 0 removes the lot, and OK then refuses with InformeLote.
    if (numero(numeroLote) == 0) {
        define(QStringLiteral("DESCRICAO_LOTE"), {});
        define(QStringLiteral("ID_PARAMETRO_LOTE"), {});
        return;
    }
    // Without an editor, a typed lot number is neither checked nor resolved to its id.
    if (!detalhe_) return;
    db::Query* q = detalhe_->TabItensProduzir->Q_Lote;
    q->close();
    q->paramByName(QStringLiteral("codigo_empresa")).setValue(ordem(QStringLiteral("CODIGO_EMPRESA")));
    q->paramByName(QStringLiteral("numero_lote")).setValue(numeroLote);
    q->paramByName(QStringLiteral("operacao")).setValue(operacao);
    q->paramByName(QStringLiteral("sobra")).setValue(0);
    q->open();
    // An unknown lot clears the number too, then recusa throws. The two defines below run only
    // when a lot was found, and they take the first returned row.
    if (q->isEmpty()) {
        for (const char* c : {"DESCRICAO_LOTE", "ID_PARAMETRO_LOTE", "NUMERO_LOTE"}) define(QString::fromLatin1(c), {});
        recusa(siLang->str(QStringLiteral("LoteNaoCadastrado")), edtLote);
    }
    define(QStringLiteral("DESCRICAO_LOTE"), q->fieldByName(QStringLiteral("DESCRICAO")).value());
    define(QStringLiteral("ID_PARAMETRO_LOTE"), q->fieldByName(QStringLiteral("ID_PARAMETRO_LOTE")).value());
}

void TF_ProgramacaoOrdemProducaoDetalheIncluirMixCorte::b_loteClick()
{
    const QString operacao = operacaoLote();
    // The lot field is made active before the search opens, whichever control had focus.
    if (activeControl() != edtLote) setActiveControl(edtLote);
    db::Variant escolhido;
    F_PesquisaGlobal5->Open(QString::fromUtf8(SQL_PESQUISA_LOTES), 1, escolhido, {}, pgWordSearch, 3, 2,
                            {{QStringLiteral("codigo_empresa"), ordem(QStringLiteral("CODIGO_EMPRESA"))},
                             {QStringLiteral("operacao"), operacao}});
    // With no value chosen the header is left unchanged.
    if (escolhido.isNull()) return;
    define(QStringLiteral("NUMERO_LOTE"), escolhido);
    // The chosen number goes through the same check as a typed one, which fills the description
    // and the lot id.
    edtLoteExit(edtLote);
}

// ---- origin -------------------------------------------------------------------------------------------

void TF_ProgramacaoOrdemProducaoDetalheIncluirMixCorte::DBEdit2Exit(QWidget*)
{
    // The origin's description is read again from the origin table on every exit; no check here
    // rejects an unknown code.
    define(QStringLiteral("DESCRICAO_PROCEDENCIA"),
           BuscaCampo(QStringLiteral("olven_pcp.procedencia"), QStringLiteral("descricao"),
                      QStringLiteral("id_procedencia"), {}, cabecalho(QStringLiteral("ID_PROCEDENCIA")).value()));
}

void TF_ProgramacaoOrdemProducaoDetalheIncluirMixCorte::b_procedenciaClick()
{
    if (activeControl() != DBEdit2) setActiveControl(DBEdit2);
    db::Variant escolhido;
    F_PesquisaGlobal5->Open(QString::fromUtf8(SQL_PESQUISA_PROCEDENCIAS), 1, escolhido, {}, pgWordSearch, 1, 1);
    if (escolhido.isNull()) return;
    define(QStringLiteral("ID_PROCEDENCIA"), escolhido);
    // Fills the description for the chosen origin, as leaving the field would.
    DBEdit2Exit(DBEdit2);
}

// ---- OK -----------------------------------------------------------------------------------------------

void TF_ProgramacaoOrdemProducaoDetalheIncluirMixCorte::SpeedButton2Click()
{
    // The header as the exits last left it.
    if (cabecalho(QStringLiteral("ID_PARAMETRO_LOTE")).isNull())
        recusa(siLang->str(QStringLiteral("InformeLote")), edtLote);
    // The lot is checked first, so with both fields missing only the lot warning is shown.
    if (cabecalho(QStringLiteral("ID_PROCEDENCIA")).isNull())
        recusa(siLang->str(QStringLiteral("InformeProcedencia")), DBEdit2);

    // A quantity still being typed in the grid goes into the grid's rows first.
    if (QWidget* f = QApplication::focusWidget(); f && cxGrid1->isAncestorOf(f) && f != cxGrid1->view())
        f->clearFocus();
    Q_MixCorteItens->checkBrowseMode();

    // Column indexes are looked up once and used for every row.
    const int colMix = Q_MixCorteItens->fieldIndex(QStringLiteral("ID_MIX_CORTE"));
    const int colQuantidade = Q_MixCorteItens->fieldIndex(QStringLiteral("QUANTIDADE_PROGRAMADA"));
    // With no editor or an empty grid nothing is written, but the base OK still runs.
    if (detalhe_ && Q_MixCorteItens->rowCount() > 0) {
        // The editor reads its items, raw materials and inputs once, after the last row (or the
        // one that failed), instead of after each.
        TAbaMixCorte* aba = detalhe_->TabMixCorte;
        aba->AdiaReaberturaProdutos(true);
        try {
            // Every row is passed on, including rows at 0. A mix at 0 that the order holds is
            // deleted, a mix at 5 that it does not hold is appended, and one at 0 that it does not
            // hold is skipped.
            for (int row = 0; row < Q_MixCorteItens->rowCount(); ++row)
                gravaMix(Q_MixCorteItens->valueAt(row, colMix), Q_MixCorteItens->valueAt(row, colQuantidade));
        } catch (...) {
            try {
                // The deferral is ended before the row's error is rethrown, so the editor is not
                // left deferring.
                aba->AdiaReaberturaProdutos(false);
            } catch (...) {
                // The row's own error is the one to tell.
            }
            throw;
        }
        // The editor reads its products again once here, after all rows succeeded.
        aba->AdiaReaberturaProdutos(false);
    }

    TFilter5::SpeedButton2Click();
}

void TF_ProgramacaoOrdemProducaoDetalheIncluirMixCorte::gravaMix(const db::Variant& idMixCorte, const db::Variant& quantidade)
{
    if (!detalhe_) return;
    db::Query* mix = detalhe_->TabMixCorte->Q_MixCorte;
    db::Database& base = mix->database();
    // A transaction is started only when none is open. The commit below ends any open transaction,
    // including one started before this call.
    if (!base.inTransaction()) base.startTransaction();
    try {
        // locate puts the editor's cursor on the mix's stored row when one exists. The edit or
        // delete below acts on that row.
        const bool existe = mix->locate(QStringLiteral("ID_MIX_CORTE"), idMixCorte);
        // An empty or non-positive quantity removes the stored row. For example, -1 behaves like
        // 0, and a mix not held is left alone.
        if (numero(quantidade) <= 0) {
            if (existe) mix->deleteRecord();
        } else {
            if (existe)
                mix->edit();
            else
                mix->append();
            const auto grava = [mix](const char* name, const db::Variant& value) {
                dialogos::defineSeMudou(mix->fieldByName(QString::fromLatin1(name)), value);
            };
            grava("ID_MIX_CORTE", idMixCorte);
            grava("QUANTIDADE_PROGRAMADA", quantidade);
            // Every written row gets the header's lot and origin, replacing what it had.
            grava("ID_PARAMETRO_LOTE", cabecalho(QStringLiteral("ID_PARAMETRO_LOTE")).value());
            grava("ID_PROCEDENCIA", cabecalho(QStringLiteral("ID_PROCEDENCIA")).value());
            // Without a slaughter date in the header a stored row keeps its own.
            const db::Variant dataAbate = soData(cabecalho(QStringLiteral("DATA_ABATE")).value());
            if (!dataAbate.isNull()) grava("DATA_ABATE", dataAbate);
            mix->post();
        }
        if (base.inTransaction()) base.commit();
    } catch (...) {
        // An unposted edit or append is dropped before the rollback.
        if (mix->state() != State::Browse) mix->cancel();
        try {
            if (base.inTransaction()) base.rollback();
        } catch (...) {
            // The row's own error is the one to tell.
        }
        // The failed row's change goes with its transaction; the rows committed before stay.
        mix->cancelUpdates();
        // The dialog closes; what was committed before this row stays.
        setModalResult(ui::mrCancel);
        // The error reaches SpeedButton2Click, which ends the deferral and rethrows it, so the
        // base OK never runs.
        throw;
    }
}

// ---- the mix tab's include command ----------------------------------------------------------------

bool TAbaMixCorte::InclusaoMixCorteDisponivel()
{
    // The include command is offered in every case.
    return true;
}

void TAbaMixCorte::ExibeInclusaoMixCorte()
{
    // A new dialog is created for each use, on the stack, with the tab's editor as the order it
    // reads and writes.
    TF_ProgramacaoOrdemProducaoDetalheIncluirMixCorte dialogo(&editor());
    dialogo.showModal();
}

} // namespace pcp
