#pragma once
// The toolbar strip across the top of the base screens: a white panel 37 pixels high holding a
// 5-pixel top margin, the tool bar proper (buttons 26 pixels high, laid out left to right) and a
// 3-pixel bottom line. Buttons are flat, never take the focus (an edit keeps it while a button
// is clicked), show bold navy captions with a "&" accelerator and a hint, and carry a tag that
// OrganizaBotoes-style layout code uses to order them.
//
//   auto* strip = new ui::ToolBarStrip(this);                 // Panel_ToolBar; strip->toolBar() is ToolBar1
//   ToolButton* B_Novo = strip->addButton("B_Novo", "&Novo", "Cria um novo registro", 1);
//   strip->addSeparator("Template_Separator1");
//   ui::addMenuItem(PopupMenu1, "Novo1", "&Novo", QKeySequence(Qt::Key_Insert), B_Novo, this);
//
// Every child of the tool bar has a fixed position (no layout): code may move them.

#include <QKeySequence>
#include <QToolButton>
#include <QWidget>

class QAction;
class QMenu;

namespace pcp::ui {

// The tag of any widget or action (0 when never set), kept as the dynamic property "tag".
int tag(const QObject* o);
void setTag(QObject* o, int tag);

// A flat tool bar button with a bold navy caption. click() does nothing while disabled.
class ToolButton : public QToolButton {
    Q_OBJECT
public:
    explicit ToolButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    // The accelerator clicks at once (Qt's buttons would animate the click first).
    bool event(QEvent* e) override;
};

// The tool bar proper (ToolBar1): children keep the positions they are given.
class ToolBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int ButtonHeight = 26;
    explicit ToolBar(QWidget* parent = nullptr);

    // Appends a button after the right-most child. `tag` is stored for layout code.
    ToolButton* addButton(const QString& name, const QString& caption, const QString& hint = {}, int tag = 0);
    // Appends a narrow divider (a separator or spacer panel).
    QWidget* addSeparator(const QString& name, int width = 8, int tag = 0);
    // Appends any widget (a check box, a label).
    void addWidget(QWidget* w, int tag = 0);
    // The x where the next child goes: the right edge of the right-most visible child.
    int nextX() const;
    // Gives every button the width its caption needs (captions change with the language and
    // with the screen's rules); what lies right of a shown button that changed width moves by
    // the difference, so nothing overlaps. Runs by itself when a shown bar's buttons change, when
    // the bar is shown, when a translator sets a button's caption and in OrganizaBotoes.
    void fitButtons();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
};

// Panel_ToolBar: the white strip with the top margin, the tool bar and the bottom line.
class ToolBarStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int Height = 37;
    explicit ToolBarStrip(QWidget* parent = nullptr);

    ToolBar* toolBar() const { return toolBar_; }
    ToolButton* addButton(const QString& name, const QString& caption, const QString& hint = {}, int tag = 0)
    {
        return toolBar_->addButton(name, caption, hint, tag);
    }
    QWidget* addSeparator(const QString& name, int width = 8, int tag = 0)
    {
        return toolBar_->addSeparator(name, width, tag);
    }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    ToolBar* toolBar_;
    QWidget* top_;
    QWidget* bevel_;
};

// A popup-menu item that clicks `button` when chosen or when its shortcut is pressed anywhere in
// `window` (the shortcut works while the menu is closed). Returns the item (named `name`).
QAction* addMenuItem(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut,
                     QAbstractButton* button, QWidget* window);

// The first child of `bar` with this name, or null.
ToolButton* findButton(const QWidget* bar, const QString& name);

} // namespace pcp::ui
