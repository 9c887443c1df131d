#include "data/TF_ProcessarContabilizacaoInconsistencia.h"

#include "data/utilities.h"
#include "platform/db/field.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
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

    cxGrid1Model = new db::QueryModel(DS_Inconsistencia, this);
    cxGrid1Model->addColumn(QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("Empresa"), 60);
    cxGrid1Model->addColumn(QStringLiteral("DATA"), QStringLiteral("Data"), 80);
    cxGrid1Model->addColumn(QStringLiteral("CHAVE"), QStringLiteral("Chave"), 110);
    cxGrid1Model->addColumn(QStringLiteral("ESPECIE"), QStringLiteral("Espécie"), 80);
    cxGrid1Model->addColumn(QStringLiteral("DOCUMENTO"), QStringLiteral("Documento"), 90);
    cxGrid1Model->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 360);
    cxGrid1Model->setReadOnly(true);
    cxGrid1 = new QTableView(ClientArea);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(cxGrid1Model);
    cxGrid1->verticalHeader()->hide();
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    new db::QueryViewLink(cxGrid1, cxGrid1Model);
    cxGrid1Footer = new QLabel(ClientArea);
    cxGrid1Footer->setObjectName(QStringLiteral("cxGrid1Footer"));
    auto* layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cxGrid1, 1);
    layout->addWidget(cxGrid1Footer);
    connect(Q_Inconsistencia, &db::Query::rowsReset, this, &TF_ProcessarContabilizacaoInconsistencia::updateFooter);
    connect(Q_Inconsistencia, &db::Query::activeChanged, this, &TF_ProcessarContabilizacaoInconsistencia::updateFooter);

    ui::connect(B_Imprime, &QAbstractButton::clicked, this, &TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick);

    siLang->caption(this, {"Inconsistências Contábeis", "Inconsistencias Contables", "Accounting Inconsistencies"});
    siLang->caption(B_Imprime, {"&Imprime", "&Imprime", "&Print"});
    siLang->hint(B_Imprime, {"Imprimir o relatório", "Imprimir el informe", "Print the report"});
    const char* const captions[][3] = {{"Empresa", "Empresa", "Company"}, {"Data", "Fecha", "Date"},
                                       {"Chave", "Clave", "Key"},         {"Espécie", "Especie", "Kind"},
                                       {"Documento", "Documento", "Document"}, {"Descrição", "Descripción", "Description"}};
    for (int c = 0; c < 6; ++c)
        siLang->custom({captions[c][0], captions[c][1], captions[c][2]},
                       [this, c](const QString& t) { cxGrid1Model->setColumnCaption(c, t); });

    // FormCreate
    sEmpresaContabil = NomeEmpresa(EmpresaAtual());
    const QString hoje = DataHoraServidor().toString(QStringLiteral("dd/MM/yyyy"));
    sPeriodoContabil = hoje + QStringLiteral(" a ") + hoje;
}

void TF_ProcessarContabilizacaoInconsistencia::updateFooter()
{
    const int count = Q_Inconsistencia->active() ? Q_Inconsistencia->recordCount() : 0;
    cxGrid1Footer->setText(db::Field::formatNumber(count, QStringLiteral("Total:,0")));
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick()
{
}

} // namespace pcp
