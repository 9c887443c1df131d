/*
 * Dialog that copies one production order, or a list of marked orders, into new orders for a
 * chosen line and dates. The constructor builds the widgets, wires the handlers and registers
 * three-language texts. FormShow presets the line and the production-date rule from the list's
 * current row. The lookup buttons and exit handlers keep the description labels and
 * vDataProducaoIgualDataProgram in step with the edits. SpeedButton2Click then checks the entries
 * one by one, refusing through recusa, and finally calls copia, which runs the database copy in
 * one transaction before the base OK.
 */
#include "dialogs/TF_ProgramacaoOrdemProducaoCopiar.h"

#include "data/utilities.h"
#include "framework/SearchKey.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "host/module.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"
#include "platform/ui/toolbar.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"

#include <QGridLayout>

namespace pcp {

namespace {

// The origin order, its family code and how many of its items a copy may take.
const char* const SQL_ORDEM_ORIGEM = R"(/*PRG #7182*/
SELECT T.*, F.CODIGO_FAMILIA,
       (SELECT count(*) FROM OLVEN_PCP.ITEM_TABELA_PCP I
         WHERE I.ID_TABELA_PCP = T.ID_TABELA_PCP
           AND PKG_TABELA_PCP.PRODUTO_COPIAVEL(T.ID_ORDEM_VENDA, T.ID_FAMILIA, I.SEQUENCIAL_PRODUTO)) TOTAL
  FROM OLVEN_PCP.TABELA_PCP T
  LEFT JOIN OLVEN_PCP.FAMILIA F ON F.ID_FAMILIA = T.ID_FAMILIA
 WHERE T.ID_TABELA_PCP = :ID_TABELA_PCP)";

// Every order, with no filter, is offered in the search; the quoted aliases become the search
// grid's column captions.
const char* const SQL_PESQUISA_ORDENS = R"(SELECT id_tabela_pcp "Código", descricao "Descrição", data_abertura "Data Abertura",
       id_ordem_venda "Ordem Venda"
  FROM OLVEN_PCP.TABELA_PCP)";

// Active lines of the list's company (any company with a centralized planning), of a permitted
// company, that the session user works with.
const char* const SQL_PESQUISA_LINHAS = R"(SELECT l.ID_LINHA_PRODUCAO "Código", l.DESCRICAO "Descrição"
  FROM OLVEN_PCP.LINHA_PRODUCAO l
 WHERE l.ATIVA = 1
   AND (l.CODIGO_EMPRESA = :codigo_empresa
        OR coalesce((SELECT c.PCP_CENTRALIZADO FROM OLVEN.CONFIG_OLVEN c LIMIT 1), 0) = 1)
   AND l.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM OLVEN.EMPRESAS_PERMITIDAS)
   AND EXISTS (SELECT 1 FROM OLVEN_PCP.USUARIO_LINHA_PRODUCAO u
                WHERE u.ID_LINHA_PRODUCAO = l.ID_LINHA_PRODUCAO AND u.USUARIO = TRIM(session_user)))";

// Same rules as SQL_PESQUISA_LINHAS except the company condition. It is written for the join of
// LINHA_PRODUCAO l and USUARIO_LINHA_PRODUCAO u that EdLinhaProducaoExit passes as its table, so
// the aliases l and u must match.
const char* const LINHA_VALIDA = "l.ATIVA=1 AND l.CODIGO_EMPRESA IN  (SELECT CODIGO_EMPRESA FROM OLVEN.EMPRESAS_PERMITIDAS) "
                                 "AND  l.Id_Linha_Producao = u.Id_Linha_Producao AND u.usuario = TRIM(session_user)";

// distinct keeps each product once, however many of the order's items repeat it; the rows are
// ordered by product code for the warning list.
const char* const SQL_REPETIDOS = R"(select /*PRG #7182*/ distinct r.codigo_produto, r.descricao
  from pkg_tabela_pcp.produtos_repetidos_copia(CAST(:id_tabela_pcp AS numeric)) r
 order by r.codigo_produto)";

// Product code and description in columns 0 and 1, the layout linhasProdutos reads.
const char* const SQL_INELEGIVEIS = R"(select /*PRG #7182*/ e.codigo_produto, e.descricao
  from pkg_tabela_pcp.produtos_inelegiveis_copia(CAST(:id_tabela_pcp AS numeric)) e
 order by e.codigo_produto)";

// Eight parameters, all bound by copia; each is cast because it may arrive as NULL, so its type is
// fixed in the SQL itself.
const char* const SQL_COPIAR = R"(SELECT pkg_tabela_pcp.copiar_ordem_producao(CAST(:id_ordem_producao AS numeric),
       CAST(:data_producao AS timestamp), CAST(:data_abate AS timestamp), CAST(:data_programacao AS timestamp),
       CAST(:id_linha_producao AS numeric), CAST(:data_etiqueta AS timestamp), CAST(:copiar_materia_prima AS numeric),
       CAST(:p_quantidade AS numeric)))";

// An empty edit becomes a null Variant, so the copy receives NULL for that date instead of a
// default date.
db::Variant dataDe(const ui::DateEdit* e)
{
    return e->isEmpty() ? db::Variant() : db::Variant(e->value());
}

QLabel* rotulo(QWidget* parent, const QString& name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// Small "..." lookup button of 24×22 pixels, placed in column 2 beside its edit.
ui::ToolButton* pesquisa(QWidget* parent, const QString& name)
{
    auto* b = new ui::ToolButton(parent);
    b->setObjectName(name);
    b->setText(QStringLiteral("..."));
    b->setFixedSize(24, 22);
    return b;
}

// Starts cleared, so a date stays empty, and dataDe sends NULL, unless the user or a handler fills
// it.
ui::DateEdit* dataEdit(QWidget* parent, const QString& name)
{
    auto* e = new ui::DateEdit(parent);
    e->setObjectName(name);
    e->clearValue();
    return e;
}

} // namespace

TF_ProgramacaoOrdemProducaoCopiar::TF_ProgramacaoOrdemProducaoCopiar(TF_ProgramacaoOrdemProducao* lista)
    : TFilter5(lista), lista_(lista)
{
    setObjectName(QStringLiteral("F_ProgramacaoOrdemProducaoCopiar"));
    setWindowTitle(QStringLiteral("Copiar Ordem Produção..."));

    // Row 0 holds the origin order, row 1 the line, rows 2–3 the dates in pairs (columns 0–1 and
    // 3–4), and rows 4–5 the checkboxes and quantity. Column 5 takes the extra width.
    auto* grid = new QGridLayout(ClientArea);
    Label1 = rotulo(ClientArea, QStringLiteral("Label1"), QStringLiteral("Ordem Produção Origem"));
    EdOrdemOrigem = new TNumEdit(ClientArea);
    EdOrdemOrigem->setObjectName(QStringLiteral("EdOrdemOrigem"));
    EdOrdemOrigem->setDecimals(0);
    EdOrdemOrigem->setShowSeparator(false);
    b_ordem = pesquisa(ClientArea, QStringLiteral("b_ordem"));
    lbDescricaoOrdem = rotulo(ClientArea, QStringLiteral("lbDescricaoOrdem"), QStringLiteral("-"));
    Label17 = rotulo(ClientArea, QStringLiteral("Label17"), QStringLiteral("Linha"));
    EdLinhaProducao = new TNumEdit(ClientArea);
    EdLinhaProducao->setObjectName(QStringLiteral("EdLinhaProducao"));
    EdLinhaProducao->setDecimals(0);
    EdLinhaProducao->setShowSeparator(false);
    b_linha = pesquisa(ClientArea, QStringLiteral("b_linha"));
    lbDescricaoLinha = rotulo(ClientArea, QStringLiteral("lbDescricaoLinha"), QStringLiteral("-"));
    Label4 = rotulo(ClientArea, QStringLiteral("Label4"), QStringLiteral("Programação"));
    AdrockDateTimeEdit3 = dataEdit(ClientArea, QStringLiteral("AdrockDateTimeEdit3"));
    Label2 = rotulo(ClientArea, QStringLiteral("Label2"), QStringLiteral("Data Produção"));
    AdrockDateTimeEdit1 = dataEdit(ClientArea, QStringLiteral("AdrockDateTimeEdit1"));
    Label5 = rotulo(ClientArea, QStringLiteral("Label5"), QStringLiteral("Data Etiqueta"));
    dedtDataEtiqueta = dataEdit(ClientArea, QStringLiteral("dedtDataEtiqueta"));
    Label3 = rotulo(ClientArea, QStringLiteral("Label3"), QStringLiteral("Data Abate"));
    AdrockDateTimeEdit2 = dataEdit(ClientArea, QStringLiteral("AdrockDateTimeEdit2"));
    cbxCopiarMateriaPrima = new QCheckBox(QStringLiteral("Copiar Matéria-Prima"), ClientArea);
    cbxCopiarMateriaPrima->setObjectName(QStringLiteral("cbxCopiarMateriaPrima"));
    chkCopiarMaisDeUmaOP = new QCheckBox(QStringLiteral("Mais de uma Cópia"), ClientArea);
    chkCopiarMaisDeUmaOP->setObjectName(QStringLiteral("chkCopiarMaisDeUmaOP"));
    lblQuantidade = rotulo(ClientArea, QStringLiteral("lblQuantidade"), QStringLiteral("Quantidade"));
    edtQuantidade = new QSpinBox(ClientArea);
    edtQuantidade->setObjectName(QStringLiteral("edtQuantidade"));
    // The range 1–999 keeps the number of copies positive. The value is sent by copia even while
    // the spin box is hidden, so it is 1 unless the user changed it.
    edtQuantidade->setRange(1, 999);
    edtQuantidade->setValue(1);

    grid->addWidget(Label1, 0, 0);
    grid->addWidget(EdOrdemOrigem, 0, 1);
    grid->addWidget(b_ordem, 0, 2);
    grid->addWidget(lbDescricaoOrdem, 0, 3, 1, 3);
    grid->addWidget(Label17, 1, 0);
    grid->addWidget(EdLinhaProducao, 1, 1);
    grid->addWidget(b_linha, 1, 2);
    grid->addWidget(lbDescricaoLinha, 1, 3, 1, 3);
    grid->addWidget(Label4, 2, 0);
    grid->addWidget(AdrockDateTimeEdit3, 2, 1);
    grid->addWidget(Label2, 2, 3);
    grid->addWidget(AdrockDateTimeEdit1, 2, 4);
    grid->addWidget(Label5, 3, 0);
    grid->addWidget(dedtDataEtiqueta, 3, 1);
    grid->addWidget(Label3, 3, 3);
    grid->addWidget(AdrockDateTimeEdit2, 3, 4);
    grid->addWidget(cbxCopiarMateriaPrima, 4, 0, 1, 2);
    grid->addWidget(chkCopiarMaisDeUmaOP, 4, 3);
    grid->addWidget(lblQuantidade, 5, 3);
    grid->addWidget(edtQuantidade, 5, 4);
    grid->setColumnStretch(5, 1);
    Label1->setBuddy(EdOrdemOrigem);
    Label17->setBuddy(EdLinhaProducao);
    Label4->setBuddy(AdrockDateTimeEdit3);
    Label2->setBuddy(AdrockDateTimeEdit1);
    Label5->setBuddy(dedtDataEtiqueta);
    Label3->setBuddy(AdrockDateTimeEdit2);
    lblQuantidade->setBuddy(edtQuantidade);

    const QList<QWidget*> ordem{EdOrdemOrigem,       EdLinhaProducao,       AdrockDateTimeEdit3,  AdrockDateTimeEdit1,
                                dedtDataEtiqueta,    AdrockDateTimeEdit2,   cbxCopiarMateriaPrima, chkCopiarMaisDeUmaOP,
                                edtQuantidade};
    // Chains neighbours pairwise: i=1 links EdOrdemOrigem to EdLinhaProducao, and so on. The nine
    // widgets need eight calls.
    for (qsizetype i = 1; i < ordem.size(); ++i) setTabOrder(ordem.at(i - 1), ordem.at(i));

    // Parented to the dialog. Only the SQL is set here; SpeedButton2Click binds ID_TABELA_PCP and
    // opens it.
    QryOrdemOrigem = new db::Query(this);
    QryOrdemOrigem->setObjectName(QStringLiteral("QryOrdemOrigem"));
    QryOrdemOrigem->setSql(QString::fromUtf8(SQL_ORDEM_ORIGEM));

    // Each exit handler re-derives labels and dates from its edit when focus leaves it; the
    // handlers also run directly from code.
    EdOrdemOrigem->onExit = [this](QWidget* s) { EdOrdemOrigemExit(s); };
    EdLinhaProducao->onExit = [this](QWidget* s) { EdLinhaProducaoExit(s); };
    AdrockDateTimeEdit3->onExit = [this](QWidget* s) { AdrockDateTimeEdit3Exit(s); };
    ui::connect(b_ordem, &QAbstractButton::clicked, this, &TF_ProgramacaoOrdemProducaoCopiar::b_ordemClick);
    ui::connect(b_linha, &QAbstractButton::clicked, this, &TF_ProgramacaoOrdemProducaoCopiar::b_linhaClick);
    // Lets the search key in each edit trigger its lookup button.
    SearchKey::bind(EdOrdemOrigem, b_ordem);
    SearchKey::bind(EdLinhaProducao, b_linha);
    ui::connect(chkCopiarMaisDeUmaOP, &QAbstractButton::clicked, this,
                &TF_ProgramacaoOrdemProducaoCopiar::chkCopiarMaisDeUmaOPClick);
    // OK runs this dialog's checks and the copy before the base's OK.
    QObject::disconnect(SpeedButton2, &QAbstractButton::clicked, nullptr, nullptr);
    ui::connect(SpeedButton2, &QAbstractButton::clicked, this, &TF_ProgramacaoOrdemProducaoCopiar::SpeedButton2Click);

    // Each list is given in the order Portuguese, Spanish, English; translate() at the end applies
    // the captions to the current language.
    ui::Translator* tr = siLang;
    tr->caption(this, {"Copiar Ordem Produção...", "Copiar Orden Producción...", "Copy Production Order..."});
    tr->caption(Label1, {"Ordem Produção Origem", "Orden Producción Origen", "Source Production Order"});
    tr->caption(Label17, {"Linha", "Línea", "Line"});
    tr->caption(Label4, {"Programação", "Programación", "Schedule"});
    tr->caption(Label2, {"Data Produção", "Fecha Producción", "Production Date"});
    tr->caption(Label5, {"Data Etiqueta", "Fecha Etiqueta", "Label Date"});
    tr->caption(Label3, {"Data Abate", "Fecha Faena", "Slaughter Date"});
    tr->caption(cbxCopiarMateriaPrima, {"Copiar Matéria-Prima", "Copiar Materia Prima", "Copy Raw Material"});
    tr->caption(chkCopiarMaisDeUmaOP, {"Mais de uma Cópia", "Más de una Copia", "More than one Copy"});
    tr->caption(lblQuantidade, {"Quantidade", "Cantidad", "Quantity"});
    // Named strings are fetched later with str(). Some carry %1/%2 placeholders that the callers
    // fill with arg().
    tr->string(QStringLiteral("LinhaInvalida"),
               {"Linha de Produção não  existe  ou está  desativada", "Línea de Producción no  existe  o está  desactivada",
                "Production Line does not  exist  or is  inactive"});
    tr->string(QStringLiteral("NenhumaOrdem"),
               {"Não foi selecionada nenhuma Ordem de Produção para ser copiada! Por favor, verifique!",
                "¡No se seleccionó ninguna Orden de Producción para copiar! ¡Por favor, verifique!",
                "No Production Order was selected to be copied! Please check!"});
    tr->string(QStringLiteral("Confirma"), {"Deseja copiar a(s) ordem(ns) de produção %1 ?",
                                            "¿Desea copiar la(s) orden(es) de producción %1 ?",
                                            "Do you want to copy the production order(s) %1 ?"});
    tr->string(QStringLiteral("Atencao"), {"Atenção", "Atención", "Attention"});
    tr->string(QStringLiteral("DataAbate"),
               {"Atenção! Data de Produção inválida! A Data deve ser igual ou maior que a Data de Abate.",
                "¡Atención! ¡Fecha de Producción inválida! La Fecha debe ser igual o mayor que la Fecha de Faena.",
                "Attention! Invalid Production Date! The Date must be equal to or later than the Slaughter Date."});
    tr->string(QStringLiteral("Retroativa"),
               {"Operação não permitida!\r\nInforme uma data de produção maior ou igual a %1 (data de programação menos %2 dias)",
                "¡Operación no permitida!\r\nInforme una fecha de producción mayor o igual a %1 (fecha de programación menos %2 días)",
                "Operation not allowed!\r\nEnter a production date equal to or later than %1 (schedule date minus %2 days)"});
    tr->string(QStringLiteral("OrdemInvalida"), {"Ordem produção inválida !", "¡Orden producción inválida !",
                                                 "Invalid production order !"});
    tr->string(QStringLiteral("DataProgramacao"),
               {"ATENÇÃO: É necessário informar a data de programação !",
                "ATENCIÓN: ¡Es necesario informar la fecha de programación !",
                "ATTENTION: The schedule date must be entered !"});
    tr->string(QStringLiteral("Repetidos"),
               {"ATENÇÃO: Nesta ordem de produção, existe(m) produto(s) que não sera(ão) copiado(s) devido a existência de "
                "mais de um item do mesmo.\rAbaixo segue relação dos produtos: \r",
                "ATENCIÓN: En esta orden de producción, existe(n) producto(s) que no será(n) copiado(s) debido a la "
                "existencia de más de un ítem del mismo.\rAbajo sigue la relación de los productos: \r",
                "ATTENTION: This production order has product(s) that will not be copied because more than one item "
                "makes them.\rThe products are listed below: \r"});
    tr->string(QStringLiteral("FamiliaRecusa"),
               {"ATENÇÃO: Esta Ordem de Produção não pode ser copiada, problemas com o cadastro da familia de rendimento!"
                "\rAbaixo segue relação dos produtos: \r",
                "ATENCIÓN: ¡Esta Orden de Producción no puede ser copiada, problemas con el registro de la familia de "
                "rendimiento!\rAbajo sigue la relación de los productos: \r",
                "ATTENTION: This Production Order cannot be copied, the yield family registration has problems!"
                "\rThe products are listed below: \r"});
    tr->string(QStringLiteral("FamiliaPergunta"),
               {"ATENÇÃO: Nesta ordem de produção, existe(m) produto(s) que não será(ão) copiado(s)! Produto(s) não "
                "cadastrado(s) para a familia de rendimento!\rAbaixo segue relação dos produtos: \r",
                "ATENCIÓN: ¡En esta orden de producción, existe(n) producto(s) que no será(n) copiado(s)! ¡Producto(s) no "
                "registrado(s) para la familia de rendimiento!\rAbajo sigue la relación de los productos: \r",
                "ATTENTION: This production order has product(s) that will not be copied! Product(s) not registered for "
                "the yield family!\rThe products are listed below: \r"});
    tr->string(QStringLiteral("Continuar"), {"Deseja Continuar ?", "¿Desea Continuar ?", "Do you want to continue ?"});
    tr->translate();
}

// Uses isHidden rather than isVisible, because isHidden reports only an explicit hide. The result
// is therefore already right before the dialog is shown, once the caller has hidden the origin
// controls for multi-order mode.
bool TF_ProgramacaoOrdemProducaoCopiar::modoOrdemUnica() const
{
    return !EdOrdemOrigem->isHidden();
}

void TF_ProgramacaoOrdemProducaoCopiar::FormShow()
{
    // Matéria-prima copying is checked again on every show.
    cbxCopiarMateriaPrima->setChecked(true);
    db::Query* ordens = lista_->MainTable;
    const bool temLinha = ordens->active() && !ordens->isEmpty();
    // With no open or non-empty list row, the line becomes 0.
    const db::Variant linha = temLinha ? ordens->fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).value() : db::Variant();
    EdLinhaProducao->setValue(linha.isNull() ? 0 : linha.toDouble());
    // Validates the preset line and fills its description, as if the user had left the edit.
    EdLinhaProducaoExit(EdLinhaProducao);
    // Runs after EdLinhaProducaoExit, so the list row's flag decides both the production-date edit
    // and vDataProducaoIgualDataProgram. It replaces whatever the line lookup set; with no row it
    // counts as 0, which leaves the date free.
    const qint64 igual = temLinha ? ordens->fieldByName(QStringLiteral("DATA_PRODUCAO_IGUAL_PROGRAM")).asInteger() : 0;
    AdrockDateTimeEdit1->setEnabled(igual == 0);
    vDataProducaoIgualDataProgram = igual == 1;
    // Brings the quantity controls in line with the checkbox state on show.
    chkCopiarMaisDeUmaOPClick();
}

void TF_ProgramacaoOrdemProducaoCopiar::b_ordemClick()
{
    // Focus moves to the edit first so its exit handling runs when the search takes focus.
    if (EdOrdemOrigem->isVisible() && EdOrdemOrigem->isEnabled()) setActiveControl(EdOrdemOrigem);
    db::Variant escolhido;
    F_PesquisaGlobal5->Open(QString::fromUtf8(SQL_PESQUISA_ORDENS), 1, escolhido, {}, pgWordSearch, 3, 2);
    // A cancelled search leaves the edit and label unchanged.
    if (escolhido.isNull()) return;
    EdOrdemOrigem->setValue(escolhido.toDouble());
    EdOrdemOrigemExit(EdOrdemOrigem);
}

void TF_ProgramacaoOrdemProducaoCopiar::EdOrdemOrigemExit(QWidget*)
{
    // The description label is the dialog's record of which order is to be copied.
    // SpeedButton2Click refuses when it is empty and quotes it in its confirmation.
    const qint64 ordem = qint64(EdOrdemOrigem->value());
    lbDescricaoOrdem->setText(
        BuscaCampo(QStringLiteral("OLVEN_PCP.TABELA_PCP"), QStringLiteral("DESCRICAO"), QStringLiteral("ID_TABELA_PCP"), {},
                   db::Variant(static_cast<long long>(ordem)))
            .toString());
}

void TF_ProgramacaoOrdemProducaoCopiar::b_linhaClick()
{
    if (EdLinhaProducao->isVisible() && EdLinhaProducao->isEnabled()) setActiveControl(EdLinhaProducao);
    // The list's current company, or null when Q_Empresa has no row, fills :codigo_empresa.
    db::Query* empresa = lista_->Q_Empresa;
    const db::Variant codigoEmpresa = empresa->active() && !empresa->isEmpty()
                                          ? empresa->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value()
                                          : db::Variant();
    db::Variant escolhido;
    F_PesquisaGlobal5->Open(QString::fromUtf8(SQL_PESQUISA_LINHAS), 1, escolhido, {}, pgWordSearch, 3, 2,
                            {{QStringLiteral("codigo_empresa"), codigoEmpresa}});
    if (escolhido.isNull()) return;
    EdLinhaProducao->setValue(escolhido.toDouble());
    EdLinhaProducaoExit(EdLinhaProducao);
}

void TF_ProgramacaoOrdemProducaoCopiar::EdLinhaProducaoExit(QWidget*)
{
    // Checks the line against LINHA_VALIDA, which requires an active line of a permitted company
    // that the session user is linked to. A line failing any of these gets an empty description.
    const db::Variant linha(static_cast<long long>(EdLinhaProducao->value()));
    const QString tabela = QStringLiteral("OLVEN_PCP.LINHA_PRODUCAO l, OLVEN_PCP.USUARIO_LINHA_PRODUCAO u");
    const QString chave = QStringLiteral("l.ID_LINHA_PRODUCAO");
    const QString condicao = QString::fromUtf8(LINHA_VALIDA);
    const QString descricao = BuscaCampo(tabela, QStringLiteral("l.DESCRICAO"), chave, condicao, linha).toString();
    lbDescricaoLinha->setText(descricao);
    // An unknown line is cleared and refocused. Both the flag and the production-date edit stay as
    // they were, and OK later refuses while the value is 0 or the label empty.
    if (descricao.isEmpty()) {
        EdLinhaProducao->clear();
        EdLinhaProducao->setFocus();
        ui::MessageDlg(siLang->str(QStringLiteral("LinhaInvalida")), ui::MsgType::Warning, ui::Button::Ok);
        return;
    }
    const db::Variant igual = BuscaCampo(tabela, QStringLiteral("l.DATA_PRODUCAO_IGUAL_PROGRAM"), chave, condicao, linha);
    // Without a value for the flag, the previous rule stays in force.
    if (igual.isNull()) return;
    vDataProducaoIgualDataProgram = igual.toInt() == 1;
    // With the flag on, the schedule date is copied into the production date at once, and the edit
    // is locked so the two stay equal.
    AdrockDateTimeEdit3Exit(AdrockDateTimeEdit3);
    AdrockDateTimeEdit1->setEnabled(!vDataProducaoIgualDataProgram);
}

void TF_ProgramacaoOrdemProducaoCopiar::AdrockDateTimeEdit3Exit(QWidget*)
{
    // Keeps the production date equal to the schedule date while the line requires it; otherwise
    // the two are independent.
    if (vDataProducaoIgualDataProgram) AdrockDateTimeEdit1->setValue(AdrockDateTimeEdit3->value());
}

void TF_ProgramacaoOrdemProducaoCopiar::chkCopiarMaisDeUmaOPClick()
{
    // Only display changes here; the quantity is still sent by copia.
    const bool visivel = chkCopiarMaisDeUmaOP->isChecked();
    lblQuantidade->setVisible(visivel);
    edtQuantidade->setVisible(visivel);
}

// Every refusal ends in ui::Abort, so OK stops silently after the message and the dialog stays
// open. The focus target is skipped when it is hidden or disabled, as EdOrdemOrigem is in
// multi-order mode.
void TF_ProgramacaoOrdemProducaoCopiar::recusa(const QString& text, ui::MsgType type, QWidget* foco)
{
    ui::MessageDlg(text, type, ui::Button::Ok);
    if (foco && foco->isVisible() && foco->isEnabled()) foco->setFocus();
    throw ui::Abort();
}

// For rows (10, "A") and (11, "B") this builds "   10 - A\r\n   11 - B\r\n"; an empty result gives
// an empty string.
QString TF_ProgramacaoOrdemProducaoCopiar::linhasProdutos(const db::Result& r)
{
    QString linhas;
    for (int i = 0; i < r.rowCount(); ++i)
        linhas += QStringLiteral("   ") + r.value(i, 0).toString() + QStringLiteral(" - ") + r.value(i, 1).toString() +
                  QStringLiteral("\r\n");
    return linhas;
}

void TF_ProgramacaoOrdemProducaoCopiar::SpeedButton2Click()
{
    ui::Translator* tr = siLang;
    db::Database& banco = sharedDatabase();
    // In multi-order mode the origin is 0, and that 0 is what the repeated-products query and the
    // copy receive.
    const bool unica = modoOrdemUnica();
    const db::Variant origem(static_cast<long long>(unica ? EdOrdemOrigem->value() : 0));

    // 1-3. What is to be copied, confirmed.
    if (unica) {
        // Refreshes the description in case the edit changed without leaving it.
        EdOrdemOrigemExit(EdOrdemOrigem);
    } else {
        // Marked orders are read from key 11 of CLAUSULA_IN. Each number goes through double to
        // integer, so 15.0 prints "15", and the label becomes e.g. "15,27".
        const db::Result r =
            banco.exec(QStringLiteral("SELECT NUMERO FROM OLVEN.CLAUSULA_IN WHERE CHAVE = 11 AND NUMERO IS NOT NULL"));
        QStringList numeros;
        for (int i = 0; i < r.rowCount(); ++i) numeros << QString::number(qint64(r.value(i, 0).toDouble()));
        lbDescricaoOrdem->setText(numeros.join(u','));
    }
    // An empty label means no valid single order, or no marked orders in multi-order mode.
    if (lbDescricaoOrdem->text().isEmpty()) recusa(tr->str(QStringLiteral("NenhumaOrdem")), ui::MsgType::Warning);
    // The order number list, or the single order's description, fills %1. Any answer but Yes
    // aborts silently.
    if (ui::MessageDlg(tr->str(QStringLiteral("Confirma")).arg(lbDescricaoOrdem->text()), ui::MsgType::Confirmation,
                       ui::Button::Yes | ui::Button::No)
        != ui::mrYes)
        throw ui::Abort();

    // 4-5. Dates as the line wants them; the edit being typed in finishes its exit handling.
    if (vDataProducaoIgualDataProgram) AdrockDateTimeEdit1->setValue(AdrockDateTimeEdit3->value());
    // Moving focus completes the exit handling of whichever edit is active. The line check that
    // follows therefore sees the line as that handler left it.
    if (cbxCopiarMateriaPrima->isVisible() && cbxCopiarMateriaPrima->isEnabled()) setActiveControl(cbxCopiarMateriaPrima);
    // A line left unknown was cleared by its exit: nothing is copied to no line.
    if (EdLinhaProducao->value() == 0 || lbDescricaoLinha->text().isEmpty())
        recusa(tr->str(QStringLiteral("LinhaInvalida")), ui::MsgType::Warning);

    // 6. Slaughter no later than production.
    const QDate producao = AdrockDateTimeEdit1->value();
    // An empty edit gives an invalid QDate, and each check below skips dates that are not valid.
    const QDate abate = AdrockDateTimeEdit2->value();
    const QDate programacao = AdrockDateTimeEdit3->value();
    // Production on the slaughter day passes; slaughter one day after production is refused. This
    // refusal throws directly, so focus is not moved.
    if (producao.isValid() && abate.isValid() && abate > producao) {
        ui::MessageBox(tr->str(QStringLiteral("DataAbate")), tr->str(QStringLiteral("Atencao")), ui::MsgType::Warning,
                       ui::Button::Ok);
        throw ui::Abort();
    }

    // 7. Stock on line: production no earlier than the schedule less the days allowed.
    db::Query* parametros = lista_->Q_Parametros;
    // A missing or empty parameter row yields a null Variant for any parameter name.
    auto parametro = [parametros](const char* nome) {
        return parametros->active() && !parametros->isEmpty() ? parametros->fieldByName(QString::fromLatin1(nome)).value()
                                                               : db::Variant();
    };
    // Applies only when the list uses stock on line and both dates are given.
    if (lista_->v_estoque_on_line && producao.isValid() && programacao.isValid()) {
        const qint64 dias = qint64(parametro("DIAS_LIMITE_PROD_RETROATIVA").toDouble());
        // With a schedule date on day 20 and a parameter of 3 days, the limit is day 17.
        // Production on day 16 is refused, and the message shows the limit as dd/MM/yyyy together
        // with the 3 days.
        const QDate limite = programacao.addDays(-dias);
        if (producao < limite)
            recusa(tr->str(QStringLiteral("Retroativa")).arg(limite.toString(QStringLiteral("dd/MM/yyyy"))).arg(dias),
                   ui::MsgType::Warning);
    }

    // 8. The orders exist.
    const QString existe = unica ? QStringLiteral("select /*PRG #7182*/ 1 from olven_pcp.tabela_pcp "
                                                  " where id_tabela_pcp = :id_tabela_pcp ")
                                 : QStringLiteral("select /*PRG #7182*/ 1 from olven_pcp.tabela_pcp "
                                                  " where id_tabela_pcp in (select numero from olven.clausula_in where chave =11)");
    // The multi-order query has no parameters; it reads the same key-11 list as the label.
    const db::Result existentes =
        unica ? banco.exec(existe, {{QStringLiteral("id_tabela_pcp"), origem}}) : banco.exec(existe);
    // Zero rows means no order exists, whether that is the single order or every marked one. Focus
    // returns to the origin only when it is shown.
    if (existentes.rowCount() == 0) recusa(tr->str(QStringLiteral("OrdemInvalida")), ui::MsgType::Error, EdOrdemOrigem);

    // 9. A schedule date unless generic orders are used.
    if (parametro("USA_ORDEM_PRODUCAO_GENERICA").toInt() == 0 && !programacao.isValid())
        recusa(tr->str(QStringLiteral("DataProgramacao")), ui::MsgType::Error);

    // 10. Products of repeated items are not copied.
    const db::Result repetidos = banco.exec(QString::fromUtf8(SQL_REPETIDOS), {{QStringLiteral("id_tabela_pcp"), origem}});
    // The user sees the repeated products and may continue without them. Declining refocuses the
    // origin when it is shown and aborts silently.
    if (repetidos.rowCount() > 0
        && ui::MessageDlg(tr->str(QStringLiteral("Repetidos")) + linhasProdutos(repetidos) + QStringLiteral("\r") +
                              tr->str(QStringLiteral("Continuar")),
                          ui::MsgType::Confirmation, ui::Button::Yes | ui::Button::No)
               != ui::mrYes) {
        if (EdOrdemOrigem->isVisible() && EdOrdemOrigem->isEnabled()) EdOrdemOrigem->setFocus();
        throw ui::Abort();
    }

    // 11. Products outside the yield family, for a production order.
    QryOrdemOrigem->close();
    QryOrdemOrigem->paramByName(QStringLiteral("ID_TABELA_PCP")).setValue(db::Variant(static_cast<long long>(EdOrdemOrigem->value())));
    QryOrdemOrigem->open();
    // Only orders whose ORIGEM is "P" are checked against the yield family.
    if (unica && !QryOrdemOrigem->isEmpty() && QryOrdemOrigem->fieldByName(QStringLiteral("ORIGEM")).asString() == QLatin1String("P")) {
        const db::Result fora = banco.exec(QString::fromUtf8(SQL_INELEGIVEIS),
                                           {{QStringLiteral("id_tabela_pcp"), QryOrdemOrigem->fieldByName(QStringLiteral("ID_TABELA_PCP")).value()}});
        // No ineligible products means no question is asked.
        if (fora.rowCount() > 0) {
            // Nothing of the order can be copied: refused; otherwise the user may go on without them.
            if (QryOrdemOrigem->fieldByName(QStringLiteral("TOTAL")).asInteger() == 0)
                recusa(tr->str(QStringLiteral("FamiliaRecusa")) + linhasProdutos(fora) + QStringLiteral("\r"),
                       ui::MsgType::Error, EdOrdemOrigem);
            // Reached only when TOTAL is above 0, because the refusal above throws.
            if (ui::MessageDlg(tr->str(QStringLiteral("FamiliaPergunta")) + linhasProdutos(fora) + QStringLiteral("\r") +
                                   tr->str(QStringLiteral("Continuar")),
                               ui::MsgType::Confirmation, ui::Button::Yes | ui::Button::No)
                != ui::mrYes) {
                if (EdOrdemOrigem->isVisible() && EdOrdemOrigem->isEnabled()) EdOrdemOrigem->setFocus();
                throw ui::Abort();
            }
        }
    }

    // 12-13. The copy, then the base's OK.
    copia();
    // Reached only when copia returned without an exception, so the base OK never follows a failed
    // copy.
    TFilter5::SpeedButton2Click();
}

void TF_ProgramacaoOrdemProducaoCopiar::copia()
{
    // The parameter names match SQL_COPIAR's placeholders. Empty dates go as NULL, and
    // matéria-prima goes as 1 or 0.
    db::Database& banco = sharedDatabase();
    const db::Params params{
        {QStringLiteral("id_ordem_producao"), db::Variant(static_cast<long long>(modoOrdemUnica() ? EdOrdemOrigem->value() : 0))},
        {QStringLiteral("data_producao"), dataDe(AdrockDateTimeEdit1)},
        {QStringLiteral("data_abate"), dataDe(AdrockDateTimeEdit2)},
        {QStringLiteral("data_programacao"), dataDe(AdrockDateTimeEdit3)},
        {QStringLiteral("id_linha_producao"), db::Variant(static_cast<long long>(EdLinhaProducao->value()))},
        {QStringLiteral("data_etiqueta"), dataDe(dedtDataEtiqueta)},
        {QStringLiteral("copiar_materia_prima"), db::Variant(static_cast<long long>(cbxCopiarMateriaPrima->isChecked() ? 1 : 0))},
        {QStringLiteral("p_quantidade"), db::Variant(static_cast<long long>(edtQuantidade->value()))},
    };
    // The whole copy commits or rolls back as one unit.
    banco.startTransaction();
    try {
        banco.exec(QString::fromUtf8(SQL_COPIAR), params);
        banco.commit();
    } catch (...) {
        // Rolls back only if the transaction is still open, then rethrows. The caller's remaining
        // steps, including the base OK, are skipped.
        if (banco.inTransaction()) banco.rollback();
        throw;
    }
}

} // namespace pcp
