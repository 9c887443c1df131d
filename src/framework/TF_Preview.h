#pragma once
// The preview window of the band reports ("Visualização"): the pages in a print preview, the
// page number to go to, the zoom, first/previous/next/last page buttons, a status line, printing
// through the print dialog and closing.
//
//   TF_Preview preview(this);
//   preview.Execute(*rel.QuickRep);   // shows modally; the pages are laid out when it opens

#include "framework/TNumEdit.h"
#include "platform/ui/language.h"
#include "platform/ui/report_bands.h"
#include "platform/ui/screen.h"
#include "platform/ui/toolbar.h"

#include <QPointer>

class QComboBox;
class QGraphicsView;
class QLabel;
class QMenu;
class QPrintPreviewWidget;
class QPrinter;

namespace pcp {

class TF_Preview : public ui::Screen {
    Q_OBJECT
public:
    explicit TF_Preview(QWidget* parent = nullptr);
    ~TF_Preview() override;

    // Attaches the report and shows the window modally; returns when it closes.
    void Execute(ui::report::Report& report);

    // The report has been laid out into the viewer.
    bool Executed = false;

    // --- components
    ui::ToolBarStrip* Panel_ToolBar;
    ui::ToolButton* B_Sair;
    ui::ToolButton* B_Imprime;
    ui::ToolButton* SpeedButton3; // first page
    ui::ToolButton* SpeedButton4; // previous page
    ui::ToolButton* SpeedButton5; // next page
    ui::ToolButton* SpeedButton6; // last page
    QLabel* Label2;
    TNumEdit* NumEdit1;
    QLabel* Label3;
    QComboBox* AdrockComboBox1;
    QPrintPreviewWidget* ppViewer1;
    QLabel* L_Status;
    QMenu* PopupMenu1;
    QAction* Imprime1;
    QAction* Irparapgina1;
    QAction* Zoom1;
    QAction* Sair1;
    ui::Translator* siLang_F_Preview;

    // --- handlers
    void FormShow();
    void NumEdit1Enter();
    void NumEdit1Exit();
    bool NumEdit1KeyDown(QKeyEvent* e);
    void AdrockComboBox1Change();
    void ppViewer1StatusChange();
    void ppViewer1PageChange();
    void B_SairClick();
    void B_ImprimeClick();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();

    // The pages shown (empty until the report was laid out).
    const ui::report::Document& document() const { return doc_; }
    int currentPage() const;
    int pageCount() const;
    // Goes to page n (1-based), kept inside the document.
    void gotoPage(int n);

protected:
    void formShow() override { FormShow(); }

private:
    void generate();
    void paintPages(QPrinter* printer);
    QGraphicsView* pageView() const;
    void scrollBy(int steps);

    QPointer<ui::report::Report> report_;
    ui::report::Document doc_;
    QPrinter* printer_;
};

} // namespace pcp
