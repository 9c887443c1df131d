/*
 * Binds widgets to one field of a data source. Each data control owns a FieldLink that listens to
 * the source: a change of record, data set, activity or state calls reset, which runs the
 * control's onDataChange to reload the widget with loading_ set, and the source's updateRecord
 * signal runs onUpdateData to write pending input into the field. User input first asks the link
 * to put the data set in edit, and a refusal is undone by reset. Typed input in edits, memos and
 * combos is then only marked modified until the record is posted, while check boxes, radio groups,
 * combo choices and lookups write the field at once. The loading_ flags on links and controls keep
 * reloads from being taken for user input.
 */
#include "platform/ui/data_controls.h"

#include "platform/db/phase_clock.h"
#include "platform/ui/guard.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextCursor>

namespace pcp::ui {

namespace {

bool isNumeric(const db::Field* f)
{
    // A null field is not numeric.
    return f && (f->dataType() == db::Variant::Type::Integer || f->dataType() == db::Variant::Type::Decimal);
}

QStringList alternatives(const QString& values)
{
    // Splits a ';' list of accepted values and trims each: "S; y ;1" gives S, y and 1; the first
    // entry is the one written.
    QStringList l = values.split(u';');
    for (QString& v : l) v = v.trimmed();
    return l;
}

// Field value as plain text, for comparing keys and listed values.
QString keyText(const db::Variant& v)
{
    // Null keys compare as empty text; others compare through Field::plainText.
    return v.isNull() ? QString() : db::Field::plainText(v);
}

} // namespace

// ---- FieldLink ------------------------------------------------------------------------------

FieldLink::FieldLink(QWidget* control) : QObject(control), control_(control) {}

void FieldLink::setDataSource(db::DataSource* source)
{
    if (source == source_) return;
    // The old source's connections are dropped so it no longer triggers reset.
    for (auto& c : connections_) disconnect(c);
    connections_.clear();
    source_ = source;
    connectSource();
    reset();
}

void FieldLink::setDataField(const QString& name)
{
    // Reloads even when the name is unchanged.
    fieldName_ = name;
    reset();
}

void FieldLink::connectSource()
{
    db::DataSource* s = source_;
    if (!s) return;
    auto reload = [this] { reset(); };
    connections_.push_back(connect(s, &db::DataSource::dataChanged, this, [this](db::Field* f) {
        // A null field means the whole record changed; otherwise only a change to this link's own
        // field reloads.
        if (!f || f == field()) reset();
    }));
    connections_.push_back(connect(s, &db::DataSource::activeChanged, this, reload));
    connections_.push_back(connect(s, &db::DataSource::dataSetChanged, this, reload));
    connections_.push_back(connect(s, &db::DataSource::dataSetReplaced, this, reload));
    connections_.push_back(connect(s, &db::DataSource::stateChanged, this, [this] {
        // Leaving edit or insert (post, cancel) shows what the record holds now.
        if (!editing()) reset();
    }));
    // Pending input reaches the field before the record is posted; an error stops the post.
    connections_.push_back(connect(s, &db::DataSource::updateRecord, this, [this] { updateRecord(); }));
    connections_.push_back(connect(s, &QObject::destroyed, this, reload));
}

db::Field* FieldLink::field() const
{
    db::Query* q = dataSet();
    // Null without an active data set or a field name; findField decides for an unknown name.
    if (!q || !q->active() || fieldName_.isEmpty()) return nullptr;
    return q->findField(fieldName_);
}

bool FieldLink::active() const
{
    db::Query* q = dataSet();
    return q && q->active();
}

bool FieldLink::editing() const
{
    db::Query* q = dataSet();
    return q && (q->state() == db::Query::State::Edit || q->state() == db::Query::State::Insert);
}

bool FieldLink::canModify() const
{
    const db::Field* f = field();
    // Modifiable when the field is writable and the record is already in edit or insert, or the
    // source enters edit by itself (autoEdit).
    return f && !f->isReadOnly() && (editing() || source_->autoEdit());
}

bool FieldLink::edit()
{
    db::Field* f = field();
    if (!f || f->isReadOnly()) return false;
    return source_->edit();
}

void FieldLink::updateRecord()
{
    // Only pending user input is written, and never during a reload; if onUpdateData throws,
    // modified_ stays set and the input is kept for another try.
    if (!modified_ || loading_) return;
    if (field() && onUpdateData) onUpdateData();
    modified_ = false;
}

void FieldLink::reset()
{
    // Pending input is discarded before the reload; loading_ stops a reset raised from inside
    // onDataChange from recursing.
    modified_ = false;
    if (!onDataChange || loading_) return;
    const db::PhaseScope phase("data controls");
    loading_ = true;
    try {
        onDataChange();
    } catch (...) {
        // loading_ is cleared before rethrowing so later resets still run.
        loading_ = false;
        throw;
    }
    loading_ = false;
}

DataControl::~DataControl() = default;

// ---- DBEdit ---------------------------------------------------------------------------------

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent), DataControl(this)
{
    link_->onDataChange = [this] { load(); };
    link_->onUpdateData = [this] { field()->setAsString(text()); };
    // textEdited fires only for user typing, not for setText in load.
    ui::connect(this, &QLineEdit::textEdited, this, &DBEdit::userEdited);
}

void DBEdit::load()
{
    const db::Field* f = field();
    loading_ = true;
    // With focus the edit shows asString, the editable form, and without it displayText; the focus
    // handlers below reload to swap between them.
    setText(!f ? QString() : hasFocus() ? f->asString() : f->displayText());
    // Text fields with a positive size limit the input length; other fields get 32767, QLineEdit's
    // default.
    setMaxLength(f && f->dataType() == db::Variant::Type::Text && f->size() > 0 ? f->size() : 32767);
    setAlignment(isNumeric(f) ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    loading_ = false;
}

void DBEdit::userEdited(const QString& typed)
{
    if (loading_) return;
    // The cursor position is saved because entering edit can reload the text and move the cursor.
    const int pos = cursorPosition();
    try {
        if (!link_->edit()) {
            link_->reset(); // refused: the field's value comes back
            return;
        }
    } catch (...) {
        link_->reset();
        throw;
    }
    // Entering edit state shows the record again; the user's input wins.
    if (text() != typed) {
        loading_ = true;
        setText(typed);
        setCursorPosition(pos);
        loading_ = false;
    }
    // The input stays pending until the source's updateRecord writes it or a reset discards it.
    link_->setModified();
}

void DBEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    // Unless input is pending, focus-in reloads when the text differs from asString, so the
    // editable form replaces the display form.
    if (!link_->isModified() && field() && text() != field()->asString()) link_->reset();
    exitFocusIn(e);
}

void DBEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    exitFocusOut(e);
    // On losing focus without pending input the display form comes back; pending input stays
    // visible.
    if (!hasFocus() && !link_->isModified()) link_->reset();
}

// ---- DBMemo ---------------------------------------------------------------------------------

DBMemo::DBMemo(QWidget* parent) : QPlainTextEdit(parent), DataControl(this)
{
    link_->onDataChange = [this] { load(); };
    link_->onUpdateData = [this] { field()->setAsString(toPlainText()); };
    // textChanged also fires for setPlainText, so loading_ screens out reloads.
    ui::connect(this, &QPlainTextEdit::textChanged, this, &DBMemo::userEdited);
}

void DBMemo::load()
{
    const db::Field* f = field();
    loading_ = true;
    setPlainText(f ? f->asString() : QString());
    loading_ = false;
}

void DBMemo::userEdited()
{
    if (loading_) return;
    const QString typed = toPlainText();
    const int pos = textCursor().position();
    try {
        if (!link_->edit()) {
            link_->reset();
            return;
        }
    } catch (...) {
        link_->reset();
        throw;
    }
    if (toPlainText() != typed) {
        loading_ = true;
        setPlainText(typed);
        QTextCursor c = textCursor();
        // The saved position is clamped to the typed text's length.
        c.setPosition(std::min(pos, int(typed.size())));
        setTextCursor(c);
        loading_ = false;
    }
    link_->setModified();
}

void DBMemo::focusInEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusInEvent(e);
    exitFocusIn(e);
}

void DBMemo::focusOutEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusOutEvent(e);
    exitFocusOut(e);
}

// ---- DBCheckBox -----------------------------------------------------------------------------

DBCheckBox::DBCheckBox(QWidget* parent) : QCheckBox(parent), DataControl(this)
{
    // The box only reads the field here; writing happens in nextCheckState.
    link_->onDataChange = [this] { load(); };
}

void DBCheckBox::setValueChecked(const QString& v)
{
    checked_ = v;
    link_->reset();
}

void DBCheckBox::setValueUnchecked(const QString& v)
{
    unchecked_ = v;
    link_->reset();
}

void DBCheckBox::load()
{
    const db::Field* f = field();
    bool on = false;
    if (f && !f->isNull()) {
        const QString v = f->asString().trimmed();
        // Checked when the trimmed field text matches any checked alternative ignoring case, so
        // with "S;Y" the text "y" checks it; any other value, including null, unchecks it.
        for (const QString& a : alternatives(checked_))
            if (a.compare(v, Qt::CaseInsensitive) == 0) on = true;
    }
    setChecked(on);
}

void DBCheckBox::nextCheckState()
{
    // Without a data source it behaves as a plain QCheckBox.
    if (!link_->dataSource()) {
        QCheckBox::nextCheckState();
        return;
    }
    // Called from a click: nothing may escape to the event loop.
    guard([&] {
        if (!link_->edit()) return;
        const bool on = !isChecked();
        // The first alternative of the new state is written, e.g. "S" for "S;Y".
        field()->setAsString(alternatives(on ? checked_ : unchecked_).constFirst());
    });
    // The box is never toggled directly: this reset shows what the field holds, so a refused or
    // failed edit leaves the mark as it was.
    link_->reset();
}

// ---- DBRadioGroup ---------------------------------------------------------------------------

DBRadioGroup::DBRadioGroup(QWidget* parent) : RadioGroup(parent), DataControl(this)
{
    link_->onDataChange = [this] { load(); };
    ui::connect(this, &RadioGroup::itemClicked, this, &DBRadioGroup::clicked);
}

void DBRadioGroup::setValues(const QStringList& values)
{
    values_ = values;
    link_->reset();
}

QString DBRadioGroup::valueOf(int index) const
{
    if (index < 0) return {};
    // Values, when set, are what is stored in place of captions, and an index past them gives
    // empty text; without values the caption itself is stored.
    if (!values_.isEmpty()) return index < values_.size() ? values_[index] : QString();
    return index < items().size() ? items()[index] : QString();
}

void DBRadioGroup::load()
{
    const db::Field* f = field();
    int found = -1;
    if (f && !f->isNull()) {
        const QString v = f->asString();
        // The first matching item wins; a null or unmatched value gives -1, which unchecks every
        // button.
        for (int i = 0; i < items().size(); ++i)
            if (valueOf(i) == v) {
                found = i;
                break;
            }
    }
    setItemIndex(found);
}

void DBRadioGroup::clicked(int index)
{
    if (!link_->dataSource()) return;
    try {
        if (link_->edit()) field()->setAsString(valueOf(index));
    } catch (...) {
        link_->reset();
        throw;
    }
    // Reloads after the write so the selection matches the field, also when edit was refused.
    link_->reset();
}

// ---- DBComboBox -----------------------------------------------------------------------------

DBComboBox::DBComboBox(QWidget* parent) : QComboBox(parent), DataControl(this)
{
    setEditable(true);
    // NoInsert keeps typed text out of the item list.
    setInsertPolicy(QComboBox::NoInsert);
    link_->onDataChange = [this] { load(); };
    link_->onUpdateData = [this] { field()->setAsString(currentText()); };
    ui::connect(this, &QComboBox::activated, this, &DBComboBox::chosen);
    if (lineEdit()) ui::connect(lineEdit(), &QLineEdit::textEdited, this, &DBComboBox::typed);
}

void DBComboBox::load()
{
    const db::Field* f = field();
    const QString v = f ? f->asString() : QString();
    loading_ = true;
    // A non-editable combo selects the matching item; an unlisted value gives index -1 and no
    // selection.
    if (isEditable())
        setEditText(v);
    else
        setCurrentIndex(findText(v));
    loading_ = false;
}

void DBComboBox::chosen(int index)
{
    if (loading_ || !link_->dataSource()) return;
    try {
        // Choosing from the list writes at once, while typed text waits for updateRecord.
        if (link_->edit()) field()->setAsString(itemText(index));
    } catch (...) {
        link_->reset();
        throw;
    }
    link_->reset();
}

void DBComboBox::typed(const QString& text)
{
    if (loading_) return;
    try {
        if (!link_->edit()) {
            link_->reset();
            return;
        }
    } catch (...) {
        link_->reset();
        throw;
    }
    if (currentText() != text) {
        loading_ = true;
        setEditText(text);
        loading_ = false;
    }
    link_->setModified();
}

void DBComboBox::focusInEvent(QFocusEvent* e)
{
    QComboBox::focusInEvent(e);
    exitFocusIn(e);
}

void DBComboBox::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    exitFocusOut(e);
}

// ---- DBLookupComboBox -----------------------------------------------------------------------

DBLookupComboBox::DBLookupComboBox(QWidget* parent) : QComboBox(parent), DataControl(this)
{
    setEditable(false);
    // Declared Enabled so enableControls disables it, where plain combo boxes are left untouched.
    declareEnableKind(this, EnableKind::Enabled);
    link_->onDataChange = [this] { load(); };
    ui::connect(this, &QComboBox::activated, this, &DBLookupComboBox::chosen);
}

void DBLookupComboBox::setListSource(db::DataSource* source)
{
    for (auto& c : listConnections_) disconnect(c);
    listConnections_.clear();
    listSource_ = source;
    if (source) {
        // The list rebuilds whenever the list source's data changes, including single row updates.
        auto again = [this] { rebuild(); };
        listConnections_.push_back(connect(source, &db::DataSource::dataSetChanged, this, again));
        listConnections_.push_back(connect(source, &db::DataSource::activeChanged, this, again));
        listConnections_.push_back(connect(source, &db::DataSource::rowUpdated, this, again));
        listConnections_.push_back(connect(source, &db::DataSource::dataSetReplaced, this, again));
        listConnections_.push_back(connect(source, &QObject::destroyed, this, again));
    }
    rebuild();
}

void DBLookupComboBox::setKeyField(const QString& name)
{
    keyField_ = name;
    rebuild();
}

void DBLookupComboBox::setListField(const QString& names)
{
    listField_ = names;
    rebuild();
}

void DBLookupComboBox::rebuild()
{
    loading_ = true;
    clear();
    keys_.clear();
    db::Query* q = listSource_ ? listSource_->dataSet() : nullptr;
    if (q && q->active() && !keyField_.isEmpty()) {
        // A missing key field gives -1, and then no items are added.
        const int keyIndex = q->fieldIndex(keyField_);
        std::vector<int> shown;
        for (const QString& n : listField_.split(u';', Qt::SkipEmptyParts)) {
            const int i = q->fieldIndex(n.trimmed());
            if (i >= 0) shown.push_back(i);
        }
        // Without a usable list field the key column itself is shown; with "code; name" each item
        // reads like "10 - north".
        if (shown.empty()) shown.push_back(keyIndex);
        if (keyIndex >= 0) {
            for (int r = 0; r < q->rowCount(); ++r) {
                QStringList parts;
                for (int i : shown) parts << q->field(i).formatValue(q->valueAt(r, i));
                // keys_ runs parallel to the items, so combo index i stands for keys_[i].
                keys_.push_back(q->valueAt(r, keyIndex));
                addItem(parts.join(QStringLiteral(" - ")));
            }
        }
    }
    loading_ = false;
    // The reload selects the field's current key in the new list.
    link_->reset();
}

void DBLookupComboBox::load()
{
    const db::Field* f = field();
    int found = -1;
    if (f && !f->isNull()) {
        // Keys compare as text through keyText, so field and list values need only agree as text,
        // not in Variant type.
        const QString k = keyText(f->value());
        for (size_t i = 0; i < keys_.size(); ++i)
            if (keyText(keys_[i]) == k) {
                found = int(i);
                break;
            }
    }
    loading_ = true;
    // -1 leaves nothing selected when the key is null or not listed.
    setCurrentIndex(found);
    loading_ = false;
}

db::Variant DBLookupComboBox::keyValue() const
{
    const int i = currentIndex();
    return i >= 0 && size_t(i) < keys_.size() ? keys_[size_t(i)] : db::Variant();
}

void DBLookupComboBox::writeKey(const db::Variant& key)
{
    try {
        if (link_->edit()) field()->setValue(key);
    } catch (...) {
        link_->reset();
        throw;
    }
    link_->reset();
}

void DBLookupComboBox::chosen(int index)
{
    // Indexes outside keys_ are ignored.
    if (loading_ || !link_->dataSource() || index < 0 || size_t(index) >= keys_.size()) return;
    writeKey(keys_[size_t(index)]);
}

void DBLookupComboBox::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) && link_->dataSource()) {
        // Delete or Backspace write a null key, clearing the lookup, through guard as in
        // DBCheckBox.
        guard([&] { writeKey(db::Variant()); });
        e->accept();
        return;
    }
    QComboBox::keyPressEvent(e);
}

// ---- DBDateEdit -----------------------------------------------------------------------------

DBDateEdit::DBDateEdit(QWidget* parent) : DateEdit(parent), DataControl(this)
{
    link_->onDataChange = [this] { load(); };
    link_->onUpdateData = [this] {
        const QDate d = value();
        // The chosen day is written as that day at midnight; an empty edit writes null.
        field()->setValue(d.isValid() ? db::Variant(QDateTime(d, QTime(0, 0))) : db::Variant());
    };
    ui::connect(this, &DateEdit::valueChanged, this, &DBDateEdit::userChanged);
}

void DBDateEdit::load()
{
    const db::Field* f = field();
    loading_ = true;
    if (!f || f->isNull())
        clearValue();
    else
        setValue(f->asDateTime().date());
    loading_ = false;
}

void DBDateEdit::userChanged()
{
    // valueChanged also fires from setValue during load, which loading_ screens out.
    if (loading_ || !link_->dataSource()) return;
    // The chosen date is saved because entering edit can reload the edit with the record's date.
    const QDate chosen = value();
    try {
        if (!link_->edit()) {
            link_->reset();
            return;
        }
    } catch (...) {
        link_->reset();
        throw;
    }
    if (value() != chosen) {
        loading_ = true;
        setValue(chosen);
        loading_ = false;
    }
    // The date stays pending until updateRecord writes it or a reset discards it.
    link_->setModified();
}

} // namespace pcp::ui
