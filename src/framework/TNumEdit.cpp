#include "framework/TNumEdit.h"

#include "platform/format_locale.h"
#include "platform/ui/guard.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace pcp {

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent)
{
    QLineEdit::setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValue(0);
}

QChar TNumEdit::decimalSeparator()
{
    const QString p = formatLocale().decimalPoint();
    return p.isEmpty() ? QChar(u'.') : p.front();
}

void TNumEdit::setDecimals(int decimals)
{
    decimals_ = qBound(0, decimals, 255);
    setValue(value());
}

void TNumEdit::setShowSeparator(bool on)
{
    showSeparator_ = on;
    update();
}

double TNumEdit::value() const
{
    const QString t = text();
    const QChar sep = decimalSeparator();
    QString kept = QStringLiteral("0");
    bool sepSeen = false;
    for (QChar c : t) {
        if (c >= u'0' && c <= u'9') {
            kept += c;
        } else if (c == sep && !sepSeen) {
            kept += u'.';
            sepSeen = true;
        }
    }
    double v = kept.toDouble();
    if (t.startsWith(u'-') && v != 0) v = -v;
    return v;
}

QString TNumEdit::fixedText(double v) const
{
    QString s = QString::number(v, 'f', decimals_);
    s.replace(u'.', decimalSeparator());
    return s;
}

void TNumEdit::setValue(double v)
{
    setText(fixedText(v));
    if (hasFocus()) selectAll();
    update();
}

bool TNumEdit::outOfRange() const
{
    if (!hasRange()) return false;
    const double v = value();
    return v > maxValue_ || v < minValue_;
}

QString TNumEdit::formattedText() const
{
    const double v = value();
    if (!showSeparator_) return fixedText(v);
    QLocale locale = formatLocale();
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    QString s = locale.toString(v, 'f', decimals_);
    // The locale may spell the minus sign its own way; the edit always uses "-".
    if (v < 0 && !s.startsWith(u'-')) s = u'-' + s.mid(locale.negativeSign().size());
    return s;
}

void TNumEdit::beep()
{
    QApplication::beep();
    Q_EMIT beeped();
}

void TNumEdit::commitEdit()
{
    if (!outOfRange()) return;
    if (OnOutOfRange) {
        const auto handler = OnOutOfRange;
        handler(*this);
    } else {
        beep();
    }
    selectAll();
    throw ui::Abort();
}

void TNumEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    exitFocusIn(e);
    selectOnClick_ = e->reason() == Qt::MouseFocusReason;
    setValue(value());
    if (OnEnter) ui::guard([&] { OnEnter(*this); });
}

void TNumEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    selectOnClick_ = false;
    exitFocusOut(e);
    update();
}

void TNumEdit::mousePressEvent(QMouseEvent* e)
{
    QLineEdit::mousePressEvent(e);
    // A click that brought the focus selects everything, as entering with Tab does.
    if (selectOnClick_) {
        selectOnClick_ = false;
        selectAll();
    }
}

void TNumEdit::keyPressEvent(QKeyEvent* e)
{
    bool handled = false;
    if (OnKeyDown) ui::guard([&] { handled = OnKeyDown(*this, e); });
    if (handled) return;
    ui::guard([&] { typeKey(e); });
}

void TNumEdit::typeKey(QKeyEvent* e)
{
    enum class Kind { Char, Backspace, Clipboard, Other };
    Kind kind = Kind::Other;
    QChar c;
    const Qt::KeyboardModifiers mods = e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut)) {
        kind = Kind::Clipboard;
    } else if (e->key() == Qt::Key_Backspace && mods == Qt::NoModifier) {
        kind = Kind::Backspace;
    } else if (mods == Qt::NoModifier && e->text().size() == 1 && e->text().front().isPrint()) {
        kind = Kind::Char;
        c = e->text().front();
    } else if ((mods & (Qt::ControlModifier | Qt::AltModifier)) && e->key() >= Qt::Key_Space
               && e->key() <= Qt::Key_AsciiTilde) {
        // Any other control combination types a control character: refused.
        beep();
        return;
    }
    // Navigation, Delete, Enter, Tab, Esc and function keys type nothing: the edit handles them.
    if (kind == Kind::Other || isReadOnly()) {
        QLineEdit::keyPressEvent(e);
        return;
    }

    const QChar sep = decimalSeparator();
    // 1. Both "," and "." type the decimal separator.
    if (kind == Kind::Char && (c == u',' || c == u'.')) c = sep;

    const QString t = text();
    const bool noSelection = !hasSelectedText();
    const bool allSelected = selectedText().size() == t.size();
    const int caret = noSelection ? cursorPosition() : selectionStart();

    // 2. Only digits, the sign, the separator, Backspace and the clipboard keys.
    if (kind == Kind::Char && !((c >= u'0' && c <= u'9') || c == u'-' || c == sep)) {
        beep();
        return;
    }
    if (kind == Kind::Char && c == sep && decimals_ == 0) {
        beep();
        return;
    }
    // Nothing goes before the sign of a negative number.
    if (!(kind == Kind::Char && c == u'-') && value() < 0 && caret == 0 && noSelection) return;

    // 3. "-" toggles the sign, unless it replaces the whole text.
    if (kind == Kind::Char && c == u'-' && !allSelected) {
        const double v = value();
        if (v > 0) {
            setText(u'-' + t);
            setCursorPosition(caret + 1);
        } else if (v < 0) {
            setText(t.mid(1));
            setCursorPosition(qMax(0, caret - 1));
        }
        return;
    }

    // 4. The separator: to the existing one, or typed after cutting what would not fit behind it.
    if (kind == Kind::Char && c == sep) {
        const int existing = t.indexOf(sep);
        if (existing >= 0 && !allSelected) {
            setCursorPosition(existing + 1);
            return;
        }
        if (!allSelected) {
            if (!noSelection) del(); // the separator replaces the selected part
            const QString now = text();
            const int at = cursorPosition();
            if (now.size() - at > decimals_) {
                setText(now.left(at + decimals_));
                setCursorPosition(at);
            }
        }
        insert(QString(sep));
        return;
    }

    // 5. A full decimal part takes no further digit.
    if (kind != Kind::Clipboard && noSelection) {
        const int existing = t.indexOf(sep);
        if (existing >= 0 && caret > existing && t.size() - existing - 1 >= decimals_) {
            if (caret < t.size()) {
                // Room is made at the end so that the count of decimals stays. Backspace itself
                // shortens the decimals and needs no room.
                if (kind == Kind::Char) {
                    setText(t.left(t.size() - 1));
                    setCursorPosition(caret);
                }
            } else if (kind == Kind::Char) {
                beep();
                return;
            }
        }
    }

    if (kind == Kind::Char)
        insert(QString(c));
    else
        QLineEdit::keyPressEvent(e); // Backspace and the clipboard keys
}

void TNumEdit::paintEvent(QPaintEvent* e)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(e);
        return;
    }
    QPainter p(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &p, this);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    r = r.marginsRemoved(textMargins());
    r.adjust(2, 0, -2, 0);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    p.setFont(font());
    const Qt::Alignment h = alignment() & Qt::AlignHorizontal_Mask;
    p.drawText(r, int(h | Qt::AlignVCenter), formattedText());
}

} // namespace pcp
