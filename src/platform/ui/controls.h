#pragma once
// Plain (not data-aware) controls with the module's behaviour, and the enabling rule that tells
// read-only from disabled.
//
// Edit: a line edit with exit handling. DateEdit: a date edit "dd/MM/yyyy" with a calendar that
// may be empty (Delete or Backspace on a fully selected text empties it). RadioGroup: a titled
// group of exclusive radio buttons built from an item list. Plain check boxes and radio buttons
// are QCheckBox and QRadioButton.

#include "platform/ui/screen.h"

#include <QDate>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace pcp::ui {

class Edit : public QLineEdit, public ExitControl {
    Q_OBJECT
public:
    explicit Edit(QWidget* parent = nullptr);
    QWidget* controlWidget() override { return this; }

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
};

class DateEdit : public QDateEdit, public ExitControl {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);
    QWidget* controlWidget() override { return this; }

    bool isEmpty() const;
    // The date, or a null QDate when empty.
    QDate value() const;
    // A null date empties the edit.
    void setValue(const QDate& d);
    void clearValue() { setValue({}); }
    // The inner line edit (for tests and selection).
    using QDateEdit::lineEdit;

Q_SIGNALS:
    // The value changed by the user or by code (a null date when emptied).
    void valueChanged(const QDate& d);

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    static QDate emptyDate();
};

// A titled group of exclusive radio buttons, one per item, in one column unless told otherwise.
class RadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QStringList items READ items WRITE setItems)
public:
    explicit RadioGroup(QWidget* parent = nullptr);

    QStringList items() const { return items_; }
    // Replaces the captions; when the count is unchanged the selection stays.
    void setItems(const QStringList& items);
    void setColumns(int columns);
    int columns() const { return columns_; }
    // Selected item, -1 when none.
    int itemIndex() const;
    void setItemIndex(int index);
    QRadioButton* button(int index) const;

Q_SIGNALS:
    // The user (or code) selected another item.
    void itemIndexChanged(int index);
    // The user clicked an item (before itemIndexChanged).
    void itemClicked(int index);

private:
    void rebuild();
    QStringList items_;
    int columns_ = 1;
    QButtonGroup* group_;
};

// How the enabling rule treats a control.
enum class EnableKind {
    ReadOnly,  // plain and data-aware edit boxes: read-only := not flag
    Enabled,   // memos and other edits, buttons, check boxes, radio groups, date edits, lookup combos, grids
    Container, // panels, group boxes, tab widgets: their children are walked
    Untouched, // anything else (labels, plain combo boxes, ...)
};
EnableKind enableKind(const QWidget* w);
// Lets a compound control (a grid, a lookup combo) say how the rule treats it.
void declareEnableKind(QWidget* w, EnableKind kind);

// Switches every control inside `container` on or off, children before their container, in child
// order: edit boxes become read-only (or editable), the other kinds disabled (or enabled).
void enableControls(QWidget* container, bool flag);

} // namespace pcp::ui
