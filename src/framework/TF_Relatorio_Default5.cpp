/*
 * Builds an A4 portrait band report with a page header (logo image, right-aligned bold title,
 * rule) and a page footer (rule, three captions, the print date and time, the page number). The
 * translator fills the four captions in Portuguese, Spanish and English order. Both before-print
 * hooks call loadLogo, and its tag check makes whichever runs second do nothing. The report-level
 * hook also stretches the title and both rules to the band width at print time. prepare passes the
 * layout on to the Report.
 */
#include "framework/TF_Relatorio_Default5.h"

#include "data/utilities.h"

namespace pcp {

using namespace ui::report;

TF_Relatorio_Default5::TF_Relatorio_Default5(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("F_Relatorio_Default5"));
    QuickRep = new Report(this);
    QuickRep->setObjectName(QStringLiteral("QuickRep1"));
    QuickRep->setPageSize(QPageSize(QPageSize::A4));
    QuickRep->setOrientation(QPageLayout::Portrait);

    // The title (from x 160) and the page number (from x 628) both end at w, and the rules span 0
    // to w.
    const qreal w = QuickRep->bandWidth();
    QRBand2 = QuickRep->addBand(BandKind::PageHeader, 62, QStringLiteral("QRBand2"));
    QRImage1 = QRBand2->add<Image>(QStringLiteral("QRImage1"), QRectF(0, 2, 150, 50));
    QRLabel1 = QRBand2->add<Label>(QStringLiteral("QRLabel1"), QRectF(160, 12, w - 160, 30), QString());
    QRLabel1->alignment = Qt::AlignRight | Qt::AlignVCenter;
    QRLabel1->font = QFont(QStringLiteral("Arial"), 14, QFont::Bold);
    QRShape2 = QRBand2->add<Shape>(QStringLiteral("QRShape2"), QRectF(0, 55, w, 4));

    QRBand4 = QuickRep->addBand(BandKind::PageFooter, 24, QStringLiteral("QRBand4"));
    ShapeRodape = QRBand4->add<Shape>(QStringLiteral("ShapeRodape"), QRectF(0, 0, w, 4));
    QRLabel4 = QRBand4->add<Label>(QStringLiteral("QRLabel4"), QRectF(0, 6, 300, 16), QString());
    QRLabel5 = QRBand4->add<Label>(QStringLiteral("QRLabel5"), QRectF(372, 6, 56, 16), QString());
    QRSysData1 = QRBand4->add<SysData>(QStringLiteral("QRSysData1"), QRectF(428, 6, 130, 16), SysData::Kind::DateTime);
    QRLabel6 = QRBand4->add<Label>(QStringLiteral("QRLabel6"), QRectF(578, 6, 50, 16), QString());
    QRSysData2 = QRBand4->add<SysData>(QStringLiteral("QRSysData2"), QRectF(628, 6, w - 628, 16), SysData::Kind::PageNumber);
    QRSysData2->alignment = Qt::AlignRight | Qt::AlignVCenter;
    // The casts give the initializer list one element type so all five footer elements get Arial
    // 7.
    for (Element* e : {static_cast<Element*>(QRLabel4), static_cast<Element*>(QRLabel5),
                       static_cast<Element*>(QRSysData1), static_cast<Element*>(QRLabel6),
                       static_cast<Element*>(QRSysData2)})
        e->font = QFont(QStringLiteral("Arial"), 7);

    // These hooks only route into the members below; they capture this, so they call into this
    // object.
    QuickRep->beforePrint = [this](Report&) { QuickRepBeforePrint(); };
    QRBand2->beforePrint = [this](Band&, const PrintContext&, bool&) { QRBand2BeforePrint(); };

    siLang_F_Relatorio_Default5 = new ui::Translator(this);
    auto* tr = siLang_F_Relatorio_Default5;
    tr->custom({"Título do Relatório", "Título del Informe", "Report Title"},
               [this](const QString& t) { QRLabel1->caption = t; });
    tr->custom({"OLVEN - Sistema de Gestão", "OLVEN - Sistema de Gestión", "OLVEN - Management System"},
               [this](const QString& t) { QRLabel4->caption = t; });
    tr->custom({"Emissão:", "Emisión:", "Issued:"}, [this](const QString& t) { QRLabel5->caption = t; });
    tr->custom({"Página:", "Página:", "Page:"}, [this](const QString& t) { QRLabel6->caption = t; });
}

TF_Relatorio_Default5::~TF_Relatorio_Default5() = default;

void TF_Relatorio_Default5::loadLogo()
{
    // tag acts as the loaded flag. A hidden image is skipped with tag still 0, so it is read later
    // if it becomes visible.
    if (!QRImage1->visible || QRImage1->tag != 0) return;
    // The flag is set before the read, so a read that throws is not tried again.
    QRImage1->tag = 1;
    ++logoLoads_;
    try {
        // An empty optional clears any earlier picture to a null image.
        if (std::optional<QImage> logo = LogotipoEmpresa())
            QRImage1->picture = *logo;
        else
            QRImage1->picture = QImage();
    } catch (...) {
        // No logo then: the report prints without it.
    }
}

void TF_Relatorio_Default5::QuickRepBeforePrint()
{
    loadLogo();
    // The width comes from bandWidth at print time, so an orientation set after construction is
    // honoured.
    fitToWidth();
}

void TF_Relatorio_Default5::QRBand2BeforePrint()
{
    loadLogo();
}

void TF_Relatorio_Default5::fitToWidth()
{
    const qreal w = QuickRep->bandWidth();
    // setRight keeps the title's left edge at 160; with w 700 it spans 160 to 700. setWidth keeps
    // each rule's left edge at 0.
    QRLabel1->rect.setRight(w);
    QRShape2->rect.setWidth(w);
    ShapeRodape->rect.setWidth(w);
}

ui::report::Document TF_Relatorio_Default5::prepare()
{
    return QuickRep->prepare();
}

} // namespace pcp
