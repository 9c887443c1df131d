/*
 * Tests that a Translator retranslates an open screen whenever the global LanguageDispatcher
 * changes language. The screen registers captions, hints, combo and radio items, tab labels and
 * keyed strings, each with one entry per language. Languages are indexed Portuguese, Spanish,
 * English, as languageNames reports. A key that lacks a language falls back to its Portuguese
 * text. The dispatcher is process-wide, so every test resets it to Portuguese on exit.
 */
#include "platform/ui/controls.h"
#include "platform/ui/language.h"
#include "platform/ui/screen.h"
#include "platform/ui/toolbar.h"
#include "support/qt_print.h"

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace pcp;

namespace {

// Restores Portuguese in its destructor, which also runs on an early return. Without it, the
// language a test leaves behind would leak into later tests.
struct LanguageReset {
    ~LanguageReset() { ui::LanguageDispatcher::global().setActiveLanguage(ui::Portuguese); }
};

class TranslatedScreen : public ui::Screen {
public:
    // Members initialise in declaration order, so strip already exists when B_Sair is created from
    // it.
    ui::ToolBarStrip* strip = new ui::ToolBarStrip(this);
    ui::ToolButton* B_Sair = strip->addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"));
    QLabel* Label1 = new QLabel(this);
    QComboBox* Combo = new QComboBox(this);
    ui::RadioGroup* Radio = new ui::RadioGroup(this);
    QTabWidget* Tabs = new QTabWidget(this);
    // Page1 is created without a parent and is reparented when addTab adds it.
    QWidget* Page1 = new QWidget;
    ui::Translator* tr = new ui::Translator(this);

    TranslatedScreen()
    {
        auto* l = new QVBoxLayout(this);
        for (QWidget* w : {static_cast<QWidget*>(strip), static_cast<QWidget*>(Label1), static_cast<QWidget*>(Combo),
                           static_cast<QWidget*>(Radio), static_cast<QWidget*>(Tabs)})
            l->addWidget(w);
        Tabs->addTab(Page1, QString());
        // Each list is ordered by language index: Portuguese, Spanish, English.
        tr->caption(this, {"Programação", "Programación", "Scheduling"});
        tr->caption(B_Sair, {"&Sair", "&Salir", "E&xit"});
        tr->hint(B_Sair, {"Fechar a janela", "Cerrar la ventana", "Close the window"});
        tr->caption(Label1, {"Linha", "Línea", "Line"});
        // Items take one list per language, and the entries are matched by position.
        tr->items(Combo, {{"Sim", "Não"}, {"Sí", "No"}, {"Yes", "No"}});
        tr->caption(Radio, {"Unidade", "Unidad", "Unit"});
        tr->items(Radio, {{"Quilo", "Peça"}, {"Kilo", "Pieza"}, {"Kilo", "Piece"}});
        tr->caption(Page1, {"&Itens", "&Ítems", "&Items"});
        tr->string(QStringLiteral("IDS_0"), {"Listagem ", "Listado", "Report"});
        // IDS_1 has only a Portuguese entry, so the English lookup in the first test falls back to
        // it.
        tr->string(QStringLiteral("IDS_1"), {"Só português"});
    }
};

} // namespace

TEST(LanguageTest, SwitchingTheLanguageRetranslatesAnOpenScreen)
{
    LanguageReset reset;
    TranslatedScreen s;
    s.show();
    // Second entries are selected before the switch to check that rebuilding the items keeps the
    // selection.
    s.Combo->setCurrentIndex(1);
    s.Radio->setItemIndex(1);
    int translatedSignals = 0;
    // Counts translated emissions: one is expected per language switch.
    QObject::connect(s.tr, &ui::Translator::translated, [&] { ++translatedSignals; });

    EXPECT_EQ(s.windowTitle(), QStringLiteral("Programação"));
    EXPECT_EQ(s.tr->str(QStringLiteral("IDS_0")), QStringLiteral("Listagem "));

    ui::LanguageDispatcher::global().setActiveLanguage(ui::English);
    EXPECT_EQ(translatedSignals, 1);
    EXPECT_EQ(s.windowTitle(), QStringLiteral("Scheduling"));
    EXPECT_EQ(s.B_Sair->text(), QStringLiteral("E&xit"));
    EXPECT_EQ(s.B_Sair->toolTip(), QStringLiteral("Close the window"));
    EXPECT_EQ(s.Label1->text(), QStringLiteral("Line"));
    EXPECT_EQ(s.Combo->itemText(0), QStringLiteral("Yes"));
    EXPECT_EQ(s.Combo->currentIndex(), 1); // the selection survives
    EXPECT_EQ(s.Radio->title(), QStringLiteral("Unit"));
    EXPECT_EQ(s.Radio->button(1)->text(), QStringLiteral("Piece"));
    EXPECT_EQ(s.Radio->itemIndex(), 1);
    EXPECT_EQ(s.Tabs->tabText(0), QStringLiteral("&Items"));
    EXPECT_EQ(s.tr->str(QStringLiteral("IDS_0")), QStringLiteral("Report"));
    EXPECT_EQ(s.tr->str(QStringLiteral("IDS_1")), QStringLiteral("Só português")); // falls back

    ui::LanguageDispatcher::global().setActiveLanguage(ui::Spanish);
    EXPECT_EQ(s.B_Sair->text(), QStringLiteral("&Salir"));
    EXPECT_EQ(s.Tabs->tabText(0), QStringLiteral("&Ítems"));
}

TEST(LanguageTest, ScreenCreatedInAnotherLanguageStartsInIt)
{
    LanguageReset reset;
    ui::LanguageDispatcher::global().setActiveLanguage(ui::Spanish);
    TranslatedScreen s;
    // The test expects a screen built while Spanish is active to start in Spanish, without any
    // switch.
    EXPECT_EQ(s.Label1->text(), QStringLiteral("Línea"));
    EXPECT_EQ(s.Combo->itemText(0), QStringLiteral("Sí"));
}

TEST(LanguageTest, DestroyedControlsAreSkippedAndBadInputRefused)
{
    LanguageReset reset;
    TranslatedScreen s;
    // Deleting Label1 leaves it registered with the translator, which must skip it during the
    // switch below.
    delete s.Label1;
    ui::LanguageDispatcher::global().setActiveLanguage(ui::English);
    EXPECT_EQ(s.windowTitle(), QStringLiteral("Scheduling"));
    // An unregistered key throws instead of returning an empty string.
    EXPECT_THROW(s.tr->str(QStringLiteral("IDS_9")), std::out_of_range);
    // Index 4 is outside the three languages, so the call is refused and English stays active.
    EXPECT_THROW(ui::LanguageDispatcher::global().setActiveLanguage(4), std::invalid_argument);
    EXPECT_EQ(ui::LanguageDispatcher::global().activeLanguage(), ui::English);
    EXPECT_EQ(ui::LanguageDispatcher::languageNames(),
              (QStringList{QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")}));
}
