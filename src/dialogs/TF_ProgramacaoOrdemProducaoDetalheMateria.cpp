#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheMateria.h"

#include "platform/ui/language.h"
#include "platform/ui/screen.h"

namespace pcp {

namespace {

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

const char* const SQL_LOTE_ABATE = R"SQL(/*PRG# 7179*/
SELECT E.NOME NOME_FANTASIA, LP.DESCRICAO DESCRICAO_LINHA, LO.NUMERO_LOTE, LO.ID_LOTE_ABATE, LO.SEQUENCIA,
       OPL.ID_ORDEM_PRODUCAO_LOTE
  FROM OLVEN_PCP.ORDEM_PRODUCAO_LOTE OPL
  JOIN OLVEN_PEC.LOTE_ABATE LO ON LO.ID_LOTE_ABATE = OPL.ID_LOTE_ABATE
  JOIN OLVEN_PEC.ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = LO.ID_ORDEM_COMPRA_GADO
  LEFT JOIN OLVEN_PCP.LINHA_PRODUCAO LP ON LP.ID_LINHA_PRODUCAO = OPL.ID_LINHA_PRODUCAO_ABATE
  LEFT JOIN OLVEN_VEN.ENTIDADE E ON E.ID_ENTIDADE = OC.ID_ENTIDADE
 WHERE OPL.ID_ORDEM_PRODUCAO = :ID_ORDEM_PRODUCAO
 ORDER BY LO.SEQUENCIA, LO.NUMERO_LOTE)SQL";

const char* const SQL_TERMINAL = R"SQL(/*PRG# 7179*/
SELECT B.NOME_ALIAS NOME_TERMINAL, T.ID_ORDEM_PRODUCAO_TERMINAL
  FROM OLVEN_PCP.ORDEM_PRODUCAO_TERMINAL T
  JOIN OLVEN_PCP.PARAMETRO_BALANCA B ON B.ID_PARAMETRO_BALANCA = T.ID_PARAMETRO_BALANCA
 WHERE T.ID_ORDEM_PRODUCAO = :ID_ORDEM_PRODUCAO
 ORDER BY B.NOME_ALIAS)SQL";

} // namespace

TF_ProgramacaoOrdemProducaoDetalheMateria::TF_ProgramacaoOrdemProducaoDetalheMateria(QWidget* owner,
                                                                                   db::DataSource* dsMateriaPrima)
    : TF_DetailGrid5(owner), DS_MateriaPrima(dsMateriaPrima)
{
    setObjectName(QStringLiteral("F_ProgramacaoOrdemProducaoDetalheMateria"));
    translator()->caption(this, {"Detalhes Matéria-Prima", "Detalles Materia Prima", "Raw Material Details"});

    auto consulta = [this](const char* name, const char* sql) {
        auto* q = new db::Query(this);
        q->setObjectName(QString::fromLatin1(name));
        q->setSql(QString::fromUtf8(sql));
        return q;
    };
    Q_DescricaoValorizacaoCusto = consulta("Q_DescricaoValorizacaoCusto", SQL_DESCRICAO_VALORIZACAO_CUSTO);
    Q_LoteAbate = consulta("Q_LoteAbate", SQL_LOTE_ABATE);
    Q_Terminal = consulta("Q_Terminal", SQL_TERMINAL);
}

TF_ProgramacaoOrdemProducaoDetalheMateria::~TF_ProgramacaoOrdemProducaoDetalheMateria() = default;

QString TF_ProgramacaoOrdemProducaoDetalheMateria::DescritivoValorizacaoCusto(const db::Variant& idProcedencia)
{
    db::Query* q = Q_DescricaoValorizacaoCusto;
    q->close();
    if (idProcedencia.isNullOrEmpty()) return {};
    q->paramByName(QStringLiteral("ID_PROCEDENCIA")).setValue(idProcedencia);
    q->open();
    return q->isEmpty() ? QString() : q->fieldByName(QStringLiteral("DESCRITIVO_VALORIZACAO_CUSTO")).asString();
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::AbreListas(const db::Variant& idOrdemProducao)
{
    for (db::Query* q : {Q_LoteAbate, Q_Terminal}) {
        q->close();
        q->paramByName(QStringLiteral("ID_ORDEM_PRODUCAO")).setValue(idOrdemProducao);
        q->open();
    }
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::Foca(const QString& edit)
{
    if (!isVisible()) return;
    QWidget* w = findChild<QWidget*>(edit);
    if (!w || !w->isVisible() || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus) return;
    // The edit is focused to be corrected, not left: no exit runs on the way.
    ui::ExitSuppressor quiet;
    w->setFocus(Qt::OtherFocusReason);
}

} // namespace pcp
