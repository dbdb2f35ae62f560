// Fields whose letters are kept in capitals (codes, field names): whatever is typed or pasted
// shows and is read in upper case.
#pragma once

#include <QValidator>

namespace gui {

class UpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
};

} // namespace gui
