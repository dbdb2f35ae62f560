// Errors of the algorithm language. Both kinds carry a Russian message meant for the user.
//
// ESyntaxError: a compile error, and the run-time "Не нахожу поле БД" of a field whose table is
// unknown. Its text is the tag, a blank, the analyzer's message prefix, " .Строка ", the line,
// ", " and the message.
// ERunError: every other failure of a run (division by zero, a value that does not convert, a
// failing argument or field, a function not built yet, a cancelled run). `className` names the
// kind of failure the way the formula calculator shows it ("Ошибка этапа выполнения <class>: ").
#pragma once

#include <QString>

#include <stdexcept>

namespace lang {

class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message)
    {
    }
    const QString &message() const noexcept { return message_; }

private:
    QString message_;
};

class ESyntaxError : public Error
{
public:
    explicit ESyntaxError(const QString &message, int line = 0) : Error(message), line_(line) {}
    // The line counter of the compile when it failed (lines joined by ';' count as one); 0 when
    // the error belongs to no line.
    int line() const noexcept { return line_; }

private:
    int line_;
};

class ERunError : public Error
{
public:
    ERunError(const QString &message, const char *className = "ERunError")
        : Error(message), className_(className)
    {
    }
    const char *className() const noexcept { return className_; }

    static ERunError conversion(const QString &message)
    {
        return ERunError(message, "EConvertError");
    }
    static ERunError zeroDivide()
    {
        return ERunError(QStringLiteral("Деление на ноль"), "EZeroDivide");
    }
    static ERunError invalidOp(const QString &what)
    {
        return ERunError(QStringLiteral("Недопустимая операция с плавающей точкой: ") + what,
                         "EInvalidOp");
    }
    static ERunError overflow()
    {
        return ERunError(QStringLiteral("Переполнение при вычислении"), "EOverflow");
    }

private:
    const char *className_;
};

} // namespace lang
