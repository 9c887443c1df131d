#pragma once
// Data-aware controls: each shows one field of the current record of a DataSource's query and
// writes the user's changes back into it.
//
//   auto* DBEdit1 = new ui::DBEdit(this);
//   DBEdit1->setDataSource(DS_MainTable);
//   DBEdit1->setDataField("DESCRICAO");
//   DBEdit1->onExit = [this](QWidget* sender) { DBEdit1Exit(sender); };
//
// Writing follows the classic rules: the first change the user makes puts the query into edit
// state (when the source allows auto edit; otherwise the change is refused); typed input (edits,
// memos, date edits, typed combo text) reaches the field when the control is left, when the
// screen clears its active control, or just before the record is posted; a click (check box,
// radio group, list choice) writes at once. Any change of the field, the record or the query's
// state shows the field's value again. An edit shows the field's display format while it does
// not have the focus and the plain text while it has.

#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPointer>

namespace pcp::ui {

// The binding of one control to one field; every data-aware control owns one.
class FieldLink : public QObject {
    Q_OBJECT
public:
    explicit FieldLink(QWidget* control);

    db::DataSource* dataSource() const { return source_; }
    void setDataSource(db::DataSource* source);
    const QString& dataField() const { return fieldName_; }
    void setDataField(const QString& name);

    db::Query* dataSet() const { return source_ ? source_->dataSet() : nullptr; }
    // The bound field, or null while the query is closed or has no such field.
    db::Field* field() const;
    bool active() const;
    // The query is in edit or insert state.
    bool editing() const;
    // Whether a change may start: open query, writable field, and edit state or auto edit.
    bool canModify() const;
    // Puts the query into edit state when needed (auto edit); true when the field may be written.
    // Throws what the query's before-edit handler throws.
    bool edit();

    // The control holds input not yet written into the field.
    bool isModified() const { return modified_; }
    void setModified() { modified_ = true; }
    // Writes pending input now (onUpdateData). Errors propagate and the input stays pending.
    void updateRecord();
    // Shows the field's value again and forgets pending input.
    void reset();

    // Set by the control: show the field's value (field() may be null).
    std::function<void()> onDataChange;
    // Set by the control: write the control's value into field().
    std::function<void()> onUpdateData;

private:
    void connectSource();

    QWidget* control_;
    QPointer<db::DataSource> source_;
    QString fieldName_;
    std::vector<QMetaObject::Connection> connections_;
    bool modified_ = false;
    bool loading_ = false;
};

// Common plumbing of the data-aware controls.
class DataControl {
public:
    virtual ~DataControl();
    FieldLink& link() const { return *link_; }
    void setDataSource(db::DataSource* s) { link_->setDataSource(s); }
    db::DataSource* dataSource() const { return link_->dataSource(); }
    void setDataField(const QString& name) { link_->setDataField(name); }
    const QString& dataField() const { return link_->dataField(); }
    db::Field* field() const { return link_->field(); }

protected:
    explicit DataControl(QWidget* self) : link_(new FieldLink(self)) {}
    FieldLink* link_;
};

class DBEdit : public QLineEdit, public ExitControl, public DataControl {
    Q_OBJECT
public:
    explicit DBEdit(QWidget* parent = nullptr);
    QWidget* controlWidget() override { return this; }

protected:
    void commitEdit() override { link_->updateRecord(); }
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void load();
    void userEdited(const QString& text);
    bool loading_ = false;
};

class DBMemo : public QPlainTextEdit, public ExitControl, public DataControl {
    Q_OBJECT
public:
    explicit DBMemo(QWidget* parent = nullptr);
    QWidget* controlWidget() override { return this; }

protected:
    void commitEdit() override { link_->updateRecord(); }
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void load();
    void userEdited();
    bool loading_ = false;
};

// Ticked when the field's text equals valueChecked, unticked otherwise (null included). Each
// value may list alternatives separated by ';' that read the same; the first is written.
class DBCheckBox : public QCheckBox, public DataControl {
    Q_OBJECT
public:
    explicit DBCheckBox(QWidget* parent = nullptr);
    const QString& valueChecked() const { return checked_; }
    const QString& valueUnchecked() const { return unchecked_; }
    void setValueChecked(const QString& v);
    void setValueUnchecked(const QString& v);

protected:
    void nextCheckState() override;

private:
    void load();
    QString checked_ = QStringLiteral("1");
    QString unchecked_ = QStringLiteral("0");
};

// Items shown as radio buttons; values (same order) are what the field holds. Without values the
// item captions are the values. A field matching no value selects nothing.
class DBRadioGroup : public RadioGroup, public DataControl {
    Q_OBJECT
public:
    explicit DBRadioGroup(QWidget* parent = nullptr);
    const QStringList& values() const { return values_; }
    void setValues(const QStringList& values);
    // The value of an item (its caption when there are no values).
    QString valueOf(int index) const;

private:
    void load();
    void clicked(int index);
    QStringList values_;
};

// A combo box whose text is the field's value; the list offers values. Editable by default
// (typed text is written on exit); a choice from the list is written at once.
class DBComboBox : public QComboBox, public ExitControl, public DataControl {
    Q_OBJECT
public:
    explicit DBComboBox(QWidget* parent = nullptr);
    QWidget* controlWidget() override { return this; }

protected:
    void commitEdit() override { link_->updateRecord(); }
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void load();
    void chosen(int index);
    void typed(const QString& text);
    bool loading_ = false;
};

// A list of the rows of another query (the list source): the field holds the chosen row's key
// field; the box shows its list field (several names separated by ';' show joined by " - ").
// The list follows the list query when it is reopened. Delete empties the field.
class DBLookupComboBox : public QComboBox, public DataControl {
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget* parent = nullptr);

    db::DataSource* listSource() const { return listSource_; }
    void setListSource(db::DataSource* source);
    const QString& keyField() const { return keyField_; }
    void setKeyField(const QString& name);
    const QString& listField() const { return listField_; }
    void setListField(const QString& names);
    // Key of the item shown, null when none.
    db::Variant keyValue() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void rebuild();
    void load();
    void chosen(int index);
    void writeKey(const db::Variant& key);
    QPointer<db::DataSource> listSource_;
    std::vector<QMetaObject::Connection> listConnections_;
    QString keyField_, listField_;
    std::vector<db::Variant> keys_;
    bool loading_ = false;
};

// A date edit over a date-time field, empty when the field is null. The date is written at
// midnight.
class DBDateEdit : public DateEdit, public DataControl {
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget* parent = nullptr);

protected:
    void commitEdit() override { link_->updateRecord(); }

private:
    void load();
    void userChanged();
    bool loading_ = false;
};

} // namespace pcp::ui
