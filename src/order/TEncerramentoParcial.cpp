#include "order/TEncerramentoParcial.h"

#include "data/app_error.h"
#include "data/utilities.h"
#include "dialogs/TF_ConsumoInsumosOrdemProducao.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheEncerramento.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheEncerrar.h"
#include "order/TAbaBeneficiamentoExterno.h"
#include "order/TAbaInsumos.h"
#include "order/TAbaItensProduzir.h"
#include "order/TAbaMateriaPrima.h"
#include "order/TAbaOutrosInsumosConjunto.h"
#include "order/TF_ProgramacaoOrdemProducaoDetalhe.h"
#include "platform/db/field.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"
#include "scheduling/TFechamentoOrdens.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"

#include <QAbstractButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <cmath>

namespace pcp {

namespace {

using State = db::Query::State;

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

const char* const SQL_ENCERRAMENTO = R"SQL(/*PRG# 7174*/
SELECT E.ID_TABELA_PCP_ENCERRAMENTO, E.ID_TABELA_PCP, E.DATA_ENCERRAMENTO, E.USUARIO_ENCERRAMENTO,
       E.DATA_FECHAMENTO, E.USUARIO_FECHAMENTO, E.DATA_FINALIZACAO_CONSUMO, E.USUARIO_FINALIZACAO_CONSUMO,
       E.TIPO_ENCERRAMENTO,
       CAST(CASE WHEN E.TIPO_ENCERRAMENTO = 'E' THEN 'Em Elaboração' ELSE 'Finalizada' END AS VARCHAR(20)) AS SITUACAO
  FROM OLVEN_PCP.TABELA_PCP_ENCERRAMENTO E
 WHERE E.ID_TABELA_PCP = :id_tabela_pcp
 ORDER BY E.ID_TABELA_PCP_ENCERRAMENTO DESC)SQL";

const char* const SQL_ENCERRAMENTO_INSERT = R"SQL(/*PRG# 7174*/
INSERT INTO OLVEN_PCP.TABELA_PCP_ENCERRAMENTO (ID_TABELA_PCP_ENCERRAMENTO, ID_TABELA_PCP, DATA_ENCERRAMENTO,
       USUARIO_ENCERRAMENTO, DATA_FECHAMENTO, USUARIO_FECHAMENTO, DATA_FINALIZACAO_CONSUMO,
       USUARIO_FINALIZACAO_CONSUMO, TIPO_ENCERRAMENTO)
VALUES (:ID_TABELA_PCP_ENCERRAMENTO, :ID_TABELA_PCP, :DATA_ENCERRAMENTO, :USUARIO_ENCERRAMENTO, :DATA_FECHAMENTO,
        :USUARIO_FECHAMENTO, :DATA_FINALIZACAO_CONSUMO, :USUARIO_FINALIZACAO_CONSUMO, :TIPO_ENCERRAMENTO))SQL";

const char* const SQL_ENCERRAMENTO_DELETE = R"SQL(/*PRG# 7174*/
DELETE FROM OLVEN_PCP.TABELA_PCP_ENCERRAMENTO WHERE ID_TABELA_PCP_ENCERRAMENTO = :OLD_ID_TABELA_PCP_ENCERRAMENTO)SQL";

// The closing choices of the inputs tabs: every closing record, and 0 for all of them.
const char* const SQL_TABELA_PCP_ENCERRAMENTO = R"SQL(/*PRG# 7174*/
SELECT X.* FROM (
SELECT CAST('<Todos>' AS VARCHAR(60)) AS DESCRICAO, CAST(NULL AS TIMESTAMP(0)) AS DATA_ENCERRAMENTO,
       CAST(0 AS NUMERIC) AS ID_TABELA_PCP_ENCERRAMENTO
UNION ALL
SELECT CAST(CONCAT(TO_CHAR(E.DATA_ENCERRAMENTO, 'DD/MM/YYYY'), ' - ',
                   CASE WHEN E.TIPO_ENCERRAMENTO = 'F' THEN 'Produção Finalizada' ELSE 'Produção em Elaboração' END)
            AS VARCHAR(60)),
       E.DATA_ENCERRAMENTO, E.ID_TABELA_PCP_ENCERRAMENTO
  FROM OLVEN_PCP.TABELA_PCP_ENCERRAMENTO E
 WHERE E.ID_TABELA_PCP = :id_tabela_pcp) X
 ORDER BY X.ID_TABELA_PCP_ENCERRAMENTO)SQL";

const char* const SQL_VALIDA_ENCERRAMENTO = R"SQL(/*PRG# 7174*/
SELECT 1 FROM OLVEN_PCP.TABELA_PCP_ENCERRAMENTO
 WHERE ID_TABELA_PCP = :id_tabela_pcp
   AND DATA_ENCERRAMENTO BETWEEN :data_inicial AND :data_final
 LIMIT 1)SQL";

const char* const SQL_VALIDA_PRODUCAO = R"SQL(/*PRG# 7174*/
SELECT 1 FROM OLVEN_PCP.LOTE_ENTRADA WHERE ID_TABELA_PCP = :id_tabela_pcp LIMIT 1)SQL";

const char* const SQL_VALIDA_ENTRADA_PRODUCAO = R"SQL(/*PRG# 7174*/
SELECT 1
  FROM OLVEN_PCP.ORDEM_PRODUCAO OP
  JOIN OLVEN_PEC.PESAGEM_DESOSSA PD ON PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO
 WHERE OP.ID_TABELA_PCP = :id_tabela_pcp
   AND DATE_TRUNC('day', PD.DATA_MOVIMENTO) > DATE_TRUNC('day', CAST(:p_data AS TIMESTAMP))
 LIMIT 1)SQL";

const char* const SQL_ULTIMO_HISTORICO = R"SQL(/*PRG# 7174*/
SELECT SITUACAO FROM OLVEN_PCP.HISTORICO_HORAS_TABELA_PCP
 WHERE ID_TABELA_PCP = :id_tabela_pcp AND SITUACAO IN ('E', 'S')
 ORDER BY ID_HISTORICO_HORAS_TABELA_PCP DESC)SQL";

// The order's end, closing, release and consumption as stored, with its line's reactivation
// days and the days since its end.
const char* const SQL_ORDEM = R"SQL(/*PRG# 7174*/
SELECT T.DATA_FECHAMENTO, T.USUARIO_FECHAMENTO, T.DATA_ENCERRAMENTO, T.SITUACAO, T.LIBERADO,
       T.DATA_FINALIZACAO_CONSUMO, T.USUARIO_FINALIZACAO_CONSUMO, T.DATA_PROGRAMACAO,
       COALESCE(L.REABERTURA_PRODUCAO, 0) AS REABERTURA_PRODUCAO,
       CAST(LOCALTIMESTAMP(0) AS DATE) - CAST(T.DATA_ENCERRAMENTO AS DATE) AS DIAS_ENCERRADA
  FROM OLVEN_PCP.TABELA_PCP T
  JOIN OLVEN_PCP.LINHA_PRODUCAO L ON L.ID_LINHA_PRODUCAO = T.ID_LINHA_PRODUCAO
 WHERE T.ID_TABELA_PCP = :id_tabela_pcp)SQL";

// Reclassification: kilograms weighed from the origin products against kilograms made.
const char* const SQL_CLASSIFICAR = R"SQL(/*PRG# 7174*/
SELECT (SELECT COALESCE(SUM(PD.PESO), 0)
          FROM OLVEN_PCP.ORDEM_PRODUCAO OP
          JOIN OLVEN_PEC.PESAGEM_DESOSSA PD ON PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO
          JOIN OLVEN_PCP.LOTE_ENTRADA LE ON LE.ID_LOTE_ENTRADA = PD.ID_LOTE_ENTRADA
          JOIN OLVEN_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = LE.SEQUENCIAL_PRODUTO
         WHERE OP.ID_TABELA_PCP = :id_tabela_pcp AND UPPER(P.CODIGO_UNIDADE_MEDIDA) = 'KG') AS ENTRADA,
       (SELECT COALESCE(SUM(LE.PESO), 0)
          FROM OLVEN_PCP.LOTE_ENTRADA LE
          JOIN OLVEN_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = LE.SEQUENCIAL_PRODUTO
         WHERE LE.ID_TABELA_PCP = :id_tabela_pcp AND UPPER(P.CODIGO_UNIDADE_MEDIDA) = 'KG')
     + (SELECT COALESCE(SUM(COALESCE(I.QUANTIDADE_PRODUZIDA, 0)), 0)
          FROM OLVEN_PCP.ITEM_TABELA_PCP I
          JOIN OLVEN_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
         WHERE I.ID_TABELA_PCP = :id_tabela_pcp AND P.MOVIMENTACAO_PRODUCAO = 'M'
           AND UPPER(P.CODIGO_UNIDADE_MEDIDA) = 'KG') AS SAIDA)SQL";

const char* const SQL_ATIVA_DESATIVA = R"SQL(/*PRG# 7994*/
SELECT PKG_HISTORICO_HORAS_TABELA_PCP.ATIVA_DESATIVA(:p_id_tabela_pcp, NULL, :situacao))SQL";

const char* const SQL_EXCLUI_RENDIMENTOS = R"SQL(/*PRG# 7174*/
DELETE FROM OLVEN_PCP.TABELA_PCP_RENDIMENTO WHERE ID_TABELA_PCP = :id_tabela_pcp)SQL";

const char* const SQL_INSERE_RENDIMENTO = R"SQL(/*PRG# 7174*/
INSERT INTO OLVEN_PCP.TABELA_PCP_RENDIMENTO (ID_TABELA_PCP_RENDIMENTO, SEQUENCIAL_PRODUTO, ID_TABELA_PCP, QUANTIDADE, PESO)
VALUES (NEXTVAL('OLVEN_PCP.SQ_TABELA_PCP_RENDIMENTO'), :sequencial_produto, :id_tabela_pcp, :quantidade, :peso))SQL";

const char* const SQL_VINCULA_PESAGENS = R"SQL(/*PRG# 7174*/
UPDATE OLVEN_PEC.PESAGEM_DESOSSA PD
   SET ID_TABELA_PCP_ENCERRAMENTO = :id_tabela_pcp_encerramento
 WHERE PD.ID_TABELA_PCP_ENCERRAMENTO IS NULL
   AND PD.ID_ORDEM_PRODUCAO IN (SELECT OP.ID_ORDEM_PRODUCAO FROM OLVEN_PCP.ORDEM_PRODUCAO OP
                                 WHERE OP.ID_TABELA_PCP = :id_tabela_pcp))SQL";

const char* const SQL_CUSTO_PERIODO_FECHADO = R"SQL(/*PRG# 7174*/
SELECT 1 FROM OLVEN_CST.INDUSTRIAL
 WHERE ID_UNIDADE = :codigo_empresa AND DATA_FECHAMENTO >= :data
 LIMIT 1)SQL";

double numero(const db::Variant& v)
{
    return v.isNullOrEmpty() ? 0 : v.toDouble();
}

QString numeroTexto(double v)
{
    return QString::number(v, 'f', 3).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

QDate dia(const db::Variant& v)
{
    return v.isNullOrEmpty() ? QDate() : v.toDateTime().date();
}

} // namespace

TEncerramentoParcial::TEncerramentoParcial(TF_ProgramacaoOrdemProducaoDetalhe& editor, TAbaFechamento& aba)
    : QObject(&editor), editor_(editor), aba_(aba)
{
    setObjectName(QStringLiteral("EncerramentoParcial"));
    auto query = [this](const char* name, const char* sql) {
        auto* q = new db::Query(this);
        q->setObjectName(QString::fromLatin1(name));
        q->setSql(QString::fromUtf8(sql));
        return q;
    };
    Q_Encerramento = query("Q_Encerramento", SQL_ENCERRAMENTO);
    Q_Encerramento->setCachedUpdates(true);
    updEncerramento = new db::UpdateSql(this);
    updEncerramento->setObjectName(QStringLiteral("updEncerramento"));
    updEncerramento->setInsertSql(QString::fromUtf8(SQL_ENCERRAMENTO_INSERT));
    updEncerramento->setDeleteSql(QString::fromUtf8(SQL_ENCERRAMENTO_DELETE));
    Q_Encerramento->setUpdateObject(updEncerramento);
    Q_Encerramento->beforeDelete = [this](db::Query&) { Q_EncerramentoBeforeDelete(); };
    dsEncerramento = new db::DataSource(Q_Encerramento, this);
    dsEncerramento->setObjectName(QStringLiteral("dsEncerramento"));

    Q_TabelaPcpEncerramento = query("Q_TabelaPcpEncerramento", SQL_TABELA_PCP_ENCERRAMENTO);
    dsTabelaPCPEncerramento = new db::DataSource(Q_TabelaPcpEncerramento, this);
    dsTabelaPCPEncerramento->setObjectName(QStringLiteral("dsTabelaPCPEncerramento"));
    Q_ValidaEncerramento = query("Q_ValidaEncerramento", SQL_VALIDA_ENCERRAMENTO);
    Q_ValidaProducao = query("Q_ValidaProducao", SQL_VALIDA_PRODUCAO);
    Q_ValidaEntradaProducao = query("Q_ValidaEntradaProducao", SQL_VALIDA_ENTRADA_PRODUCAO);
    Q_UltimoHistorico = query("Q_UltimoHistorico", SQL_ULTIMO_HISTORICO);

    // The closing choice of the inputs tabs shows the inputs of that closing.
    for (ui::DBLookupComboBox* c :
         {editor_.tbInsumos->cmbSituacaoParcial, editor_.tbOutrosInsumosConjunto->cmbEncerramentoProdConjunta}) {
        c->setListSource(dsTabelaPCPEncerramento);
        c->setKeyField(QStringLiteral("ID_TABELA_PCP_ENCERRAMENTO"));
        c->setListField(QStringLiteral("DESCRICAO"));
        ui::connect(c, &QComboBox::activated, this, [this, c](int) {
            escolheEncerramento(c->keyValue(), false);
            editor_.tbInsumos->AbreInsumos(c->keyValue().isNull() ? db::Variant(0) : c->keyValue());
            editor_.tbInsumos->cxGridDBTableView1->expandAll();
            editor_.tbOutrosInsumosConjunto->grdOutrosInsumosProdConjunto->expandAll();
        });
    }

    // Entering an inputs tab that shows the closing choice starts again from "<Todos>".
    ui::connect(editor_.PageControl1, &QTabWidget::currentChanged, this, [this](int) {
        QWidget* pagina = editor_.PageControl1->currentWidget();
        const bool insumos = pagina == editor_.tbInsumos && !editor_.tbInsumos->pnlEncerramentoInsumos->isHidden();
        const bool conjunta = pagina == editor_.tbOutrosInsumosConjunto
                              && !editor_.tbOutrosInsumosConjunto->pnlEncerramentoInsumosConjunta->isHidden();
        if (!insumos && !conjunta) return;
        AbreEscolhaEncerramento();
        if (numero(editor_.tbInsumos->encerramentoSelecionado()) != 0) editor_.tbInsumos->AbreInsumos(db::Variant(0));
        editor_.tbInsumos->cxGridDBTableView1->expandAll();
        editor_.tbOutrosInsumosConjunto->grdOutrosInsumosProdConjunto->expandAll();
    });

    ui::connect(aba_.b_EncerrarFechamento, &QAbstractButton::clicked, this,
                &TEncerramentoParcial::b_EncerrarFechamentoClick);
    ui::connect(editor_.b_encerrarOpTendal, &QAbstractButton::clicked, this,
                &TEncerramentoParcial::b_encerrarOpTendalClick);
    ui::connect(aba_.SpeedButton2, &QAbstractButton::clicked, this, &TEncerramentoParcial::SpeedButton2Click);
}

// ---- helpers ---------------------------------------------------------------------------------------

db::Field& TEncerramentoParcial::campo(const char* name) const
{
    return editor_.MainTable->fieldByName(QString::fromLatin1(name));
}

db::Variant TEncerramentoParcial::valor(const char* name) const
{
    db::Query* q = editor_.MainTable;
    if (!q || !q->active() || q->isEmpty()) return {};
    const db::Field* f = q->findField(QString::fromLatin1(name));
    return f ? f->value() : db::Variant();
}

QString TEncerramentoParcial::idTexto() const
{
    return QString::number(qint64(std::llround(numero(valor("ID_TABELA_PCP")))));
}

bool TEncerramentoParcial::elaboracao() const
{
    return numero(editor_.CampoLinhaLista(QStringLiteral("PERMITE_FECHAR_OP_ELABORACAO"))) != 0;
}

void TEncerramentoParcial::setReativar(bool reativar)
{
    reativar_ = reativar;
    ui::Translator* tr = aba_.siLang_TabFechamento;
    aba_.b_EncerrarFechamento->setText(reativar ? tr->str(QStringLiteral("ReativarProducao"))
                                                : tr->str(QStringLiteral("EncerrarProducao")));
    editor_.b_encerrarOpTendal->setText(aba_.b_EncerrarFechamento->text());
}

void TEncerramentoParcial::escolheEncerramento(const db::Variant& id, bool ambos)
{
    for (ui::DBLookupComboBox* c :
         {editor_.tbInsumos->cmbSituacaoParcial, editor_.tbOutrosInsumosConjunto->cmbEncerramentoProdConjunta}) {
        if (!ambos && c->keyValue() == id) continue;
        for (int i = 0; i < c->count(); ++i) {
            c->setCurrentIndex(i);
            if (numero(c->keyValue()) == numero(id)) break;
        }
    }
}

void TEncerramentoParcial::AbreEncerramentos()
{
    Q_Encerramento->close();
    Q_Encerramento->paramByName(QStringLiteral("id_tabela_pcp")).setValue(valor("ID_TABELA_PCP"));
    Q_Encerramento->open();
}

void TEncerramentoParcial::AbreEscolhaEncerramento()
{
    Q_TabelaPcpEncerramento->close();
    Q_TabelaPcpEncerramento->paramByName(QStringLiteral("id_tabela_pcp")).setValue(valor("ID_TABELA_PCP"));
    Q_TabelaPcpEncerramento->open();
    escolheEncerramento(db::Variant(0), true);
}

void TEncerramentoParcial::expandeGrades()
{
    aba_.ExpandeGrupos();
    editor_.TabItensProduzir->cxGrid1DBBandedTableView1->expandAll();
    editor_.TabMateriaPrima->cxGrid3DBTableView1->expandAll();
    editor_.TabMateriaPrima->cxGridMateriaPrimaManual->expandAll();
}

void TEncerramentoParcial::restauraOrdem()
{
    db::Query* q = editor_.MainTable;
    try {
        if (q->state() == State::Edit || q->state() == State::Insert) q->cancel();
        if (TF_ProgramacaoOrdemProducao* l = editor_.lista()) l->FechamentoOrdens->releEtapaOrdem();
        if (q->state() == State::Browse) q->edit();
        if (Q_Encerramento->active()) AbreEncerramentos();
    } catch (...) {
    }
}

// ---- commands ----------------------------------------------------------------------------------------

void TEncerramentoParcial::b_EncerrarFechamentoClick()
{
    // 1.
    if (!VerificaTipoConsumoRetorno()) return;
    // 2. With closings in elaboration the closings dialog does it (and takes its date there); it
    // lives for this use only, also when an error leaves it.
    if (elaboracao()) {
        TF_ProgramacaoOrdemProducaoDetalheEncerrar dialogo(editor_);
        dialogo.showModal();
    } else {
        encerrarReabrirOP();
    }
    // 3.
    if (TF_ProgramacaoOrdemProducao* l = editor_.lista()) l->setarCaptionBotaoFechar(editor_.B_Fechar);
    editor_.Q_Status->close();
    editor_.Q_Status->paramByName(QStringLiteral("id_tabela_pcp")).setValue(valor("ID_TABELA_PCP"));
    editor_.Q_Status->open();
}

void TEncerramentoParcial::b_encerrarOpTendalClick()
{
    // The toolbar's copy of the tab's command (the tab is hidden on these lines): the command
    // runs whatever the tab's enabling, which the toolbar's own follows.
    b_EncerrarFechamentoClick();
    editor_.b_encerrarOpTendal->setText(aba_.b_EncerrarFechamento->text());
}

bool TEncerramentoParcial::VerificaTipoConsumoRetorno()
{
    // Only an order showing external processing has return items to check; the tab posts a
    // pending edit and stops on the first item without its cost type.
    if (!editor_.isTabVisible(editor_.tb_BeneficiamentoEx)) return true;
    if (editor_.tb_BeneficiamentoEx->TipoCustoRetornoPreenchido()) return true;
    ui::MessageDlg(S("Atenção! Exite(m) item(s) de retorno beneficiamento externo que não foi(ram) preenchido(s) o "
                     "Tipo Consumo. Por favor verifique!"),
                   ui::MsgType::Warning, ui::Button::Ok);
    return false;
}

bool TEncerramentoParcial::VerificaItensClassificar()
{
    const db::Result r = editor_.MainTable->database().exec(QString::fromUtf8(SQL_CLASSIFICAR),
                                                           {{QStringLiteral("id_tabela_pcp"), valor("ID_TABELA_PCP")}});
    const double entrada = numero(r.value(0, 0));
    const double saida = numero(r.value(0, 1));
    if (entrada == saida) return true;
    ui::MessageDlg(S("Atenção! Faltam itens a serem classificados! Foi consumido ") + numeroTexto(entrada)
                       + S(" do produto origem e gerado ") + numeroTexto(saida) + S(" Kg dos produtos destino! Verifique"),
                   ui::MsgType::Warning, ui::Button::Ok);
    return false;
}

void TEncerramentoParcial::SpeedButton2Click()
{
    db::Query* q = editor_.MainTable;
    if (!q || !q->active() || q->isEmpty()) return;
    const db::Variant id = valor("ID_TABELA_PCP");
    // 1. The order as stored.
    const db::Result ordem = q->database().exec(QString::fromUtf8(SQL_ORDEM), {{QStringLiteral("id_tabela_pcp"), id}});
    if (ordem.rowCount() == 0) throw AppError(S("Ordem de Produção %1 não encontrada.").arg(idTexto()));
    auto guardado = [&](const char* c) { return ordem.value(0, QString::fromLatin1(c)); };
    // 2-3.
    if (!elaboracao() && guardado("DATA_ENCERRAMENTO").isNull()) {
        ui::MessageDlg(S("Atenção! A Ordem de Produção >> ") + idTexto() + S(" << ainda não foi Encerrada!"),
                       ui::MsgType::Error, ui::Button::Ok);
        return;
    }
    if (!guardado("DATA_FECHAMENTO").isNull()) {
        ui::MessageDlg(S("Operação não permitida! A Ordem de Produção >> ") + idTexto() + S(" << está fechada."),
                       ui::MsgType::Information, ui::Button::Ok);
        return;
    }
    // 4. The closing record the consumption is for.
    QDate dataFinal = valor("DATA_ENCERRAMENTO").toDateTime().date();
    double encerramento = 0;
    if (elaboracao()) {
        TF_ProgramacaoOrdemProducao* l = editor_.lista();
        if (!l) return;
        db::Query* status = l->Q_StatusEncerramentoParcial;
        status->close();
        status->paramByName(QStringLiteral("id_tabela_pcp")).setValue(id);
        status->open();
        if (status->isEmpty()) {
            ui::MessageDlg(S("Atenção! A Ordem de Produção >> ") + idTexto() + S(" << ainda nao foi encerrada."),
                           ui::MsgType::Information, ui::Button::Ok);
            return;
        }
        dataFinal = status->fieldByName(QStringLiteral("DATA_ENCERRAMENTO")).value().toDateTime().date();
        encerramento = numero(status->fieldByName(QStringLiteral("ID_TABELA_PCP_ENCERRAMENTO")).value());
    }
    // 5-6. The stored finalization comes back into the row, which stays in edit.
    auto emEdicao = [q] {
        if (q->state() == db::Query::State::Browse) q->edit();
    };
    try {
        TF_ConsumoInsumosOrdemProducao::ExibeConsumo(&editor_, q, numero(id), numero(valor("ID_LINHA_PRODUCAO")),
                                                     encerramento, dataFinal);
    } catch (...) {
        emEdicao();
        throw;
    }
    emEdicao();
}

bool TEncerramentoParcial::encerrarReabrirOP(const QDate& dataEncerramento)
{
    db::Query* q = editor_.MainTable;
    if (!q || !q->active() || q->isEmpty()) return false;
    db::Database& d = q->database();
    const db::Variant id = valor("ID_TABELA_PCP");
    bool resultado = true;

    // 1. The order as stored.
    const db::Result ordem = d.exec(QString::fromUtf8(SQL_ORDEM), {{QStringLiteral("id_tabela_pcp"), id}});
    if (ordem.rowCount() == 0) throw AppError(S("Ordem de Produção %1 não encontrada.").arg(idTexto()));
    auto guardado = [&](const char* c) { return ordem.value(0, QString::fromLatin1(c)); };

    // 2. Another session ended it: the screen shows what was stored.
    if (!guardado("DATA_ENCERRAMENTO").isNull() && guardado("SITUACAO").toString() == QLatin1String("C") && !reativar_) {
        ui::MessageDlg(S("Operação não permitida! A Ordem de Produção >> ") + idTexto()
                           + S(" << ja está encerrada. Por favor, verifique!"),
                       ui::MsgType::Information, ui::Button::Ok);
        if (q->state() == State::Edit || q->state() == State::Insert) q->cancel();
        if (TF_ProgramacaoOrdemProducao* l = editor_.lista()) l->FechamentoOrdens->releEtapaOrdem();
        if (q->state() == State::Browse) q->edit();
        setReativar(true);
        editor_.atualizaInsumos(false);
        aba_.AtualizaAbaFechamento();
        editor_.VerificaSituacao();
        editor_.VerificaReprocesso();
        return false;
    }
    // 3.
    if (!guardado("DATA_FECHAMENTO").isNull() && !guardado("USUARIO_FECHAMENTO").isNullOrEmpty()) {
        ui::MessageDlg(S("Operação não permitida! A Ordem de Produção >> ") + idTexto() + S(" << está fechada."),
                       ui::MsgType::Information, ui::Button::Ok);
        expandeGrades();
        return false;
    }
    // 4. What is being typed is saved first.
    if ((q->state() == State::Edit || q->state() == State::Insert) && RegistroAlterado(q)) {
        editor_.Grava();
        q->edit();
    }
    aba_.Fechando();
    // 5. The last production day: lots and weighings, else the programming date.
    QDate ultima;
    if (TF_ProgramacaoOrdemProducao* l = editor_.lista())
        ultima = l->FechamentoOrdens->ultimaProducao({qint64(std::llround(numero(id)))}).dia;
    if (!ultima.isValid()) ultima = dia(guardado("DATA_PROGRAMACAO"));

    // 6.
    const Etapa etapa = reativar_ ? reativa(ordem) : encerra(ordem, ultima, dataEncerramento);
    if (etapa == Etapa::Recusado) resultado = false;
    if (etapa == Etapa::Recusado && !reativar_ && numero(guardado("LIBERADO")) == 0) return false;
    // 7.
    editor_.VerificaSituacao();
    editor_.VerificaReprocesso();
    aba_.AtualizaAbaFechamento();
    // 8.
    expandeGrades();
    return resultado;
}

TEncerramentoParcial::Etapa TEncerramentoParcial::reativa(const db::Result& ordem)
{
    db::Query* q = editor_.MainTable;
    TF_ProgramacaoOrdemProducao* l = editor_.lista();
    if (!l) return Etapa::Recusado;
    auto guardado = [&](const char* c) { return ordem.value(0, QString::fromLatin1(c)); };

    // 1. Within the line's days after the end (none: the day of the end only).
    if (!guardado("DATA_ENCERRAMENTO").isNull() && numero(guardado("DIAS_ENCERRADA")) > numero(guardado("REABERTURA_PRODUCAO"))) {
        ui::MessageDlg(S("Não é possível Reativar a Produção, pois só é permitido reativar produções encerradas a menos de ")
                           + QString::number(qint64(numero(guardado("REABERTURA_PRODUCAO"))))
                           + S(" dias! Verifique no cadastro de Linha de Produção!"),
                       ui::MsgType::Information, ui::Button::Ok);
        return Etapa::Recusado;
    }
    // The consumption finalization as stored, which the list's step checks (the row's writes
    // leave it alone).
    if (q->state() != State::Edit && q->state() != State::Insert) q->edit();
    campo("DATA_FINALIZACAO_CONSUMO").setValue(guardado("DATA_FINALIZACAO_CONSUMO"));
    // The list's refusals, then its audit line; then one transaction.
    if (!excluindo_) {
        if (l->FechamentoOrdens->verificaEncerramento(QStringLiteral("R")) != TFechamentoOrdens::Passo::Feito)
            return Etapa::Recusado;
        l->FechamentoOrdens->gravaLogEncerramento(QStringLiteral("R"));
    }
    db::Database& d = q->database();
    const bool antes = reativar_;
    try {
        d.runInTransaction([&] { gravaReativacao(); });
    } catch (...) {
        restauraOrdem();
        setReativar(antes);
        throw;
    }
    setReativar(false);
    editor_.TabItensProduzir->ReabreItens();
    if (q->state() == State::Browse) q->edit();
    return Etapa::Feito;
}

void TEncerramentoParcial::gravaReativacao()
{
    db::Database& d = editor_.MainTable->database();
    const db::Variant id = valor("ID_TABELA_PCP");
    // 3. The history resumes in the running state it had.
    Q_UltimoHistorico->close();
    Q_UltimoHistorico->paramByName(QStringLiteral("id_tabela_pcp")).setValue(id);
    Q_UltimoHistorico->open();
    if (!Q_UltimoHistorico->isEmpty())
        d.exec(QString::fromUtf8(SQL_ATIVA_DESATIVA),
               {{QStringLiteral("p_id_tabela_pcp"), id},
                {QStringLiteral("situacao"), Q_UltimoHistorico->fieldByName(QStringLiteral("SITUACAO")).value()}});
    // 4. The yields of the end go.
    d.exec(QString::fromUtf8(SQL_EXCLUI_RENDIMENTOS), {{QStringLiteral("id_tabela_pcp"), id}});
    // 6. The list's reactivation writes.
    editor_.lista()->FechamentoOrdens->gravaEncerramento(QStringLiteral("R"), aba_.b_EncerrarFechamento);
}

TEncerramentoParcial::Etapa TEncerramentoParcial::encerra(const db::Result& ordem, const QDate& ultima,
                                                          const QDate& dataEncerramento)
{
    db::Query* q = editor_.MainTable;
    TF_ProgramacaoOrdemProducao* l = editor_.lista();
    if (!l) return Etapa::Recusado;
    auto guardado = [&](const char* c) { return ordem.value(0, QString::fromLatin1(c)); };

    // 1.
    if (numero(guardado("LIBERADO")) == 0) {
        ui::MessageDlg(S("Operação não permitida! A Ordem de Produção >> ") + idTexto() + S(" não está Liberada."),
                       ui::MsgType::Information, ui::Button::Ok);
        if (q->state() != State::Edit && q->state() != State::Insert) q->edit();
        return Etapa::Recusado;
    }
    // 2.
    if (valor("OPERACAO").toString() == QLatin1String("C") && !VerificaItensClassificar()) return Etapa::Recusado;
    // 3.
    if (ui::MessageDlg(S("Deseja Encerrar a Ordem de Produção? "), ui::MsgType::Confirmation,
                       ui::Button::Yes | ui::Button::No)
        != ui::mrYes)
        return Etapa::Cancelado;

    // 5.-6. The end date: the date dialog, or the closings dialog's.
    const bool igualProgramacao = numero(valor("DATA_PRODUCAO_IGUAL_PROGRAM")) == 1;
    const QString regra = valor("VALIDA_DATA_ENCERRAMENTO_OP").toString();
    const QDate referencia = igualProgramacao ? dia(valor("DATA_PROGRAMACAO")) : ultima;
    QDate data;
    if (!elaboracao()) {
        TF_ProgramacaoOrdemProducaoDetalheEncerramento dialogo(&editor_);
        dialogo.edtDataEncerramento->setValue(referencia.isValid() ? referencia : DataHoraServidor().date());
        dialogo.edtDataEncerramento->setEnabled(!igualProgramacao && regra == QLatin1String("M"));
        dialogo.showModal();
        if (!dialogo.vConfirma) return Etapa::Cancelado;
        data = dialogo.edtDataEncerramento->value();
    } else {
        data = dataEncerramento.isValid() ? dataEncerramento : DataHoraServidor().date();
    }
    if (!data.isValid()) return Etapa::Cancelado;
    // 7.
    if (referencia.isValid()) {
        const QString ref = referencia.toString(QStringLiteral("dd/MM/yyyy"));
        if (regra == QLatin1String("M") && data < referencia) {
            ui::MessageDlg(S("A Data de Encerramento não pode ser Menor que a Última Produção desta Ordem de Produção --> ") + ref,
                           ui::MsgType::Error, ui::Button::Ok);
            return Etapa::Recusado;
        }
        if (regra == QLatin1String("I") && data != referencia) {
            ui::MessageDlg(S("A Data de Encerramento não pode ser Diferente da Última Produção desta Ordem de Produção --> ")
                               + ref,
                           ui::MsgType::Error, ui::Button::Ok);
            return Etapa::Recusado;
        }
    }
    // The closing record's refusals.
    if (elaboracao() && !verificaEncerramentoParcial(QStringLiteral("F"), data)) return Etapa::Recusado;
    // 8. The list's refusals (the consumption finalization as stored), its audit line; then one
    // transaction.
    if (q->state() != State::Edit && q->state() != State::Insert) q->edit();
    campo("DATA_FINALIZACAO_CONSUMO").setValue(guardado("DATA_FINALIZACAO_CONSUMO"));
    if (l->FechamentoOrdens->verificaEncerramento(QStringLiteral("E")) != TFechamentoOrdens::Passo::Feito)
        return Etapa::Recusado;
    l->FechamentoOrdens->gravaLogEncerramento(QStringLiteral("E"));
    db::Database& d = q->database();
    try {
        d.runInTransaction([&] {
            if (elaboracao()) gravaEncerramentoParcial(QStringLiteral("F"), data);
            if (q->state() != State::Edit && q->state() != State::Insert) q->edit();
            campo("DATA_ENCERRAMENTO").setAsString(
                QDateTime(data, QTime(0, 0)).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
            l->FechamentoOrdens->gravaEncerramento(QStringLiteral("E"), aba_.b_EncerrarFechamento);
            editor_.atualizaInsumos(true);
            aba_.AtualizaAbaFechamento();
            gravaRendimentos();
        });
    } catch (...) {
        restauraOrdem();
        setReativar(false);
        throw;
    }
    setReativar(true);
    editor_.TabItensProduzir->ReabreItens();
    // 9.
    if (q->state() == State::Browse) q->edit();
    return Etapa::Feito;
}

void TEncerramentoParcial::gravaRendimentos()
{
    db::Query* m = aba_.Q_FechamentoManual;
    db::Database& d = m->database();
    const db::Variant id = valor("ID_TABELA_PCP");
    const int tipo = m->fieldIndex(QStringLiteral("TIPO"));
    const int produto = m->fieldIndex(QStringLiteral("SEQUENCIAL_PRODUTO"));
    const int pecas = m->fieldIndex(QStringLiteral("PECAS_PRODUZIDAS"));
    const int peso = m->fieldIndex(QStringLiteral("QUANTIDADE_PRODUZIDA"));
    for (int r = 0; r < m->rowCount(); ++r) {
        const QString t = m->valueAt(r, tipo).toString();
        if (t != QLatin1String("R") && t != QLatin1String("D")) continue;
        // A yield that cannot be stored is left out; the others go on.
        d.exec(QStringLiteral("SAVEPOINT tabela_pcp_rendimento"));
        try {
            d.exec(QString::fromUtf8(SQL_INSERE_RENDIMENTO),
                   {{QStringLiteral("sequencial_produto"), m->valueAt(r, produto)},
                    {QStringLiteral("id_tabela_pcp"), id},
                    {QStringLiteral("quantidade"), m->valueAt(r, pecas)},
                    {QStringLiteral("peso"), m->valueAt(r, peso)}});
            d.exec(QStringLiteral("RELEASE SAVEPOINT tabela_pcp_rendimento"));
        } catch (const db::DatabaseError&) {
            d.exec(QStringLiteral("ROLLBACK TO SAVEPOINT tabela_pcp_rendimento"));
        }
    }
}

// ---- closing records ---------------------------------------------------------------------------------

bool TEncerramentoParcial::verificaEncerramentoParcial(const QString& tipo, const QDate& data)
{
    db::Database& d = editor_.MainTable->database();
    const db::Variant id = valor("ID_TABELA_PCP");
    if (!Q_Encerramento->active()
        || numero(Q_Encerramento->paramByName(QStringLiteral("id_tabela_pcp")).value()) != numero(id))
        AbreEncerramentos();
    const int fData = Q_Encerramento->fieldIndex(QStringLiteral("DATA_ENCERRAMENTO"));
    const int fFechamento = Q_Encerramento->fieldIndex(QStringLiteral("DATA_FECHAMENTO"));
    const bool registros = Q_Encerramento->rowCount() > 0;
    // 1. Not before the newest record (the first row).
    if (registros && data < dia(Q_Encerramento->valueAt(0, fData))) {
        ui::MessageDlg(S("Atenção! A Data do encerramento não pode ser menor que a último encerramento parcial!"),
                       ui::MsgType::Warning, ui::Button::Ok);
        return false;
    }
    // 2.
    const db::Variant fechamento = d.scalar(
        QStringLiteral("SELECT DATA_FECHAMENTO FROM OLVEN_PCP.TABELA_PCP WHERE ID_TABELA_PCP = :id_tabela_pcp"),
        {{QStringLiteral("id_tabela_pcp"), id}});
    if (!fechamento.isNull()) {
        ui::MessageDlg(S("Operação não permitida! A Ordem de Produção >> ") + idTexto() + S(" << está fechada."),
                       ui::MsgType::Information, ui::Button::Ok);
        return false;
    }
    // 3.
    if (registros && Q_Encerramento->valueAt(0, fFechamento).isNull()) {
        ui::MessageDlg(S("Operação não permitida! O encerramento anterior não esta fechado."), ui::MsgType::Information,
                       ui::Button::Ok);
        return false;
    }
    if (tipo != QLatin1String("E")) return true;
    // 4. A month-end closing.
    if (data != QDate(data.year(), data.month(), data.daysInMonth())) {
        ui::MessageDlg(S("Atenção! Somente é permitido informar o último dia do mês, para encerramento em Elaboração!"),
                       ui::MsgType::Warning, ui::Button::Ok);
        return false;
    }
    if (numero(valor("LIBERADO")) == 0) {
        ui::MessageDlg(S("Operação não permitida! A Ordem de Produção >> ") + idTexto() + S(" não está Liberada."),
                       ui::MsgType::Information, ui::Button::Ok);
        return false;
    }
    // One per month: any record in the month of the date (a closing typed after its month is
    // checked against its own month).
    const QDate inicio(data.year(), data.month(), 1);
    Q_ValidaEncerramento->close();
    Q_ValidaEncerramento->paramByName(QStringLiteral("id_tabela_pcp")).setValue(id);
    Q_ValidaEncerramento->paramByName(QStringLiteral("data_inicial")).setValue(QDateTime(inicio, QTime(0, 0)));
    Q_ValidaEncerramento->paramByName(QStringLiteral("data_final")).setValue(QDateTime(data, QTime(23, 59, 59)));
    Q_ValidaEncerramento->open();
    if (!Q_ValidaEncerramento->isEmpty()) {
        ui::MessageDlg(S("Atenção! Encerramento já informado para esse mês!"), ui::MsgType::Warning, ui::Button::Ok);
        return false;
    }
    Q_ValidaProducao->close();
    Q_ValidaProducao->paramByName(QStringLiteral("id_tabela_pcp")).setValue(id);
    Q_ValidaProducao->open();
    if (!Q_ValidaProducao->isEmpty()) {
        ui::MessageDlg(S("Atenção! Esta O.P. já possui produção!"), ui::MsgType::Warning, ui::Button::Ok);
        return false;
    }
    Q_ValidaEntradaProducao->close();
    Q_ValidaEntradaProducao->paramByName(QStringLiteral("id_tabela_pcp")).setValue(id);
    Q_ValidaEntradaProducao->paramByName(QStringLiteral("p_data")).setValue(QDateTime(data, QTime(0, 0)));
    Q_ValidaEntradaProducao->open();
    if (!Q_ValidaEntradaProducao->isEmpty()) {
        ui::MessageDlg(S("Atenção! Esta O.P. possui Entrada da Produção com Data de Movimentação superior à Data de "
                         "Encerramento!"),
                       ui::MsgType::Warning, ui::Button::Ok);
        return false;
    }
    return true;
}

void TEncerramentoParcial::gravaEncerramentoParcial(const QString& tipo, const QDate& data)
{
    db::Database& d = editor_.MainTable->database();
    const db::Variant id = valor("ID_TABELA_PCP");
    // 5.
    const double chave = ProximoSequencial(QStringLiteral("OLVEN_PCP.SQ_TABELA_PCP_ENCERRAMENTO"));
    Q_Encerramento->insert();
    Q_Encerramento->fieldByName(QStringLiteral("ID_TABELA_PCP_ENCERRAMENTO")).setValue(chave);
    Q_Encerramento->fieldByName(QStringLiteral("ID_TABELA_PCP")).setValue(id);
    Q_Encerramento->fieldByName(QStringLiteral("DATA_ENCERRAMENTO")).setValue(QDateTime(data, QTime(0, 0)));
    Q_Encerramento->fieldByName(QStringLiteral("USUARIO_ENCERRAMENTO")).setAsString(UsuarioAtual());
    Q_Encerramento->fieldByName(QStringLiteral("TIPO_ENCERRAMENTO")).setAsString(tipo);
    Q_Encerramento->fieldByName(QStringLiteral("SITUACAO"))
        .setAsString(tipo == QLatin1String("E") ? S("Em Elaboração") : S("Finalizada"));
    Q_Encerramento->post();
    Q_Encerramento->applyUpdates();
    Q_Encerramento->commitUpdates();
    // 6.
    if (TF_ProgramacaoOrdemProducao* l = editor_.lista()) {
        db::Query* status = l->Q_StatusEncerramentoParcial;
        status->close();
        status->paramByName(QStringLiteral("id_tabela_pcp")).setValue(id);
        status->open();
    }
    // 7.
    d.exec(QString::fromUtf8(SQL_VINCULA_PESAGENS),
           {{QStringLiteral("id_tabela_pcp_encerramento"), chave}, {QStringLiteral("id_tabela_pcp"), id}});
}

bool TEncerramentoParcial::inserirEncerramentoParcial(const QString& pTipoEncerramento, const QDate& pData)
{
    if (!verificaEncerramentoParcial(pTipoEncerramento, pData)) return false;
    try {
        editor_.MainTable->database().runInTransaction([&] { gravaEncerramentoParcial(pTipoEncerramento, pData); });
    } catch (...) {
        try {
            AbreEncerramentos();
        } catch (...) {
        }
        throw;
    }
    return true;
}

void TEncerramentoParcial::Q_EncerramentoBeforeDelete()
{
    db::Database& d = Q_Encerramento->database();
    TF_ProgramacaoOrdemProducao* l = editor_.lista();
    const db::Variant id = valor("ID_TABELA_PCP");
    auto registro = [this](const char* c) { return Q_Encerramento->fieldByName(QString::fromLatin1(c)).value(); };
    auto recusa = [](const char* texto) {
        ui::MessageDlg(S(texto), ui::MsgType::Warning, ui::Button::Ok);
        throw ui::Abort();
    };
    // 1. Only the newest record.
    db::Variant recente;
    db::Variant recenteFechamento, recenteConsumo;
    if (l) {
        db::Query* status = l->Q_StatusEncerramentoParcial;
        status->close();
        status->paramByName(QStringLiteral("id_tabela_pcp")).setValue(id);
        status->open();
        if (!status->isEmpty()) {
            recente = status->fieldByName(QStringLiteral("ID_TABELA_PCP_ENCERRAMENTO")).value();
            recenteFechamento = status->fieldByName(QStringLiteral("DATA_FECHAMENTO")).value();
            recenteConsumo = status->fieldByName(QStringLiteral("DATA_FINALIZACAO_CONSUMO")).value();
        }
    }
    if (!recente.isNull() && numero(registro("ID_TABELA_PCP_ENCERRAMENTO")) < numero(recente))
        recusa("Atenção! Já possui um encerramento posterior!");
    // 2.-3.
    if (!recenteFechamento.isNull()) recusa("Atenção! Esta O.P. já possui um fechamento parcial!");
    if (!recenteConsumo.isNull()) recusa("Atenção! Já foi finalizado os Consumos de Insumos!");
    // 4. The cost period.
    const db::Variant dataCusto = registro("DATA_FECHAMENTO").isNull() ? registro("DATA_ENCERRAMENTO")
                                                                      : registro("DATA_FECHAMENTO");
    if (!d.scalar(QString::fromUtf8(SQL_CUSTO_PERIODO_FECHADO),
                  {{QStringLiteral("codigo_empresa"), editor_.CampoLinhaLista(QStringLiteral("CODIGO_EMPRESA"))},
                   {QStringLiteral("data"), dataCusto}})
             .isNull())
        recusa("Atenção! O custo já foi fechado para este período!");
    // 5.
    const db::Result ordem = d.exec(QString::fromUtf8(SQL_ORDEM), {{QStringLiteral("id_tabela_pcp"), id}});
    if (ordem.rowCount() > 0 && !ordem.value(0, QStringLiteral("DATA_FINALIZACAO_CONSUMO")).isNull())
        recusa("Atenção! Já foi fechado os Consumos de Insumos!");
    // 6. A month-end record of an order that produced stays; a finished one reactivates the
    // order when it is ended (an order not ended has nothing to reactivate).
    const bool finalizado = registro("TIPO_ENCERRAMENTO").toString() == QLatin1String("F");
    if (!finalizado) {
        Q_ValidaProducao->close();
        Q_ValidaProducao->paramByName(QStringLiteral("id_tabela_pcp")).setValue(id);
        Q_ValidaProducao->open();
        if (!Q_ValidaProducao->isEmpty()) recusa("Atenção! Esta O.P. já possui produção!");
    }
    const bool reativa = finalizado && ordem.rowCount() > 0
                         && ordem.value(0, QStringLiteral("SITUACAO")).toString() == QLatin1String("C") && l;
    if (reativa) {
        // The reactivation's own refusals, then its audit line, before anything is written.
        auto guardado = [&](const char* c) { return ordem.value(0, QString::fromLatin1(c)); };
        if (!guardado("DATA_ENCERRAMENTO").isNull()
            && numero(guardado("DIAS_ENCERRADA")) > numero(guardado("REABERTURA_PRODUCAO"))) {
            ui::MessageDlg(S("Não é possível Reativar a Produção, pois só é permitido reativar produções encerradas a menos de ")
                               + QString::number(qint64(numero(guardado("REABERTURA_PRODUCAO"))))
                               + S(" dias! Verifique no cadastro de Linha de Produção!"),
                           ui::MsgType::Information, ui::Button::Ok);
            throw ui::Abort();
        }
        db::Query* q = editor_.MainTable;
        if (q->state() != State::Edit && q->state() != State::Insert) q->edit();
        campo("DATA_FINALIZACAO_CONSUMO").setValue(guardado("DATA_FINALIZACAO_CONSUMO"));
        if (l->FechamentoOrdens->verificaEncerramento(QStringLiteral("R")) != TFechamentoOrdens::Passo::Feito)
            throw ui::Abort();
        l->FechamentoOrdens->gravaLogEncerramento(QStringLiteral("R"));
    }
    // 7. Inside the deletion's transaction (excluiEncerramento).
    if (!d.inTransaction()) d.startTransaction();
    if (reativa) gravaReativacao();
    const db::Params p{{QStringLiteral("id"), registro("ID_TABELA_PCP_ENCERRAMENTO")}};
    d.exec(QStringLiteral("DELETE FROM OLVEN_PCP.ITEM_TABELA_PCP_INSUMO WHERE ID_TABELA_PCP_ENCERRAMENTO = :id AND ORIGEM = 'A'"),
           p);
    d.exec(QStringLiteral("UPDATE OLVEN_PCP.ITEM_TABELA_PCP_INSUMO SET ID_TABELA_PCP_ENCERRAMENTO = NULL "
                          "WHERE ID_TABELA_PCP_ENCERRAMENTO = :id AND ORIGEM = 'M'"),
           p);
    d.exec(QStringLiteral("UPDATE OLVEN_PEC.PESAGEM_DESOSSA SET ID_TABELA_PCP_ENCERRAMENTO = NULL "
                          "WHERE ID_TABELA_PCP_ENCERRAMENTO = :id"),
           p);
    excluindo_ = reativa;
}

bool TEncerramentoParcial::excluiEncerramento()
{
    if (!Q_Encerramento->active() || Q_Encerramento->isEmpty()) return false;
    db::Database& d = Q_Encerramento->database();
    const bool antes = reativar_;
    excluindo_ = false;
    try {
        Q_Encerramento->deleteRecord();
        Q_Encerramento->applyUpdates();
        if (d.inTransaction()) d.commit();
        Q_Encerramento->commitUpdates();
    } catch (const ui::Abort&) {
        if (d.inTransaction()) d.rollback();
        Q_Encerramento->cancelUpdates();
        excluindo_ = false;
        return false;
    } catch (...) {
        if (d.inTransaction()) {
            try {
                d.rollback();
            } catch (...) {
            }
        }
        excluindo_ = false;
        restauraOrdem();
        setReativar(antes);
        throw;
    }
    if (excluindo_) {
        excluindo_ = false;
        setReativar(false);
        editor_.TabItensProduzir->ReabreItens();
        if (editor_.MainTable->state() == State::Browse) editor_.MainTable->edit();
        editor_.VerificaSituacao();
        editor_.VerificaReprocesso();
        aba_.AtualizaAbaFechamento();
    }
    if (TF_ProgramacaoOrdemProducao* l = editor_.lista()) {
        db::Query* status = l->Q_StatusEncerramentoParcial;
        status->close();
        status->open();
    }
    return true;
}

} // namespace pcp
