// The error a routine raises when a text cannot be read as the value asked for (a date that does
// not exist, a month key with letters in it). Callers that take text from users or from stored
// programs catch it and show its Russian text; nothing is stored on the way.
#pragma once

#include <QString>

#include <stdexcept>

namespace common {

class ConversionError : public std::runtime_error
{
public:
    explicit ConversionError(const QString &text)
        : std::runtime_error(text.toStdString()), text_(text)
    {
    }
    const QString &text() const { return text_; }

private:
    QString text_;
};

} // namespace common
