/*
 * Shows a laid-out band report in a print-preview widget, with page navigation, zoom and printing.
 * Execute attaches the report and opens the window modally. When the window shows, FormShow
 * focuses the page edit, and entering that edit calls generate, which lays the report out into
 * doc_ and sets Executed. The viewer repaints through paintPages, which draws doc_ only after
 * that. Navigation buttons, the page edit and its keys all end in gotoPage, which clamps the page
 * number and refreshes the edit and the status line. Printing lays the report out first if needed.
 */
#include "framework/TF_Preview.h"

#include "data/app_error.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QComboBox>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace pcp {

TF_Preview::TF_Preview(QWidget* parent) : ui::Screen(parent)
{
    setObjectName(QStringLiteral("F_Preview"));
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint
                   | Qt::WindowTitleHint);
    setWindowState(Qt::WindowMaximized);
    resize(1000, 760);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel_ToolBar = new ui::ToolBarStrip(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    B_Sair = Panel_ToolBar->addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"));
    B_Imprime = Panel_ToolBar->addButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"));
    Panel_ToolBar->addSeparator(QStringLiteral("Separator1"));
    SpeedButton3 = Panel_ToolBar->addButton(QStringLiteral("SpeedButton3"), QStringLiteral("|<"));
    SpeedButton4 = Panel_ToolBar->addButton(QStringLiteral("SpeedButton4"), QStringLiteral("<"));
    SpeedButton5 = Panel_ToolBar->addButton(QStringLiteral("SpeedButton5"), QStringLiteral(">"));
    SpeedButton6 = Panel_ToolBar->addButton(QStringLiteral("SpeedButton6"), QStringLiteral(">|"));
    Panel_ToolBar->addSeparator(QStringLiteral("Separator2"));
    Label2 = new QLabel(QStringLiteral("Paginação"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFixedWidth(82);
    Label2->setContentsMargins(0, 0, 6, 0);
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Panel_ToolBar->toolBar()->addWidget(Label2);
    NumEdit1 = new TNumEdit(this);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setDecimals(0);
    NumEdit1->setAlignment(Qt::AlignCenter);
    QFont bold = NumEdit1->font();
    bold.setBold(true);
    NumEdit1->setFont(bold);
    NumEdit1->setValue(1);
    NumEdit1->setFixedSize(56, 22);
    Panel_ToolBar->toolBar()->addWidget(NumEdit1);
    Panel_ToolBar->addSeparator(QStringLiteral("Separator3"));
    Label3 = new QLabel(QStringLiteral("Zoom"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setFixedWidth(56);
    Label3->setContentsMargins(0, 0, 6, 0);
    Label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Panel_ToolBar->toolBar()->addWidget(Label3);
    AdrockComboBox1 = new QComboBox(this);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setFixedWidth(140);
    Panel_ToolBar->toolBar()->addWidget(AdrockComboBox1);
    layout->addWidget(Panel_ToolBar);

    // QPrinter is not a QObject, so the window does not free it as a child; the destructor deletes
    // it.
    printer_ = new QPrinter(QPrinter::ScreenResolution);
    ppViewer1 = new QPrintPreviewWidget(printer_, this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    layout->addWidget(ppViewer1, 1);
    L_Status = new QLabel(this);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    L_Status->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(L_Status);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Imprime1 = ui::addMenuItem(PopupMenu1, QStringLiteral("Imprime1"), QStringLiteral("Imprime"),
                               QKeySequence(Qt::CTRL | Qt::Key_P), B_Imprime, this);
    Irparapgina1 = ui::addMenuItem(PopupMenu1, QStringLiteral("Irparapgina1"), QStringLiteral("Ir para página ..."),
                                   QKeySequence(Qt::CTRL | Qt::Key_G), nullptr, this);
    Zoom1 = ui::addMenuItem(PopupMenu1, QStringLiteral("Zoom1"), QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z),
                            nullptr, this);
    Sair1 = ui::addMenuItem(PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape),
                            B_Sair, this);
    // These two menu items only move the focus: to the page edit, or to the zoom list.
    ui::connect(Irparapgina1, &QAction::triggered, this, [this] { NumEdit1->setFocus(Qt::ShortcutFocusReason); });
    ui::connect(Zoom1, &QAction::triggered, this, [this] { AdrockComboBox1->setFocus(Qt::ShortcutFocusReason); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    ui::connect(this, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });

    ui::connect(B_Sair, &QAbstractButton::clicked, this, &TF_Preview::B_SairClick);
    ui::connect(B_Imprime, &QAbstractButton::clicked, this, &TF_Preview::B_ImprimeClick);
    ui::connect(SpeedButton3, &QAbstractButton::clicked, this, &TF_Preview::SpeedButton3Click);
    ui::connect(SpeedButton4, &QAbstractButton::clicked, this, &TF_Preview::SpeedButton4Click);
    ui::connect(SpeedButton5, &QAbstractButton::clicked, this, &TF_Preview::SpeedButton5Click);
    ui::connect(SpeedButton6, &QAbstractButton::clicked, this, &TF_Preview::SpeedButton6Click);
    ui::connect(AdrockComboBox1, &QComboBox::activated, this, &TF_Preview::AdrockComboBox1Change);
    // The viewer asks for its pages through this signal, and paintPages draws doc_ on the printer
    // it receives.
    ui::connect(ppViewer1, &QPrintPreviewWidget::paintRequested, this, &TF_Preview::paintPages);
    // Each change of the preview refreshes the page edit and the status line.
    ui::connect(ppViewer1, &QPrintPreviewWidget::previewChanged, this, [this] {
        ppViewer1PageChange();
        ppViewer1StatusChange();
    });
    NumEdit1->OnEnter = [this](TNumEdit&) { NumEdit1Enter(); };
    NumEdit1->onExit = [this](QWidget*) { NumEdit1Exit(); };
    NumEdit1->OnKeyDown = [this](TNumEdit&, QKeyEvent* e) { return NumEdit1KeyDown(e); };

    siLang_F_Preview = new ui::Translator(this);
    auto* tr = siLang_F_Preview;
    tr->caption(this, {"Visualização", "Visualización", "Preview"});
    tr->caption(B_Sair, {"&Sair", "&Salir", "E&xit"});
    tr->hint(B_Sair, {"Fechar a janela", "Cerrar la ventana", "Close the window"});
    tr->caption(B_Imprime, {"&Imprime", "&Imprime", "&Print"});
    tr->hint(B_Imprime, {"Imprimir o relatório", "Imprimir el informe", "Print the report"});
    tr->hint(SpeedButton3, {"Primeira página", "Primera página", "First page"});
    tr->hint(SpeedButton4, {"Página anterior", "Página anterior", "Previous page"});
    tr->hint(SpeedButton5, {"Próxima página", "Próxima página", "Next page"});
    tr->hint(SpeedButton6, {"Última página", "Última página", "Last page"});
    tr->caption(Label2, {"Paginação", "Paginación", "Page"});
    tr->hint(NumEdit1, {"Ir para a página ...", "Ir a la página ...", "Go to page ..."});
    tr->caption(Label3, {"Zoom", "Zoom", "Zoom"});
    tr->items(AdrockComboBox1,
              {{"Largura da Página", "Página Inteira", "Tamanho Normal", "10%", "25%", "50%", "75%", "100%", "150%"},
               {"Ancho de la Página", "Página Entera", "Tamaño Normal", "10%", "25%", "50%", "75%", "100%", "150%"},
               {"Page Width", "Whole Page", "Normal Size", "10%", "25%", "50%", "75%", "100%", "150%"}});
    tr->caption(Imprime1, {"Imprime", "Imprime", "Print"});
    tr->caption(Irparapgina1, {"Ir para página ...", "Ir a la página ...", "Go to page ..."});
    tr->caption(Zoom1, {"Zoom", "Zoom", "Zoom"});
    tr->caption(Sair1, {"Sair", "Salir", "Exit"});
    tr->string(QStringLiteral("IDS_STATUS"), {"Página %1 de %2", "Página %1 de %2", "Page %1 of %2"});
    tr->string(QStringLiteral("IDS_FALHA"), {"Não foi possível imprimir o relatório!", "¡No fue posible imprimir el informe!",
                                             "The report could not be printed!"});
    tr->string(QStringLiteral("IDS_GERANDO"), {"Gerando o relatório...", "Generando el informe...", "Generating the report..."});
}

TF_Preview::~TF_Preview()
{
    delete printer_;
}

void TF_Preview::Execute(ui::report::Report& report)
{
    // Any earlier layout is dropped, so the window shows this report's pages and not those of a
    // previous Execute.
    report_ = &report;
    doc_ = ui::report::Document();
    Executed = false;
    showModal();
}

void TF_Preview::FormShow()
{
    Executed = false;
    // Index 0 is "page width", so every opening starts at that zoom.
    AdrockComboBox1->setCurrentIndex(0);
    // The page edit takes the focus first: entering it lays the report out.
    NumEdit1->setFocus(Qt::OtherFocusReason);
    // The explicit call covers the case where the focus change does not trigger the edit's enter
    // handler; the Executed test keeps the report from being laid out twice.
    if (NumEdit1->hasFocus() && !Executed) NumEdit1Enter();
}

void TF_Preview::generate()
{
    // report_ is a QPointer, so a report destroyed after Execute reads as null here, and nothing
    // is laid out.
    if (!report_) return;
    L_Status->setText(siLang_F_Preview->str(QStringLiteral("IDS_GERANDO")));
    {
        ui::WaitCursor wait;
        doc_ = report_->prepare();
    }
    // Executed must be true before updatePreview, because paintPages draws nothing while it is
    // false.
    Executed = true;
    ppViewer1->updatePreview();
    // The zoom is applied again once the pages exist, and the view then starts at page 1.
    AdrockComboBox1Change();
    gotoPage(1);
    ppViewer1StatusChange();
}

void TF_Preview::NumEdit1Enter()
{
    if (!Executed) generate();
}

void TF_Preview::NumEdit1Exit()
{
    // Leaving the edit goes to the typed page; gotoPage keeps it inside the document.
    gotoPage(int(NumEdit1->value()));
}

int TF_Preview::currentPage() const
{
    return ppViewer1->currentPage();
}

int TF_Preview::pageCount() const
{
    // Before the layout, the count is 0, which makes gotoPage do nothing.
    return Executed ? doc_.pageCount() : 0;
}

void TF_Preview::gotoPage(int n)
{
    const int count = pageCount();
    if (count <= 0) return;
    // Example: with 5 pages, 9 becomes 5 and 0 becomes 1.
    n = std::clamp(n, 1, count);
    ppViewer1->setCurrentPage(n);
    ppViewer1PageChange();
    ppViewer1StatusChange();
}

QGraphicsView* TF_Preview::pageView() const
{
    // The first QGraphicsView inside the preview widget is taken as the view that scrolls the
    // pages; the result is null when there is none, and callers check for that.
    return ppViewer1->findChild<QGraphicsView*>();
}

void TF_Preview::scrollBy(int steps)
{
    // Example: steps = -10 with a single step of 20 moves the view 200 units up.
    if (QGraphicsView* v = pageView()) v->verticalScrollBar()->setValue(v->verticalScrollBar()->value() + steps * v->verticalScrollBar()->singleStep());
}

// Returns true for the keys handled here, so the edit does not process them itself. Other keys
// return false and reach the edit.
bool TF_Preview::NumEdit1KeyDown(QKeyEvent* e)
{
    QGraphicsView* v = pageView();
    QScrollBar* vs = v ? v->verticalScrollBar() : nullptr;
    QScrollBar* hs = v ? v->horizontalScrollBar() : nullptr;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    // The current page's rectangle in the view's scroll coordinates.
    auto pageSpan = [&](int page) -> std::pair<int, int> {
        if (!v || !v->scene()) return {0, 0};
        QList<QGraphicsItem*> pages;
        for (QGraphicsItem* it : v->scene()->items())
            if (!it->parentItem()) pages << it;
        std::sort(pages.begin(), pages.end(), [](QGraphicsItem* a, QGraphicsItem* b) { return a->pos().y() < b->pos().y(); });
        if (page < 1 || page > pages.size()) return {0, 0};
        const QRectF r = pages.at(page - 1)->sceneBoundingRect();
        const QPoint top = v->mapFromScene(r.topLeft()) + QPoint(hs->value(), vs->value());
        const QPoint bottom = v->mapFromScene(r.bottomLeft()) + QPoint(hs->value(), vs->value());
        return {top.y(), bottom.y()};
    };
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        gotoPage(int(NumEdit1->value()));
        NumEdit1->selectAll();
        return true;
    case Qt::Key_PageUp: {
        if (!vs) return true;
        const auto [top, bottom] = pageSpan(currentPage());
        // Once the view is at or above the current page's top, PageUp moves to the previous page
        // and shows its bottom. Example: that page spans 0–1200 and the viewport is 700 high, so
        // the scroll value becomes 500; a page shorter than the viewport shows its top. Otherwise
        // the view scrolls up ten steps.
        if (vs->value() <= top && currentPage() > 1) {
            const int prev = currentPage() - 1;
            gotoPage(prev);
            const auto [pt, pb] = pageSpan(prev);
            vs->setValue(std::max(pt, pb - v->viewport()->height()));
        } else {
            scrollBy(-10);
        }
        return true;
    }
    case Qt::Key_PageDown: {
        if (!vs) return true;
        const auto [top, bottom] = pageSpan(currentPage());
        // When the page's bottom is already visible and the page is not the last one, PageDown
        // goes to the next page; otherwise it scrolls down ten steps.
        if (vs->value() + v->viewport()->height() >= bottom && currentPage() < pageCount()) {
            gotoPage(currentPage() + 1);
        } else {
            scrollBy(10);
        }
        return true;
    }
    case Qt::Key_Home:
        // Ctrl+Home goes to the first page; Home alone goes to the top of the current page.
        if (ctrl) {
            gotoPage(1);
        } else if (vs) {
            vs->setValue(pageSpan(currentPage()).first);
        }
        return true;
    case Qt::Key_End:
        if (ctrl) {
            gotoPage(pageCount());
        } else if (vs) {
            const auto [top, bottom] = pageSpan(currentPage());
            // End shows the current page's bottom edge, or its top when the page is shorter than
            // the viewport.
            vs->setValue(std::max(top, bottom - v->viewport()->height()));
        }
        return true;
    case Qt::Key_Up:
        if (vs) vs->setValue(vs->value() - vs->singleStep());
        return true;
    case Qt::Key_Down:
        if (vs) vs->setValue(vs->value() + vs->singleStep());
        return true;
    case Qt::Key_Left:
        if (hs) hs->setValue(hs->value() - hs->singleStep());
        return true;
    case Qt::Key_Right:
        if (hs) hs->setValue(hs->value() + hs->singleStep());
        return true;
    default:
        return false;
    }
}

void TF_Preview::AdrockComboBox1Change()
{
    // The list's order is fixed by the translator's items: page width, whole page, normal size
    // (factor 1.0), then percentages.
    switch (AdrockComboBox1->currentIndex()) {
    case 0: ppViewer1->fitToWidth(); break;
    case 1: ppViewer1->fitInView(); break;
    case 2: ppViewer1->setZoomMode(QPrintPreviewWidget::CustomZoom); ppViewer1->setZoomFactor(1.0); break;
    default: {
        const QString t = AdrockComboBox1->currentText();
        bool ok = false;
        // Example: "25%" gives 25 and a factor of 0.25. Text that does not parse leaves the zoom
        // unchanged.
        const double percent = QString(t).remove(u'%').toDouble(&ok);
        if (ok) {
            ppViewer1->setZoomMode(QPrintPreviewWidget::CustomZoom);
            ppViewer1->setZoomFactor(percent / 100.0);
        }
    }
    }
    // The focus returns to the page edit so that the navigation keys work after a zoom choice, but
    // only while the window is visible.
    if (isVisible()) NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Preview::ppViewer1PageChange()
{
    // Before the layout, a focused edit is not overwritten while the user types. With no pages, it
    // shows 1.
    if (!NumEdit1->hasFocus() || Executed) NumEdit1->setValue(pageCount() > 0 ? currentPage() : 1);
}

void TF_Preview::ppViewer1StatusChange()
{
    // The status stays on the "generating" text until the layout is done, then reads, for example,
    // "Página 3 de 10".
    if (!Executed) return;
    L_Status->setText(siLang_F_Preview->str(QStringLiteral("IDS_STATUS")).arg(currentPage()).arg(pageCount()));
}

void TF_Preview::paintPages(QPrinter* printer)
{
    // Before the layout, or with no pages, the preview stays blank.
    if (!Executed || doc_.pageCount() == 0) return;
    doc_.print(*printer);
}

void TF_Preview::B_SairClick()
{
    close();
}

void TF_Preview::B_ImprimeClick()
{
    // The second test covers generate doing nothing because no report is attached.
    if (!Executed) generate();
    if (!Executed) return;
    // A separate high-resolution printer takes the document's page layout; the preview's
    // screen-resolution printer is not used for output.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(doc_.pageLayout());
    printer.setDocName(windowTitle());
    // Cancelling the printer dialog returns without printing; a print that fails raises the
    // translated error.
    if (!ui::dialogs().choosePrinter(printer)) return;
    if (!doc_.print(printer))
        throw AppError(siLang_F_Preview->str(QStringLiteral("IDS_FALHA")));
}

void TF_Preview::SpeedButton3Click()
{
    gotoPage(1);
}

void TF_Preview::SpeedButton4Click()
{
    // On page 1 this asks for page 0, which gotoPage clamps back to 1; the next-page button is
    // clamped at the last page in the same way.
    gotoPage(currentPage() - 1);
}

void TF_Preview::SpeedButton5Click()
{
    gotoPage(currentPage() + 1);
}

void TF_Preview::SpeedButton6Click()
{
    gotoPage(pageCount());
}

} // namespace pcp
