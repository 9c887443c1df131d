#include "data/TF_ProcessarContabilizacaoInconsistencia.h"

#include "data/utilities.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"

#include <QVBoxLayout>

namespace pcp {

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(820, 460);

    B_Imprime = Panel_ToolBar->addButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                                         QStringLiteral("Imprimir o relatório"));
    B_Sair->move(ToolBar1->nextX(), B_Sair->y()); // "Sair" stays the last button
    B_Imprime->move(B_Sair->x() - B_Sair->width(), B_Imprime->y());
    B_Sair->move(B_Imprime->x() + B_Imprime->width(), B_Sair->y());

    Q_Inconsistencia = new db::Query(this);
    Q_Inconsistencia->setObjectName(QStringLiteral("Q_Inconsistencia"));
    Q_Inconsistencia->setSql(QStringLiteral(
        "SELECT I.*, SUBSTR(I.DESCRICAO_ERRO, 1, 250) DESCRICAO\n"
        "FROM OLVEN_FIS.INCONSISTENCIA_CONTABILIZACAO I\n"
        "ORDER BY I.DATA, I.ESPECIE"));
    DS_Inconsistencia = new db::DataSource(Q_Inconsistencia, this);

    cxGrid1 = new ui::GridView(ClientArea);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setDataSource(DS_Inconsistencia);
    cxGrid1->setReadOnly(true);
    db::QueryModel* columns = cxGrid1->model();
    columns->addColumn(QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("Empresa"), 60);
    columns->addColumn(QStringLiteral("DATA"), QStringLiteral("Data"), 80);
    columns->addColumn(QStringLiteral("CHAVE"), QStringLiteral("Chave"), 110);
    columns->addColumn(QStringLiteral("ESPECIE"), QStringLiteral("Espécie"), 80);
    columns->addColumn(QStringLiteral("DOCUMENTO"), QStringLiteral("Documento"), 90);
    columns->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 360);
    cxGrid1->addFooterSummary(0, ui::GridView::Summary::Count, QStringLiteral("Total:,0"));
    auto* layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cxGrid1);

    ui::connect(B_Imprime, &QAbstractButton::clicked, this, &TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick);

    siLang->caption(this, {"Inconsistências Contábeis", "Inconsistencias Contables", "Accounting Inconsistencies"});
    siLang->caption(B_Imprime, {"&Imprime", "&Imprime", "&Print"});
    siLang->hint(B_Imprime, {"Imprimir o relatório", "Imprimir el informe", "Print the report"});
    const char* const captions[][3] = {{"Empresa", "Empresa", "Company"}, {"Data", "Fecha", "Date"},
                                       {"Chave", "Clave", "Key"},         {"Espécie", "Especie", "Kind"},
                                       {"Documento", "Documento", "Document"}, {"Descrição", "Descripción", "Description"}};
    for (int c = 0; c < 6; ++c)
        siLang->custom({captions[c][0], captions[c][1], captions[c][2]},
                       [this, c](const QString& t) { cxGrid1->model()->setColumnCaption(c, t); });

    // FormCreate
    sEmpresaContabil = NomeEmpresa(EmpresaAtual());
    const QString hoje = DataHoraServidor().toString(QStringLiteral("dd/MM/yyyy"));
    sPeriodoContabil = hoje + QStringLiteral(" a ") + hoje;
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick()
{
}

} // namespace pcp
