/*
 * Screen that lists the production orders of one production line (or all lines) whose closing
 * falls in a date range, filtered as pending, finalized or both by whether input consumption was
 * finalized. ExibeConsumo is the entry point used from another screen: it builds the form and runs
 * ExibeConsumoDentroOP, which sets the filters, loads the user's lines, runs the search and
 * positions the result on the requested order and closing record. Only then does it open the
 * detail form modally. Afterwards the search is rerun, and the order's finalization date and user
 * are copied into the caller's query.
 */
#include "dialogs/TF_ConsumoInsumosOrdemProducao.h"

#include "data/utilities.h"
#include "dialogs/TF_ConsumoInsumosOrdemProducaoDetalhe.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"

#include <QGridLayout>
#include <QLabel>
#include <QShortcut>
#include <QTime>

namespace pcp {

namespace {

// The lines the user works with that control inputs: those of the current company first, then
// the other companies', then "all", each by description.
const char* const SQL_LINHA = R"SQL(/*PRG# 9091*/
SELECT ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO
  FROM (SELECT L.ID_LINHA_PRODUCAO, L.CODIGO_EMPRESA, L.DESCRICAO,
               CASE WHEN L.CODIGO_EMPRESA = PKG_OLVEN.GET_EMPRESA() THEN 0 ELSE 1 END AS ORDEM
          FROM OLVEN_PCP.LINHA_PRODUCAO L
          JOIN OLVEN_PCP.USUARIO_LINHA_PRODUCAO U ON U.ID_LINHA_PRODUCAO = L.ID_LINHA_PRODUCAO
         WHERE U.USUARIO = :USUARIO
           AND L.ATIVA = 1
           AND L.CONTROLAR_INSUMO = 1
           AND L.CODIGO_EMPRESA IN (SELECT E.CODIGO_EMPRESA FROM OLVEN.EMPRESAS_PERMITIDAS E)
        UNION ALL
        SELECT 0, 0, '< Todas > ', 2) LINHAS
 ORDER BY ORDEM, DESCRICAO)SQL";

// One row per order and closing record. The orders are found through the end dates of the
// orders and of the closing records (both indexed) and then read by their keys (as an array, so
// that the planner reads them by key and not the whole table); :DATA_FINAL is the last second of
// the day.
const char* const SQL_ORDEM_PRODUCAO = R"SQL(/*PRG# 9091*/
WITH ORDENS AS (
  SELECT T.ID_TABELA_PCP FROM OLVEN_PCP.TABELA_PCP T
   WHERE T.DATA_ENCERRAMENTO BETWEEN :DATA_INICIAL AND :DATA_FINAL
  UNION
  SELECT E.ID_TABELA_PCP FROM OLVEN_PCP.TABELA_PCP_ENCERRAMENTO E
   WHERE E.DATA_ENCERRAMENTO BETWEEN :DATA_INICIAL AND :DATA_FINAL
)
SELECT TP.ID_TABELA_PCP, TP.DESCRICAO, TP.DATA_PROGRAMACAO, TP.CODIGO_EMPRESA,
       CASE L.TIPO_PROCESSO WHEN 'D' THEN 'Desossa' WHEN 'M' THEN 'Miúdos' WHEN 'T' THEN 'Tendal'
                            WHEN 'E' THEN 'Embutidos' WHEN 'I' THEN 'Industrializado' END AS PROCESSO,
       L.DESCRICAO AS LINHA_PRODUCAO,
       CASE WHEN TP.DATA_FINALIZACAO_CONSUMO IS NULL THEN E.DATA_FINALIZACAO_CONSUMO
            ELSE TP.DATA_FINALIZACAO_CONSUMO END AS DATA_FINALIZACAO_CONSUMO,
       CASE WHEN TP.DATA_FINALIZACAO_CONSUMO IS NULL THEN E.USUARIO_FINALIZACAO_CONSUMO
            ELSE TP.USUARIO_FINALIZACAO_CONSUMO END AS USUARIO_FINALIZACAO_CONSUMO,
       L.TIPO_MOVIMENTACAO_REQUISICAO AS CODIGO_TIPO_MOVIMENTACAO,
       COALESCE(E.DATA_ENCERRAMENTO, TP.DATA_ENCERRAMENTO) AS DATA_ENCERRAMENTO,
       CASE WHEN L.PERMITE_FECHAR_OP_ELABORACAO = 1 THEN
              CASE E.TIPO_ENCERRAMENTO WHEN 'E' THEN 'Produção em Elaboração'
                                       WHEN 'F' THEN 'Produçao Finalizada' ELSE '' END
            ELSE '' END AS DESCRICAO_ELABORACAO,
       E.ID_TABELA_PCP_ENCERRAMENTO, E.TIPO_ENCERRAMENTO, COALESCE(TP.PRODUCAO_CONJUNTA, 0) AS PRODUCAO_CONJUNTA
  FROM OLVEN_PCP.TABELA_PCP TP
  JOIN OLVEN_PCP.LINHA_PRODUCAO L ON L.ID_LINHA_PRODUCAO = TP.ID_LINHA_PRODUCAO
  LEFT JOIN OLVEN_PCP.TABELA_PCP_ENCERRAMENTO E ON E.ID_TABELA_PCP = TP.ID_TABELA_PCP
 WHERE TP.ID_TABELA_PCP = ANY (ARRAY(SELECT O.ID_TABELA_PCP FROM ORDENS O))
   AND L.CONTROLAR_INSUMO = 1
   AND EXISTS (SELECT 1 FROM OLVEN_PCP.PARAMETROS P WHERE P.CODIGO_EMPRESA = TP.CODIGO_EMPRESA)
   AND (:LINHA_PRODUCAO = 0 OR TP.ID_LINHA_PRODUCAO = :LINHA_PRODUCAO)
   AND ((:SITUACAO IN ('P', 'T') AND TP.DATA_FINALIZACAO_CONSUMO IS NULL)
     OR (:SITUACAO IN ('F', 'T') AND TP.DATA_FINALIZACAO_CONSUMO IS NOT NULL))
 ORDER BY TP.DATA_PROGRAMACAO, TP.ID_TABELA_PCP, E.ID_TABELA_PCP_ENCERRAMENTO)SQL";

} // namespace

// Builds both queries without opening them. Picking a line, clicking either situation box, leaving
// the end date, the button and F9 all rerun the search. Captions are given in Portuguese, Spanish
// and English, in that order.
TF_ConsumoInsumosOrdemProducao::TF_ConsumoInsumosOrdemProducao(QWidget* owner) : TF_Single_Form5(owner)
{
    setObjectName(QStringLiteral("F_ConsumoInsumosOrdemProducao"));

    // Opened only in ExibeConsumoDentroOP, after its USUARIO parameter is set.
    Q_Linha = new db::Query(this);
    Q_Linha->setObjectName(QStringLiteral("Q_Linha"));
    Q_Linha->setSql(QString::fromUtf8(SQL_LINHA));
    DS_Linha = new db::DataSource(Q_Linha, this);
    Q_OrdemProducao = new db::Query(this);
    Q_OrdemProducao->setObjectName(QStringLiteral("Q_OrdemProducao"));
    Q_OrdemProducao->setSql(QString::fromUtf8(SQL_ORDEM_PRODUCAO));
    DS_OrdemProducao = new db::DataSource(Q_OrdemProducao, this);
    DS_OrdemProducao->setAutoEdit(false);

    B_Executar = ToolBar1->addButton(QStringLiteral("B_Executar"), QStringLiteral("Executar"), QStringLiteral("Executar [F9]"));
    ui::connect(B_Executar, &QAbstractButton::clicked, this, [this] { B_ExecutarClick(); });
    auto* f9 = new QShortcut(QKeySequence(Qt::Key_F9), this);
    ui::connect(f9, &QShortcut::activated, this, [this] { B_ExecutarClick(); });

    auto* g = new QGridLayout(ClientArea);
    auto* lblLinha = new QLabel(QStringLiteral("Linha Produção"), ClientArea);
    cmbLinha = new QComboBox(ClientArea);
    cmbLinha->setObjectName(QStringLiteral("cmbLinha"));
    auto* lblPeriodo = new QLabel(QStringLiteral("Período Encerramento"), ClientArea);
    edtPeriodoIni = new ui::DateEdit(ClientArea);
    edtPeriodoIni->setObjectName(QStringLiteral("edtPeriodoIni"));
    edtPeriodoFin = new ui::DateEdit(ClientArea);
    edtPeriodoFin->setObjectName(QStringLiteral("edtPeriodoFin"));
    cbxPendente = new QCheckBox(QStringLiteral("Pendente"), ClientArea);
    cbxPendente->setObjectName(QStringLiteral("cbxPendente"));
    cbxFinalizado = new QCheckBox(QStringLiteral("Finalizado"), ClientArea);
    cbxFinalizado->setObjectName(QStringLiteral("cbxFinalizado"));
    g->addWidget(lblLinha, 0, 0);
    g->addWidget(cmbLinha, 0, 1, 1, 3);
    g->addWidget(lblPeriodo, 1, 0);
    g->addWidget(edtPeriodoIni, 1, 1);
    g->addWidget(edtPeriodoFin, 1, 2);
    g->addWidget(cbxPendente, 2, 1);
    g->addWidget(cbxFinalizado, 2, 2);
    // The empty row under the controls takes the spare height, keeping the filters at the top.
    g->setRowStretch(3, 1);
    ui::connect(cmbLinha, qOverload<int>(&QComboBox::activated), this, [this](int) { cmbLinhaCloseUp(); });
    ui::connect(cbxPendente, &QAbstractButton::clicked, this, [this] { B_ExecutarClick(); });
    ui::connect(cbxFinalizado, &QAbstractButton::clicked, this, [this] { B_ExecutarClick(); });
    // Leaving the end-date field reruns the search, so a new range takes effect without pressing
    // Run.
    edtPeriodoFin->onExit = [this](QWidget*) { edtPeriodoFinExit(); };

    siLang->caption(this, {"Consumo Insumos da Ordem de Produção", "Consumo Insumos de la Orden de Producción",
                           "Production Order Input Consumption"});
    siLang->caption(lblLinha, {"Linha Produção", "Línea Producción", "Production Line"});
    siLang->caption(lblPeriodo, {"Período Encerramento", "Período Cierre", "Ending Period"});
    siLang->caption(cbxPendente, {"Pendente", "Pendiente", "Pending"});
    siLang->caption(cbxFinalizado, {"Finalizado", "Finalizado", "Finalized"});
    siLang->caption(B_Executar, {"Executar", "Ejecutar", "Run"});
    siLang->hint(B_Executar, {"Executar [F9]", "Ejecutar [F9]", "Run [F9]"});
    siLang->string(QStringLiteral("PeriodoInvalido"), {"O período de encerramento deve ser informado corretamente!",
                                                       "¡El período de cierre debe informarse correctamente!",
                                                       "The ending period must be given correctly!"});
    siLang->string(QStringLiteral("DataFinalMenor"), {"A data final deve ser maior que a data inicial!",
                                                      "¡La fecha final debe ser mayor que la fecha inicial!",
                                                      "The final date must be later than the initial date!"});
    siLang->string(QStringLiteral("SemSituacao"), {"É Necessário Informar uma Situação!", "¡Es Necesario Informar una Situación!",
                                                   "A Situation Must Be Given!"});
    // The %1 is filled with the order number, printed as a whole number.
    siLang->string(QStringLiteral("OrdemForaDaPesquisa"),
                   {"Atenção! O consumo de insumos da Ordem de Produção >> %1 << não pode ser exibido: ela não está entre as "
                    "ordens da linha e do período de encerramento que controlam insumos.",
                    "¡Atención! El consumo de insumos de la Orden de Producción >> %1 << no puede mostrarse: no está entre "
                    "las órdenes de la línea y del período de cierre que controlan insumos.",
                    "Attention! The input consumption of Production Order >> %1 << cannot be shown: it is not among the "
                    "orders of the line and ending period that control inputs."});
}

void TF_ConsumoInsumosOrdemProducao::carregaLinhas(double idLinha)
{
    // Items follow the query's row order and carry the line id as their data. The "< Todas >" row
    // has id 0.
    cmbLinha->clear();
    for (int r = 0; r < Q_Linha->rowCount(); ++r)
        cmbLinha->addItem(Q_Linha->valueAt(r, Q_Linha->fieldIndex(QStringLiteral("DESCRICAO"))).toString(),
                          Q_Linha->valueAt(r, Q_Linha->fieldIndex(QStringLiteral("ID_LINHA_PRODUCAO"))).toDouble());
    // With no lines the combo keeps no selection, and linhaEscolhida reads 0, meaning every line.
    if (Q_Linha->isEmpty()) return;
    // The combo index is taken from the query's current row so that the two stay aligned. For
    // example, idLinha 0 selects the "< Todas >" item.
    Q_Linha->locate(QStringLiteral("ID_LINHA_PRODUCAO"), db::Variant(idLinha));
    cmbLinha->setCurrentIndex(Q_Linha->currentRow());
}

double TF_ConsumoInsumosOrdemProducao::linhaEscolhida() const
{
    // Index -1 means nothing is selected, which gives 0, and the SQL's ":LINHA_PRODUCAO = 0" then
    // matches every line.
    return cmbLinha->currentIndex() < 0 ? 0 : cmbLinha->currentData().toDouble();
}

void TF_ConsumoInsumosOrdemProducao::cmbLinhaCloseUp()
{
    // The record number is 1-based, so combo index 2 selects record 3.
    if (cmbLinha->currentIndex() >= 0 && !Q_Linha->isEmpty()) Q_Linha->setRecNo(cmbLinha->currentIndex() + 1);
    B_ExecutarClick();
}

void TF_ConsumoInsumosOrdemProducao::edtPeriodoFinExit()
{
    B_ExecutarClick();
}

// Returns false on invalid filters, leaving the previous result open and untouched.
// ExibeConsumoDentroOP relies on that value before it positions on an order.
bool TF_ConsumoInsumosOrdemProducao::B_ExecutarClick()
{
    // 1-2.
    if (edtPeriodoIni->isEmpty() || edtPeriodoFin->isEmpty()) {
        ui::MessageDlg(siLang->str(QStringLiteral("PeriodoInvalido")), ui::MsgType::Warning, ui::Button::Ok);
        edtPeriodoIni->setFocus();
        return false;
    }
    // Equal start and end dates are accepted and give a one-day range.
    if (edtPeriodoFin->value() < edtPeriodoIni->value()) {
        ui::MessageDlg(siLang->str(QStringLiteral("DataFinalMenor")), ui::MsgType::Warning, ui::Button::Ok);
        edtPeriodoIni->setFocus();
        return false;
    }
    if (!cbxPendente->isChecked() && !cbxFinalizado->isChecked()) {
        ui::MessageDlg(siLang->str(QStringLiteral("SemSituacao")), ui::MsgType::Warning, ui::Button::Ok);
        return false;
    }
    // 3.
    const QString situacao = cbxPendente->isChecked() && cbxFinalizado->isChecked() ? QStringLiteral("T")
                             : cbxPendente->isChecked()                            ? QStringLiteral("P")
                                                                                   : QStringLiteral("F");
    // Closed before the parameters change so that open() runs the statement again with the new
    // values.
    Q_OrdemProducao->close();
    Q_OrdemProducao->paramByName(QStringLiteral("LINHA_PRODUCAO")).setValue(db::Variant(linhaEscolhida()));
    Q_OrdemProducao->paramByName(QStringLiteral("DATA_INICIAL"))
        .setValue(db::Variant(QDateTime(edtPeriodoIni->value(), QTime(0, 0))));
    // Set to 23:59:59 so that BETWEEN takes in closings at any time on the last day.
    Q_OrdemProducao->paramByName(QStringLiteral("DATA_FINAL"))
        .setValue(db::Variant(QDateTime(edtPeriodoFin->value(), QTime(23, 59, 59))));
    Q_OrdemProducao->paramByName(QStringLiteral("SITUACAO")).setValue(situacao);
    Q_OrdemProducao->open();
    return true;
}

void TF_ConsumoInsumosOrdemProducao::ExibeConsumoDentroOP(double vIdTabelaPCP, double vIdLinhaProducao,
                                                          double vIdTabelaPCPEncerramento, const QDate& vDataInicio,
                                                          const QDate& vDataFinal)
{
    // 1-2.
    edtPeriodoIni->setValue(vDataInicio);
    // Both boxes are checked so that the order is found whether or not its consumption is already
    // finalized.
    edtPeriodoFin->setValue(vDataFinal);
    cbxPendente->setChecked(true);
    cbxFinalizado->setChecked(true);
    Q_Linha->close();
    // The user name is trimmed because the SQL compares USUARIO with "=".
    Q_Linha->paramByName(QStringLiteral("USUARIO")).setValue(UsuarioAtual().trimmed());
    Q_Linha->open();
    carregaLinhas(vIdLinhaProducao);
    // 3-4. The detail finalizes the current row: it must be the requested order and closing
    // record, or another one would be changed.
    if (!B_ExecutarClick()) return;
    bool achou = false;
    if (!Q_OrdemProducao->isEmpty()) {
        // With a closing record given, both keys are matched, because one order can have several
        // closing rows. Zero means match on the order alone.
        if (vIdTabelaPCPEncerramento != 0)
            achou = Q_OrdemProducao->locate(QStringLiteral("ID_TABELA_PCP;ID_TABELA_PCP_ENCERRAMENTO"),
                                            {db::Variant(vIdTabelaPCP), db::Variant(vIdTabelaPCPEncerramento)});
        else
            achou = Q_OrdemProducao->locate(QStringLiteral("ID_TABELA_PCP"), db::Variant(vIdTabelaPCP));
    }
    if (!achou) {
        ui::MessageDlg(siLang->str(QStringLiteral("OrdemForaDaPesquisa")).arg(QString::number(qint64(vIdTabelaPCP))),
                       ui::MsgType::Warning, ui::Button::Ok);
        return;
    }
    // 5.
    try {
        // The detail form exists only for the modal call and is given the order id before it is
        // shown.
        TF_ConsumoInsumosOrdemProducaoDetalhe detalhe(this);
        detalhe.vIdTabelaPCP = vIdTabelaPCP;
        detalhe.showModal();
    } catch (...) {
        // Refreshed even when the detail raised, so the grid shows what may already have been
        // saved. The original exception then continues.
        B_ExecutarClick();
        throw;
    }
    B_ExecutarClick();
}

void TF_ConsumoInsumosOrdemProducao::ExibeConsumo(QWidget* owner, db::Query* linha, double vIdTabelaPCP,
                                                  double vIdLinhaProducao, double vIdTabelaPCPEncerramento,
                                                  const QDate& vDataEncerramento)
{
    try {
        TF_ConsumoInsumosOrdemProducao consumo(owner);
        // The closing date is used as both start and end, so the search covers that single day.
        consumo.ExibeConsumoDentroOP(vIdTabelaPCP, vIdLinhaProducao, vIdTabelaPCPEncerramento, vDataEncerramento,
                                     vDataEncerramento);
    } catch (...) {
        try {
            // Copy errors are swallowed here so that the exception from the screen is the one that
            // propagates.
            CopiaFinalizacaoConsumo(linha, vIdTabelaPCP);
        } catch (...) {
        }
        throw;
    }
    CopiaFinalizacaoConsumo(linha, vIdTabelaPCP);
}

void TF_ConsumoInsumosOrdemProducao::CopiaFinalizacaoConsumo(db::Query* linha, double vIdTabelaPCP)
{
    if (!linha || !linha->active() || linha->isEmpty()) return;
    // Reads the current values through the caller query's own connection, so the read sees that
    // session's view of the data.
    const db::Result r = linha->database().exec(
        QStringLiteral("SELECT DATA_FINALIZACAO_CONSUMO, USUARIO_FINALIZACAO_CONSUMO FROM OLVEN_PCP.TABELA_PCP"
                       " WHERE ID_TABELA_PCP = :id_tabela_pcp"),
        {{QStringLiteral("id_tabela_pcp"), db::Variant(vIdTabelaPCP)}});
    if (r.rowCount() == 0) return;
    std::vector<std::pair<QString, db::Variant>> valores;
    // Copies only the fields the caller's query actually has.
    for (const char* campo : {"DATA_FINALIZACAO_CONSUMO", "USUARIO_FINALIZACAO_CONSUMO"})
        if (linha->findField(QString::fromLatin1(campo)))
            valores.emplace_back(QString::fromLatin1(campo), r.value(0, QString::fromLatin1(campo)));
    // The values are handed to the caller's query as its stored values.
    if (!valores.empty()) linha->takeStoredValues(valores);
}

} // namespace pcp
