/*
 * Implements the module's plain controls and the enabling rule. Edit and DateEdit let the Qt base
 * class handle a focus event first and then call the ExitControl hooks. DateEdit treats its
 * minimum date, shown blank, as the empty value and reports it as a null QDate through value() and
 * valueChanged. RadioGroup keeps one radio button per item in a QButtonGroup whose ids are the
 * item indexes, laid out column by column in a grid. enableControls asks enableKind about each
 * child widget and recurses into containers, sets edit boxes read-only, or enables and disables
 * the rest.
 */
#include "platform/ui/controls.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>

namespace pcp::ui {

// ---- Edit ------------------------------------------------------------------------------------

Edit::Edit(QWidget* parent) : QLineEdit(parent) {}

void Edit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    exitFocusIn(e);
}

void Edit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    exitFocusOut(e);
}

// ---- DateEdit --------------------------------------------------------------------------------

QDate DateEdit::emptyDate()
{
    // The lowest date the edit allows; any date at or below it counts as empty.
    return QDate(1753, 1, 1);
}

DateEdit::DateEdit(QWidget* parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setCalendarPopup(true);
    setMinimumDate(emptyDate());
    // At the minimum the edit shows blank: that is the empty value.
    setSpecialValueText(QStringLiteral(" "));
    // A new edit starts empty.
    setDate(emptyDate());
    // value() maps the empty date to a null QDate, so emptying the edit emits valueChanged with a
    // null date.
    connect(this, &QDateEdit::dateChanged, this, [this] { Q_EMIT valueChanged(value()); });
    // The calendar is a window of its own, which would take the process's default locale
    // instead of the one of the screen the edit is in.
    calendarWidget()->setLocale(locale());
}

void DateEdit::changeEvent(QEvent* e)
{
    QDateEdit::changeEvent(e);
    // Re-applies the edit's locale to the calendar whenever the edit later receives a
    // LocaleChange.
    if (e->type() == QEvent::LocaleChange && calendarWidget()) calendarWidget()->setLocale(locale());
}

bool DateEdit::isEmpty() const
{
    return date() <= emptyDate();
}

QDate DateEdit::value() const
{
    return isEmpty() ? QDate() : date();
}

void DateEdit::setValue(const QDate& d)
{
    // Invalid or too-early dates become the empty date, so setValue(QDate()) blanks the edit.
    setDate(d.isValid() && d > emptyDate() ? d : emptyDate());
}

void DateEdit::focusInEvent(QFocusEvent* e)
{
    QDateEdit::focusInEvent(e);
    exitFocusIn(e);
}

void DateEdit::focusOutEvent(QFocusEvent* e)
{
    QDateEdit::focusOutEvent(e);
    exitFocusOut(e);
}

void DateEdit::keyPressEvent(QKeyEvent* e)
{
    const bool erase = e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace;
    // Delete or Backspace empty the edit only when it is already empty or its whole text is
    // selected; otherwise the key edits the current section as usual, and read-only edits are left
    // to the base class.
    if (erase && !isReadOnly() && (isEmpty() || lineEdit()->selectedText() == lineEdit()->text())) {
        clearValue();
        e->accept();
        return;
    }
    if (isEmpty() && !isReadOnly() && !e->text().isEmpty() && e->text().at(0).isDigit()) {
        // Typing into an empty edit starts from today's date, day section first.
        setDate(QDate::currentDate());
        setCurrentSection(QDateTimeEdit::DaySection);
        // Selects the two day characters of the dd/MM/yyyy text so the typed digit, passed on
        // below, replaces the day.
        lineEdit()->setSelection(0, 2);
    }
    QDateEdit::keyPressEvent(e);
}

// ---- RadioGroup ------------------------------------------------------------------------------

RadioGroup::RadioGroup(QWidget* parent) : QGroupBox(parent), group_(new QButtonGroup(this))
{
    group_->setExclusive(true);
    // The grid becomes the group box's layout; rebuild casts layout() back to QGridLayout.
    new QGridLayout(this);
    // The id is the item index because rebuild gives each button its index as id; itemClicked is
    // emitted before itemIndexChanged.
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
        Q_EMIT itemClicked(id);
        Q_EMIT itemIndexChanged(itemIndex());
    });
}

void RadioGroup::setItems(const QStringList& items)
{
    // With an unchanged count the captions are replaced on the existing buttons, so their check
    // state stays; otherwise every button is rebuilt.
    if (items.size() == items_.size()) {
        items_ = items;
        for (int i = 0; i < items_.size(); ++i) button(i)->setText(items_[i]);
        return;
    }
    items_ = items;
    rebuild();
}

void RadioGroup::setColumns(int columns)
{
    columns_ = std::max(1, columns);
    rebuild();
}

void RadioGroup::rebuild()
{
    // The selection is read before the buttons are deleted and restored only if that index still
    // exists.
    const int selected = itemIndex();
    for (QAbstractButton* b : group_->buttons()) {
        group_->removeButton(b);
        delete b;
    }
    auto* grid = static_cast<QGridLayout*>(layout());
    // Rows are the ceiling of items over columns: 7 items in 3 columns give 3 rows, and item i
    // goes to row i % rows, column i / rows, so items 0-2 fill the first column, 3-5 the second
    // and 6 the third.
    const int rows = int((items_.size() + columns_ - 1) / columns_);
    for (int i = 0; i < items_.size(); ++i) {
        auto* b = new QRadioButton(items_[i], this);
        group_->addButton(b, i);
        grid->addWidget(b, rows ? i % rows : 0, rows ? i / rows : 0);
    }
    if (selected >= 0 && selected < items_.size()) button(selected)->setChecked(true);
}

int RadioGroup::itemIndex() const
{
    return group_->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    // Nothing is emitted when the index is unchanged.
    if (index == itemIndex()) return;
    if (index < 0 || index >= items_.size()) {
        if (QAbstractButton* b = group_->checkedButton()) {
            // An exclusive group keeps its checked button from being unchecked, so exclusivity is
            // lifted for the moment to clear the selection.
            group_->setExclusive(false);
            b->setChecked(false);
            group_->setExclusive(true);
        }
    } else {
        button(index)->setChecked(true);
    }
    Q_EMIT itemIndexChanged(itemIndex());
}

QRadioButton* RadioGroup::button(int index) const
{
    return qobject_cast<QRadioButton*>(group_->button(index));
}

// ---- Enabling rule ---------------------------------------------------------------------------

EnableKind enableKind(const QWidget* w)
{
    // Compound controls (grids, lookup combos) declare their kind.
    if (const QVariant k = w->property("pcpEnableKind"); k.isValid()) return EnableKind(k.toInt());
    // A pcpEnableKind property, checked just above, wins over every type test; QLineEdit is tested
    // first, so line edits are only made read-only.
    if (qobject_cast<const QLineEdit*>(w)) return EnableKind::ReadOnly;
    if (qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w)) return EnableKind::Enabled;
    // Spin boxes cover DateEdit and the number edits.
    if (qobject_cast<const QAbstractSpinBox*>(w)) return EnableKind::Enabled; // date and number edits
    if (qobject_cast<const QAbstractButton*>(w)) return EnableKind::Enabled;
    if (qobject_cast<const RadioGroup*>(w)) return EnableKind::Enabled;
    if (qobject_cast<const QAbstractItemView*>(w)) return EnableKind::Enabled;
    // Combo boxes are left alone unless they declare a kind.
    if (qobject_cast<const QComboBox*>(w)) return EnableKind::Untouched;
    // Any other widget with widget children counts as a container; childless ones such as labels
    // are untouched.
    for (QObject* c : w->children())
        if (c->isWidgetType()) return EnableKind::Container;
    return EnableKind::Untouched;
}

void declareEnableKind(QWidget* w, EnableKind kind)
{
    w->setProperty("pcpEnableKind", int(kind));
}

void enableControls(QWidget* container, bool flag)
{
    if (!container) return;
    const QObjectList kids = container->children();
    for (QObject* o : kids) {
        // Only widget children are handled, and windows owned by the container, such as dialogs,
        // are skipped.
        if (!o->isWidgetType()) continue;
        auto* w = static_cast<QWidget*>(o);
        if (w->isWindow()) continue;
        switch (enableKind(w)) {
        case EnableKind::Container:
            enableControls(w, flag);
            break;
        case EnableKind::ReadOnly:
            // Read-only is the inverse of flag, so enabling makes the edit editable again.
            static_cast<QLineEdit*>(w)->setReadOnly(!flag);
            break;
        case EnableKind::Enabled:
            w->setEnabled(flag);
            break;
        case EnableKind::Untouched:
            break;
        }
    }
}

} // namespace pcp::ui
