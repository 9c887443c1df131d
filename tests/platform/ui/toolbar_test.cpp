/*
 * Checks the toolbar strip that a Screen hosts. ToolbarScreen builds a strip holding B_Novo, a
 * separator and B_Sair, an edit below it, and a popup-menu item bound to B_Novo; it counts
 * B_Novo's clicks in novo. The tests measure the strip's geometry and the buttons' look, click
 * B_Novo by accelerator, menu shortcut and mouse without taking the focus off Edit1, and change
 * captions to see each button resize and the buttons after it move. test::toolbarFaults reports
 * layout faults as a list that must stay empty.
 */
#include "platform/ui/controls.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"
#include "platform/ui/screen.h"
#include "platform/ui/toolbar.h"
#include "support/qt_print.h"
#include "support/toolbar_check.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace pcp;

namespace {
// Members initialize in declaration order, so the strip exists before the buttons added to it, and
// B_Novo exists before the menu item bound to it.
class ToolbarScreen : public ui::Screen {
public:
    ui::ToolBarStrip* strip = new ui::ToolBarStrip(this);
    ui::Edit* Edit1 = new ui::Edit(this);
    QMenu* PopupMenu1 = new QMenu(this);
    // The last argument is the tag read back through ui::tag, and the "&N" in the caption gives
    // the Alt+N accelerator.
    ui::ToolButton* B_Novo = strip->addButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"),
                                              QStringLiteral("Cria um novo registro"), 1);
    // Its last argument is the tag, read back as 2.
    QWidget* sep = strip->addSeparator(QStringLiteral("Template_Separator1"), 8, 2);
    ui::ToolButton* B_Sair = strip->addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                                              QStringLiteral("Fechar a janela"), 3);
    // Triggering the item clicks B_Novo, and the Insert shortcut reaches it while Edit1 has the
    // focus.
    QAction* Novo1 = ui::addMenuItem(PopupMenu1, QStringLiteral("Novo1"), QStringLiteral("&Novo"),
                                     QKeySequence(Qt::Key_Insert), B_Novo, this);
    int novo = 0;
    int exitsSeen = 0;
    ToolbarScreen()
    {
        resize(400, 200);
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(strip);
        l->addWidget(Edit1);
        l->addStretch();
        // Every click of B_Novo, however it is fired, adds one to novo.
        ui::connect(B_Novo, &QAbstractButton::clicked, this, [this] { ++novo; });
    }
};
} // namespace

TEST(ToolbarTest, StripGeometryAndButtonLook)
{
    ToolbarScreen s;
    s.show();
    EXPECT_EQ(s.strip->height(), 37);
    EXPECT_EQ(s.strip->toolBar()->objectName(), QStringLiteral("ToolBar1"));
    EXPECT_EQ(s.strip->toolBar()->y(), 5);
    EXPECT_EQ(s.B_Novo->height(), 26);
    EXPECT_TRUE(s.B_Novo->autoRaise());
    EXPECT_TRUE(s.B_Novo->font().bold());
    EXPECT_EQ(s.B_Novo->palette().color(QPalette::ButtonText), QColor(0, 0, 128));
    // NoFocus is why clicking the button leaves Edit1 focused and its onExit unrun in the next
    // test.
    EXPECT_EQ(s.B_Novo->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(s.B_Novo->toolTip(), QStringLiteral("Cria um novo registro"));
    EXPECT_EQ(ui::tag(s.B_Novo), 1);
    EXPECT_EQ(ui::tag(s.sep), 2);
    EXPECT_EQ(ui::tag(s.B_Sair), 3);
    // Left to right in the order added, without gaps.
    EXPECT_EQ(s.B_Novo->x(), 0);
    // Items follow each other with no gap: the separator starts at B_Novo's width, and B_Sair
    // starts at the separator's x plus its width.
    EXPECT_EQ(s.sep->x(), s.B_Novo->width());
    EXPECT_EQ(s.B_Sair->x(), s.sep->x() + s.sep->width());
    // Looks the button up by its object name.
    EXPECT_EQ(ui::findButton(s.strip->toolBar(), QStringLiteral("B_Sair")), s.B_Sair);
}

TEST(ToolbarTest, AcceleratorAndMenuShortcutClickTheButtonWithoutTakingTheFocus)
{
    ToolbarScreen s;
    s.show();
    s.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&s));
    s.Edit1->onExit = [&](QWidget*) { ++s.exitsSeen; };
    s.Edit1->setFocus();

    // Alt+N, Insert and a mouse click each raise novo by one, giving 1, 2 and 3.
    QTest::keyClick(s.Edit1, Qt::Key_N, Qt::AltModifier); // "&Novo"
    EXPECT_EQ(s.novo, 1);
    QTest::keyClick(s.Edit1, Qt::Key_Insert); // menu item Novo1
    EXPECT_EQ(s.novo, 2);
    QTest::mouseClick(s.B_Novo, Qt::LeftButton);
    EXPECT_EQ(s.novo, 3);
    EXPECT_EQ(QApplication::focusWidget(), s.Edit1);
    EXPECT_EQ(s.exitsSeen, 0);

    // A disabled button ignores its menu item; hidden and enabled still works.
    s.B_Novo->setEnabled(false);
    // Disabled, the button ignores the shortcut, so novo stays 3.
    QTest::keyClick(s.Edit1, Qt::Key_Insert);
    EXPECT_EQ(s.novo, 3);
    s.B_Novo->setEnabled(true);
    s.B_Novo->setVisible(false);
    // Hidden but enabled, a triggered item still clicks the button, taking novo to 4.
    s.Novo1->trigger();
    EXPECT_EQ(s.novo, 4);
}

// A caption that changes (another language, a screen's rule) widens or narrows its button and
// moves what follows it: set by a translator while the bar is hidden, set directly while shown,
// and with a hidden button in between.
TEST(ToolbarTest, ButtonsFollowTheirCaptions)
{
    ToolbarScreen s;
    // Added after B_Sair and then hidden; its tag is 4.
    ui::ToolButton* B_Meio = s.strip->addButton(QStringLiteral("B_Meio"), QStringLiteral("&Meio"), {}, 4);
    B_Meio->hide();
    auto faults = [&] { return test::toolbarFaults(s); };
    // A button fits when its width equals its size hint.
    auto fits = [](ui::ToolButton* b) { return b->width() == b->sizeHint().width(); };

    // The caption is changed before show, and the items already sit one after another.
    ui::setCaption(s.B_Novo, QStringLiteral("&Nova Ordem de Produção Mãe"));
    EXPECT_TRUE(fits(s.B_Novo));
    EXPECT_EQ(s.sep->x(), s.B_Novo->x() + s.B_Novo->width());
    EXPECT_EQ(s.B_Sair->x(), s.sep->x() + s.sep->width());
    s.show();
    EXPECT_EQ(faults(), QStringList());

    s.B_Sair->setText(QStringLiteral("Sair da tela de programação"));
    // A caption set while the bar is shown is only laid out after pending events run.
    QCoreApplication::processEvents();
    EXPECT_TRUE(fits(s.B_Sair));
    s.B_Novo->setText(QStringLiteral("&N"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(fits(s.B_Novo));
    EXPECT_EQ(s.sep->x(), s.B_Novo->x() + s.B_Novo->width()) << "what follows closes up";
    EXPECT_EQ(s.B_Sair->x(), s.sep->x() + s.sep->width());
    EXPECT_EQ(faults(), QStringList());

    // A hidden button takes no room; shown, it takes the width of its caption where it stands.
    B_Meio->setText(QStringLiteral("Um texto bem mais comprido que o de antes"));
    QCoreApplication::processEvents();
    // The hidden button's longer caption takes no room: nothing moves.
    EXPECT_EQ(s.B_Sair->x(), s.sep->x() + s.sep->width());
    B_Meio->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(fits(B_Meio));
    // Once shown, it is placed directly after B_Sair, its position in add order.
    EXPECT_EQ(B_Meio->x(), s.B_Sair->x() + s.B_Sair->width());
    EXPECT_EQ(faults(), QStringList());
}
