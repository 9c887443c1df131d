#pragma once
// Upper-case typing for description edits: whatever is typed or pasted shows and is stored in
// upper case.

#include <QValidator>

namespace pcp {

class MaiusculasValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace pcp
