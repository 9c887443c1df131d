/*
 * Extends the global form into a sizeable window with minimize and close buttons, a "Sair" toolbar
 * button, and a context menu item "Sair" bound to Escape. Every exit path ends in close().
 * Captions and the hint are registered with siLang for three languages, and FormCreate runs last,
 * once all widgets exist.
 */
#include "framework/TF_Single_Form5.h"

#include "platform/ui/guard.h"
#include "platform/ui/language.h"

#include <QCoreApplication>
#include <QMenu>

namespace pcp {

TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Global_Form5(parent)
{
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setSizeGripEnabled(true);
    setKeyPreview(true);
    // Unlike TFilter5, a memo keeps its Enter here.
    EnterKey enter;
    enter.movesFocus = true;
    enter.memoKeepsEnter = true;
    setEnterKey(enter);

    B_Sair = Panel_ToolBar->addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"));
    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = ui::addMenuItem(PopupMenu3, QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape),
                            B_Sair, this);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // popup needs screen coordinates, so the widget-local click point is mapped to global first.
    ui::connect(this, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& p) { PopupMenu3->popup(mapToGlobal(p)); });
    ui::connect(B_Sair, &QAbstractButton::clicked, this, &TF_Single_Form5::B_SairClick);

    siLang->caption(B_Sair, {"&Sair", "&Salir", "E&xit"});
    siLang->hint(B_Sair, {"Fechar a tela", "Cerrar la pantalla", "Close the screen"});
    siLang->caption(Sair1, {"&Sair", "&Salir", "E&xit"});
    FormCreate();
}

void TF_Single_Form5::FormCreate()
{
    // lets the calling screen repaint before this one builds
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TF_Single_Form5::B_SairClick()
{
    close();
}

void TF_Single_Form5::Sair1Click()
{
    // Going through the button's click reuses the clicked connection, so menu and toolbar share
    // B_SairClick.
    B_Sair->click();
}

} // namespace pcp
