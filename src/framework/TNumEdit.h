#pragma once
// A single-line edit for numbers with a fixed number of decimals. While it has the focus it shows
// its text plainly ("1234,5"); otherwise it paints the number formatted ("1.234,50", thousands
// separators when ShowSeparator is on). Typing is filtered so that only a well-formed number can
// be entered, and the control refuses to lose the focus while its value is outside the optional
// range [MinValue, MaxValue] (both 0: no range).
//
// The decimal separator is the one of formatLocale() (the module's format settings).
//
//   auto* edt = new TNumEdit(this);
//   edt->setDecimals(3);
//   edt->setRange(1, 10);                          // MinValue, MaxValue
//   edt->OnOutOfRange = [](TNumEdit& e) { ... };   // instead of the beep
//   edt->onExit = [this](QWidget*) { ... };        // exit handling (not run while out of range)

#include "platform/ui/screen.h"

#include <QLineEdit>
#include <functional>

namespace pcp {

class TNumEdit : public QLineEdit, public ui::ExitControl {
    Q_OBJECT
public:
    explicit TNumEdit(QWidget* parent = nullptr);

    QWidget* controlWidget() override { return this; }

    // Decimals shown and allowed (default 2). Changing it rewrites the text.
    int decimals() const { return decimals_; }
    void setDecimals(int decimals);

    // Thousands separators in the unfocused display (default on).
    bool showSeparator() const { return showSeparator_; }
    void setShowSeparator(bool on);

    // The number held by the text: its digits and first decimal separator, negative when the
    // text starts with "-".
    double value() const;
    // Writes the number in fixed notation with decimals() decimals and no thousands separators;
    // the text is selected when the control has the focus.
    void setValue(double v);

    double minValue() const { return minValue_; }
    double maxValue() const { return maxValue_; }
    void setMinValue(double v) { minValue_ = v; }
    void setMaxValue(double v) { maxValue_ = v; }
    void setRange(double min, double max) { minValue_ = min; maxValue_ = max; }
    bool hasRange() const { return minValue_ != 0 || maxValue_ != 0; }
    bool outOfRange() const;

    // The text the control paints while it does not have the focus.
    QString formattedText() const;

    // The decimal separator in use.
    static QChar decimalSeparator();

    // Called instead of the beep when the value is outside the range as the focus leaves.
    std::function<void(TNumEdit&)> OnOutOfRange;
    // Runs when the control receives the focus, after the text was rewritten and selected.
    std::function<void(TNumEdit&)> OnEnter;
    // Sees every key before the control; true consumes it.
    std::function<bool(TNumEdit&, QKeyEvent*)> OnKeyDown;

Q_SIGNALS:
    // A refused key or a refused departure made the control beep.
    void beeped();

protected:
    // Leaving with a value out of range: OnOutOfRange (or a beep), everything selected, and a
    // silent abort that keeps the focus here and skips the exit handler.
    void commitEdit() override;

    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void beep();
    void typeKey(QKeyEvent* e);
    QString fixedText(double v) const;

    int decimals_ = 2;
    bool showSeparator_ = true;
    double minValue_ = 0;
    double maxValue_ = 0;
    bool selectOnClick_ = false;
};

} // namespace pcp
