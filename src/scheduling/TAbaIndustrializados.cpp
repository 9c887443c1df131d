/*
 * Adds marking, weighing and shift editing to a tab of the production-order list held in lista_: a
 * toolbar that marks or clears every order, grid handlers for the mark, entry, exit and shift
 * boxes, row colouring, and the SQL checks run before an entry or exit is switched. Marks live
 * both in MainTable's SELECIONADO field and in lista_'s parallel lists OPsSelecionadas and
 * CaptionsLiberacao, which LimpaSelecao, the mark handler and SelecionarOP keep in step before
 * AtualizaBotaoLiberar reads them. A weighing click first passes portoes, then walks the open
 * marked orders from marcadas, loading each into LiberacaoAtivacao's Q_ControleProducao and
 * reusing the first reason given. Past their guards, the weighing handlers end every path in
 * reabre, which reloads the list so it shows what is stored. The mark and box handlers skip rows
 * whose TABELA_MAE is non-zero.
 */
#include "scheduling/TAbaIndustrializados.h"

#include "dialogs/TF_ControleProducaoMotivo.h"
#include "order/TF_ProgramacaoOrdemProducaoDetalhe.h"
#include "platform/db/database.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"
#include "scheduling/TLiberacaoAtivacao.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QPalette>
#include <QStyle>
#include <QTreeView>
#include <vector>

namespace pcp {

namespace {

// Other orders of the line (origin P, companies locating the boning raw material) whose entry
// runs and that take, on :data, a raw material that order :id_tabela_pcp takes too.
const char* const SQL_VERIFICA_OP_ATIVA = R"SQL(
SELECT X.ID_TABELA_PCP, X.DATA_PROGRAMACAO, X.DESCRICAO, COUNT(*) OVER () AS QTDE
  FROM (SELECT DISTINCT T.ID_TABELA_PCP, T.DATA_PROGRAMACAO,
               CONCAT('O.P: ', T.ID_TABELA_PCP, ' - ', T.DESCRICAO, ', Matéria-Prima: ', P.DESCRICAO) AS DESCRICAO
          FROM OLVEN_PCP.TABELA_PCP T
          JOIN OLVEN_PCP.PARAMETROS PA ON PA.CODIGO_EMPRESA = T.CODIGO_EMPRESA AND PA.LOCALIZA_MATERIA_PRIMA_DESOSSA = 1
          JOIN OLVEN_PCP.ORDEM_PRODUCAO O ON O.ID_TABELA_PCP = T.ID_TABELA_PCP
          JOIN OLVEN_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = O.SEQUENCIAL_PRODUTO
         WHERE T.ID_LINHA_PRODUCAO = :id_linha_producao
           AND T.ORIGEM = 'P'
           AND T.ID_TABELA_PCP <> :id_tabela_pcp
           AND O.DATA >= CAST(:data AS TIMESTAMP) AND O.DATA < CAST(:data AS TIMESTAMP) + INTERVAL '1 day'
           AND EXISTS (SELECT 1 FROM OLVEN_PCP.HISTORICO_HORAS_TABELA_PCP H
                        WHERE H.ID_TABELA_PCP = T.ID_TABELA_PCP AND H.SITUACAO IN ('E', 'A')
                          AND H.DATA_INICIO IS NOT NULL AND H.DATA_FIM IS NULL)
           AND EXISTS (SELECT 1 FROM OLVEN_PCP.ORDEM_PRODUCAO M
                        WHERE M.ID_TABELA_PCP = :id_tabela_pcp AND M.SEQUENCIAL_PRODUTO = O.SEQUENCIAL_PRODUTO)) X
 ORDER BY X.DATA_PROGRAMACAO, X.ID_TABELA_PCP)SQL";

// The step of the line after process :ID_PROCESSO.
const char* const SQL_BUSCA_PROXIMO_PROCESSO = R"SQL(
SELECT LPP.*, PR.DESCRICAO
  FROM OLVEN_PCP.LINHA_PRODUCAO_PROCESSO LPP
  JOIN OLVEN_PCP.PROCESSO PR ON PR.ID_PROCESSO = LPP.ID_PROCESSO
 WHERE LPP.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO
   AND LPP.SEQUENCIA > (SELECT A.SEQUENCIA FROM OLVEN_PCP.LINHA_PRODUCAO_PROCESSO A
                         WHERE A.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO AND A.ID_PROCESSO = :ID_PROCESSO)
 ORDER BY LPP.SEQUENCIA
 LIMIT 1)SQL";

// Raw materials of process :ID_PROCESSO (and product :SEQUENCIAL_PRODUTO, 0 = any) of the line's
// orders scheduled on or after :DATA_PROGRAMACAO whose entry runs.
const char* const SQL_BUSCA_MATERIA_PRIMA_PROCESSO = R"SQL(
SELECT O.ID_TABELA_PCP, P.CODIGO_PRODUTO, P.DESCRICAO AS DESCRICAO_PRODUTO, T.DESCRICAO,
       (SELECT MIN(LPP.CODIGO_ALMOXARIFADO) FROM OLVEN_PCP.LINHA_PRODUCAO_PROCESSO LPP
         WHERE LPP.ID_LINHA_PRODUCAO = T.ID_LINHA_PRODUCAO AND LPP.ID_PROCESSO = O.ID_PROCESSO) AS CODIGO_ALMOXARIFADO,
       COUNT(*) OVER () AS QTDE_OP,
       SUBSTR(STRING_AGG(CONCAT('OP ', O.ID_TABELA_PCP), ',') OVER (), 1, 100) AS DESCRICAO_OPS
  FROM OLVEN_PCP.ORDEM_PRODUCAO O
  JOIN OLVEN_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = O.ID_TABELA_PCP
  LEFT JOIN OLVEN_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = O.SEQUENCIAL_PRODUTO
 WHERE T.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO
   AND T.DATA_PROGRAMACAO >= CAST(:DATA_PROGRAMACAO AS TIMESTAMP)
   AND O.ID_PROCESSO = :ID_PROCESSO
   AND (CAST(:SEQUENCIAL_PRODUTO AS NUMERIC) = 0 OR O.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO)
   AND EXISTS (SELECT 1 FROM OLVEN_PCP.HISTORICO_HORAS_TABELA_PCP H
                WHERE H.ID_TABELA_PCP = T.ID_TABELA_PCP AND H.SITUACAO IN ('A', 'E') AND H.DATA_FIM IS NULL)
 ORDER BY O.ID_TABELA_PCP, O.ID_ORDEM_PRODUCAO)SQL";

// Items that order :ID_TABELA_PCP makes in process :ID_PROCESSO, with product code and
// description; verificaProximoProcesso checks each one against the next step's raw materials.
const char* const SQL_BUSCA_ITENS_PRODUZIR = R"SQL(
SELECT I.ID_ITEM_TABELA_PCP, I.SEQUENCIAL_PRODUTO, CONCAT(P.CODIGO_PRODUTO, ' - ', P.DESCRICAO) AS DESCRICAO_PRODUTO
  FROM OLVEN_PCP.ITEM_TABELA_PCP I
  LEFT JOIN OLVEN_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
 WHERE I.ID_TABELA_PCP = :ID_TABELA_PCP AND I.ID_PROCESSO = :ID_PROCESSO
 ORDER BY I.ID_ITEM_TABELA_PCP)SQL";

// The destination line and process of the order's items and the company's open orders there,
// each with the number of those of its day whose entry runs.
const char* const SQL_VERIFICA_OP_DESTINO = R"SQL(
WITH D AS (SELECT MAX(I.ID_LINHA_PRODUCAO_DESTINO) AS ID_LINHA_PRODUCAO_DESTINO,
                  MAX(I.ID_PROCESSO_DESTINO) AS ID_PROCESSO_DESTINO
             FROM OLVEN_PCP.ITEM_TABELA_PCP I
            WHERE I.ID_TABELA_PCP = :ID_TABELA_PCP
              AND I.ID_LINHA_PRODUCAO_DESTINO IS NOT NULL AND I.ID_PROCESSO_DESTINO IS NOT NULL),
     OPS AS (SELECT T.ID_TABELA_PCP, DATE_TRUNC('day', T.DATA_PROGRAMACAO) AS DATA_PROGRAMACAO,
                    CASE WHEN T.SITUACAO = 'W' THEN 'A'
                         WHEN SUBSTR(PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_HISTORICO(T.ID_TABELA_PCP), 1, 1) IN ('A', 'E') THEN 'I'
                         ELSE 'F' END AS SITUACAO_ENTRADA
               FROM OLVEN_PCP.TABELA_PCP T, D
              WHERE T.CODIGO_EMPRESA = :CODIGO_EMPRESA
                AND T.ID_LINHA_PRODUCAO = D.ID_LINHA_PRODUCAO_DESTINO
                AND T.SITUACAO IN ('W', 'A', 'P')
                AND EXISTS (SELECT 1 FROM OLVEN_PCP.ITEM_TABELA_PCP I
                             WHERE I.ID_TABELA_PCP = T.ID_TABELA_PCP AND I.ID_PROCESSO = D.ID_PROCESSO_DESTINO))
SELECT D.ID_LINHA_PRODUCAO_DESTINO, D.ID_PROCESSO_DESTINO,
       L.DESCRICAO AS DESC_LINHA_PROD_DESTINO, PR.DESCRICAO AS DESC_PROCESSO_DESTINO,
       O.ID_TABELA_PCP, O.SITUACAO_ENTRADA, O.DATA_PROGRAMACAO,
       COUNT(*) FILTER (WHERE O.SITUACAO_ENTRADA = 'I') OVER (PARTITION BY O.DATA_PROGRAMACAO) AS QTDE_OP_ATIVA
  FROM D
  LEFT JOIN OLVEN_PCP.LINHA_PRODUCAO L ON L.ID_LINHA_PRODUCAO = D.ID_LINHA_PRODUCAO_DESTINO
  LEFT JOIN OLVEN_PCP.PROCESSO PR ON PR.ID_PROCESSO = D.ID_PROCESSO_DESTINO
  LEFT JOIN OPS O ON TRUE
 ORDER BY O.DATA_PROGRAMACAO, O.SITUACAO_ENTRADA DESC, O.ID_TABELA_PCP)SQL";

// Products the order's items feed to the destination automatically that the destination order
// does not take as raw material.
const char* const SQL_VERIFICA_MATERIA_PRIMA_OP_DESTINO = R"SQL(
SELECT DISTINCT P.CODIGO_PRODUTO, P.DESCRICAO AS DESCRICAO_PRODUTO
  FROM OLVEN_PCP.ITEM_TABELA_PCP I
  JOIN OLVEN_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
 WHERE I.ID_TABELA_PCP = :ID_TABELA_PCP
   AND I.GERA_CONSUMO_AUTO_OP_DESTINO = 1
   AND I.ID_PROCESSO_DESTINO IS NOT NULL AND I.ID_LINHA_PRODUCAO_DESTINO IS NOT NULL
   AND NOT EXISTS (SELECT 1 FROM OLVEN_PCP.ORDEM_PRODUCAO O
                    WHERE O.ID_TABELA_PCP = :ID_TABELA_PCP_DESTINO AND O.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO)
 ORDER BY P.CODIGO_PRODUTO)SQL";

// The order's items take, product by product, the destination order's raw material.
const char* const SQL_VINCULA_DESTINO = R"SQL(UPDATE OLVEN_PCP.ITEM_TABELA_PCP I
   SET ID_ORDEM_PRODUCAO_PROCESSO = (SELECT MAX(O.ID_ORDEM_PRODUCAO) FROM OLVEN_PCP.ORDEM_PRODUCAO O
                                      WHERE O.ID_TABELA_PCP = :ID_TABELA_PCP_DESTINO
                                        AND O.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO)
 WHERE I.ID_TABELA_PCP = :ID_TABELA_PCP_ORIGEM
   AND EXISTS (SELECT 1 FROM OLVEN_PCP.ORDEM_PRODUCAO O
                WHERE O.ID_TABELA_PCP = :ID_TABELA_PCP_DESTINO AND O.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO))SQL";

// Returns a single value, which the exit handler reads as text: a non-empty result names the
// unfinished orders and refuses the switch.
const char* const SQL_OP_ABERTAS = "SELECT PKG_TABELA_PCP.OP_ABERTAS(:ID_TABELA_PCP, :ID_LINHA_PRODUCAO) AS RETORNO";

// The order's entry flag as stored, 0 when null; portoes compares the boxes of the other marked
// orders with it rather than with the grid's value.
const char* const SQL_ATIVA_ENTRADA_GRAVADA =
    "SELECT COALESCE(ATIVA_ENTRADA, 0) FROM OLVEN_PCP.TABELA_PCP WHERE ID_TABELA_PCP = :ID_TABELA_PCP";
// Same as above for the exit flag.
const char* const SQL_ATIVA_SAIDA_GRAVADA =
    "SELECT COALESCE(ATIVA_SAIDA, 0) FROM OLVEN_PCP.TABELA_PCP WHERE ID_TABELA_PCP = :ID_TABELA_PCP";

// Text colour of rows whose TABELA_MAE is non-zero.
const QColor kLaranja(255, 143, 32);
// Text colour of orders whose LIBERADO is 0.
const QColor kCinza(Qt::gray);
// Grid selection background, drawn with white text by the palette set in the constructor.
const QColor kAzulSelecao(10, 36, 106);

} // namespace

// Parented to the list form, so it lives as long as the form; builds the tab's toolbar, wires the
// grid model, and creates the check queries and messages. The grid, MainTable and translator of
// lista_ are used at once, so they must already exist.
TAbaIndustrializados::TAbaIndustrializados(TF_ProgramacaoOrdemProducao& lista) : QObject(&lista), lista_(lista)
{
    setObjectName(QStringLiteral("AbaIndustrializados"));
    QWidget* aba = lista_.TabIndustrializados;
    auto* barra = new QHBoxLayout;
    b_SelecionarTodos = new ui::ToolButton(aba);
    b_SelecionarTodos->setObjectName(QStringLiteral("b_SelecionarTodos"));
    b_SelecionarTodos->setIcon(aba->style()->standardIcon(QStyle::SP_DialogApplyButton));
    b_SelecionarTodos->setAutoRaise(true);
    b_DesmarcarTodos = new ui::ToolButton(aba);
    b_DesmarcarTodos->setObjectName(QStringLiteral("b_DesmarcarTodos"));
    b_DesmarcarTodos->setIcon(aba->style()->standardIcon(QStyle::SP_DialogCancelButton));
    b_DesmarcarTodos->setAutoRaise(true);
    barra->addWidget(b_SelecionarTodos);
    barra->addWidget(b_DesmarcarTodos);
    barra->addStretch();
    // The button row is attached only when the tab's layout is a box layout.
    if (auto* layout = qobject_cast<QBoxLayout*>(aba->layout())) layout->addLayout(barra);
    ui::connect(b_SelecionarTodos, &QAbstractButton::clicked, this, &TAbaIndustrializados::b_SelecionarTodosClick);
    ui::connect(b_DesmarcarTodos, &QAbstractButton::clicked, this, &TAbaIndustrializados::b_DesmarcarTodosClick);

    ui::Translator* tr = lista_.siLang_F_EntryGrid5;
    // One text per language, in the translator's order.
    tr->hint(b_SelecionarTodos, {"Selecionar Todos", "Seleccionar Todos", "Select All"});
    tr->hint(b_DesmarcarTodos, {"Desmarcar Todos", "Desmarcar Todos", "Clear All"});

    // Only the mark box is edited through the grid; it runs the mark handler.
    ui::GridView* g = lista_.cxGrid2DBBandedTableView1;
    db::QueryModel* m = g->model();
    // Every column starts read-only; the mark column is reopened just below, and the weighing and
    // shift columns are reopened row by row by cxGrid2DBBandedTableView1FocusedRecordChanged.
    for (int c = 0; c < m->columnCount(); ++c) m->setColumnReadOnly(c, true);
    const int sel = m->columnOfField(QStringLiteral("SELECIONADO"));
    m->setColumnReadOnly(sel, false);
    m->setValidate(sel, [this](const db::Variant& v) { cxGrid2DBBandedTableView1SELECIONADOPropertiesEditValueChanged(v); });
    // The weighing and shift boxes hand the clicked value to their handlers, which decide what
    // is written; the editing rule follows the current row.
    m->setValidate(m->columnOfField(QStringLiteral("ATIVA_ENTRADA")),
                   [this](const db::Variant& v) { cxGrid2DBBandedTableView1Column6PropertiesEditValueChanged(v); });
    m->setValidate(m->columnOfField(QStringLiteral("ATIVA_SAIDA")),
                   [this](const db::Variant& v) { cxGrid2DBBandedTableView1Column7PropertiesEditValueChanged(v); });
    // One handler serves TURNO1 to TURNO4; the lambda captures the shift number, so a click in
    // TURNO3 calls TurnoPropertiesEditValueChanged(3, v).
    for (int t = 1; t <= 4; ++t)
        m->setValidate(m->columnOfField(QStringLiteral("TURNO%1").arg(t)),
                       [this, t](const db::Variant& v) { TurnoPropertiesEditValueChanged(t, v); });
    // The column argument is ignored by the colouring method, so a row gets the same text colour
    // in every column.
    m->cellTextColor = [this](const db::RowView& row, int column) { return cxGrid2DBBandedTableView1CustomDrawCell(row, column); };
    QPalette paleta = g->view()->palette();
    paleta.setColor(QPalette::Highlight, kAzulSelecao);
    paleta.setColor(QPalette::HighlightedText, Qt::white);
    g->view()->setPalette(paleta);
    // Each change of current row reapplies the editing rule of the six weighing and shift columns.
    connect(m, &db::QueryModel::currentRowChanged, this, [this](int) { cxGrid2DBBandedTableView1FocusedRecordChanged(); });
    ui::connect(g, &ui::GridView::rowDoubleClicked, this, [this](int) { cxGrid2DBBandedTableView1DblClick(); });
    g->setReadOnly(false);
    // Run once now, so the rule matches the row that is current when the tab is built, before any
    // change is signalled.
    cxGrid2DBBandedTableView1FocusedRecordChanged();

    // Created once and reused: each check closes its query, sets new parameters and reopens it.
    Q_VerificaOPAtiva = consulta("Q_VerificaOPAtiva", SQL_VERIFICA_OP_ATIVA);
    Q_BuscaProximoProcesso = consulta("Q_BuscaProximoProcesso", SQL_BUSCA_PROXIMO_PROCESSO);
    Q_BuscaMateriaPrimaProcesso = consulta("Q_BuscaMateriaPrimaProcesso", SQL_BUSCA_MATERIA_PRIMA_PROCESSO);
    Q_BuscaItensProduzir = consulta("Q_BuscaItensProduzir", SQL_BUSCA_ITENS_PRODUZIR);
    Q_VerificaOpDestino = consulta("Q_VerificaOpDestino", SQL_VERIFICA_OP_DESTINO);
    Q_VerificaMateriaPrimaOPDestino = consulta("Q_VerificaMateriaPrimaOPDestino", SQL_VERIFICA_MATERIA_PRIMA_OP_DESTINO);

    // Looked up through texto; the %n markers are filled with QString::arg by the checks that show
    // them.
    tr->string(QStringLiteral("IndNaoLiberada"),
               {"Atenção! Não foi possível ativar, essa Ordem de Produção ainda não foi liberada!",
                "¡Atención! No fue posible activar, ¡esta Orden de Producción aún no fue liberada!",
                "Attention! It could not be activated: this Production Order has not been released yet!"});
    tr->string(QStringLiteral("IndNaoSelecionada"),
               {"Atenção! Está OP não esta selecionada. Por favor, verifique!",
                "¡Atención! Esta OP no está seleccionada. ¡Por favor, verifique!",
                "Attention! This P.O. is not selected. Please check!"});
    tr->string(QStringLiteral("IndDesativarEntrada"),
               {"Atenção! Somente é possivel desativar a Entrada da Produção das OPs que estejam Ativas!",
                "¡Atención! ¡Solo es posible desactivar la Entrada de la Producción de las OPs que estén Activas!",
                "Attention! The Production Entry can only be deactivated for active P.O.s!"});
    tr->string(QStringLiteral("IndAtivarEntrada"),
               {"Atenção! Somente é possivel ativar a Entrada da Produção das OPs que estejam Programadas ou Desativadas!",
                "¡Atención! ¡Solo es posible activar la Entrada de la Producción de las OPs que estén Programadas o "
                "Desactivadas!",
                "Attention! The Production Entry can only be activated for scheduled or deactivated P.O.s!"});
    tr->string(QStringLiteral("IndDesativarSaida"),
               {"Atenção! Somente é possivel desativar a Saída da Produção das OPs que estejam Ativas!",
                "¡Atención! ¡Solo es posible desactivar la Salida de la Producción de las OPs que estén Activas!",
                "Attention! The Production Exit can only be deactivated for active P.O.s!"});
    tr->string(QStringLiteral("IndAtivarSaida"),
               {"Atenção! Somente é possivel ativar a Saída da Produção das OPs que estejam Programadas ou Desativadas!",
                "¡Atención! ¡Solo es posible activar la Salida de la Producción de las OPs que estén Programadas o "
                "Desactivadas!",
                "Attention! The Production Exit can only be activated for scheduled or deactivated P.O.s!"});
    // Ends in a line break because the entry handler appends the descriptions of the conflicting
    // orders, joined by ",\r".
    tr->string(QStringLiteral("IndOPAtivaMP"),
               {"Operação não Permitida! Existem mais de uma OP Ativa para a Matéria-Prima \r",
                "¡Operación no Permitida! Existe más de una OP Activa para la Materia Prima \r",
                "Operation not Allowed! There is more than one active P.O. for the Raw Material \r"});
    tr->string(QStringLiteral("IndSemOPEntrada"),
               {"Atenção!  Não possui uma O.P ativa de entrada da produção com o processo: %1 com a data de Programação "
                "maior ou igual: %2!",
                "¡Atención!  No tiene una O.P activa de entrada de la producción con el proceso: %1 con la fecha de "
                "Programación mayor o igual: %2!",
                "Attention!  There is no P.O. with an active production entry for the process: %1 scheduled on or after: "
                "%2!"});
    tr->string(QStringLiteral("IndProdutoSemMP"),
               {"Atenção! A Produção de %1 gera consumo automático no processo de %2, não foi localizado este produto "
                "cadastrado como Matéria-Prima!",
                "¡Atención! La Producción de %1 genera consumo automático en el proceso de %2, ¡no se encontró este "
                "producto registrado como Materia Prima!",
                "Attention! The Production of %1 consumes automatically in the process %2: this product was not found "
                "as a Raw Material!"});
    tr->string(QStringLiteral("IndProdutoVariasOP"),
               {"Atenção! A Produção de %1 gera consumo automático no processo de %2, e foram localizados mais de uma "
                "O.P ativa (%3)!",
                "¡Atención! La Producción de %1 genera consumo automático en el proceso de %2, ¡y se encontró más de una "
                "O.P activa (%3)!",
                "Attention! The Production of %1 consumes automatically in the process %2, and more than one active P.O. "
                "was found (%3)!"});
    tr->string(QStringLiteral("IndOPsAbertas"),
               {"Não é possível ativar a OP pois existem OPs não finalizadas: %1.",
                "No es posible activar la OP pues existen OPs no finalizadas: %1.",
                "The P.O. cannot be activated: there are unfinished P.O.s: %1."});
    tr->string(QStringLiteral("IndSemDestino"),
               {"Atenção! É preciso existir OP com Entrada ativada para a Linha de Produção: %1 e Processo: %2 na Data "
                "de Programação: %3!",
                "¡Atención! ¡Debe existir una OP con Entrada activada para la Línea de Producción: %1 y Proceso: %2 en "
                "la Fecha de Programación: %3!",
                "Attention! A P.O. with an active Entry must exist for the Production Line: %1 and Process: %2 on the "
                "Schedule Date: %3!"});
    tr->string(QStringLiteral("IndVariosDestinos"),
               {"Atenção! Existe mais de uma OP com Entrada ativada para a Linha de Produção: %1 e Processo: %2 na Data "
                "de Programação: %3!",
                "¡Atención! ¡Existe más de una OP con Entrada activada para la Línea de Producción: %1 y Proceso: %2 en "
                "la Fecha de Programación: %3!",
                "Attention! There is more than one P.O. with an active Entry for the Production Line: %1 and Process: "
                "%2 on the Schedule Date: %3!"});
    tr->string(QStringLiteral("IndDestinoOutraData"),
               {"Atenção! A OP %1 da Linha de Produção %2 e Processo %3 não está com Data Programação igual a %4",
                "¡Atención! La OP %1 de la Línea de Producción %2 y Proceso %3 no tiene la Fecha de Programación igual "
                "a %4",
                "Attention! P.O. %1 of the Production Line %2 and Process %3 is not scheduled on %4"});
    tr->string(QStringLiteral("IndDestinoSemMP"),
               {"Atenção! O Produto %1 - %2 não está cadastrado como Matéria-Prima na OP %3 da Linha de Produção %4 e "
                "Processo %5",
                "¡Atención! El Producto %1 - %2 no está registrado como Materia Prima en la OP %3 de la Línea de "
                "Producción %4 y Proceso %5",
                "Attention! Product %1 - %2 is not a Raw Material of P.O. %3 of the Production Line %4 and Process %5"});
}

// The query is parented to this object and deleted with it; the SQL is read as UTF-8 because some
// literals in it are accented.
db::Query* TAbaIndustrializados::consulta(const char* nome, const char* sql)
{
    auto* q = new db::Query(this);
    q->setObjectName(QString::fromLatin1(nome));
    q->setSql(QString::fromUtf8(sql));
    return q;
}

// The text registered under `nome` in the constructor, in the translator's current language.
QString TAbaIndustrializados::texto(const char* nome) const
{
    return lista_.siLang_F_EntryGrid5->str(QString::fromLatin1(nome));
}

void TAbaIndustrializados::erro(const QString& mensagem) const
{
    ui::MessageDlg(mensagem, ui::MsgType::Error, ui::Button::Ok);
}

// Keeps only the day part, formatted dd/MM/yyyy; a null value gives an empty string, which then
// leaves a blank where a message expects the date.
QString TAbaIndustrializados::dataTexto(const db::Variant& data) const
{
    return data.isNull() ? QString() : data.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
}

// Caption for one order in CaptionsLiberacao: the undo text when the order is released, the
// release text otherwise.
QString TAbaIndustrializados::CaptionLiberacao(bool liberado) const
{
    return lista_.siLang_F_EntryGrid5->str(liberado ? QStringLiteral("DESFAZER_LIBERACAO") : QStringLiteral("LIBERAR"));
}

// The two lists are parallel: the caption at index i belongs to the order at index i, so they are
// always emptied together.
void TAbaIndustrializados::LimpaSelecao()
{
    lista_.OPsSelecionadas = {};
    lista_.CaptionsLiberacao = {};
}

void TAbaIndustrializados::AtualizaBotaoLiberar()
{
    db::Query* q = lista_.MainTable;
    if (!lista_.OPsSelecionadas.isEmpty()) {
        // The caption follows the first marked order, looked up on its non-mother row; when that
        // order is no longer in MainTable the caption is left as it was.
        const int row = q->findRow(QStringLiteral("ID_TABELA_PCP;TABELA_MAE"),
                                   {db::Variant(lista_.OPsSelecionadas.first()), db::Variant(0)});
        if (row >= 0) lista_.aplicaCaptionLiberar(q->valueAt(row, q->fieldIndex(QStringLiteral("LIBERADO"))).toDouble() != 0);
    } else {
        // With nothing marked the lists are reset and the caption follows the current row, if the
        // table is open and has rows.
        LimpaSelecao();
        if (q->active() && !q->isEmpty())
            lista_.aplicaCaptionLiberar(q->fieldByName(QStringLiteral("LIBERADO")).asFloat() != 0);
    }
    // Enabling follows lista_'s own rule whether or not anything is marked.
    lista_.habilitaComando(lista_.btnLiberarOP, lista_.liberarPermitido());
}

void TAbaIndustrializados::cxGrid2DBBandedTableView1SELECIONADOPropertiesEditValueChanged(const db::Variant& valor)
{
    db::Query* q = lista_.MainTable;
    if (!q->active() || q->isEmpty()) return;
    // A mother order's id names another order: it is never marked.
    if (q->fieldByName(QStringLiteral("TABELA_MAE")).asInteger() != 0) return;
    // Only an exact 1 marks; any other value unmarks.
    const int marca = valor.toDouble() == 1 ? 1 : 0;
    // Posted at once, so the field holds the mark before the lists and the button are updated.
    if (q->state() != db::Query::State::Edit) q->edit();
    q->fieldByName(QStringLiteral("SELECIONADO")).setAsInteger(marca);
    q->post();
    const qint64 id = q->fieldByName(QStringLiteral("ID_TABELA_PCP")).asInteger();
    if (marca == 1) {
        lista_.OPsSelecionadas.append(id);
        lista_.CaptionsLiberacao.append(CaptionLiberacao(q->fieldByName(QStringLiteral("LIBERADO")).asFloat() != 0));
    } else {
        // Unmarking removes the order's first entry and the caption at the same index, keeping
        // both lists aligned; an order missing from the list changes neither.
        const qsizetype at = lista_.OPsSelecionadas.indexOf(id);
        if (at >= 0) {
            lista_.OPsSelecionadas.removeAt(at);
            if (at < lista_.CaptionsLiberacao.size()) lista_.CaptionsLiberacao.removeAt(at);
        }
    }
    // Reruns lista_'s after-scroll handling as for a row change, then refreshes the release button
    // from the updated lists.
    cxGrid2DBBandedTableView1EditValueChanged();
    AtualizaBotaoLiberar();
}

// valor 1 marks and 0 unmarks every non-mother row of MainTable; marking rebuilds the marked-order
// lists in the grid's display order, and unmarking empties them only once the loop has finished.
void TAbaIndustrializados::SelecionarOP(int valor)
{
    db::Query* q = lista_.MainTable;
    if (!q->active()) return;
    if (valor == 1) LimpaSelecao();
    lista_.cxGrid2DBBandedTableView1->expandAll();
    const int fSel = q->fieldIndex(QStringLiteral("SELECIONADO"));
    const int fMae = q->fieldIndex(QStringLiteral("TABELA_MAE"));
    const int fId = q->fieldIndex(QStringLiteral("ID_TABELA_PCP"));
    const int fLib = q->fieldIndex(QStringLiteral("LIBERADO"));
    // The current row and the edit state are saved because the loop moves the cursor; the user is
    // put back on the same record, and back into edit mode if they were editing.
    const int volta = q->currentRow();
    const bool emEdicao = q->state() == db::Query::State::Edit;
    // Controls stay disabled while the cursor moves and are re-enabled on both the normal and the
    // exception path.
    q->disableControls();
    try {
        // The row in edit goes first (its mark, nothing of the order is written). A mother
        // order's row is no order: nothing of it is edited here, and its post would be checked
        // as an order's and refused.
        if (q->state() == db::Query::State::Edit) {
            if (q->valueAt(q->currentRow(), fMae).toInt() != 0) q->cancel();
            else q->post();
        }
        // The rows in the grid's display order: group by group, level by level.
        const std::vector<int> linhas = lista_.cxGrid2DBBandedTableView1->rowsInDisplayOrder();
        qint64 anterior = 0;
        for (const int r : linhas) {
            if (q->valueAt(r, fMae).toInt() != 0) continue;
            const qint64 id = q->valueAt(r, fId).toInt();
            // Adjacent rows of one order add it only once: ids 5, 5, 8 in display order give the
            // lists [5, 8]. A mother row in between does not reset `anterior`, because it is
            // skipped before the assignment.
            if (valor == 1 && id != anterior) {
                lista_.OPsSelecionadas.append(id);
                lista_.CaptionsLiberacao.append(CaptionLiberacao(q->valueAt(r, fLib).toDouble() != 0));
            }
            anterior = id;
            // A row that already holds the wanted mark is not rewritten, but its order has still
            // been listed above.
            if (q->valueAt(r, fSel).toInt() == valor) continue;
            // setRecNo counts from 1, while r is a 0-based row.
            q->setRecNo(r + 1);
            q->edit();
            q->fieldByName(QStringLiteral("SELECIONADO")).setAsInteger(valor);
            q->post();
        }
    } catch (...) {
        // On failure the same clean-up runs without restoring edit mode, and the exception is
        // passed on.
        if (valor == 0) LimpaSelecao();
        if (volta >= 0 && volta < q->rowCount()) q->setRecNo(volta + 1);
        q->enableControls();
        AtualizaBotaoLiberar();
        throw;
    }
    if (valor == 0) LimpaSelecao();
    if (volta >= 0 && volta < q->rowCount()) q->setRecNo(volta + 1);
    if (emEdicao && !q->isEmpty()) q->edit();
    q->enableControls();
    AtualizaBotaoLiberar();
}

void TAbaIndustrializados::b_SelecionarTodosClick()
{
    SelecionarOP(1);
}

void TAbaIndustrializados::b_DesmarcarTodosClick()
{
    SelecionarOP(0);
}

// --- weighing and shift boxes --------------------------------------------------------------------

std::vector<TAbaIndustrializados::Linha> TAbaIndustrializados::marcadas(bool abertas) const
{
    // Marked non-mother rows in MainTable's row order, not in display order; with `abertas` set,
    // rows that have a DATA_ENCERRAMENTO are left out. An order that sits on several such rows is
    // returned once for each row.
    db::Query* q = lista_.MainTable;
    const int fSel = q->fieldIndex(QStringLiteral("SELECIONADO"));
    const int fMae = q->fieldIndex(QStringLiteral("TABELA_MAE"));
    const int fId = q->fieldIndex(QStringLiteral("ID_TABELA_PCP"));
    const int fEnc = q->fieldIndex(QStringLiteral("DATA_ENCERRAMENTO"));
    std::vector<Linha> linhas;
    for (int r = 0; r < q->rowCount(); ++r) {
        if (q->valueAt(r, fSel).toInt() != 1 || q->valueAt(r, fMae).toInt() != 0) continue;
        if (abertas && !q->valueAt(r, fEnc).isNullOrEmpty()) continue;
        linhas.push_back({q->valueAt(r, fId).toInt(), r});
    }
    return linhas;
}

void TAbaIndustrializados::reabre(qint64 id)
{
    db::Query* q = lista_.MainTable;
    // A pending edit or insert is dropped rather than posted, so the reload shows only what is
    // stored.
    if (q->state() == db::Query::State::Edit || q->state() == db::Query::State::Insert) q->cancel();
    while (q->controlsDisabled()) q->enableControls();
    // disableControls calls nest, so the loop above keeps enabling until none are left, before
    // lista_ reloads the list with `id`.
    lista_.reabreLista(id);
    lista_.cxGrid2DBBandedTableView1->expandAll();
}

// Checks shared by the entry and exit boxes. On a refusal it shows the message, reloads the list
// so the clicked box shows its stored value again, and returns false.
bool TAbaIndustrializados::portoes(const QString& campo, int novo, const QString& msgDesativar, const QString& msgAtivar)
{
    db::Query* q = lista_.MainTable;
    const qint64 id = q->fieldByName(QStringLiteral("ID_TABELA_PCP")).asInteger();
    // 2-3.
    if (q->fieldByName(QStringLiteral("LIBERADO")).asInteger() == 0) {
        erro(texto("IndNaoLiberada"));
        reabre(id);
        return false;
    }
    if (q->fieldByName(QStringLiteral("SELECIONADO")).asInteger() != 1) {
        erro(texto("IndNaoSelecionada"));
        reabre(id);
        return false;
    }
    // 4-5. The marked orders are all in the clicked order's situation and stored state.
    const int gravado = q->database()
                            .scalar(QString::fromUtf8(campo == QLatin1String("ATIVA_ENTRADA") ? SQL_ATIVA_ENTRADA_GRAVADA
                                                                                               : SQL_ATIVA_SAIDA_GRAVADA),
                                    {{QStringLiteral("ID_TABELA_PCP"), id}})
                            .toInt();
    const QString situacao = q->fieldByName(QStringLiteral("SITUACAO_TABELA_PCP")).asString();
    const int fSit = q->fieldIndex(QStringLiteral("SITUACAO_TABELA_PCP"));
    const int fCampo = q->fieldIndex(campo);
    // j counts marked orders, closed ones included, whose situation differs from the clicked
    // order's; k counts the other marked orders whose box, as the list shows it, differs from the
    // clicked order's stored value. Example: the clicked order has 0 stored and another marked
    // order shows 1, so k = 1 and the click is refused.
    int j = 0, k = 0;
    for (const Linha& l : marcadas(false)) {
        if (q->valueAt(l.row, fSit).toString() != situacao) ++j;
        if (l.id != id && q->valueAt(l.row, fCampo).toInt() != gravado) ++k;
    }
    if (j > 0 || k > 0) {
        // novo 0 picks the deactivate message and 1 the activate message.
        erro(novo != 1 ? msgDesativar : msgAtivar);
        reabre(id);
        return false;
    }
    return true;
}

void TAbaIndustrializados::cxGrid2DBBandedTableView1Column6PropertiesEditValueChanged(const db::Variant& valor)
{
    db::Query* q = lista_.MainTable;
    // Mother rows and closed orders are ignored, matching the read-only rule of
    // cxGrid2DBBandedTableView1FocusedRecordChanged.
    if (!q->active() || q->isEmpty() || q->fieldByName(QStringLiteral("TABELA_MAE")).asInteger() != 0) return;
    if (!q->fieldByName(QStringLiteral("DATA_ENCERRAMENTO")).value().isNullOrEmpty()) return;
    const qint64 id = q->fieldByName(QStringLiteral("ID_TABELA_PCP")).asInteger();
    // Only an exact 1 switches the entry on; any other value switches it off.
    const int novo = valor.toDouble() == 1 ? 1 : 0;
    if (!portoes(QStringLiteral("ATIVA_ENTRADA"), novo, texto("IndDesativarEntrada"), texto("IndAtivarEntrada"))) return;

    TLiberacaoAtivacao* ativacao = lista_.LiberacaoAtivacao;
    db::Query* controle = ativacao->Q_ControleProducao;
    // Every exit below goes through reabre, which re-enables controls however many times they were
    // disabled.
    q->disableControls();
    try {
        QString motivo;
        bool recusado = false;
        for (const Linha& l : marcadas(true)) {
            // Loads the order into Q_ControleProducao, whose current row the branches below read
            // before the order is switched.
            ativacao->AbreControleProducao(l.id);
            if (controle->isEmpty()) continue;
            const QString entrada = controle->fieldByName(QStringLiteral("SITUACAO_ENTRADA")).asString();
            const QString saida = controle->fieldByName(QStringLiteral("SITUACAO_SAIDA")).asString();
            // An entry in state A is not switched from here.
            if (entrada == QLatin1String("A")) continue;
            // Another station may have switched it since the list was read: an order already in
            // the state clicked for stays as it is.
            if ((novo == 1) == (entrada == QLatin1String("I"))) continue;
            // Once the reason dialog is cancelled no further order is switched, though the loop
            // still runs to the end.
            if (recusado) continue;
            // Switching a running entry off while the exit is not running asks for a reason while
            // none has been given yet; a reason given once serves every later order of the run.
            if (entrada == QLatin1String("I") && saida != QLatin1String("I") && motivo.isEmpty()) {
                TF_ControleProducaoMotivo dialogo(&lista_);
                dialogo.showModal();
                motivo = dialogo.Confirma ? dialogo.ComboBox1->currentText() : QString();
                lista_.AceitaMotivo = dialogo.Confirma;
                recusado = !dialogo.Confirma;
            } else {
                // Switching on is refused when another running order of the line, scheduled on the
                // same day, takes a raw material that this order takes too.
                if (entrada != QLatin1String("I")) {
                    Q_VerificaOPAtiva->close();
                    Q_VerificaOPAtiva->paramByName(QStringLiteral("id_linha_producao"))
                        .setValue(lista_.Q_Empresa->fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).value());
                    Q_VerificaOPAtiva->paramByName(QStringLiteral("id_tabela_pcp")).setValue(l.id);
                    Q_VerificaOPAtiva->paramByName(QStringLiteral("data"))
                        .setValue(controle->fieldByName(QStringLiteral("DATA_PROGRAMACAO")).value());
                    Q_VerificaOPAtiva->open();
                    // QTDE is the row count repeated on every row, so any row at all means a
                    // conflict.
                    if (!Q_VerificaOPAtiva->isEmpty() && Q_VerificaOPAtiva->fieldByName(QStringLiteral("QTDE")).asInteger() > 0) {
                        QStringList ops;
                        for (int r = 0; r < Q_VerificaOPAtiva->rowCount(); ++r)
                            ops << Q_VerificaOPAtiva->valueAt(r, Q_VerificaOPAtiva->fieldIndex(QStringLiteral("DESCRICAO"))).toString();
                        ui::MessageDlg(texto("IndOPAtivaMP") + ops.join(QStringLiteral(",\r")), ui::MsgType::Warning,
                                       ui::Button::Ok);
                        // The orders switched so far stay switched; the list shows what is stored.
                        reabre(id);
                        return;
                    }
                }
                lista_.AceitaMotivo = true;
            }
            // The order is switched only when the reason was accepted and no refusal happened
            // earlier in this run.
            if (lista_.AceitaMotivo && !recusado) ativacao->AtivaDesativaEntrada(novo, motivo);
        }
    } catch (const ui::Abort&) {
        // Refused after its message: the list shows what is stored.
        reabre(id);
        return;
    } catch (...) {
        reabre(id);
        throw;
    }
    // The list is also reloaded after a normal run, so the boxes show the stored states.
    reabre(id);
}

// True when the exit may be activated as far as the next step of the line is concerned. Nothing is
// checked when the order has no process, or when the next step's PESAGEM_ENTRADA is not A.
// Otherwise each product the order makes in its process must be a raw material of exactly one
// running-entry order of the next process scheduled on or after this order's date; each failing
// product shows its own message before false is returned.
bool TAbaIndustrializados::verificaProximoProcesso(qint64 id)
{
    TLiberacaoAtivacao* ativacao = lista_.LiberacaoAtivacao;
    db::Query* controle = ativacao->Q_ControleProducao;
    ativacao->AbreControleProducao(id);
    if (controle->isEmpty() || controle->fieldByName(QStringLiteral("ID_PROCESSO")).asFloat() <= 0) return true;
    const db::Variant linha = lista_.Q_Empresa->fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).value();
    const db::Variant processo = controle->fieldByName(QStringLiteral("ID_PROCESSO")).value();
    const db::Variant data = controle->fieldByName(QStringLiteral("DATA_PROGRAMACAO")).value();
    Q_BuscaProximoProcesso->close();
    Q_BuscaProximoProcesso->paramByName(QStringLiteral("ID_LINHA_PRODUCAO")).setValue(linha);
    Q_BuscaProximoProcesso->paramByName(QStringLiteral("ID_PROCESSO")).setValue(processo);
    Q_BuscaProximoProcesso->open();
    if (Q_BuscaProximoProcesso->isEmpty()
        || Q_BuscaProximoProcesso->fieldByName(QStringLiteral("PESAGEM_ENTRADA")).asString() != QLatin1String("A"))
        return true;
    const db::Variant proximo = Q_BuscaProximoProcesso->fieldByName(QStringLiteral("ID_PROCESSO")).value();
    const QString descricao = Q_BuscaProximoProcesso->fieldByName(QStringLiteral("DESCRICAO")).asString();
    auto abreMateriaPrima = [&](const db::Variant& produto) {
        Q_BuscaMateriaPrimaProcesso->close();
        Q_BuscaMateriaPrimaProcesso->paramByName(QStringLiteral("ID_PROCESSO")).setValue(proximo);
        Q_BuscaMateriaPrimaProcesso->paramByName(QStringLiteral("ID_LINHA_PRODUCAO")).setValue(linha);
        Q_BuscaMateriaPrimaProcesso->paramByName(QStringLiteral("DATA_PROGRAMACAO")).setValue(data);
        Q_BuscaMateriaPrimaProcesso->paramByName(QStringLiteral("SEQUENCIAL_PRODUTO")).setValue(produto);
        Q_BuscaMateriaPrimaProcesso->open();
    };
    // Product 0 matches any product, so this first asks whether the next process has any
    // running-entry order at all.
    abreMateriaPrima(db::Variant(0));
    if (Q_BuscaMateriaPrimaProcesso->isEmpty()) {
        erro(texto("IndSemOPEntrada").arg(descricao, dataTexto(data)));
        return false;
    }
    bool ok = true;
    Q_BuscaItensProduzir->close();
    Q_BuscaItensProduzir->paramByName(QStringLiteral("ID_TABELA_PCP")).setValue(id);
    Q_BuscaItensProduzir->paramByName(QStringLiteral("ID_PROCESSO")).setValue(processo);
    Q_BuscaItensProduzir->open();
    const int fProd = Q_BuscaItensProduzir->fieldIndex(QStringLiteral("SEQUENCIAL_PRODUTO"));
    const int fDesc = Q_BuscaItensProduzir->fieldIndex(QStringLiteral("DESCRICAO_PRODUTO"));
    for (int r = 0; r < Q_BuscaItensProduzir->rowCount(); ++r) {
        const QString produto = Q_BuscaItensProduzir->valueAt(r, fDesc).toString();
        abreMateriaPrima(Q_BuscaItensProduzir->valueAt(r, fProd));
        if (Q_BuscaMateriaPrimaProcesso->isEmpty()) {
            erro(texto("IndProdutoSemMP").arg(produto, descricao));
            ok = false;
        } else if (Q_BuscaMateriaPrimaProcesso->fieldByName(QStringLiteral("QTDE_OP")).asInteger() > 1) {
            erro(texto("IndProdutoVariasOP")
                     .arg(produto, descricao, Q_BuscaMateriaPrimaProcesso->fieldByName(QStringLiteral("DESCRICAO_OPS")).asString()));
            ok = false;
        }
    }
    return ok;
}

// Finds the destination order that this order's automatically consumed items feed, then links the
// items to it. The date comes from Q_ControleProducao, which must already hold order `id`. Every
// refusal shows its message and throws ui::Abort, which unwinds through the caller's transaction.
void TAbaIndustrializados::verificaVinculaDestino(qint64 id)
{
    db::Query* controle = lista_.LiberacaoAtivacao->Q_ControleProducao;
    const db::Variant data = controle->fieldByName(QStringLiteral("DATA_PROGRAMACAO")).value();
    const QString dia = dataTexto(data);
    Q_VerificaOpDestino->close();
    Q_VerificaOpDestino->paramByName(QStringLiteral("ID_TABELA_PCP")).setValue(id);
    Q_VerificaOpDestino->paramByName(QStringLiteral("CODIGO_EMPRESA"))
        .setValue(lista_.Q_Empresa->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value());
    Q_VerificaOpDestino->open();
    db::Query* d = Q_VerificaOpDestino;
    const QString descLinha = d->isEmpty() ? QString() : d->fieldByName(QStringLiteral("DESC_LINHA_PROD_DESTINO")).asString();
    const QString descProcesso = d->isEmpty() ? QString() : d->fieldByName(QStringLiteral("DESC_PROCESSO_DESTINO")).asString();
    auto falha = [&](const QString& mensagem) {
        erro(mensagem);
        throw ui::Abort();
    };
    const QString semDestino = texto("IndSemDestino").arg(descLinha, descProcesso, dia);
    const int fData = d->fieldIndex(QStringLiteral("DATA_PROGRAMACAO"));
    int achada = -1;
    for (int r = 0; r < d->rowCount() && achada < 0; ++r)
        if (!d->valueAt(r, fData).isNull() && d->valueAt(r, fData).toDateTime().date() == data.toDateTime().date()) achada = r;
    if (achada >= 0) {
        const qint64 ativas = d->valueAt(achada, d->fieldIndex(QStringLiteral("QTDE_OP_ATIVA"))).toInt();
        if (ativas < 1) falha(semDestino);
        if (ativas > 1) falha(texto("IndVariosDestinos").arg(descLinha, descProcesso, dia));
    }
    // With no row on the order's day the first row is used; it then fails either here, for having
    // no order or being F, or at the date check below, so only a row of the same day gets through.
    const int r = achada >= 0 ? achada : 0;
    if (d->isEmpty() || d->valueAt(r, d->fieldIndex(QStringLiteral("ID_TABELA_PCP"))).isNull()
        || d->valueAt(r, d->fieldIndex(QStringLiteral("SITUACAO_ENTRADA"))).toString() == QLatin1String("F"))
        falha(semDestino);
    const qint64 destino = d->valueAt(r, d->fieldIndex(QStringLiteral("ID_TABELA_PCP"))).toInt();
    const QString textoDestino = QString::number(destino);
    if (d->valueAt(r, fData).toDateTime().date() != data.toDateTime().date())
        falha(texto("IndDestinoOutraData").arg(textoDestino, descLinha, descProcesso, dia));
    // Any automatically consumed product that the destination order does not take as raw material
    // refuses the link; the message names the first one by product code.
    Q_VerificaMateriaPrimaOPDestino->close();
    Q_VerificaMateriaPrimaOPDestino->paramByName(QStringLiteral("ID_TABELA_PCP")).setValue(id);
    Q_VerificaMateriaPrimaOPDestino->paramByName(QStringLiteral("ID_TABELA_PCP_DESTINO")).setValue(destino);
    Q_VerificaMateriaPrimaOPDestino->open();
    if (!Q_VerificaMateriaPrimaOPDestino->isEmpty())
        falha(texto("IndDestinoSemMP")
                  .arg(Q_VerificaMateriaPrimaOPDestino->fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString(),
                       Q_VerificaMateriaPrimaOPDestino->fieldByName(QStringLiteral("DESCRICAO_PRODUTO")).asString(),
                       textoDestino, descLinha, descProcesso));
    // Runs on the same database object as the caller's open transaction, so it is undone when the
    // exit switch that follows fails.
    lista_.MainTable->database().exec(QString::fromUtf8(SQL_VINCULA_DESTINO),
                                      {{QStringLiteral("ID_TABELA_PCP_ORIGEM"), id},
                                       {QStringLiteral("ID_TABELA_PCP_DESTINO"), destino}});
}

void TAbaIndustrializados::cxGrid2DBBandedTableView1Column7PropertiesEditValueChanged(const db::Variant& valor)
{
    db::Query* q = lista_.MainTable;
    if (!q->active() || q->isEmpty() || q->fieldByName(QStringLiteral("TABELA_MAE")).asInteger() != 0) return;
    if (!q->fieldByName(QStringLiteral("DATA_ENCERRAMENTO")).value().isNullOrEmpty()) return;
    const qint64 id = q->fieldByName(QStringLiteral("ID_TABELA_PCP")).asInteger();
    const int novo = valor.toDouble() == 1 ? 1 : 0;
    if (!portoes(QStringLiteral("ATIVA_SAIDA"), novo, texto("IndDesativarSaida"), texto("IndAtivarSaida"))) return;

    TLiberacaoAtivacao* ativacao = lista_.LiberacaoAtivacao;
    db::Query* controle = ativacao->Q_ControleProducao;
    db::Database& base = q->database();
    // The line is read once, for the unfinished-order check of every order in the loop.
    const db::Variant linha = lista_.Q_Empresa->fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).value();
    q->disableControls();
    try {
        // 2. The next step must be ready to take what these orders produce.
        if (novo == 1)
            for (const Linha& l : marcadas(true))
                if (!verificaProximoProcesso(l.id)) throw ui::Abort();
        // 3.
        QString motivo;
        bool recusado = false;
        // Reset before the loop; each order sets it again before it can be switched.
        lista_.AceitaMotivo = false;
        for (const Linha& l : marcadas(true)) {
            ativacao->AbreControleProducao(l.id);
            if (controle->isEmpty()) continue;
            const QString entrada = controle->fieldByName(QStringLiteral("SITUACAO_ENTRADA")).asString();
            const QString saida = controle->fieldByName(QStringLiteral("SITUACAO_SAIDA")).asString();
            // An exit in state A is not switched from here.
            if (saida == QLatin1String("A")) continue;
            // Already in the state clicked for (switched by another station): left alone.
            if ((novo == 1) == (saida == QLatin1String("I"))) continue;
            // Reached only when switching on, since F is not I. The order is refused while
            // OP_ABERTAS returns unfinished orders; this check runs even after a refused reason,
            // and a refusal here ends the whole run.
            if (saida == QLatin1String("F")) {
                const QString abertas = base.scalar(QString::fromUtf8(SQL_OP_ABERTAS),
                                                    {{QStringLiteral("ID_TABELA_PCP"), l.id},
                                                     {QStringLiteral("ID_LINHA_PRODUCAO"), linha}})
                                            .toString();
                if (!abertas.isEmpty()) {
                    erro(texto("IndOPsAbertas").arg(abertas));
                    throw ui::Abort();
                }
            }
            if (recusado) continue;
            // A reason is asked only for switching a running exit off while the entry is not
            // running, and only while none has been given yet.
            if (saida != QLatin1String("I") || entrada == QLatin1String("I") || !motivo.isEmpty()) {
                lista_.AceitaMotivo = true;
            } else {
                TF_ControleProducaoMotivo dialogo(&lista_);
                dialogo.showModal();
                motivo = dialogo.Confirma ? dialogo.ComboBox1->currentText() : QString();
                lista_.AceitaMotivo = dialogo.Confirma;
                recusado = !dialogo.Confirma;
            }
            if (!lista_.AceitaMotivo || recusado) continue;
            // One transaction per order: the link to the destination and the toggle.
            base.startTransaction();
            try {
                // The destination link is made only when switching on from F an order marked to
                // generate automatic consumption at its destination.
                if (saida == QLatin1String("F")
                    && controle->fieldByName(QStringLiteral("GERA_CONSUMO_AUTO_OP_DESTINO")).asInteger() == 1)
                    verificaVinculaDestino(l.id);
                ativacao->AtivaDesativaSaida(novo, motivo);
                base.commit();
            } catch (...) {
                // A failed rollback is swallowed so that the original exception reaches the outer
                // handlers.
                if (base.inTransaction()) {
                    try {
                        base.rollback();
                    } catch (...) {
                    }
                }
                throw;
            }
        }
    } catch (const ui::Abort&) {
        // Refused after its message: the list shows what is stored.
        reabre(id);
        return;
    } catch (...) {
        reabre(id);
        throw;
    }
    reabre(id);
}

void TAbaIndustrializados::TurnoPropertiesEditValueChanged(int turno, const db::Variant& valor)
{
    db::Query* q = lista_.MainTable;
    if (!q->active() || q->isEmpty() || q->fieldByName(QStringLiteral("TABELA_MAE")).asInteger() != 0) return;
    if (!q->fieldByName(QStringLiteral("DATA_ENCERRAMENTO")).value().isNullOrEmpty()) return;
    const qint64 id = q->fieldByName(QStringLiteral("ID_TABELA_PCP")).asInteger();
    // Only an exact 1 ticks the shift.
    const int v = valor.toDouble() == 1 ? 1 : 0;
    const QString coluna = QStringLiteral("TURNO%1").arg(turno);
    // The clicked box of an unmarked row keeps its stored value: nothing was written for it.
    const std::vector<Linha> linhas = marcadas(true);
    if (linhas.empty()) return;
    TF_ProgramacaoOrdemProducaoDetalhe* editor = lista_.F_ProgramacaoOrdemProducaoDetalhe;
    db::Database& base = q->database();
    const bool emEdicao = q->state() == db::Query::State::Edit;
    q->disableControls();
    try {
        // A pending edit is posted before the transaction starts, so it is not part of it.
        if (q->state() == db::Query::State::Edit) q->post();
        // All open marked orders take the shift value in one transaction; a row that already holds
        // v is not rewritten, but AtualizaTurnoItens still runs for it.
        base.startTransaction();
        for (const Linha& l : linhas) {
            q->setRecNo(l.row + 1);
            if (q->fieldByName(coluna).asInteger() != v) {
                q->edit();
                q->fieldByName(coluna).setAsInteger(v);
                q->post();
            }
            // Called once per marked row, passing the order id as a double.
            editor->AtualizaTurnoItens(coluna, v, double(l.id));
        }
        base.commit();
    } catch (...) {
        if (base.inTransaction()) {
            try {
                base.rollback();
            } catch (...) {
            }
        }
        // What the list holds may not be what is stored any more.
        reabre(id);
        throw;
    }
    // The cursor returns to the clicked order's non-mother row, since the loop left it on the last
    // marked row; on success the list is not reloaded.
    q->locate(QStringLiteral("ID_TABELA_PCP;TABELA_MAE"), {db::Variant(id), db::Variant(0)});
    if (emEdicao && !q->isEmpty()) q->edit();
    q->enableControls();
    lista_.cxGrid2DBBandedTableView1->expandAll();
}

// Text colour of a row: kLaranja for mother rows, kCinza for orders whose LIBERADO is 0, and
// otherwise an invalid QColor, which is also returned for a null TABELA_MAE; a null LIBERADO is
// not greyed.
QColor TAbaIndustrializados::cxGrid2DBBandedTableView1CustomDrawCell(const db::RowView& row, int) const
{
    const db::Variant mae = row.value(QStringLiteral("TABELA_MAE"));
    if (mae.isNull()) return {};
    if (mae.toInt() != 0) return kLaranja;
    const db::Variant liberado = row.value(QStringLiteral("LIBERADO"));
    if (!liberado.isNull() && liberado.toInt() == 0) return kCinza;
    return {};
}

void TAbaIndustrializados::cxGrid2DBBandedTableView1FocusedRecordChanged()
{
    db::Query* q = lista_.MainTable;
    // The six weighing and shift columns are editable only when MainTable is open, has rows and
    // the current row is an open, non-mother order; the mark column is not touched here.
    const bool editavel = q->active() && !q->isEmpty()
                          && q->fieldByName(QStringLiteral("DATA_ENCERRAMENTO")).value().isNullOrEmpty()
                          && q->fieldByName(QStringLiteral("TABELA_MAE")).asInteger() == 0;
    db::QueryModel* m = lista_.cxGrid2DBBandedTableView1->model();
    for (const char* campo : {"ATIVA_ENTRADA", "ATIVA_SAIDA", "TURNO1", "TURNO2", "TURNO3", "TURNO4"})
        m->setColumnReadOnly(m->columnOfField(QString::fromLatin1(campo)), !editavel);
}

void TAbaIndustrializados::cxGrid2DBBandedTableView1DblClick()
{
    // A double-click runs the edit button's action, but only while that button is enabled.
    if (lista_.B_Altera->isEnabled()) lista_.B_Altera->click();
}

void TAbaIndustrializados::cxGrid2DBBandedTableView1EditValueChanged()
{
    // Every mark change reruns lista_'s after-scroll handling for MainTable.
    lista_.MainTableAfterScroll();
}

} // namespace pcp
