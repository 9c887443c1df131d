/*
 * Edits one production order, the current row of the list's MainTable, bound through DS_MainTable,
 * in a header of data-bound controls over a tab widget whose pages are mostly TAba objects kept in
 * abas_. The constructor builds the header, the tabs and the auxiliary queries in that order, then
 * hands end, reactivation and closing records to TEncerramentoParcial and release to
 * TLiberacaoProgramacao. FormShow runs a numbered chain of rules: it reads the line, the company
 * parameters and each tab's data, then sets tab visibility, tab order, layout and enabling from
 * them. Commands are enabled through a rule value and a pending mark stored as dynamic properties,
 * so a pending command stays disabled until it is released. Header field exits copy line and
 * family data into the row, and a refused value clears fields and aborts with focus on the field.
 */
#include "order/TF_ProgramacaoOrdemProducaoDetalhe.h"

#include "data/app_error.h"
#include "data/utilities.h"
#include "framework/MaiusculasValidator.h"
#include "framework/SearchKey.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "host/module.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheItem.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheInsumos.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheMateria.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual.h"
#include "order/TAbaBeneficiamentoExterno.h"
#include "order/TAbaFechamento.h"
#include "order/TAbaInsumos.h"
#include "order/TAbaItensProduzir.h"
#include "order/TLiberacaoProgramacao.h"
#include "order/TAbaMateriaPrima.h"
#include "order/TAbaMixCorte.h"
#include "order/TAbaOutrosInsumosConjunto.h"
#include "order/TAbaSobras.h"
#include "order/TEncerramentoParcial.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"
#include "platform/db/field.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"

#include <QAction>
#include <QApplication>
#include <QChildEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace pcp {

namespace {

using State = db::Query::State;

// Dynamic property names kept on commands and grids: the rule's last answer, the pending mark, and
// a grid's edit rule. HabilitaComando, LiberaComando and HabilitaEdicaoGrid combine them, so a
// pending command stays disabled while its rule answer is kept for the moment it is released.
const char* const kRegra = "pcpRegra";
const char* const kPendente = "pcpPendente";
const char* const kRegraEdicao = "pcpRegraEdicao";

// Geometry of the screen by the line it shows.
constexpr int kLarguraTela = 1000;
// The full screen height, used unless the line's process type is "T".
constexpr int kAlturaTela = 681;
// Used with kAlturaCabecalhoTendal for a "T" line whose tabs show (stock control version other
// than 1), where the priority row is hidden.
constexpr int kAlturaTelaTendal = 640;
// Header height; FormShow sets it again on every show, so a change of line on a later show
// restores it.
constexpr int kAlturaCabecalho = 181;
constexpr int kAlturaCabecalhoTendal = 155;

// A bare positioned label; its caption comes later from traduz through the translator.
QLabel* rotulo(QWidget* parent, const QString& name, int x, int y)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->move(x, y);
    return l;
}

// Names the widget and binds it to a field of a data source, then returns the same pointer so
// creation, binding and assignment fit in one statement. W must offer setDataSource and
// setDataField.
template <class W>
W* bound(W* w, const QString& name, db::DataSource* source, const QString& field)
{
    w->setObjectName(name);
    w->setDataSource(source);
    w->setDataField(field);
    return w;
}

// A null value counts as zero, so every test such as "== 1" below treats a missing flag or an
// absent row as off.
double numero(const db::Variant& v)
{
    return v.isNull() ? 0 : v.toDouble();
}

// The badge background for any situation text other than "Ativa", "Encerrada" or "Fechada".
QColor cinza()
{
    return QColor(128, 128, 128);
}

} // namespace

// ---- DBText ---------------------------------------------------------------------------------------

DBText::DBText(QWidget* parent) : QLabel(parent), DataControl(this)
{
    // The label only shows a value; it takes no selection or clicks.
    setTextInteractionFlags(Qt::NoTextInteraction);
    // Runs on each data change of the link: the bound field's display text is shown, and with no
    // field bound the label is emptied rather than left showing an old value.
    link_->onDataChange = [this] {
        const db::Field* f = field();
        setText(f ? f->displayText() : QString());
    };
}

// ---- TcxDBRadioGroup ------------------------------------------------------------------------------

TcxDBRadioGroup::TcxDBRadioGroup(QWidget* parent) : ui::DBRadioGroup(parent) {}

// Each widget added to the group, such as its radio buttons, gets this object as event filter, so
// focus moving in or out of an inner button reaches the group's exit handling.
void TcxDBRadioGroup::childEvent(QChildEvent* event)
{
    ui::DBRadioGroup::childEvent(event);
    // Only widget children are watched; other child objects get no filter.
    if (event->type() == QEvent::ChildAdded && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
}

bool TcxDBRadioGroup::eventFilter(QObject* watched, QEvent* event)
{
    // Only direct children of this group are handled. The event is then always passed to the base
    // filter, so the buttons still get their own focus handling.
    if (watched->isWidgetType() && watched->parent() == this) {
        if (event->type() == QEvent::FocusIn) exitFocusIn(static_cast<QFocusEvent*>(event));
        else if (event->type() == QEvent::FocusOut) exitFocusOut(static_cast<QFocusEvent*>(event));
    }
    return ui::DBRadioGroup::eventFilter(watched, event);
}

// ---- construction ---------------------------------------------------------------------------------

TF_ProgramacaoOrdemProducaoDetalhe::TF_ProgramacaoOrdemProducaoDetalhe(QWidget* owner, db::DataSource* dsMainTable,
                                                                     db::Query* qEmpresa)
    : TF_DetailGrid5(owner), DS_MainTable(dsMainTable), Q_Empresa(qEmpresa), owner_(owner)
{
    // The object name is looked up elsewhere by name, so it must stay as it is.
    setObjectName(QStringLiteral("F_ProgramacaoOrdemProducaoDetalhe"));
    siLang_F_ProgramacaoOrdemProducaoDetalhe = new ui::Translator(this);
    siLang_F_ProgramacaoOrdemProducaoDetalhe->setObjectName(QStringLiteral("siLang_F_ProgramacaoOrdemProducaoDetalhe"));

    // The toolbar, in the order of its tags.
    ui::setTag(B_Novo, 1);
    ui::setTag(B_Grava, 2);
    ui::setTag(B_Sair, 3);
    // The separator and the three added buttons take tags 8, 7, 8 and 9 after the base's 1 to 3.
    Separador1 = Panel_ToolBar->addSeparator(QStringLiteral("Separador1"), 8, 4);
    B_Fechar = Panel_ToolBar->addButton(QStringLiteral("B_Fechar"), QStringLiteral("&Fechar"), {}, 7);
    b_encerrarOpTendal = Panel_ToolBar->addButton(QStringLiteral("b_encerrarOpTendal"),
                                                  QStringLiteral("Encerrar Produção"), {}, 8);
    B_LiberarProgramacao = Panel_ToolBar->addButton(QStringLiteral("B_LiberarProgramacao"),
                                                    QStringLiteral("Liberar OP"), {}, 9);

    // The base's save commands, with this screen's additions.
    QObject::disconnect(B_Novo, &QAbstractButton::clicked, this, nullptr);
    // Each base handler connected from this object is dropped before the screen's own is
    // connected. Otherwise a click would run the base handler and then the override, which calls
    // the base again, so the base would run twice.
    QObject::disconnect(B_Grava, &QAbstractButton::clicked, this, nullptr);
    QObject::disconnect(B_Sair, &QAbstractButton::clicked, this, nullptr);
    ui::connect(B_Novo, &QAbstractButton::clicked, this, &TF_ProgramacaoOrdemProducaoDetalhe::B_NovoClick);
    ui::connect(B_Grava, &QAbstractButton::clicked, this, &TF_ProgramacaoOrdemProducaoDetalhe::B_GravaClick);
    ui::connect(B_Sair, &QAbstractButton::clicked, this, &TF_ProgramacaoOrdemProducaoDetalhe::B_SairClick);

    // The header takes its fixed height and the tab widget gets stretch 1, so the tabs take all
    // the height left.
    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    criaCabecalho();
    layout->addWidget(Panel1);
    criaAbas();
    layout->addWidget(PageControl1, 1);
    // Runs after criaAbas because it binds the slaughter-schedule grid made there, and after
    // criaCabecalho because it places the end and closing labels on Panel1.
    criaDadosAuxiliares();
    // Runs last among the builders: it names widgets from the header, the tabs and the schedule
    // grid's columns.
    traduz();
    // The raw-material editor, over the raw-material tab's rows.
    F_ProgramacaoOrdemProducaoDetalheMateria =
        new TF_ProgramacaoOrdemProducaoDetalheMateria(this, TabMateriaPrima->DS_MateriaPrima);
    // The item editor, over the items tab's rows.
    F_ProgramacaoOrdemProducaoDetalheItem = new TF_ProgramacaoOrdemProducaoDetalheItem(*this);
    // The manual weighing dialog and the inputs dialog, over the rows of their tabs.
    F_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual =
        new TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual(this, TabMateriaPrima->DS_MateriaPrimaManual);
    // The four dialogs are built only now because each takes a data source owned by a tab made in
    // criaAbas.
    F_ProgramacaoOrdemProducaoDetalheInsumos = new TF_ProgramacaoOrdemProducaoDetalheInsumos(this, tbInsumos->DS_Insumos);

    // The description is the field FormShow focuses first and the one FormClose focuses so that
    // pending exits run.
    FirstTabField = DBEdit4;
    // A provisional size; FormShow sets the height again from the line's process type and the
    // stock control version.
    setFixedSize(kLarguraTela, kAlturaTela);

    // Ending and reactivating production, the closing records.
    EncerramentoParcial = new TEncerramentoParcial(*this, *tbFechamento);
    // The editor keeps a pointer to the closing component's query, so both work on the same
    // closing records.
    Q_Encerramento = EncerramentoParcial->Q_Encerramento;
    LiberacaoProgramacao = new TLiberacaoProgramacao(*this);
    ui::connect(B_LiberarProgramacao, &QAbstractButton::clicked, this,
                [this] { B_LiberarProgramacaoClick(B_LiberarProgramacao); });
    ui::connect(B_Fechar, &QAbstractButton::clicked, this, &TF_ProgramacaoOrdemProducaoDetalhe::B_FecharClick);
    // Lays out the toolbar once with the designed captions; FormShow lays it out again after the
    // captions change.
    OrganizaBotoes(Panel_ToolBar->toolBar());

    ui::connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) {
        // On another page (not the same one moved), the raw materials are read again: the
        // leftovers on the leftovers tab, the raw materials elsewhere. While the screen shows,
        // its own rules move the pages: the show reads them once it placed them.
        if (!mostrando_ && PageControl1->currentWidget() != paginaAtual_) {
            paginaAtual_ = PageControl1->currentWidget();
            TabMateriaPrima->AbreMateriaPrima(paginaAtual_ == TabSobra ? 1 : 0);
        }
        // Every tab whose page is current gets PaginaAtivada, even while the screen is showing and
        // even when the page did not change.
        for (TAba* a : abas_)
            if (PageControl1->currentWidget() == a) a->PaginaAtivada();
    });
    // Each tab's Criada runs once, after the header, the translator, the dialogs and the closing
    // component all exist.
    for (TAba* a : abas_) a->Criada();
}

TF_ProgramacaoOrdemProducaoDetalhe::~TF_ProgramacaoOrdemProducaoDetalhe()
{
    // The item editor's controls are bound to the items tab's data: it goes first.
    qDeleteAll(findChildren<TF_ProgramacaoOrdemProducaoDetalheItem*>(Qt::FindDirectChildrenOnly));
    // The member is set to null so no later code reaches the deleted editor through it.
    F_ProgramacaoOrdemProducaoDetalheItem = nullptr;
    // So do the weighing and inputs dialogs, bound to the raw-material and inputs tabs' data.
    delete F_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual;
    F_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual = nullptr;
    delete F_ProgramacaoOrdemProducaoDetalheInsumos;
    F_ProgramacaoOrdemProducaoDetalheInsumos = nullptr;
}

void TF_ProgramacaoOrdemProducaoDetalhe::criaCabecalho()
{
    Panel1 = new QWidget(clientArea());
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // FormShow sets this height again on each show: shorter for a "T" line with tabs.
    Panel1->setFixedHeight(kAlturaCabecalho);
    db::DataSource* ds = DS_MainTable;

    // The order's number, opening, end and closing, and its situation.
    lblOrdemProducao = rotulo(Panel1, QStringLiteral("lblOrdemProducao"), 8, 4);
    // The order number, enlarged by 5 points, bold and navy.
    DBText4 = bound(new DBText(Panel1), QStringLiteral("DBText4"), ds, QStringLiteral("ID_TABELA_PCP"));
    DBText4->setGeometry(8, 19, 130, 24);
    QFont grande = DBText4->font();
    grande.setPointSize(grande.pointSize() + 5);
    grande.setBold(true);
    DBText4->setFont(grande);
    DBText4->setStyleSheet(QStringLiteral("color: navy;"));
    lblDataAbertura = rotulo(Panel1, QStringLiteral("lblDataAbertura"), 150, 4);
    DBText6 = bound(new DBText(Panel1), QStringLiteral("DBText6"), ds, QStringLiteral("DATA_ABERTURA"));
    DBText6->setGeometry(150, 22, 150, 18);
    lblEncerramento = rotulo(Panel1, QStringLiteral("lblEncerramento"), 310, 4);
    lblFechamento = rotulo(Panel1, QStringLiteral("lblFechamento"), 460, 4);

    // The situation badge: a filled label holding DBText7. pintaSituacao colours both from the
    // situation text.
    lblCor = new QLabel(Panel1);
    lblCor->setObjectName(QStringLiteral("lblCor"));
    lblCor->setGeometry(770, 8, 220, 32);
    lblCor->setAutoFillBackground(true);
    // A child of the badge, so it sits inside it and fills it exactly.
    DBText7 = bound(new DBText(lblCor), QStringLiteral("DBText7"), ds, QStringLiteral("SITUACAO_TABELA_PCP"));
    DBText7->setGeometry(0, 0, 220, 32);
    DBText7->setAlignment(Qt::AlignCenter);
    QFont negrito = DBText7->font();
    negrito.setBold(true);
    negrito.setPointSize(negrito.pointSize() + 2);
    DBText7->setFont(negrito);

    // The line, description, schedule date, priority and family.
    lblLinha = rotulo(Panel1, QStringLiteral("lblLinha"), 8, 56);
    // The line code; FormShow disables it and its search button on every show, so the line only
    // changes through code.
    DBEdit6 = bound(new ui::DBEdit(Panel1), QStringLiteral("DBEdit6"), ds, QStringLiteral("ID_LINHA_PRODUCAO"));
    DBEdit6->setGeometry(100, 52, 60, 22);
    b_linha = new ui::ToolButton(Panel1);
    b_linha->setObjectName(QStringLiteral("b_linha"));
    b_linha->setText(QStringLiteral("..."));
    b_linha->setGeometry(162, 52, 24, 22);
    DBText8 = bound(new DBText(Panel1), QStringLiteral("DBText8"), ds, QStringLiteral("DESCRICAO_LINHA"));
    DBText8->setGeometry(192, 54, 370, 18);
    DBText8->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));

    lblDescricao = rotulo(Panel1, QStringLiteral("lblDescricao"), 8, 84);
    DBEdit4 = bound(new ui::DBEdit(Panel1), QStringLiteral("DBEdit4"), ds, QStringLiteral("DESCRICAO"));
    DBEdit4->setGeometry(100, 80, 460, 22);
    // Every character typed into the description passes MaiusculasValidator.
    DBEdit4->setValidator(new MaiusculasValidator(DBEdit4));

    lblProgramacao = rotulo(Panel1, QStringLiteral("lblProgramacao"), 8, 112);
    AdrockDBDateTimeEdit1 = bound(new ui::DBDateEdit(Panel1), QStringLiteral("AdrockDBDateTimeEdit1"), ds,
                                  QStringLiteral("DATA_PROGRAMACAO"));
    AdrockDBDateTimeEdit1->setGeometry(100, 108, 110, 22);

    // Shown only when the company parameter CERTIFICADO_RECEPCAO_ETIQUETA is 1
    // (ExibeRecepcaoProduto).
    pnlRecepcaoProdutos = new QWidget(Panel1);
    pnlRecepcaoProdutos->setObjectName(QStringLiteral("pnlRecepcaoProdutos"));
    pnlRecepcaoProdutos->setGeometry(222, 106, 356, 26);
    lblRecepcaoProduto = rotulo(pnlRecepcaoProdutos, QStringLiteral("lblRecepcaoProduto"), 0, 6);
    DBEditRecepcaoProdiuto = bound(new ui::DBEdit(pnlRecepcaoProdutos), QStringLiteral("DBEditRecepcaoProdiuto"), ds,
                                   QStringLiteral("ID_RECEPCAO_PRODUTO"));
    DBEditRecepcaoProdiuto->setGeometry(126, 2, 60, 22);
    b_pesquisarecepcao = new ui::ToolButton(pnlRecepcaoProdutos);
    b_pesquisarecepcao->setObjectName(QStringLiteral("b_pesquisarecepcao"));
    b_pesquisarecepcao->setText(QStringLiteral("..."));
    b_pesquisarecepcao->setGeometry(188, 2, 24, 22);
    DBTextRecepcaoProdutos = bound(new DBText(pnlRecepcaoProdutos), QStringLiteral("DBTextRecepcaoProdutos"), ds,
                                   QStringLiteral("NOME_FORNECEDOR"));
    DBTextRecepcaoProdutos->setGeometry(216, 4, 140, 18);

    lblPrioridade = rotulo(Panel1, QStringLiteral("lblPrioridade"), 8, 140);
    DBEdit5 = bound(new ui::DBEdit(Panel1), QStringLiteral("DBEdit5"), ds, QStringLiteral("PRIORIDADE"));
    DBEdit5->setGeometry(100, 136, 60, 22);

    // Placed on the row below the priority; posicionaFamilia moves the family row up to the
    // priority's row when the priority is hidden.
    lblFamilia = rotulo(Panel1, QStringLiteral("lblFamilia"), 8, 163);
    DBEdit1 = bound(new ui::DBEdit(Panel1), QStringLiteral("DBEdit1"), ds, QStringLiteral("CODIGO_FAMILIA"));
    DBEdit1->setGeometry(100, 159, 60, 22);
    b_familia = new ui::ToolButton(Panel1);
    b_familia->setObjectName(QStringLiteral("b_familia"));
    b_familia->setText(QStringLiteral("..."));
    b_familia->setGeometry(162, 159, 24, 22);
    DBText1 = bound(new DBText(Panel1), QStringLiteral("DBText1"), ds, QStringLiteral("DESCRICAO_FAMILIA"));
    DBText1->setGeometry(192, 161, 370, 18);
    DBText1->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));

    // Right: operation, justification, slaughter lot on labels, shifts.
    cxDBRadioGroup1 = bound(new TcxDBRadioGroup(Panel1), QStringLiteral("cxDBRadioGroup1"), ds,
                            QStringLiteral("OPERACAO"));
    // Three columns of choices; ExibeOperacao fills the items and values from the list's row on
    // each show.
    cxDBRadioGroup1->setColumns(3);
    cxDBRadioGroup1->setGeometry(580, 40, 410, 54);

    lblJustificativa = rotulo(Panel1, QStringLiteral("lblJustificativa"), 580, 98);
    // Shown only for a reprocessing order; VerificaReprocesso and cxDBRadioGroup1Exit set that,
    // and whether it is enabled.
    DBMemo1 = bound(new ui::DBMemo(Panel1), QStringLiteral("DBMemo1"), ds, QStringLiteral("JUSTIFICATIVA_REPROCESSO"));
    DBMemo1->setGeometry(670, 96, 320, 38);

    pnlLoteAbateEtiqueta = new QWidget(Panel1);
    pnlLoteAbateEtiqueta->setObjectName(QStringLiteral("pnlLoteAbateEtiqueta"));
    pnlLoteAbateEtiqueta->setGeometry(580, 136, 410, 22);
    DBCheckBoxObrigatorioLoteAbate = bound(new ui::DBCheckBox(pnlLoteAbateEtiqueta),
                                           QStringLiteral("DBCheckBoxObrigatorioLoteAbate"), ds,
                                           QStringLiteral("LOTE_ABATE_ETIQUETA"));
    // The box writes the strings "1" and "0" to LOTE_ABATE_ETIQUETA, which the rules then read
    // back as numbers.
    DBCheckBoxObrigatorioLoteAbate->setValueChecked(QStringLiteral("1"));
    DBCheckBoxObrigatorioLoteAbate->setValueUnchecked(QStringLiteral("0"));
    DBCheckBoxObrigatorioLoteAbate->setGeometry(0, 1, 410, 20);

    // Shown only when the list's row has UTILIZA_TURNO_PRODUCAO equal to 1; AjustaQntdTurnos then
    // shows just the shifts that exist.
    pnlTurnoProducao = new QWidget(Panel1);
    pnlTurnoProducao->setObjectName(QStringLiteral("pnlTurnoProducao"));
    pnlTurnoProducao->setGeometry(580, 158, 410, 22);
    auto* lblTurnos = rotulo(pnlTurnoProducao, QStringLiteral("lblTurnos"), 0, 3);
    // This label is local to the constructor, so its caption is registered here rather than in
    // traduz.
    siLang_F_ProgramacaoOrdemProducaoDetalhe->caption(lblTurnos, {"Turnos:", "Turnos:", "Shifts:"});
    // The addresses of the four members let the loop fill chkTurno1 to chkTurno4 in order.
    ui::DBCheckBox** turnos[] = {&chkTurno1, &chkTurno2, &chkTurno3, &chkTurno4};
    for (int i = 0; i < 4; ++i) {
        auto* c = bound(new ui::DBCheckBox(pnlTurnoProducao), QStringLiteral("chkTurno%1").arg(i + 1), ds,
                        QStringLiteral("TURNO%1").arg(i + 1));
        c->setText(QStringLiteral("%1o.").arg(i + 1));
        // The boxes sit 60 pixels apart from x = 60: at 60, 120, 180 and 240.
        c->setGeometry(60 + i * 60, 1, 56, 20);
        *turnos[i] = c;
        // The 1-based shift number is passed, so the third box calls chkTurnoClick(3), which
        // updates the column "TURNO3".
        ui::connect(c, &QAbstractButton::clicked, this, [this, i] { chkTurnoClick(i + 1); });
    }

    // Exits and searches.
    cxDBRadioGroup1->onExit = [this](QWidget* s) { cxDBRadioGroup1Exit(s); };
    // The exit handlers run the field rules when focus leaves each control; aborta moves focus
    // back without running them again.
    DBEdit6->onExit = [this](QWidget* s) { DBEdit6Exit(s); };
    DBEdit1->onExit = [this](QWidget* s) { DBEdit1Exit(s); };
    AdrockDBDateTimeEdit1->onExit = [this](QWidget* s) { AdrockDBDateTimeEdit1Exit(s); };
    DBEditRecepcaoProdiuto->onExit = [this](QWidget* s) { DBEditRecepcaoProdiutoExit(s); };
    // F3 in a code field opens its search (only while its button is enabled).
    SearchKey::bind(DBEdit6, b_linha);
    SearchKey::bind(DBEdit1, b_familia);
    SearchKey::bind(DBEditRecepcaoProdiuto, b_pesquisarecepcao);
    ui::connect(b_linha, &QAbstractButton::clicked, this, &TF_ProgramacaoOrdemProducaoDetalhe::b_linhaClick);
    ui::connect(b_familia, &QAbstractButton::clicked, this, &TF_ProgramacaoOrdemProducaoDetalhe::b_familiaClick);
    ui::connect(b_pesquisarecepcao, &QAbstractButton::clicked, this,
                &TF_ProgramacaoOrdemProducaoDetalhe::b_pesquisarecepcaoClick);
    // The click handler puts back the stored value when the order is not in edit or insert.
    ui::connect(DBCheckBoxObrigatorioLoteAbate, &QAbstractButton::clicked, this,
                &TF_ProgramacaoOrdemProducaoDetalhe::DBCheckBoxObrigatorioLoteAbateClick);
}

void TF_ProgramacaoOrdemProducaoDetalhe::criaAbas()
{
    // Tabs are added in their designed order; OrdenaAbas always starts from that same order before
    // rearranging.
    PageControl1 = new QTabWidget(clientArea());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // Mix of cuts: a tab of its own.
    TabMixCorte = new TAbaMixCorte(*this);
    // abas_ keeps creation order, and every loop over the tabs (creation, show, activation,
    // situation, closing) runs in that order.
    abas_ << TabMixCorte;
    PageControl1->addTab(TabMixCorte, QStringLiteral("Mix Corte "));

    // Items to produce: a tab of its own.
    TabItensProduzir = new TAbaItensProduzir(*this);
    abas_ << TabItensProduzir;
    PageControl1->addTab(TabItensProduzir, QStringLiteral("I&tens a Produzir"));

    // Raw material, with the manual weighings below: a tab of its own.
    TabMateriaPrima = new TAbaMateriaPrima(*this);
    abas_ << TabMateriaPrima;
    PageControl1->addTab(TabMateriaPrima, QStringLiteral("&Matéria-Prima"));

    // Slaughter schedule of the order's date, company and family (read only).
    TabEscalaAbate = new QWidget(PageControl1);
    TabEscalaAbate->setObjectName(QStringLiteral("TabEscalaAbate"));
    {
        auto* l = new QVBoxLayout(TabEscalaAbate);
        l->setContentsMargins(4, 4, 4, 4);
        cxGridEscalaAbate = new ui::GridView(TabEscalaAbate);
        cxGridEscalaAbate->setObjectName(QStringLiteral("cxGridEscalaAbate"));
        l->addWidget(cxGridEscalaAbate);
    }
    PageControl1->addTab(TabEscalaAbate, QStringLiteral("Esc&ala Abate"));

    // Inputs, and inputs of joint production (same data set): tabs of their own.
    tbInsumos = new TAbaInsumos(*this);
    abas_ << tbInsumos;
    PageControl1->addTab(tbInsumos, QStringLiteral("&Outros Insumos"));
    // Built over the inputs tab because both show the same data set; HabilitaTabInsumos shows at
    // most one of the two.
    tbOutrosInsumosConjunto = new TAbaOutrosInsumosConjunto(*this, *tbInsumos);
    abas_ << tbOutrosInsumosConjunto;
    PageControl1->addTab(tbOutrosInsumosConjunto, QStringLiteral("Outros Insumos (Prod. Conjunta)"));

    // Closing: produced items and consumed raw material, a tab of its own; its commands are the
    // end and reactivation of production and the closing records.
    tbFechamento = new TAbaFechamento(*this);
    abas_ << tbFechamento;
    PageControl1->addTab(tbFechamento, QStringLiteral("Fe&chamento"));

    // External processing: the outside firm, shipments and returns: a tab of its own.
    tb_BeneficiamentoEx = new TAbaBeneficiamentoExterno(*this);
    abas_ << tb_BeneficiamentoEx;
    PageControl1->addTab(tb_BeneficiamentoEx, QStringLiteral("Beneficiamento Externo"));

    // Leftovers: raw-material rows marked as leftovers, a tab of its own.
    TabSobra = new TAbaSobras(*this);
    abas_ << TabSobra;
    PageControl1->addTab(TabSobra, QStringLiteral("Sobras"));

    // These four grids start editable; VerificaSituacao and the pending rules decide their edit
    // state later.
    for (ui::GridView* g : {tbFechamento->cxTableViewFechamentoAutomatico, tbInsumos->cxGridDBTableView1,
                            tbOutrosInsumosConjunto->grdOutrosInsumosProdConjunto, tbFechamento->cxTableViewFechamentoManual})
        HabilitaEdicaoGrid(g, true);
}

void TF_ProgramacaoOrdemProducaoDetalhe::criaDadosAuxiliares()
{
    // Every auxiliary query has this screen as owner, so it is deleted with it.
    auto query = [this](const QString& name, const QString& sql) {
        auto* q = new db::Query(this);
        q->setObjectName(name);
        q->setSql(sql);
        return q;
    };
    // Opened on each show with the order's line; its afterOpen applies the grouping and column
    // rules of Q_LinhaAfterOpen.
    Q_Linha = query(QStringLiteral("Q_Linha"),
                    QStringLiteral("SELECT CODIGO_EMPRESA, LOTE_ABATE_ETIQUETA, LOTE_ABATE_ETIQUETA_OP, "
                                   "LOTE_ABATE_ETIQUETA_OP_DEFAULT, INFORMAR_QTDE_PECAS, POSSUI_ETAPAS_PRODUCAO, "
                                   "GERA_MATERIA_PRIMA_PRODUTO, UTILIZA_UN_MEDIDA_INSUMO_CONS, UTILIZA_TURNO_PRODUCAO, "
                                   "UTILIZA_MIX_CORTE, EDITAR_MODIFICAR_TARA\n"
                                   "FROM OLVEN_PCP.LINHA_PRODUCAO\n"
                                   "WHERE ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO /*PRG# 7174*/"));
    Q_Linha->afterOpen = [this](db::Query&) { Q_LinhaAfterOpen(); };
    // Opened with the current company in FormShow and opened again in validaDestinoOP.
    Q_Parametros = query(QStringLiteral("Q_Parametros"),
                         QStringLiteral("SELECT FINALIZA_ORDEM_AUTOMATICO, USA_ORDEM_PRODUCAO_GENERICA, "
                                        "FILTRAR_ORDEM_VENDA_LINHA, RELACIONA_RECEPCAO_COM_OP, "
                                        "EXIGE_PRODUTO_MATERIA_PRIMA_OP, IMPRIME_LOTE_ABATE_TESTEIRA, "
                                        "CONTROLA_PRODUCAO_TERMINAL, LOCALIZA_MATERIA_PRIMA_DESOSSA, "
                                        "CERTIFICADO_RECEPCAO_ETIQUETA\n"
                                        "FROM OLVEN_PCP.PARAMETROS\n"
                                        "WHERE CODIGO_EMPRESA = :codigo_empresa /*PRG# 7173*/"));
    Q_ParametroMateriais = query(QStringLiteral("Q_ParametroMateriais"),
                                 QStringLiteral("SELECT COALESCE(UTILIZA_NORMATIVA_BRC, 0) UTILIZA_NORMATIVA_BRC\n"
                                                "FROM OLVEN_MAT.PARAMETRO_MATERIAIS\n"
                                                "WHERE CODIGO_EMPRESA = :codigo_empresa /*PRG# 7173*/"));
    Q_Status = query(QStringLiteral("Q_Status"),
                     QStringLiteral("SELECT USUARIO_FECHAMENTO, DATA_FECHAMENTO, DATA_ENCERRAMENTO\n"
                                    "FROM OLVEN_PCP.TABELA_PCP\n"
                                    "WHERE ID_TABELA_PCP = :id_tabela_pcp /*PRG# 7174*/"));
    // Both date-time columns of the status labels show date with hours and minutes.
    Q_Status->afterOpen = [](db::Query& q) {
        for (const char* f : {"DATA_FECHAMENTO", "DATA_ENCERRAMENTO"})
            q.fieldByName(QString::fromLatin1(f)).setDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn"));
    };
    // The three status labels are placed on Panel1 here, not in criaCabecalho, because their query
    // only exists from this point.
    Ds_Status = new db::DataSource(Q_Status, this);
    Ds_Status->setObjectName(QStringLiteral("Ds_Status"));
    dbtEncerramento = bound(new DBText(Panel1), QStringLiteral("dbtEncerramento"), Ds_Status,
                            QStringLiteral("DATA_ENCERRAMENTO"));
    dbtEncerramento->setGeometry(310, 22, 140, 18);
    dbtFechamento = bound(new DBText(Panel1), QStringLiteral("dbtFechamento"), Ds_Status, QStringLiteral("DATA_FECHAMENTO"));
    dbtFechamento->setGeometry(460, 22, 130, 18);
    dbtUserFechamento = bound(new DBText(Panel1), QStringLiteral("dbtUserFechamento"), Ds_Status,
                              QStringLiteral("USUARIO_FECHAMENTO"));
    dbtUserFechamento->setGeometry(594, 22, 150, 18);

    // Fixed code and description pairs made by literal SELECTs, with no table behind them.
    Q_TipoRetorno = query(QStringLiteral("Q_TipoRetorno"),
                          QStringLiteral("SELECT 'A' CODIGO, 'Aplicado' DESCRICAO UNION ALL SELECT 'I', 'Não Aplicado'"));
    Q_TipoCusto = query(QStringLiteral("Q_TipoCusto"),
                        QStringLiteral("SELECT 'MP' CODIGO, 'Matéria-Prima' DESCRICAO UNION ALL SELECT 'SV', 'Serviço' "
                                       "UNION ALL SELECT 'IS', 'Insumos' UNION ALL SELECT 'EB', 'Embalagem'"));
    Q_EspecieEmbalagem = query(QStringLiteral("Q_EspecieEmbalagem"),
                               QStringLiteral("SELECT 'E' CODIGO, 'Embalagem' DESCRICAO UNION ALL SELECT 'I', 'Insumo'"));
    // Each description reads as "(id) -description". Ordered by id; AjustaQntdTurnos uses only ids
    // 1 to 4.
    Q_TurnoProducao = query(QStringLiteral("Q_TurnoProducao"),
                            QStringLiteral("SELECT ID_TURNO_PRODUCAO, concat('(', ID_TURNO_PRODUCAO, ') -', DESCRICAO) "
                                           "DESCRICAO\nFROM OLVEN_PCP.TURNO_PRODUCAO\nORDER BY ID_TURNO_PRODUCAO"));

    // The slaughter schedule: lots of the day and company whose purchased species is a raw
    // material of the order's family, in slaughter sequence, with the hour each is expected to
    // start (the day's start hour plus the time the lots before it take at the heads-per-hour rate).
    Q_EscalaAbate = query(QStringLiteral("Q_EscalaAbate"),
                          sqlEscalaAbate() + QStringLiteral("\n ORDER BY E.SEQUENCIA, E.NUMERO_LOTE /*PRG# 7174*/"));
    Q_EscalaAbate->afterOpen = [](db::Query& q) {
        q.fieldByName(QStringLiteral("PREVISAO_INICIO")).setDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn"));
    };
    DS_EscalaAbate = new db::DataSource(Q_EscalaAbate, this);
    DS_EscalaAbate->setObjectName(QStringLiteral("DS_EscalaAbate"));
    cxGridEscalaAbate->setDataSource(DS_EscalaAbate);
    // The schedule is only shown, never edited.
    cxGridEscalaAbate->setReadOnly(true);
    db::QueryModel* m = cxGridEscalaAbate->model();
    m->addColumn(QStringLiteral("SEQUENCIA"), QStringLiteral("Seq."), 50);
    m->addColumn(QStringLiteral("NUMERO_LOTE"), QStringLiteral("Lote"), 50);
    m->addColumn(QStringLiteral("CURRAIS"), QStringLiteral("Curral"), 70);
    m->addColumn(QStringLiteral("ID_ORDEM_COMPRA_GADO"), QStringLiteral("Ordem Compra"), 110);
    m->addColumn(QStringLiteral("NOME_PECUARISTA"), QStringLiteral("Pecuarista"), 190);
    m->addColumn(QStringLiteral("NOTA_ENTRADA"), QStringLiteral("Nota Entrada"), 85);
    m->addColumn(QStringLiteral("ESPECIE"), QStringLiteral("Espécie"), 130);
    m->addColumn(QStringLiteral("CABECAS"), QStringLiteral("Cabeças"), 65);
    m->addColumn(QStringLiteral("RASTREADO"), QStringLiteral("Rastreado"), 70);
    m->addColumn(QStringLiteral("DESTINO"), QStringLiteral("Destino"), 85);
    m->addColumn(QStringLiteral("PREVISAO_INICIO"), QStringLiteral("Previsão Início"), 120);
    // Column 7, counted from 0 in the order added (sequence, lot, pen, purchase order, rancher,
    // invoice, species, heads), is CABECAS, so the footer totals the day's heads.
    cxGridEscalaAbate->addFooterSummary(7, ui::GridView::Summary::Sum, QStringLiteral(",0"));
    cxGridEscalaAbate->setFooterVisible(true);
}

// Lots of the whole day of :data_abate and of :codigo_empresa, kept only when an item of their
// purchase order has a species whose receiving material belongs to family :id_familia. CABECAS
// sums the lot's pens, 0 with none. PREVISAO_INICIO is the day plus the start hour, plus the heads
// of the lots before divided by the hourly rate, a rate of 0 or null counting as 1. Example: start
// 06:00, rate 100, lots of 100, 200 and 50 heads: starts at 06:00, 07:00 and 09:00. With no start
// hour the forecast is null.
QString TF_ProgramacaoOrdemProducaoDetalhe::sqlEscalaAbate()
{
    // Shared with the mother-order editor, which orders it itself.
    return QStringLiteral(
            "SELECT E.SEQUENCIA, E.NUMERO_LOTE, E.CURRAIS, E.ID_ORDEM_COMPRA_GADO, E.NOME_PECUARISTA, E.NOTA_ENTRADA,\n"
            "       E.OBSERVACAO_CURRAIS, E.ESPECIE, E.CABECAS, E.RASTREADO, E.DESTINO,\n"
            "       CASE WHEN P.HORA_INICIO_ABATE IS NULL THEN NULL ELSE\n"
            "         E.DATA_ABATE + CAST(P.HORA_INICIO_ABATE || ':00' AS interval)\n"
            "         + (SUM(E.CABECAS) OVER (ORDER BY E.SEQUENCIA, E.NUMERO_LOTE ROWS UNBOUNDED PRECEDING) - E.CABECAS)\n"
            "           / COALESCE(NULLIF(P.ABATES_HORA, 0), 1) * interval '1 hour' END PREVISAO_INICIO\n"
            "  FROM (SELECT LA.ID_LOTE_ABATE, LA.SEQUENCIA, LA.NUMERO_LOTE, date_trunc('day', LA.DATA_ABATE) DATA_ABATE,\n"
            "               LA.CODIGO_EMPRESA, LA.ID_ORDEM_COMPRA_GADO, OC.NOTA_ENTRADA,\n"
            "               PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE(LA.ID_LOTE_ABATE) NOME_PECUARISTA,\n"
            "               PKG_ESPECIE_GADO.ESPECIE_GADO_FAMILIA(CAST(:id_familia AS numeric), LA.ID_ORDEM_COMPRA_GADO) ESPECIE,\n"
            "               PKG_LOTE_ABATE.CURRAIS(LA.ID_LOTE_ABATE) CURRAIS,\n"
            "               PKG_LOTE_ABATE.OBSERVACAO_CURRAIS(LA.ID_LOTE_ABATE) OBSERVACAO_CURRAIS,\n"
            "               COALESCE((SELECT SUM(C.QUANTIDADE) FROM OLVEN_PEC.LOTE_ABATE_CURRAL C\n"
            "                          WHERE C.ID_LOTE_ABATE = LA.ID_LOTE_ABATE), 0) CABECAS,\n"
            "               CASE WHEN OC.RASTREADO = 1 THEN 'Sim' ELSE 'Não' END RASTREADO,\n"
            "               D.SIGLA DESTINO\n"
            "          FROM OLVEN_PEC.LOTE_ABATE LA\n"
            "          JOIN OLVEN_PEC.ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO\n"
            "          LEFT JOIN OLVEN_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = LA.ID_DESTINO_ABATE\n"
            "         WHERE LA.DATA_ABATE >= date_trunc('day', CAST(:data_abate AS timestamp))\n"
            "           AND LA.DATA_ABATE < date_trunc('day', CAST(:data_abate AS timestamp)) + interval '1 day'\n"
            "           AND LA.CODIGO_EMPRESA = :codigo_empresa\n"
            "           AND EXISTS (SELECT 1 FROM OLVEN_PEC.ITEM_ORDEM_COMPRA_GADO I\n"
            "                         JOIN OLVEN_PEC.ESPECIE_GADO EG ON EG.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO\n"
            "                         JOIN OLVEN_PCP.FAMILIA_MATERIA_PRIMA FM\n"
            "                           ON FM.CODIGO_MATERIAL = EG.CODIGO_MATERIAL_RECEBIMENTO AND FM.ID_FAMILIA = :id_familia\n"
            "                        WHERE I.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO)) E\n"
            "  LEFT JOIN OLVEN_PEC.PARAMETROS P ON P.CODIGO_EMPRESA = E.CODIGO_EMPRESA");
}

// Each caption takes three texts in a fixed language order. tr.string only registers named texts,
// which the rules read later through tr.str.
void TF_ProgramacaoOrdemProducaoDetalhe::traduz()
{
    ui::Translator& tr = *siLang_F_ProgramacaoOrdemProducaoDetalhe;
    tr.caption(this, {"Detalhes Programação de Produção", "Detalles Programación de Producción",
                      "Production Scheduling Details"});
    tr.caption(B_Fechar, {"&Fechar", "&Cerrar", "&Close"});
    tr.hint(B_Fechar, {"Fechar Ordem de Produção", "Cerrar Orden de Producción", "Close Production Order"});
    tr.caption(b_encerrarOpTendal, {"Encerrar Produção", "Finalizar Producción", "End Production"});
    tr.caption(B_LiberarProgramacao, {"Liberar OP", "Liberar OP", "Release PO"});
    tr.caption(lblOrdemProducao, {"Ordem de Produção", "Orden de Producción", "Production Order"});
    tr.caption(lblDataAbertura, {"Data de Abertura", "Fecha de Apertura", "Opening Date"});
    tr.caption(lblEncerramento, {"Encerramento", "Finalización", "End of Production"});
    tr.caption(lblFechamento, {"Fechamento", "Cierre", "Closing"});
    tr.caption(lblLinha, {"Linha", "Línea", "Line"});
    tr.caption(lblDescricao, {"Descrição", "Descripción", "Description"});
    tr.caption(lblProgramacao, {"Programação", "Programación", "Schedule"});
    tr.caption(lblPrioridade, {"Prioridade", "Prioridad", "Priority"});
    tr.caption(lblFamilia, {"Família", "Familia", "Family"});
    tr.caption(lblJustificativa, {"Justificativa", "Justificación", "Justification"});
    tr.caption(lblRecepcaoProduto, {"Recepção Produto", "Recepción Producto", "Product Reception"});
    tr.caption(cxDBRadioGroup1, {"Operação", "Operación", "Operation"});
    tr.caption(DBCheckBoxObrigatorioLoteAbate,
               {"Obrigatório Lote Abate nas Etiquetas produzidas", "Obligatorio Lote de Faena en las Etiquetas producidas",
                "Slaughter Lot Required on Produced Labels"});
    tr.caption(TabMixCorte, {"Mix Corte ", "Mix Corte ", "Cut Mix "});
    tr.caption(TabEscalaAbate, {"Esc&ala Abate", "Esc&ala Faena", "Sl&aughter Schedule"});
    // Schedule column captions, keyed by field name rather than by position.
    static const struct {
        const char* campo;
        const char* textos[3];
    } escala[] = {{"SEQUENCIA", {"Seq.", "Sec.", "Seq."}},
                  {"NUMERO_LOTE", {"Lote", "Lote", "Lot"}},
                  {"CURRAIS", {"Curral", "Corral", "Pen"}},
                  {"ID_ORDEM_COMPRA_GADO", {"Ordem Compra", "Orden Compra", "Purchase Order"}},
                  {"NOME_PECUARISTA", {"Pecuarista", "Ganadero", "Rancher"}},
                  {"NOTA_ENTRADA", {"Nota Entrada", "Nota Entrada", "Entry Invoice"}},
                  {"ESPECIE", {"Espécie", "Especie", "Species"}},
                  {"CABECAS", {"Cabeças", "Cabezas", "Heads"}},
                  {"RASTREADO", {"Rastreado", "Rastreado", "Traced"}},
                  {"DESTINO", {"Destino", "Destino", "Destination"}},
                  {"PREVISAO_INICIO", {"Previsão Início", "Previsión Inicio", "Expected Start"}}};
    for (const auto& c : escala) {
        db::QueryModel* m = cxGridEscalaAbate->model();
        const QString campo = QString::fromLatin1(c.campo);
        // The callback finds the column by its field each time, so a caption follows its field
        // even when columns are moved.
        tr.custom({c.textos[0], c.textos[1], c.textos[2]},
                  [m, campo](const QString& s) { m->setColumnCaption(m->columnOfField(campo), s); }, cxGridEscalaAbate);
    }
    tr.caption(tbInsumos, {"&Outros Insumos", "&Otros Insumos", "&Other Inputs"});
    tr.caption(tbOutrosInsumosConjunto, {"Outros Insumos (Prod. Conjunta)", "Otros Insumos (Prod. Conjunta)",
                                         "Other Inputs (Joint Prod.)"});
    tr.caption(tbFechamento, {"Fe&chamento", "&Cierre", "&Closing"});
    tr.caption(tb_BeneficiamentoEx, {"Beneficiamento Externo", "Beneficio Externo", "External Processing"});
    tr.caption(TabSobra, {"Sobras", "Sobras", "Leftovers"});
    // The raw-material and items tabs are named by the order's operation.
    tr.string(QStringLiteral("TabMateriaPrima"), {"&Matéria-Prima", "&Materia Prima", "&Raw Material"});
    tr.string(QStringLiteral("TabItensProduzir"), {"I&tens a Produzir", "I&tems a Producir", "I&tems to Produce"});
    tr.string(QStringLiteral("Origem"), {"Origem", "Origen", "Origin"});
    tr.string(QStringLiteral("Destino"), {"Destino", "Destino", "Destination"});
    tr.string(QStringLiteral("Producao"), {"Produção", "Producción", "Production"});
    tr.string(QStringLiteral("Reprocesso"), {"Reprocesso", "Reproceso", "Reprocessing"});
    tr.string(QStringLiteral("Reclassificacao"), {"Reclassificação", "Reclasificación", "Reclassification"});
    tr.string(QStringLiteral("EncerrarProducao"), {"&Encerrar Produção", "&Finalizar Producción", "&End Production"});
    tr.string(QStringLiteral("ReativarProducao"), {"&Reativar Produção", "&Reactivar Producción", "&Reactivate Production"});
    tr.string(QStringLiteral("LiberarOP"), {"&Liberar OP", "&Liberar OP", "&Release PO"});
    tr.string(QStringLiteral("DesfazerLiberacao"), {"&Desfazer Liberação", "&Deshacer Liberación", "&Undo Release"});
    tr.string(QStringLiteral("HintLiberar"), {"Liberar a OP para a Produção", "Liberar la OP para la Producción",
                                               "Release the PO for Production"});
    tr.string(QStringLiteral("HintDesfazer"), {"Voltar OP para Digitação", "Volver OP a Digitación",
                                                "Return the PO to Typing"});
    // Messages used by validaDestinoOP.
    tr.string(QStringLiteral("DestinoPorKg"),
              {"Para esse Destino da Ordem de Venda, é necessário informar a quantidade a produzir por KG",
               "Para ese Destino de la Orden de Venta, es necesario informar la cantidad a producir por KG",
               "For this Sales Order Destination, the quantity to produce must be given in KG"});
    tr.string(QStringLiteral("DestinoQuantidadeMaxima"),
              {"Atenção! A Quantidade a Produzir não pode ser maior que a quantidade do Destino da Ordem de Venda!",
               "¡Atención! ¡La Cantidad a Producir no puede ser mayor que la cantidad del Destino de la Orden de Venta!",
               "Attention! The Quantity to Produce cannot exceed the quantity of the Sales Order Destination!"});
    // After each change of language the translator would restore the designed tab names and
    // operation items, so captionsDaOrdem reapplies the order-dependent ones. It runs inside
    // ui::guard.
    connect(&tr, &ui::Translator::translated, this, [this] { ui::guard([this] { captionsDaOrdem(); }); });
}

// ---- the list's row ---------------------------------------------------------------------------------

db::Field& TF_ProgramacaoOrdemProducaoDetalhe::campo(const QString& name) const
{
    // Every valor and texto call goes through here, so any rule reached with no order loaded stops
    // with this AppError.
    if (!MainTable) throw AppError(QStringLiteral("Nenhuma ordem de produção em edição."));
    return MainTable->fieldByName(name);
}

db::Variant TF_ProgramacaoOrdemProducaoDetalhe::valor(const QString& name) const
{
    return campo(name).value();
}

QString TF_ProgramacaoOrdemProducaoDetalhe::texto(const QString& name) const
{
    return campo(name).asString();
}

bool TF_ProgramacaoOrdemProducaoDetalhe::editando() const
{
    // True in edit or insert. emEdicao and inserindoRegistro below each test one of the two
    // states; all three are false with no MainTable.
    return MainTable && (MainTable->state() == State::Edit || MainTable->state() == State::Insert);
}

bool TF_ProgramacaoOrdemProducaoDetalhe::emEdicao() const
{
    return MainTable && MainTable->state() == State::Edit;
}

bool TF_ProgramacaoOrdemProducaoDetalhe::inserindoRegistro() const
{
    return MainTable && MainTable->state() == State::Insert;
}

// An order may change unless its situation is "C" or "X" or LIBERADO is 1. A null LIBERADO counts
// as 0, so an unreleased "A" order is free and a released one is not.
bool TF_ProgramacaoOrdemProducaoDetalhe::ordemLivre() const
{
    const QString situacao = texto(QStringLiteral("SITUACAO"));
    return situacao != QLatin1String("C") && situacao != QLatin1String("X") && numero(valor(QStringLiteral("LIBERADO"))) != 1;
}

db::Variant TF_ProgramacaoOrdemProducaoDetalhe::linhaLista(const QString& name) const
{
    // Reads the list's current row, not the order's. A closed or empty list, or an absent field,
    // gives null, which numero reads as 0.
    if (!Q_Empresa || !Q_Empresa->active() || Q_Empresa->isEmpty()) return {};
    const db::Field* f = Q_Empresa->findField(name);
    return f ? f->value() : db::Variant();
}

// Focus goes back to the refused field under ExitSuppressor so that moving it does not run that
// field's exit rule again. The ui::Abort is thrown in every case, which ends the handler that
// called this.
void TF_ProgramacaoOrdemProducaoDetalhe::aborta(QWidget* foco)
{
    if (foco && foco->isVisible() && foco->isEnabled()) {
        ui::ExitSuppressor quiet;
        foco->setFocus(Qt::OtherFocusReason);
    }
    throw ui::Abort();
}

// ---- pending commands -------------------------------------------------------------------------------

void TF_ProgramacaoOrdemProducaoDetalhe::HabilitaComando(QObject* command, bool on)
{
    // The rule's answer is stored and then applied only when the command is not pending: rule true
    // and pending gives disabled, and LiberaComando later applies the stored true. Objects that
    // are neither widgets nor actions only keep the property.
    if (!command) return;
    command->setProperty(kRegra, on);
    const bool efetivo = on && !ComandoPendente(command);
    if (auto* w = qobject_cast<QWidget*>(command)) w->setEnabled(efetivo);
    else if (auto* a = qobject_cast<QAction*>(command)) a->setEnabled(efetivo);
}

void TF_ProgramacaoOrdemProducaoDetalhe::MarcaPendente(QObject* command)
{
    if (!command) return;
    // The current rule is read before the pending mark is set. Reading it afterwards would take
    // the disabled state as the rule and lose it.
    const bool regra = RegraComando(command);
    command->setProperty(kPendente, true);
    HabilitaComando(command, regra);
}

bool TF_ProgramacaoOrdemProducaoDetalhe::RegraComando(const QObject* command) const
{
    if (!command) return false;
    // With no stored rule, the current enabled state stands for it.
    const QVariant r = command->property(kRegra);
    if (r.isValid()) return r.toBool();
    if (auto* w = qobject_cast<const QWidget*>(command)) return w->isEnabled();
    if (auto* a = qobject_cast<const QAction*>(command)) return a->isEnabled();
    return false;
}

bool TF_ProgramacaoOrdemProducaoDetalhe::ComandoPendente(const QObject* command) const
{
    return command && command->property(kPendente).toBool();
}

void TF_ProgramacaoOrdemProducaoDetalhe::LiberaComando(QObject* command)
{
    if (!command) return;
    // Clearing the mark and applying the stored rule enables the command only if its rule allows
    // it. A grid also gets its stored edit rule back, since edit changes made while pending were
    // only recorded.
    command->setProperty(kPendente, false);
    HabilitaComando(command, RegraComando(command));
    if (auto* g = qobject_cast<ui::GridView*>(command)) HabilitaEdicaoGrid(g, RegraEdicaoGrid(g));
}

void TF_ProgramacaoOrdemProducaoDetalhe::HabilitaEdicaoGrid(ui::GridView* grid, bool editable)
{
    if (!grid) return;
    grid->setProperty(kRegraEdicao, editable);
    // While a grid is pending, the edit rule is recorded but its read-only state stays as it is
    // until LiberaComando.
    if (!ComandoPendente(grid)) grid->setReadOnly(!editable);
}

bool TF_ProgramacaoOrdemProducaoDetalhe::RegraEdicaoGrid(const ui::GridView* grid) const
{
    if (!grid) return false;
    const QVariant r = grid->property(kRegraEdicao);
    // With no stored rule, the grid's current read-only state stands for it.
    return r.isValid() ? r.toBool() : !grid->isReadOnly();
}

void TF_ProgramacaoOrdemProducaoDetalhe::habilitaControlesTela(QWidget* container, bool flag)
{
    HabilitaControles(container, flag);
    // Pending commands inside keep the rule's answer but stay disabled.
    for (QObject* o : container->findChildren<QObject*>())
        if (ComandoPendente(o)) HabilitaComando(o, flag);
}

// ---- tabs -------------------------------------------------------------------------------------------

void TF_ProgramacaoOrdemProducaoDetalhe::setTabVisible(QWidget* page, bool visible)
{
    // A page that is not in the tab widget is ignored.
    const int i = PageControl1->indexOf(page);
    if (i >= 0) PageControl1->setTabVisible(i, visible);
}

bool TF_ProgramacaoOrdemProducaoDetalhe::isTabVisible(QWidget* page) const
{
    const int i = PageControl1->indexOf(page);
    return i >= 0 && PageControl1->isTabVisible(i);
}

QList<QWidget*> TF_ProgramacaoOrdemProducaoDetalhe::abasVisiveis() const
{
    QList<QWidget*> out;
    // Visible pages in their current tab order, which ativaPagina uses to pick a fallback.
    for (int i = 0; i < PageControl1->count(); ++i)
        if (PageControl1->isTabVisible(i)) out << PageControl1->widget(i);
    return out;
}

void TF_ProgramacaoOrdemProducaoDetalhe::moveAba(QWidget* page, int index)
{
    const int from = PageControl1->indexOf(page);
    // An unknown page, an index out of range or a page already in place changes nothing. The move
    // goes through the tab bar, so the page widget stays the same.
    if (from < 0 || index < 0 || index >= PageControl1->count() || from == index) return;
    PageControl1->tabBar()->moveTab(from, index);
}

void TF_ProgramacaoOrdemProducaoDetalhe::ordemAbas(const QList<QWidget*>& pages)
{
    // Each page is placed at its index in turn, and pages not listed shift behind. Example: tabs
    // [X, A, B] with list {A, B} become [A, X, B] and then [A, B, X].
    for (int i = 0; i < pages.size(); ++i) moveAba(pages[i], i);
}

void TF_ProgramacaoOrdemProducaoDetalhe::ativaPagina(QWidget* page)
{
    // A hidden page is never made current: the first visible one takes its place.
    if (page && isTabVisible(page)) {
        PageControl1->setCurrentWidget(page);
        return;
    }
    const QList<QWidget*> v = abasVisiveis();
    // With no visible page at all, the current page is left as it is.
    if (!v.isEmpty()) PageControl1->setCurrentWidget(v.first());
}

// ---- rules ------------------------------------------------------------------------------------------

void TF_ProgramacaoOrdemProducaoDetalhe::ExibeOperacao()
{
    ui::Translator& tr = *siLang_F_ProgramacaoOrdemProducaoDetalhe;
    QStringList items, values;
    // Only operations whose flag on the list's row is 1 are offered, with the values P, R and C in
    // that order.
    if (numero(linhaLista(QStringLiteral("OPERACAO_PRODUCAO"))) == 1) {
        items << tr.str(QStringLiteral("Producao"));
        values << QStringLiteral("P");
    }
    if (numero(linhaLista(QStringLiteral("OPERACAO_REPROCESSO"))) == 1) {
        items << tr.str(QStringLiteral("Reprocesso"));
        values << QStringLiteral("R");
    }
    if (numero(linhaLista(QStringLiteral("OPERACAO_RECLASSIFICACAO"))) == 1) {
        items << tr.str(QStringLiteral("Reclassificacao"));
        values << QStringLiteral("C");
    }
    cxDBRadioGroup1->setValues({});
    cxDBRadioGroup1->setItems(items);
    cxDBRadioGroup1->setValues(values);
    // A new order takes the first operation offered. Example: a line offering only reprocessing
    // and reclassification writes "R".
    if (inserindoRegistro() && !values.isEmpty()) {
        campo(QStringLiteral("OPERACAO")).setAsString(values.first());
        return;
    }
    // The group shows the row's operation; one the line no longer offers shows the first item
    // without changing the order.
    if (cxDBRadioGroup1->itemIndex() < 0 && !items.isEmpty()) cxDBRadioGroup1->setItemIndex(0);
}

bool TF_ProgramacaoOrdemProducaoDetalhe::verifica_habilitado_ue()
{
    const db::Variant empresa = linhaLista(QStringLiteral("CODIGO_EMPRESA"));
    // With no company on the list's row, no query runs and the answer is false.
    if (empresa.isNull()) return false;
    const db::Variant v = sharedDatabase().scalar(
        QStringLiteral("SELECT HABILITADO_UE FROM OLVEN_PEC.PARAMETROS WHERE CODIGO_EMPRESA = :codigo_empresa"),
        {{QStringLiteral("codigo_empresa"), empresa}});
    return numero(v) == 1;
}

void TF_ProgramacaoOrdemProducaoDetalhe::posicionaFamilia()
{
    // Below the priority while it shows, in its place when it does not.
    const bool abaixo = !DBEdit5->isHidden();
    // The family row takes the priority row's places (136, 137, 140) when the priority is hidden,
    // and keeps its own (159, 161, 163) otherwise.
    const int topoEdit = abaixo ? 159 : 136;
    const int topoTexto = abaixo ? 161 : 137;
    const int topoRotulo = abaixo ? 163 : 140;
    DBEdit1->move(DBEdit1->x(), topoEdit);
    b_familia->move(b_familia->x(), topoEdit);
    DBText1->move(DBText1->x(), topoTexto);
    lblFamilia->move(lblFamilia->x(), topoRotulo);
}

void TF_ProgramacaoOrdemProducaoDetalhe::HabilitaTabMateriaPrima()
{
    posicionaFamilia();
    const QString tipo = BuscaCampo(QStringLiteral("OLVEN_PCP.LINHA_PRODUCAO"), QStringLiteral("TIPO_PROCESSO"),
                                    QStringLiteral("ID_LINHA_PRODUCAO"), {}, valor(QStringLiteral("ID_LINHA_PRODUCAO")))
                             .toString();
    // A "T" line under stock control version 2 always shows raw material. Every other case shows
    // it only when the order's PESAGEM is 1.
    if (tipo != QLatin1String("T") || v_versao_controle_estoque != 2)
        setTabVisible(TabMateriaPrima, numero(valor(QStringLiteral("PESAGEM"))) == 1);
    else
        setTabVisible(TabMateriaPrima, true);
    // The manual weighing group shows only under version 2 with "M" as the default entry form.
    TabMateriaPrima->gbMateriaPrimaManual->setVisible(v_versao_controle_estoque == 2
                                     && vFormaEntradaPadrao.toString() == QLatin1String("M"));
}

void TF_ProgramacaoOrdemProducaoDetalhe::HabilitaTabEscala()
{
    // The schedule shows only for process type "M" with operation "P", and then the raw-material
    // tab is hidden in its favour.
    const bool escala = texto(QStringLiteral("TIPO_PROCESSO")) == QLatin1String("M")
                        && texto(QStringLiteral("OPERACAO")) == QLatin1String("P");
    setTabVisible(TabEscalaAbate, escala);
    if (escala) setTabVisible(TabMateriaPrima, false);
    // Always closed, so a hidden schedule keeps no rows of an earlier order. It is opened again
    // only when shown and the order has a schedule date.
    Q_EscalaAbate->close();
    if (escala && !valor(QStringLiteral("DATA_PROGRAMACAO")).isNull()) {
        Q_EscalaAbate->paramByName(QStringLiteral("data_abate")).setValue(valor(QStringLiteral("DATA_PROGRAMACAO")));
        Q_EscalaAbate->paramByName(QStringLiteral("codigo_empresa"))
            .setValue(valor(QStringLiteral("CODIGO_EMPRESA_LINHA")));
        Q_EscalaAbate->paramByName(QStringLiteral("id_familia")).setValue(valor(QStringLiteral("ID_FAMILIA")));
        Q_EscalaAbate->open();
    }
}

void TF_ProgramacaoOrdemProducaoDetalhe::HabilitaTabInsumos()
{
    const std::optional<db::Params> linha =
        BuscaCampos(QStringLiteral("OLVEN_PCP.LINHA_PRODUCAO"), QStringLiteral("CONTROLAR_INSUMO, PRODUCAO_CONJUNTA"),
                    QStringLiteral("ID_LINHA_PRODUCAO"), {}, valor(QStringLiteral("ID_LINHA_PRODUCAO")));
    double controlar = 0, conjunta = 0;
    if (linha)
        for (const db::Param& p : *linha) {
            // An empty value counts as 0, and with no line row found both flags stay 0, which
            // hides both inputs tabs.
            const double v = p.value.toString().isEmpty() ? 0 : p.value.toDouble();
            if (p.name.compare(QLatin1String("CONTROLAR_INSUMO"), Qt::CaseInsensitive) == 0) controlar = v;
            else if (p.name.compare(QLatin1String("PRODUCAO_CONJUNTA"), Qt::CaseInsensitive) == 0) conjunta = v;
        }
    // CONTROLAR_INSUMO 1 shows one of the two tabs: plain inputs with PRODUCAO_CONJUNTA 0, joint
    // inputs with 1.
    setTabVisible(tbInsumos, controlar == 1 && conjunta == 0);
    setTabVisible(tbOutrosInsumosConjunto, controlar == 1 && conjunta == 1);
}

void TF_ProgramacaoOrdemProducaoDetalhe::OrdenaAbas()
{
    const QString origem = texto(QStringLiteral("ORIGEM"));
    const QString operacao = texto(QStringLiteral("OPERACAO"));
    // Every arrangement starts from the designed one, so that an order never inherits the
    // arrangement of the order shown before it.
    ordemAbas({TabMixCorte, TabItensProduzir, TabMateriaPrima, TabEscalaAbate, tbInsumos, tbOutrosInsumosConjunto,
               tbFechamento, tb_BeneficiamentoEx, TabSobra});
    QWidget* atual = nullptr;
    // Origin "M" with operation "P" leads with the slaughter schedule; "T" leads with raw material
    // and hides leftovers; "P" or "M" with another operation leads with raw material; "I" and "B"
    // lead with items, "B" with external processing third.
    if (origem == QLatin1String("M") && operacao == QLatin1String("P")) {
        ordemAbas({TabEscalaAbate, TabSobra, TabItensProduzir, tbInsumos, tbFechamento});
        setTabVisible(TabSobra, true);
        atual = TabEscalaAbate;
    } else if (origem == QLatin1String("T")) {
        ordemAbas({TabMateriaPrima, TabItensProduzir, tbInsumos, tbFechamento});
        setTabVisible(TabSobra, false);
        atual = TabMateriaPrima;
    } else if (origem == QLatin1String("P") || origem == QLatin1String("M")) {
        ordemAbas({TabMateriaPrima, TabSobra, TabItensProduzir, tbInsumos, tbFechamento});
        setTabVisible(TabSobra, true);
        atual = TabMateriaPrima;
    } else if (origem == QLatin1String("I")) {
        ordemAbas({TabItensProduzir, TabSobra, TabMateriaPrima, tbInsumos, tbFechamento});
        setTabVisible(TabSobra, true);
        atual = TabItensProduzir;
    } else if (origem == QLatin1String("B")) {
        ordemAbas({TabItensProduzir, TabSobra, tb_BeneficiamentoEx, tbInsumos, tbFechamento});
        setTabVisible(TabSobra, true);
        atual = TabItensProduzir;
    } else {
        setTabVisible(TabSobra, true);
    }
    // When only the joint-inputs tab shows, it takes the plain inputs tab's place in the order.
    if (!isTabVisible(tbInsumos) && isTabVisible(tbOutrosInsumosConjunto))
        moveAba(tbOutrosInsumosConjunto, PageControl1->indexOf(tbInsumos));

    setTabVisible(TabMixCorte, false);
    const bool mix = Q_Linha->active() && !Q_Linha->isEmpty()
                     && numero(Q_Linha->fieldByName(QStringLiteral("UTILIZA_MIX_CORTE")).value()) == 1;
    // A line using the mix of cuts overrides the order chosen above, leads with the mix tab and
    // hides leftovers.
    if (mix) {
        setTabVisible(TabMixCorte, true);
        ordemAbas({TabMixCorte, TabMateriaPrima, TabItensProduzir, tbInsumos, tbFechamento});
        setTabVisible(TabSobra, false);
        atual = TabMixCorte;
        // These commands are only disabled here, never enabled. VerificaSituacao enables them
        // before calling OrdenaAbas, so on a mix line they end up disabled.
        for (QObject* c : std::initializer_list<QObject*>{TabItensProduzir->b_addItem, TabItensProduzir->b_excluiItem,
                                                          TabMateriaPrima->b_addMateria,
                                                          TabMateriaPrima->b_excluiMateria})
            HabilitaComando(c, false);
    }
    if (atual) ativaPagina(atual);
    else ativaPagina(PageControl1->currentWidget());
}

void TF_ProgramacaoOrdemProducaoDetalhe::ConfiguraLoteAbateEtiqueta()
{
    // Writes the flag only for an order being edited that may still change; in every other case
    // only the visibility and enabled state below apply.
    auto marca = [this](bool on) {
        // Ticking the box of an order being edited writes the flag, as a click does; an order that
        // may not change shows what it holds.
        if (editando() && ordemLivre()) campo(QStringLiteral("LOTE_ABATE_ETIQUETA")).setAsInteger(on ? 1 : 0);
    };
    pnlLoteAbateEtiqueta->setVisible(true);
    const auto linha = [this](const char* f) {
        return Q_Linha->active() && !Q_Linha->isEmpty() ? numero(Q_Linha->fieldByName(QString::fromLatin1(f)).value())
                                                        : 0.0;
    };
    const double flag = linha("LOTE_ABATE_ETIQUETA");
    const double porOrdem = linha("LOTE_ABATE_ETIQUETA_OP");
    if (flag != 0 && isTabVisible(TabMateriaPrima)) {
        // LOTE_ABATE_ETIQUETA 1 with LOTE_ABATE_ETIQUETA_OP 0 forces the box on and locks it. With
        // both 1 the box is editable, and an order still without a description takes
        // LOTE_ABATE_ETIQUETA_OP_DEFAULT. Any other nonzero flag leaves the box visible and
        // unchanged.
        if (flag == 1 && porOrdem == 0) {
            marca(true);
            HabilitaControles(pnlLoteAbateEtiqueta, false);
        } else if (flag == 1 && porOrdem == 1) {
            HabilitaControles(pnlLoteAbateEtiqueta, true);
            if (valor(QStringLiteral("DESCRICAO")).isNullOrEmpty()) marca(linha("LOTE_ABATE_ETIQUETA_OP_DEFAULT") == 1);
        }
    } else {
        // A flag of 0, or a hidden raw-material tab, clears the box and hides it.
        marca(false);
        pnlLoteAbateEtiqueta->setVisible(false);
    }
    // Once production was recorded against the order, the choice stays as it is.
    if (DBCheckBoxObrigatorioLoteAbate->isEnabledTo(pnlLoteAbateEtiqueta)) {
        const db::Variant producao = sharedDatabase().scalar(
            QStringLiteral("SELECT 1 FROM OLVEN_PCP.LOTE_ENTRADA WHERE ID_TABELA_PCP = :id_tabela_pcp LIMIT 1"),
            {{QStringLiteral("id_tabela_pcp"), valor(QStringLiteral("ID_TABELA_PCP"))}});
        if (!producao.isNull()) DBCheckBoxObrigatorioLoteAbate->setEnabled(false);
    }
}

void TF_ProgramacaoOrdemProducaoDetalhe::DBCheckBoxObrigatorioLoteAbateClick()
{
    // The box writes its value itself; outside edit and insert it changes nothing.
    if (!editando()) DBCheckBoxObrigatorioLoteAbate->setChecked(numero(valor(QStringLiteral("LOTE_ABATE_ETIQUETA"))) == 1);
}

void TF_ProgramacaoOrdemProducaoDetalhe::ExibeRecepcaoProduto()
{
    // Off when the parameters query is closed or has no row for the company.
    const bool ok = Q_Parametros->active() && !Q_Parametros->isEmpty()
                    && numero(Q_Parametros->fieldByName(QStringLiteral("CERTIFICADO_RECEPCAO_ETIQUETA")).value()) == 1;
    pnlRecepcaoProdutos->setVisible(ok);
}

void TF_ProgramacaoOrdemProducaoDetalhe::ExibeTurnoProducao()
{
    pnlTurnoProducao->setVisible(numero(linhaLista(QStringLiteral("UTILIZA_TURNO_PRODUCAO"))) == 1);
}

void TF_ProgramacaoOrdemProducaoDetalhe::AjustaQntdTurnos()
{
    // Boxes indexed 0 to 3 for shift ids 1 to 4.
    ui::DBCheckBox* caixas[] = {chkTurno1, chkTurno2, chkTurno3, chkTurno4};
    db::QueryModel* itens = TabItensProduzir->cxGrid1DBBandedTableView1->model();
    // The four TURNO columns must follow TURNO1 in the model, because the others are reached as
    // TURNO1's index plus 0 to 3.
    const int primeiraColunaTurno = itens->columnOfField(QStringLiteral("TURNO1"));
    for (int i = 0; i < 4; ++i) {
        // Every box and column is hidden first, so a shift that no longer exists is not shown from
        // an earlier order.
        caixas[i]->setVisible(false);
        itens->setColumnVisible(primeiraColunaTurno + i, false);
    }
    if (numero(linhaLista(QStringLiteral("UTILIZA_TURNO_PRODUCAO"))) != 1) return;
    Q_TurnoProducao->close();
    Q_TurnoProducao->open();
    for (Q_TurnoProducao->first(); !Q_TurnoProducao->eof(); Q_TurnoProducao->next()) {
        const qint64 id = Q_TurnoProducao->fieldByName(QStringLiteral("ID_TURNO_PRODUCAO")).asInteger();
        // Ids outside 1 to 4 are skipped. Example: shifts 1 and 3 show boxes 1 and 3 and the
        // columns TURNO1 and TURNO3.
        if (id < 1 || id > 4) continue;
        caixas[id - 1]->setVisible(true);
        itens->setColumnVisible(primeiraColunaTurno + int(id) - 1, true);
    }
}

void TF_ProgramacaoOrdemProducaoDetalhe::VerificaSituacao()
{
    const QString situacao = texto(QStringLiteral("SITUACAO"));
    const bool liberado = numero(valor(QStringLiteral("LIBERADO"))) == 1;
    const bool livre = ordemLivre();

    // The whole header follows ordemLivre; a cancelled, paused or released order shows read-only.
    Panel1->setEnabled(livre);
    TAbaItensProduzir* itens = TabItensProduzir;
    TAbaMateriaPrima* materia = TabMateriaPrima;
    TAbaInsumos* insumos = tbInsumos;
    TAbaOutrosInsumosConjunto* conjunta = tbOutrosInsumosConjunto;
    for (QObject* c : std::initializer_list<QObject*>{
             B_Novo, B_Grava, itens->b_addItem, itens->btnAlterarTara, itens->b_excluiItem, itens->b_imprime_etiqueta,
             materia->b_addMateria, materia->b_modificaMateria, materia->b_excluiMateria, insumos->b_adicionarInsumo,
             insumos->b_AtualizaInsumos, materia->B_AtualizaMateriaPrima, insumos->b_excluirInsumo,
             insumos->AdicionaInsumo1, insumos->ExcluiInsumo1, conjunta->AdicionaInsumoConjunta1,
             conjunta->ExcluiInsumoConjunta1, conjunta->btnAddInsumosProdConjunta,
             conjunta->btnAtualizarInsumosProdConjunta, conjunta->btnExcluirInsumosProdConjunta,
             materia->btnAdicionaMateriaPrimaManual, materia->btnExcluiMateriaPrimaManual, chkTurno1, chkTurno2, chkTurno3, chkTurno4,
             TabSobra->btnAdicionaSobra, TabSobra->btnAlteraSobra, TabSobra->btnExcluiSobra})
        HabilitaComando(c, livre);
    for (ui::GridView* g : {itens->cxGrid1DBBandedTableView1, tbFechamento->cxTableViewFechamentoAutomatico,
                            insumos->cxGridDBTableView1, conjunta->grdOutrosInsumosProdConjunto})
        HabilitaEdicaoGrid(g, livre);
    habilitaControlesTela(TabMixCorte, livre);
    // The tabs are rearranged only for a free order, after the commands were enabled, so
    // OrdenaAbas can still disable the mix line's commands. A paused order that is not released
    // cannot be ended.
    if (livre) OrdenaAbas();
    else if (situacao == QLatin1String("X") && !liberado) HabilitaComando(tbFechamento->b_EncerrarFechamento, false);

    // Manual closing rows stay editable unless the situation is "X" or "C", whether or not the
    // order is free.
    HabilitaEdicaoGrid(tbFechamento->cxTableViewFechamentoManual, situacao != QLatin1String("X") && situacao != QLatin1String("C"));
    // Each tab then applies its own rules on top of these.
    for (TAba* a : abas_) a->SituacaoAplicada(livre);
}

void TF_ProgramacaoOrdemProducaoDetalhe::HabilitaBotoes()
{
    const QString situacao = texto(QStringLiteral("SITUACAO"));
    // In edit the end command is allowed for "A" (end) and "C" (reactivate). A new order cannot be
    // ended. In browse the last answer stays.
    if (emEdicao())
        HabilitaComando(tbFechamento->b_EncerrarFechamento,
                        situacao == QLatin1String("A") || situacao == QLatin1String("C"));
    else if (inserindoRegistro())
        HabilitaComando(tbFechamento->b_EncerrarFechamento, false);
    // The toolbar's copy of the end command follows it.
    HabilitaComando(b_encerrarOpTendal, RegraComando(tbFechamento->b_EncerrarFechamento));
}

void TF_ProgramacaoOrdemProducaoDetalhe::VerificaReprocesso()
{
    const QString situacao = texto(QStringLiteral("SITUACAO"));
    const bool reprocesso = texto(QStringLiteral("OPERACAO")) == QLatin1String("R");
    DBMemo1->setVisible(reprocesso);
    lblJustificativa->setVisible(reprocesso);
    if (reprocesso) {
        // Under the production workflow, a reprocessing order that is "A", "C" or "P" has its
        // justification locked and cannot add or remove items or raw material.
        const bool aprovacao = (situacao == QLatin1String("A") || situacao == QLatin1String("C")
                                || situacao == QLatin1String("P"))
                               && numero(ValorConfiguracao(QStringLiteral("UTILIZA_WF_PRODUCAO"))) == 1;
        DBMemo1->setEnabled(!aprovacao);
        DBMemo1->setStyleSheet(aprovacao ? QStringLiteral("background-color: palette(button);")
                                         : QStringLiteral("background-color: white;"));
        for (QObject* c : std::initializer_list<QObject*>{TabItensProduzir->b_addItem, TabItensProduzir->btnAlterarTara,
                                                          TabItensProduzir->b_excluiItem, TabMateriaPrima->b_addMateria,
                                                          TabMateriaPrima->b_excluiMateria})
            HabilitaComando(c, !aprovacao);
    }
    // An ended order ("C") cannot add, change or remove raw material whatever its operation.
    if (situacao == QLatin1String("C"))
        for (QObject* c : std::initializer_list<QObject*>{TabMateriaPrima->b_addMateria, TabMateriaPrima->b_excluiMateria,
                                                          TabMateriaPrima->b_modificaMateria})
            HabilitaComando(c, false);
}

void TF_ProgramacaoOrdemProducaoDetalhe::AtualizaTurnoItens(const QString& vTurno, int vValor, double vOP)
{
    static const QStringList turnos = {QStringLiteral("TURNO1"), QStringLiteral("TURNO2"), QStringLiteral("TURNO3"),
                                       QStringLiteral("TURNO4")};
    // The column name is checked against the four shift columns before it is joined into the SQL,
    // so no other text reaches the statement. Example: " turno2 " becomes "TURNO2".
    const QString coluna = vTurno.trimmed().toUpper();
    if (!turnos.contains(coluna)) throw AppError(QStringLiteral("Turno inválido: ") + vTurno);
    db::Database& d = sharedDatabase();
    // Both tables change in one transaction, so the items and the production orders never differ
    // on a shift.
    d.runInTransaction([&] {
        const db::Params p = {{QStringLiteral("VALOR"), vValor}, {QStringLiteral("ID_TABELA_PCP"), vOP}};
        d.exec(QStringLiteral("UPDATE OLVEN_PCP.ITEM_TABELA_PCP SET ") + coluna
                   + QStringLiteral(" = :VALOR WHERE ID_TABELA_PCP = :ID_TABELA_PCP"),
               p);
        d.exec(QStringLiteral("UPDATE OLVEN_PCP.ORDEM_PRODUCAO SET ") + coluna
                   + QStringLiteral(" = :VALOR WHERE ID_TABELA_PCP = :ID_TABELA_PCP"),
               p);
    });
    // The lists of this order hold the flags as read: read them again (else their next save takes
    // the change for another session's), every group open.
    if (!MainTable || !MainTable->active() || numero(valor(QStringLiteral("ID_TABELA_PCP"))) != vOP) return;
    if (TabItensProduzir->Q_ItemTabelaPCP->active()) {
        TabItensProduzir->ReabreItens();
        TabItensProduzir->cxGrid1DBBandedTableView1->expandAll();
    }
    if (TabMateriaPrima->Q_MateriaPrima->active()) {
        TabMateriaPrima->ReabreMateriaPrima();
        TabMateriaPrima->cxGrid3DBTableView1->expandAll();
    }
}

void TF_ProgramacaoOrdemProducaoDetalhe::chkTurnoClick(int turno)
{
    // Outside edit and insert a click only changes the box. clicked comes after the toggle, so
    // isChecked is the new value.
    if (!editando()) return;
    ui::DBCheckBox* caixas[] = {chkTurno1, chkTurno2, chkTurno3, chkTurno4};
    AtualizaTurnoItens(QStringLiteral("TURNO%1").arg(turno), caixas[turno - 1]->isChecked() ? 1 : 0,
                       numero(valor(QStringLiteral("ID_TABELA_PCP"))));
}

void TF_ProgramacaoOrdemProducaoDetalhe::Q_LinhaAfterOpen()
{
    const auto linha = [this](const char* f) {
        // With no line row every flag reads 0: no grouping, no unit column, no update panel.
        return Q_Linha->isEmpty() ? 0.0 : numero(Q_Linha->fieldByName(QString::fromLatin1(f)).value());
    };
    const bool etapas = linha("POSSUI_ETAPAS_PRODUCAO") == 1;
    for (ui::GridView* g : {TabItensProduzir->cxGrid1DBBandedTableView1, TabMateriaPrima->cxGrid3DBTableView1,
                            TabMateriaPrima->cxGridMateriaPrimaManual, TabSobra->grdSobras}) {
        g->setGroupByBoxVisible(etapas);
        // Lines with production stages group these four grids by their column 0 and open every
        // group.
        g->setGroupColumn(etapas ? 0 : -1);
        if (etapas) g->expandAll();
    }
    db::QueryModel* mp = TabMateriaPrima->cxGrid3DBTableView1->model();
    mp->setColumnVisible(mp->columnOfField(QStringLiteral("CODIGO_UNIDADE_MEDIDA")),
                         linha("UTILIZA_UN_MEDIDA_INSUMO_CONS") == 1);
    TabMateriaPrima->pnlAtualizaMateriaPrima->setVisible(linha("GERA_MATERIA_PRIMA_PRODUTO") == 1);
}

void TF_ProgramacaoOrdemProducaoDetalhe::pintaSituacao()
{
    // The test reads the displayed situation text, so it compares the literal texts "Ativa",
    // "Encerrada" and "Fechada".
    const QString situacao = DBText7->text();
    QColor fundo = cinza();
    QColor fonte = Qt::white;
    // "Ativa" is black on yellow; "Encerrada" and "Fechada" white on green; anything else white on
    // grey.
    if (situacao == QLatin1String("Ativa")) {
        fundo = QColor(255, 255, 0);
        fonte = Qt::black;
    } else if (situacao == QLatin1String("Encerrada") || situacao == QLatin1String("Fechada")) {
        fundo = QColor(0, 128, 0);
    }
    // The badge keeps its colours while the header is disabled.
    const QString css = QStringLiteral("background-color: %1; color: %2;").arg(fundo.name(), fonte.name());
    lblCor->setStyleSheet(QStringLiteral("QLabel#lblCor { %1 }").arg(css));
    DBText7->setStyleSheet(QStringLiteral("QLabel, QLabel:disabled { %1 }").arg(css));
}

void TF_ProgramacaoOrdemProducaoDetalhe::abreAuxiliar(db::Query* q)
{
    // Closed first, so a query already open is run again.
    q->close();
    q->open();
}

void TF_ProgramacaoOrdemProducaoDetalhe::AtualizaTotalPeso()
{
    // Nulls count as 0. Example: 200 pieces at an average of 1.5 give 300 in total, and a 80%
    // yield gives a net of 240.
    const double total = numero(valor(QStringLiteral("QUANTIDADE"))) * numero(valor(QStringLiteral("PESO_MEDIO")));
    campo(QStringLiteral("PESO_TOTAL")).setAsFloat(total);
    campo(QStringLiteral("PESO_LIQUIDO")).setAsFloat(numero(valor(QStringLiteral("RENDIMENTO_TOTAL"))) / 100 * total);
}

// ---- show -------------------------------------------------------------------------------------------

void TF_ProgramacaoOrdemProducaoDetalhe::FormShow()
{
    ui::Translator& tr = *siLang_F_ProgramacaoOrdemProducaoDetalhe;
    // The flag is set for the whole show and cleared by the destructor even when a step throws, so
    // the tab-change handler skips rereading while the rules move pages.
    struct Mostrando {
        bool& flag;
        explicit Mostrando(bool& f) : flag(f) { flag = true; }
        ~Mostrando() { flag = false; }
    } mostrando(mostrando_);
    // 1. Focus the first field.
    TF_DetailGrid5::FormShow();
    // 2. The order's line (its grouping rules run as it opens).
    Q_Linha->close();
    Q_Linha->paramByName(QStringLiteral("ID_LINHA_PRODUCAO")).setValue(valor(QStringLiteral("ID_LINHA_PRODUCAO")));
    Q_Linha->open();
    // 3. Operations of the line.
    ExibeOperacao();
    // Shown again before the rules, so an earlier order's hiding does not carry over.
    setTabVisible(TabMateriaPrima, true);
    // 4. Screen memory.
    v_versao_controle_estoque = numero(ValorConfiguracao(QStringLiteral("VERSAO_CONTROLE_ESTOQUE")));
    TabItensProduzir->alterou_Item = false;
    vFormaEntradaPadrao = valor(QStringLiteral("FORMA_ENTRADA_PADRAO"));
    habilitadoUE = verifica_habilitado_ue();
    TabItensProduzir->sender_insert.clear();
    // Reset so that the line rule below records the current line and does not treat it as a change
    // that needs a new priority.
    vid_linha_producao = 0;
    F_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual->vLoteAnterior = db::Variant();
    F_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual->vProdutoAnterior = db::Variant();
    // 5. The line field's rule, once.
    DBEdit6Exit(DBEdit6);
    // 6. Company parameters.
    const int empresa = EmpresaAtual();
    for (db::Query* q : {Q_Parametros, Q_ParametroMateriais}) {
        q->close();
        q->paramByName(QStringLiteral("codigo_empresa")).setValue(empresa);
        q->open();
    }
    // 7. The tabs' data sets of the order, then the fixed lists.
    for (TAba* a : abas_) a->AbreDados();
    for (db::Query* q : {Q_TipoRetorno, Q_TipoCusto, Q_TurnoProducao}) abreAuxiliar(q);
    // 8. Raw-material and slaughter-schedule tabs.
    HabilitaTabMateriaPrima();
    HabilitaTabEscala();
    // 9. End or reactivate production.
    const QString situacao = texto(QStringLiteral("SITUACAO"));
    // "A" and "P" offer ending, "C" offers reactivation; any other situation keeps the mode set on
    // an earlier show.
    if (situacao == QLatin1String("A") || situacao == QLatin1String("P")) EncerramentoParcial->setReativar(false);
    else if (situacao == QLatin1String("C")) EncerramentoParcial->setReativar(true);
    // 10. The close caption by the list's rule; commands by mode.
    if (TF_ProgramacaoOrdemProducao* l = lista()) l->setarCaptionBotaoFechar(B_Fechar);
    HabilitaBotoes();
    // 11. Header enabling by mode.
    if (emEdicao()) {
        cxDBRadioGroup1->setEnabled(false);
        AdrockDBDateTimeEdit1->setEnabled(false);
        const bool semFamilia = valor(QStringLiteral("CODIGO_FAMILIA")).isNullOrEmpty();
        DBEdit1->setEnabled(semFamilia);
        b_familia->setEnabled(semFamilia);
    } else {
        for (QWidget* w : std::initializer_list<QWidget*>{cxDBRadioGroup1, DBEdit1, b_familia, AdrockDBDateTimeEdit1})
            w->setEnabled(true);
    }
    // 12. Situation and reprocessing rules.
    VerificaSituacao();
    TabItensProduzir->distribuiProducaoOrdemVenda = 0;
    VerificaReprocesso();
    // 13. Layout by the line's process type.
    setTabVisible(tb_BeneficiamentoEx, false);
    const QString tipo = BuscaCampo(QStringLiteral("OLVEN_PCP.LINHA_PRODUCAO"), QStringLiteral("TIPO_PROCESSO"),
                                    QStringLiteral("ID_LINHA_PRODUCAO"), {}, valor(QStringLiteral("ID_LINHA_PRODUCAO")))
                             .toString();
    int alturaTela = kAlturaTela;
    int alturaCabecalho = kAlturaCabecalho;
    setTabVisible(tbFechamento, true);
    // A "T" line hides the priority. Under stock control version 1 it also hides the tabs, and the
    // screen becomes just the toolbar strip and the header; under any other version the header and
    // screen take the shorter heights.
    if (tipo != QLatin1String("T")) {
        PageControl1->setVisible(true);
        DBEdit5->setVisible(true);
        lblPrioridade->setVisible(true);
    } else {
        DBEdit5->setVisible(false);
        lblPrioridade->setVisible(false);
        if (v_versao_controle_estoque != 1) {
            PageControl1->setVisible(true);
            alturaCabecalho = kAlturaCabecalhoTendal;
            alturaTela = kAlturaTelaTendal;
        } else {
            // No tabs: the screen shrinks to the toolbar and the header.
            PageControl1->setVisible(false);
            alturaTela = ui::ToolBarStrip::Height + kAlturaCabecalho;
        }
    }
    Panel1->setFixedHeight(alturaCabecalho);
    setFixedSize(kLarguraTela, alturaTela);
    // A "B" line locks the operation, swaps raw material for external processing in the same slot
    // and makes it current.
    if (tipo == QLatin1String("B")) {
        cxDBRadioGroup1->setEnabled(false);
        setTabVisible(TabMateriaPrima, false);
        setTabVisible(tb_BeneficiamentoEx, true);
        moveAba(tb_BeneficiamentoEx, PageControl1->indexOf(TabMateriaPrima));
        ativaPagina(tb_BeneficiamentoEx);
    }
    // 14. The line never changes here.
    DBEdit6->setEnabled(false);
    b_linha->setEnabled(false);
    // 15. Inputs tabs.
    abreAuxiliar(Q_EspecieEmbalagem);
    HabilitaTabInsumos();
    // 16. The closing choices of the inputs tabs, on "<Todos>".
    if (numero(linhaLista(QStringLiteral("PERMITE_FECHAR_OP_ELABORACAO"))) == 1) EncerramentoParcial->AbreEscolhaEncerramento();
    // 17. The order's inputs of every closing record; slaughter lot on the labels; the closing tab.
    tbInsumos->AbreInsumos(0);
    ConfiguraLoteAbateEtiqueta();
    if (isTabVisible(tbFechamento)) tbFechamento->AtualizaAbaFechamento();
    // 18. Raw-material product columns.
    if (PageControl1->currentWidget() == TabMateriaPrima) {
        const bool exige = Q_Parametros->active() && !Q_Parametros->isEmpty()
                           && numero(Q_Parametros->fieldByName(QStringLiteral("EXIGE_PRODUTO_MATERIA_PRIMA_OP")).value()) == 1;
        const bool mostra = v_versao_controle_estoque != 1 || exige;
        db::QueryModel* mp = TabMateriaPrima->cxGrid3DBTableView1->model();
        mp->setColumnVisible(mp->columnOfField(QStringLiteral("CODIGO_PRODUTO")), mostra);
        mp->setColumnVisible(mp->columnOfField(QStringLiteral("DESCRICAO_PRODUTO")), mostra);
    }
    // 19. End of production on the toolbar when the tabs are hidden.
    b_encerrarOpTendal->setText(tbFechamento->b_EncerrarFechamento->text());
    b_encerrarOpTendal->setVisible(PageControl1->isHidden());
    // 20. Tabs in order, shifts.
    OrdenaAbas();
    ExibeTurnoProducao();
    AjustaQntdTurnos();
    // 21. The situation badge.
    pintaSituacao();
    // 22. The operation's rule.
    cxDBRadioGroup1Exit(cxDBRadioGroup1);
    // 23. Release or undo it.
    const bool liberado = numero(valor(QStringLiteral("LIBERADO"))) > 0;
    B_LiberarProgramacao->setText(tr.str(liberado ? QStringLiteral("DesfazerLiberacao") : QStringLiteral("LiberarOP")));
    B_LiberarProgramacao->setToolTip(tr.str(liberado ? QStringLiteral("HintDesfazer") : QStringLiteral("HintLiberar")));
    // 24. Toolbar layout (buttons sized to their captions first); product reception.
    for (QWidget* b : std::initializer_list<QWidget*>{B_Fechar, b_encerrarOpTendal, B_LiberarProgramacao}) b->adjustSize();
    OrganizaBotoes(Panel_ToolBar->toolBar());
    ExibeRecepcaoProduto();
    // 25. Closing selectors of the inputs tabs.
    const bool elaboracao = numero(linhaLista(QStringLiteral("PERMITE_FECHAR_OP_ELABORACAO"))) == 1;
    tbInsumos->pnlEncerramentoInsumos->setVisible(elaboracao);
    tbOutrosInsumosConjunto->pnlEncerramentoInsumosConjunta->setVisible(elaboracao);
    // 26. Traced inputs column.
    const bool brc = Q_ParametroMateriais->active() && !Q_ParametroMateriais->isEmpty()
                     && numero(Q_ParametroMateriais->fieldByName(QStringLiteral("UTILIZA_NORMATIVA_BRC")).value()) == 1;
    for (auto [grid, pagina] : {std::pair<ui::GridView*, QWidget*>{tbInsumos->cxGridDBTableView1, tbInsumos},
                                std::pair<ui::GridView*, QWidget*>{tbOutrosInsumosConjunto->grdOutrosInsumosProdConjunto,
                                                                   tbOutrosInsumosConjunto}}) {
        db::QueryModel* m = grid->model();
        m->setColumnVisible(m->columnOfField(QStringLiteral("INSUMO_RASTREADO")), isTabVisible(pagina) && brc);
    }
    // 27. The mix rows; end and closing of the order as stored.
    TabMixCorte->AbreMixCorte();
    Q_Status->close();
    Q_Status->paramByName(QStringLiteral("id_tabela_pcp")).setValue(valor(QStringLiteral("ID_TABELA_PCP")));
    Q_Status->open();
    // The page the rules chose: on the leftovers tab the raw-material set lists the leftovers.
    paginaAtual_ = PageControl1->currentWidget();
    if (paginaAtual_ == TabSobra) TabMateriaPrima->AbreMateriaPrima(1);
}

// ---- exit rules -------------------------------------------------------------------------------------

void TF_ProgramacaoOrdemProducaoDetalhe::captionsDaOrdem()
{
    ui::Translator& tr = *siLang_F_ProgramacaoOrdemProducaoDetalhe;
    // Reclassification, or no operation at all.
    const QString operacao = MainTable && MainTable->active() && !MainTable->isEmpty() ? texto(QStringLiteral("OPERACAO"))
                                                                                      : QStringLiteral("P");
    // Every operation other than "P" and "R" is taken as reclassification for the tab names.
    const bool reclassificacao = operacao != QLatin1String("P") && operacao != QLatin1String("R");
    PageControl1->setTabText(PageControl1->indexOf(TabMateriaPrima),
                             tr.str(reclassificacao ? QStringLiteral("Origem") : QStringLiteral("TabMateriaPrima")));
    PageControl1->setTabText(PageControl1->indexOf(TabItensProduzir),
                             tr.str(reclassificacao ? QStringLiteral("Destino") : QStringLiteral("TabItensProduzir")));
    static const QHash<QString, QString> nomes = {{QStringLiteral("P"), QStringLiteral("Producao")},
                                                  {QStringLiteral("R"), QStringLiteral("Reprocesso")},
                                                  {QStringLiteral("C"), QStringLiteral("Reclassificacao")}};
    QStringList items;
    // Items are rebuilt from the values so their texts follow the language. They are applied only
    // when the count matches the items shown.
    for (const QString& v : cxDBRadioGroup1->values()) items << tr.str(nomes.value(v));
    if (items.size() == cxDBRadioGroup1->items().size()) cxDBRadioGroup1->setItems(items);
}

void TF_ProgramacaoOrdemProducaoDetalhe::cxDBRadioGroup1Exit(QWidget*)
{
    HabilitaTabMateriaPrima();
    HabilitaTabEscala();
    HabilitaTabInsumos();
    const QString operacao = texto(QStringLiteral("OPERACAO"));
    // Open means neither an end date nor a closing date is stored.
    const bool aberta = valor(QStringLiteral("DATA_ENCERRAMENTO")).isNullOrEmpty()
                        && valor(QStringLiteral("DATA_FECHAMENTO")).isNullOrEmpty();
    const QString situacao = texto(QStringLiteral("SITUACAO"));
    // Only an order being typed (active or awaiting approval) takes its situation from the
    // operation: a cancelled or paused order keeps its own.
    const bool digitacao = situacao.isEmpty() || situacao == QLatin1String("A") || situacao == QLatin1String("W");
    auto situacaoAtiva = [&] {
        // Writes "A" only for an order in edit, still free, whose situation is empty or "W".
        if (editando() && digitacao && ordemLivre() && situacao != QLatin1String("A"))
            campo(QStringLiteral("SITUACAO")).setAsString(QStringLiteral("A"));
    };
    if (operacao == QLatin1String("P")) {
        DBMemo1->setVisible(false);
        lblJustificativa->setVisible(false);
        // A production order awaiting approval ("W") keeps that situation.
        if (aberta && situacao != QLatin1String("W")) situacaoAtiva();
    } else if (operacao == QLatin1String("R")) {
        DBMemo1->setVisible(true);
        lblJustificativa->setVisible(true);
        DBMemo1->setEnabled(true);
        const bool workflow = numero(ValorConfiguracao(QStringLiteral("UTILIZA_WF_PRODUCAO"))) == 1;
        // For reprocessing without workflow an open order becomes "A"; with workflow a new order
        // starts at "W" and an existing one keeps its situation.
        if (!workflow && aberta) situacaoAtiva();
        if (workflow && inserindoRegistro()) campo(QStringLiteral("SITUACAO")).setAsString(QStringLiteral("W"));
    } else {
        DBMemo1->setVisible(false);
        lblJustificativa->setVisible(false);
        if (aberta) situacaoAtiva();
    }
    // "Origem" and "Destino" for reclassification, the designed names otherwise.
    captionsDaOrdem();
    OrdenaAbas();
}

void TF_ProgramacaoOrdemProducaoDetalhe::DBEdit6Exit(QWidget*)
{
    const db::Variant linha = valor(QStringLiteral("ID_LINHA_PRODUCAO"));
    // The first line seen is recorded, so a later exit can tell whether the line changed.
    if (vid_linha_producao == 0) vid_linha_producao = numero(linha);
    // An order that may not change keeps what it holds, whatever became of its line.
    if (editando() && ordemLivre() && !linha.isNullOrEmpty()) {
        // Only lines the session user is linked to, in a permitted company, are found; any other
        // code reads as not registered.
        db::Result r = sharedDatabase().exec(
            QStringLiteral("SELECT L.DESCRICAO, L.TIPO_PROCESSO, L.CODIGO_EMPRESA, L.ATIVA, L.PESAGEM, "
                           "L.CODIGO_OBJETO_CUSTO, L.CODIGO_ALMOXARIFADO_INSUMO, L.FORMA_ENTRADA_PADRAO, "
                           "L.DATA_PRODUCAO_IGUAL_PROGRAM, L.VALIDA_DATA_ENCERRAMENTO_OP, L.PRODUCAO_CONJUNTA, "
                           "L.OBRIGA_ORDEM_RECEBIMENTO_OP\n"
                           "FROM OLVEN_PCP.LINHA_PRODUCAO L\n"
                           "JOIN OLVEN_PCP.USUARIO_LINHA_PRODUCAO U ON U.ID_LINHA_PRODUCAO = L.ID_LINHA_PRODUCAO\n"
                           " AND U.USUARIO = TRIM(session_user)\n"
                           "WHERE L.ID_LINHA_PRODUCAO = :id_linha_producao\n"
                           "  AND L.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM OLVEN.EMPRESAS_PERMITIDAS) /*PRG# 7174*/"),
            {{QStringLiteral("id_linha_producao"), linha}});
        const bool achou = r.rowCount() > 0;
        auto col = [&](const char* name) { return r.value(0, r.columnIndex(QString::fromLatin1(name))); };
        if (!achou || numero(col("ATIVA")) != 1) {
            ui::MessageBox(achou ? QStringLiteral("Linha desativada!") : QStringLiteral("Linha não Cadastrada no  Sistema!"),
                           QStringLiteral("Atenção"), ui::MsgType::Warning, ui::Button::Ok);
            campo(QStringLiteral("ID_LINHA_PRODUCAO")).clear();
            campo(QStringLiteral("DESCRICAO_LINHA")).clear();
            // aborta always throws, so nothing below runs for a missing or inactive line.
            aborta(DBEdit6);
        }
        const QString tipo = col("TIPO_PROCESSO").toString();
        const std::pair<const char*, const char*> copia[] = {
            {"DESCRICAO_LINHA", "DESCRICAO"},
            {"TIPO_PROCESSO", "TIPO_PROCESSO"},
            {"CODIGO_EMPRESA_LINHA", "CODIGO_EMPRESA"},
            {"PESAGEM", "PESAGEM"},
            {"CODIGO_ALMOXARIFADO_INSUMO", "CODIGO_ALMOXARIFADO_INSUMO"},
            {"CODIGO_OBJETO_CUSTO", "CODIGO_OBJETO_CUSTO"},
            {"FORMA_ENTRADA_PADRAO", "FORMA_ENTRADA_PADRAO"},
            {"DATA_PRODUCAO_IGUAL_PROGRAM", "DATA_PRODUCAO_IGUAL_PROGRAM"},
            {"VALIDA_DATA_ENCERRAMENTO_OP", "VALIDA_DATA_ENCERRAMENTO_OP"},
            {"PRODUCAO_CONJUNTA", "PRODUCAO_CONJUNTA"},
            {"OBRIGA_ORDEM_RECEBIMENTO_OP", "OBRIGA_ORDEM_RECEBIMENTO_OP"}};
        // Each pair is the order's field and the line's column copied into it.
        for (const auto& [destino, origem] : copia) {
            db::Field& f = campo(QString::fromLatin1(destino));
            const db::Variant v = col(origem);
            // Only what differs is written, so that an unchanged order shows no change.
            if (f.asString() != db::Field::plainText(v) || f.isNull() != v.isNull()) f.setValue(v);
        }
        vFormaEntradaPadrao = col("FORMA_ENTRADA_PADRAO");
        // Process type "D" gives origin "P"; every other type is copied as it is.
        const QString origem = tipo == QLatin1String("D") ? QStringLiteral("P") : tipo;
        if (texto(QStringLiteral("ORIGEM")) != origem) campo(QStringLiteral("ORIGEM")).setAsString(origem);
        HabilitaTabMateriaPrima();
        HabilitaTabEscala();
        // A changed line takes the next priority of that line: highest plus 1, or 1 when the line
        // has no orders. The record is then cleared, so the next exit records the new line.
        if (numero(linha) != vid_linha_producao) {
            const db::Variant prioridade = sharedDatabase().scalar(
                QStringLiteral("SELECT COALESCE(MAX(PRIORIDADE), 0) + 1 FROM OLVEN_PCP.TABELA_PCP "
                               "WHERE ID_LINHA_PRODUCAO = :id_linha_producao /*PRG# 7174*/"),
                {{QStringLiteral("id_linha_producao"), linha}});
            campo(QStringLiteral("PRIORIDADE")).setValue(prioridade);
            vid_linha_producao = 0;
        }
    }
    // The inputs tabs follow the line whenever the order is in edit, even with no line code.
    if (editando()) HabilitaTabInsumos();
}

void TF_ProgramacaoOrdemProducaoDetalhe::DBEdit1Exit(QWidget*)
{
    if (!editando()) return;
    const QString tipo = texto(QStringLiteral("TIPO_PROCESSO"));
    // For process types "D" and "M" the family must also belong to that type.
    const bool porTipo = tipo == QLatin1String("D") || tipo == QLatin1String("M");
    db::Params p = {{QStringLiteral("codigo_familia"), valor(QStringLiteral("CODIGO_FAMILIA"))}};
    QString sql = QStringLiteral("SELECT DESCRICAO, PESO_MEDIO, RENDIMENTO_TOTAL, ID_FAMILIA, ATIVO\n"
                                 "FROM OLVEN_PCP.FAMILIA\nWHERE CODIGO_FAMILIA = :codigo_familia");
    if (porTipo) {
        sql += QStringLiteral(" AND TIPO_PROCESSO = :tipo_processo");
        p.push_back({QStringLiteral("tipo_processo"), tipo});
    }
    db::Result r = sharedDatabase().exec(sql + QStringLiteral(" /*PRG# 7174*/"), p);
    // An empty code is refused even when a row was found.
    if (r.rowCount() == 0 || valor(QStringLiteral("CODIGO_FAMILIA")).isNullOrEmpty()) {
        ui::MessageDlg(QStringLiteral("Atenção! Família de rendimento não cadastrada no Sistema, ou não pertence ao tipo "
                                      "de processo da linha de produção!"),
                       ui::MsgType::Warning, ui::Button::Ok);
        for (const char* f : {"DESCRICAO_FAMILIA", "PESO_MEDIO", "RENDIMENTO_TOTAL", "ID_FAMILIA", "CODIGO_FAMILIA"})
            campo(QString::fromLatin1(f)).clear();
        aborta(DBEdit1);
    }
    auto col = [&](const char* name) { return r.value(0, r.columnIndex(QString::fromLatin1(name))); };
    // Only an ATIVO of exactly 0 refuses the family; a null one is accepted.
    if (!col("ATIVO").isNull() && numero(col("ATIVO")) == 0) {
        ui::MessageDlg(QStringLiteral("Atenção! Família Rendimento Inativa no sistema!"), ui::MsgType::Warning,
                       ui::Button::Ok);
        campo(QStringLiteral("CODIGO_FAMILIA")).clear();
        campo(QStringLiteral("DESCRICAO_FAMILIA")).clear();
        aborta(DBEdit1);
    }
    campo(QStringLiteral("DESCRICAO_FAMILIA")).setValue(col("DESCRICAO"));
    campo(QStringLiteral("PESO_MEDIO")).setValue(col("PESO_MEDIO"));
    campo(QStringLiteral("RENDIMENTO_TOTAL")).setValue(col("RENDIMENTO_TOTAL"));
    campo(QStringLiteral("ID_FAMILIA")).setValue(col("ID_FAMILIA"));
    // The new average weight and yield change the totals at once.
    AtualizaTotalPeso();
}

void TF_ProgramacaoOrdemProducaoDetalhe::AdrockDBDateTimeEdit1Exit(QWidget*)
{
    // Under stock control version 1 raw material and schedule are both reviewed; under any other
    // version only the schedule, and never for a "T" line.
    if (v_versao_controle_estoque != 1) {
        if (texto(QStringLiteral("TIPO_PROCESSO")) != QLatin1String("T")) HabilitaTabEscala();
    } else {
        HabilitaTabMateriaPrima();
        HabilitaTabEscala();
    }
}

void TF_ProgramacaoOrdemProducaoDetalhe::DBEditRecepcaoProdiutoExit(QWidget*)
{
    if (!editando() || valor(QStringLiteral("ID_RECEPCAO_PRODUTO")).isNullOrEmpty()) return;
    const db::Variant nome = sharedDatabase().scalar(
        QStringLiteral("SELECT E.NOME FROM OLVEN_VEN.RECEPCAO_PRODUTO R\n"
                       "JOIN OLVEN_VEN.ENTIDADE E ON E.ID_ENTIDADE = R.ID_ENTIDADE\n"
                       "WHERE R.ID_RECEPCAO_PRODUTO = :id_recepcao_produto AND R.CODIGO_EMPRESA = :codigo_empresa "
                       "/*PRG# 7174*/"),
        {{QStringLiteral("id_recepcao_produto"), valor(QStringLiteral("ID_RECEPCAO_PRODUTO"))},
         {QStringLiteral("codigo_empresa"), valor(QStringLiteral("CODIGO_EMPRESA"))}});
    // An unknown reception clears the supplier name but keeps the typed id, and the exit is not
    // aborted.
    if (nome.isNull()) {
        ui::MessageBox(QStringLiteral("Ordem de Recebimento não cadastrada ou não pertence a Empresa da Ordem de Produção!"),
                       QStringLiteral("Atenção"), ui::MsgType::Warning, ui::Button::Ok);
        campo(QStringLiteral("NOME_FORNECEDOR")).clear();
        return;
    }
    campo(QStringLiteral("NOME_FORNECEDOR")).setValue(nome);
}

// ---- searches ---------------------------------------------------------------------------------------

void TF_ProgramacaoOrdemProducaoDetalhe::b_linhaClick()
{
    db::Params p = {{QStringLiteral("codigo_empresa"), linhaLista(QStringLiteral("CODIGO_EMPRESA"))}};
    // Only active lines other than "T", linked to the user. With PCP_CENTRALIZADO 1 every
    // permitted company's lines are offered, otherwise only the list company's.
    QString sql = QStringLiteral(
        "SELECT L.ID_LINHA_PRODUCAO \"Código\", L.DESCRICAO \"Descrição\"\n"
        "FROM OLVEN_PCP.LINHA_PRODUCAO L\n"
        "JOIN OLVEN_PCP.USUARIO_LINHA_PRODUCAO U ON U.ID_LINHA_PRODUCAO = L.ID_LINHA_PRODUCAO\n"
        " AND U.USUARIO = TRIM(session_user)\n"
        "WHERE L.ATIVA = 1 AND L.TIPO_PROCESSO <> 'T'\n"
        "  AND L.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM OLVEN.EMPRESAS_PERMITIDAS)\n"
        "  AND (COALESCE((SELECT PCP_CENTRALIZADO FROM OLVEN.CONFIG_OLVEN LIMIT 1), 0) = 1\n"
        "       OR L.CODIGO_EMPRESA = :codigo_empresa) /*PRG# 7174*/");
    db::Variant escolhida;
    F_PesquisaGlobal5->Open(sql, 1, escolhida, {}, pgWordSearch, 3, 2, p);
    if (escolhida.isNull()) return;
    vid_linha_producao = numero(valor(QStringLiteral("ID_LINHA_PRODUCAO")));
    campo(QStringLiteral("ID_LINHA_PRODUCAO")).setValue(escolhida);
    DBEdit6Exit(DBEdit6);
}

void TF_ProgramacaoOrdemProducaoDetalhe::b_familiaClick()
{
    const db::Variant itens = sharedDatabase().scalar(
        QStringLiteral("SELECT COUNT(*) FROM OLVEN_PCP.ITEM_TABELA_PCP WHERE ID_TABELA_PCP = :id_tabela_pcp"),
        {{QStringLiteral("id_tabela_pcp"), valor(QStringLiteral("ID_TABELA_PCP"))}});
    // A family cannot be swapped while the order has items; choosing a first family is allowed.
    if (numero(itens) > 0 && !valor(QStringLiteral("CODIGO_FAMILIA")).isNullOrEmpty()) {
        ui::MessageBox(QStringLiteral("Operação não valida ! Exclua os dados dos Itens a produzir para localizar uma "
                                      "Famíla"),
                       QStringLiteral(".:: Advertência ::."), ui::MsgType::Error, ui::Button::Ok);
        throw ui::Abort();
    }
    const QString tipo = texto(QStringLiteral("TIPO_PROCESSO"));
    db::Params p;
    QString sql = QStringLiteral(
        "SELECT CODIGO_FAMILIA \"Código\", DESCRICAO \"Descrição\", RENDIMENTO_TOTAL \"Rendimento %\",\n"
        "       CASE WHEN ATIVO = 1 THEN 'Sim' ELSE 'Não' END \"Ativo\"\n"
        "FROM OLVEN_PCP.FAMILIA\nWHERE ATIVO = 1");
    if (tipo == QLatin1String("D") || tipo == QLatin1String("M")) {
        sql += QStringLiteral(" AND TIPO_PROCESSO = :tipo_processo");
        p.push_back({QStringLiteral("tipo_processo"), tipo});
    }
    db::Variant escolhida;
    F_PesquisaGlobal5->Open(sql + QStringLiteral(" /*PRG# 7174*/"), 1, escolhida, {}, pgWordSearch, 3, 2, p);
    if (escolhida.isNull()) return;
    campo(QStringLiteral("CODIGO_FAMILIA")).setValue(escolhida);
    DBEdit1Exit(DBEdit1);
}

void TF_ProgramacaoOrdemProducaoDetalhe::b_pesquisarecepcaoClick()
{
    // Search is refused while the field cannot be edited.
    if (!DBEditRecepcaoProdiuto->isEnabled() || DBEditRecepcaoProdiuto->isReadOnly()) throw ui::Abort();
    const QString sql = QStringLiteral(
        "SELECT R.ID_RECEPCAO_PRODUTO \"Ordem Recebimento\", E.CODIGO_ENTIDADE \"Fornecedor\",\n"
        "       E.NOME \"Razão Social\", R.CERTIFICADO_SANITARIO \"Certificado Sanitário\"\n"
        "FROM OLVEN_VEN.RECEPCAO_PRODUTO R\n"
        "LEFT JOIN OLVEN_VEN.ENTIDADE E ON E.ID_ENTIDADE = R.ID_ENTIDADE\n"
        "WHERE R.CODIGO_EMPRESA = :codigo_empresa\n"
        "ORDER BY R.DATA_RECEPCAO DESC, R.ID_RECEPCAO_PRODUTO DESC /*PRG# 7174*/");
    db::Variant escolhida;
    F_PesquisaGlobal5->Open(sql, 1, escolhida, {}, pgWordSearch, 3, 1,
                            {{QStringLiteral("codigo_empresa"), valor(QStringLiteral("CODIGO_EMPRESA"))}});
    if (escolhida.isNull()) return;
    campo(QStringLiteral("ID_RECEPCAO_PRODUTO")).setValue(escolhida);
    DBEditRecepcaoProdiutoExit(DBEditRecepcaoProdiuto);
}

// ---- toolbar and closing ----------------------------------------------------------------------------

void TF_ProgramacaoOrdemProducaoDetalhe::Grava()
{
    struct Marca {
        // The flag is true for the whole base save and cleared by the destructor even when the
        // save throws.
        bool& flag;
        explicit Marca(bool& f) : flag(f) { flag = true; }
        ~Marca() { flag = false; }
    } marca(gravando_);
    TF_DetailGrid5::Grava();
}

void TF_ProgramacaoOrdemProducaoDetalhe::GravaCabecalho()
{
    // With no order row there is nothing to write.
    if (!MainTable || !MainTable->active() || MainTable->isEmpty()) return;
    struct Marca {
        bool& flag;
        explicit Marca(bool& f) : flag(f) { flag = true; }
        ~Marca() { flag = false; }
    } marca(gravando_);
    // Put into edit first so post always has a row to write.
    if (!editando()) MainTable->edit();
    try {
        MainTable->post();
        if (MainTable->cachedUpdates()) MainTable->applyUpdates();
        if (OnCommit) OnCommit(false);
    } catch (...) {
        // The header stays in edit with what it holds; it is stored by the next save.
        try {
            if (!editando()) MainTable->edit();
        } catch (...) {
        }
        throw;
    }
    // After a successful write the header goes back into edit, so the screen keeps editing the
    // same order.
    MainTable->edit();
}

// These helpers pass straight to the tab or component that owns the data, so other screens reach
// them through the editor.
int TF_ProgramacaoOrdemProducaoDetalhe::geraPrioridadeProducao(double idTabelaPcp, double idItemTabelaPcp,
                                                               double sequencialProduto)
{
    return TabItensProduzir->geraPrioridadeProducao(idTabelaPcp, idItemTabelaPcp, sequencialProduto);
}

bool TF_ProgramacaoOrdemProducaoDetalhe::existePesagemDesossa(double idOrdemProducao)
{
    return TabMateriaPrima->existePesagemDesossa(idOrdemProducao);
}

bool TF_ProgramacaoOrdemProducaoDetalhe::ExigeDataAbate(double idTabelaPcp)
{
    return TabMateriaPrima->ExigeDataAbate(idTabelaPcp);
}

bool TF_ProgramacaoOrdemProducaoDetalhe::ExisteLoteAbateMateria(double idOrdemProducao)
{
    return TabMateriaPrima->ExisteLoteAbateMateria(idOrdemProducao);
}

double TF_ProgramacaoOrdemProducaoDetalhe::SaldoRastreamento(double idRecepcaoItemRastreado)
{
    return TabMateriaPrima->SaldoRastreamento(idRecepcaoItemRastreado);
}

void TF_ProgramacaoOrdemProducaoDetalhe::atualizaInsumos(bool encerrando)
{
    tbInsumos->atualizaInsumos(encerrando);
}

bool TF_ProgramacaoOrdemProducaoDetalhe::encerrarReabrirOP(const QDate& dataEncerramento)
{
    return EncerramentoParcial->encerrarReabrirOP(dataEncerramento);
}

bool TF_ProgramacaoOrdemProducaoDetalhe::inserirEncerramentoParcial(const QString& pTipoEncerramento, const QDate& pData)
{
    return EncerramentoParcial->inserirEncerramentoParcial(pTipoEncerramento, pData);
}

void TF_ProgramacaoOrdemProducaoDetalhe::AtualizaAbaFechamento()
{
    tbFechamento->AtualizaAbaFechamento();
}

bool TF_ProgramacaoOrdemProducaoDetalhe::verificaProdutoExisteFicha(double sequencialProduto, double idFicha)
{
    return tbInsumos->verificaProdutoExisteFicha(sequencialProduto, idFicha);
}

bool TF_ProgramacaoOrdemProducaoDetalhe::verificaMaterialExisteFicha(double codigoMaterial, double idFicha,
                                                                     double sequencialProduto)
{
    return tbInsumos->verificaMaterialExisteFicha(codigoMaterial, idFicha, sequencialProduto);
}

TF_ProgramacaoOrdemProducao* TF_ProgramacaoOrdemProducaoDetalhe::lista() const
{
    // Null when the owner is not the list screen; the list-dependent steps then do nothing.
    return qobject_cast<TF_ProgramacaoOrdemProducao*>(owner_.data());
}

db::Variant TF_ProgramacaoOrdemProducaoDetalhe::ParametroLista(const QString& name) const
{
    TF_ProgramacaoOrdemProducao* l = lista();
    db::Query* p = l ? l->Q_Parametros : nullptr;
    // Null when there is no list, or its parameters are closed, empty or lack the field.
    if (!p || !p->active() || p->isEmpty()) return {};
    const db::Field* f = p->findField(name);
    return f ? f->value() : db::Variant();
}

bool TF_ProgramacaoOrdemProducaoDetalhe::validaDestinoOP(const db::Variant& pIdOrdemVenda)
{
    ui::Translator& tr = *siLang_F_ProgramacaoOrdemProducaoDetalhe;
    // 1.
    Q_Parametros->close();
    Q_Parametros->paramByName(QStringLiteral("codigo_empresa")).setValue(EmpresaAtual());
    Q_Parametros->open();
    // 2.
    db::Query* itens = TabItensProduzir->Q_ItemTabelaPCP;
    // Open for another order (the previous one of a walk over the list): read again.
    if (itens->active()
        && itens->paramByName(QStringLiteral("id_tabela_pcp")).value().toDouble() != numero(valor(QStringLiteral("ID_TABELA_PCP"))))
        itens->close();
    if (!itens->active()) {
        itens->paramByName(QStringLiteral("id_tabela_pcp")).setValue(valor(QStringLiteral("ID_TABELA_PCP")));
        itens->paramByName(QStringLiteral("id_linha_producao")).setValue(valor(QStringLiteral("ID_LINHA_PRODUCAO")));
        itens->paramByName(QStringLiteral("tipo_ordem")).setValue(valor(QStringLiteral("TIPO")));
        itens->open();
    }
    // 3. The destination of a sales order, when it limits the lots per order.
    const auto verifica = [&](const db::Variant& ordemVenda, const db::Variant& unidade, const db::Variant& quantidade) {
        const db::Result destino = sharedDatabase().exec(
            QStringLiteral("/*PRG# 7174*/ SELECT DA.QTDE_MAXIMA_KG_LOTE FROM OLVEN_VEN.ORDEM_VENDA OV\n"
                           "  JOIN OLVEN_PEC.DESTINO_ABATE DA ON DA.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE\n"
                           " WHERE OV.ID_ORDEM_VENDA = :id_ordem_venda AND DA.CONTROLE_LOTE_POR_OP = 1"),
            {{QStringLiteral("id_ordem_venda"), ordemVenda}});
        if (destino.rowCount() == 0) return;
        if (unidade.toString() != QLatin1String("P")) {
            ui::MessageDlg(tr.str(QStringLiteral("DestinoPorKg")), ui::MsgType::Error, ui::Button::Ok);
            throw ui::Abort();
        }
        const db::Variant maxima = destino.value(0, 0);
        if (!maxima.isNull() && !quantidade.isNull() && quantidade.toDouble() > maxima.toDouble()) {
            ui::MessageDlg(tr.str(QStringLiteral("DestinoQuantidadeMaxima")), ui::MsgType::Error, ui::Button::Ok);
            throw ui::Abort();
        }
    };
    // With a sales order given, only the items query's current row is checked against it.
    if (!pIdOrdemVenda.isNullOrEmpty() && numero(pIdOrdemVenda) != 0) {
        verifica(pIdOrdemVenda, itens->fieldByName(QStringLiteral("TIPO_UNIDADE_MEDIDA")).value(),
                 itens->fieldByName(QStringLiteral("QUANTIDADE_PRODUZIR")).value());
        return true;
    }
    // Every item with a sales order, from the first; the grid's current row stays where it is.
    const int ov = itens->fieldIndex(QStringLiteral("ID_ORDEM_VENDA"));
    const int unidade = itens->fieldIndex(QStringLiteral("TIPO_UNIDADE_MEDIDA"));
    const int quantidade = itens->fieldIndex(QStringLiteral("QUANTIDADE_PRODUZIR"));
    // Rows are read by index, so the current row of the grid never moves. Items without a sales
    // order, or with 0, are skipped.
    for (int r = 0; r < itens->rowCount(); ++r) {
        const db::Variant ordemVenda = itens->valueAt(r, ov);
        if (ordemVenda.isNullOrEmpty() || numero(ordemVenda) == 0) continue;
        verifica(ordemVenda, itens->valueAt(r, unidade), itens->valueAt(r, quantidade));
    }
    // A refusal throws ui::Abort after its message, so true is the only value returned.
    return true;
}

void TF_ProgramacaoOrdemProducaoDetalhe::B_NovoClick()
{
    TF_DetailGrid5::B_NovoClick();
    // A new order makes the end command unavailable.
    HabilitaBotoes();
}

void TF_ProgramacaoOrdemProducaoDetalhe::B_GravaClick()
{
    // Pending shipments, returns and returned items are written on their own first.
    tb_BeneficiamentoEx->PostaPendentes();
    TF_DetailGrid5::B_GravaClick();
}

void TF_ProgramacaoOrdemProducaoDetalhe::B_SairClick()
{
    // After the base close logic, emEdicao still holding means the base left the edit unposted.
    TF_DetailGrid5::B_SairClick();
    // Written only when the screen did close: staying (the closing question's Cancel) keeps the
    // user's input unsaved, as it was.
    if (!isVisible() && !NO_Update && emEdicao()) {
        MainTable->post();
        if (MainTable->cachedUpdates() && MainTable->updatesPending()) {
            MainTable->applyUpdates();
            MainTable->commitUpdates();
        }
    }
}

void TF_ProgramacaoOrdemProducaoDetalhe::B_FecharClick()
{
    // Without the list screen there is nothing to close or reopen, and the status is not read
    // again either.
    auto* lista = qobject_cast<TF_ProgramacaoOrdemProducao*>(owner_.data());
    if (!lista) return;
    // Closing or reopening by the stage behind the caption, whatever its language.
    const TF_ProgramacaoOrdemProducao::EstadoFechar estado = lista->estadoFechar(B_Fechar);
    // "F" for a full or partial closing, "R" for reopening.
    const bool fechar = estado == TF_ProgramacaoOrdemProducao::EstadoFechar::Fechar
                        || estado == TF_ProgramacaoOrdemProducao::EstadoFechar::FecharParcial;
    const QString id = QString::number(qint64(numero(valor(QStringLiteral("ID_TABELA_PCP")))));
    const QString pergunta = fechar ? QStringLiteral("Deseja Fechar a Ordem de Produção ") + id + QStringLiteral(" ?")
                                    : QStringLiteral("Deseja Reabrir a Ordem de Produção ") + id + QStringLiteral(" ?");
    if (ui::MessageDlg(pergunta, ui::MsgType::Confirmation, ui::Button::Yes | ui::Button::No) == ui::mrYes) {
        QString erro;
        try {
            // ui::Abort is silent; server, application and standard errors are shown after the
            // call.
            lista->FecharReabrirOP(fechar ? QStringLiteral("F") : QStringLiteral("R"), B_Fechar);
        } catch (const ui::Abort&) {
        } catch (const db::DatabaseError& e) {
            erro = e.serverMessage();
        } catch (const AppError& e) {
            erro = e.message();
        } catch (const std::exception& e) {
            erro = QString::fromUtf8(e.what());
        }
        if (!erro.isEmpty()) ui::MessageDlg(QStringLiteral("Erro: ") + erro, ui::MsgType::Error, ui::Button::Ok);
        // The inputs as the closing or the reopening left them.
        tbInsumos->ReabreInsumos();
    }
    // Read again whether or not the user confirmed.
    Q_Status->close();
    Q_Status->paramByName(QStringLiteral("id_tabela_pcp")).setValue(valor(QStringLiteral("ID_TABELA_PCP")));
    Q_Status->open();
}

void TF_ProgramacaoOrdemProducaoDetalhe::B_LiberarProgramacaoClick(QObject* Sender)
{
    LiberacaoProgramacao->B_LiberarProgramacaoClick(Sender);
}

bool TF_ProgramacaoOrdemProducaoDetalhe::FormClose()
{
    // Pending field exits run first, from the description.
    if (Panel1->isEnabled() && DBEdit4->isVisible() && focusWidget() != DBEdit4) setActiveControl(DBEdit4);
    // When the base refuses to close, the tabs, the header and the row are left as they are.
    if (!TF_DetailGrid5::FormClose()) return false;
    for (TAba* a : abas_) a->Fechando();
    // VerificaSituacao may have disabled the header; it is enabled again for the next order shown.
    Panel1->setEnabled(true);
    // An order still in edit is written, and any cached updates are applied and committed.
    if (!NO_Update && emEdicao()) {
        MainTable->post();
        if (MainTable->cachedUpdates() && MainTable->updatesPending()) {
            MainTable->applyUpdates();
            MainTable->commitUpdates();
        }
    }
    return true;
}

} // namespace pcp
