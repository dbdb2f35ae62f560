// Parsing the field list of CREATEDBF.
#include "lang/tables/dbf_field_list.h"

#include <optional>

namespace lang {

namespace {

constexpr int kMaxFields = 256;

// Reads one description after another; any failure makes the whole list invalid.
class FieldListParser
{
public:
    explicit FieldListParser(const QString &text) : s_(upperLatin(text)) {}

    bool atEnd()
    {
        skipBlanks();
        return pos_ >= s_.size();
    }

    std::optional<data::StrucDbf> next()
    {
        data::StrucDbf f;
        skipBlanks();
        if (!readName(f.Name))
            return std::nullopt;
        skipBlanks();
        if (pos_ >= s_.size() || !QStringLiteral("CDLMN").contains(s_.at(pos_)))
            return std::nullopt;
        f.Type = s_.at(pos_++);
        if (!readSizes(f))
            return std::nullopt;
        // The separator: blanks, one optional comma, blanks.
        skipBlanks();
        if (pos_ < s_.size() && s_.at(pos_) == QLatin1Char(','))
            ++pos_;
        return f;
    }

private:
    static QString upperLatin(const QString &text)
    {
        QString s = text;
        for (QChar &c : s)
            if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                c = QChar(c.unicode() - 'a' + 'A');
        return s;
    }
    static bool isLatin(QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); }
    static bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

    void skipBlanks()
    {
        while (pos_ < s_.size() && s_.at(pos_) == QLatin1Char(' '))
            ++pos_;
    }

    bool expect(char c)
    {
        skipBlanks();
        if (pos_ >= s_.size() || s_.at(pos_) != QLatin1Char(c))
            return false;
        ++pos_;
        return true;
    }

    // A name ends at a blank; the blank is required.
    bool readName(QString &name)
    {
        if (pos_ >= s_.size() || !isLatin(s_.at(pos_)))
            return false;
        const qsizetype start = pos_;
        while (pos_ < s_.size() &&
               (isLatin(s_.at(pos_)) || isDigit(s_.at(pos_)) || s_.at(pos_) == QLatin1Char('_')))
            ++pos_;
        name = s_.mid(start, pos_ - start);
        return pos_ < s_.size() && s_.at(pos_) == QLatin1Char(' ');
    }

    // Digits as a number; no digit reads as 0. False when the number does not fit a field.
    bool readNumber(quint16 &out)
    {
        skipBlanks();
        int value = 0;
        while (pos_ < s_.size() && isDigit(s_.at(pos_))) {
            value = value * 10 + s_.at(pos_++).digitValue();
            if (value > 0xFFFF)
                return false;
        }
        out = quint16(value);
        return true;
    }

    bool readSizes(data::StrucDbf &f)
    {
        if (!expect('(') || !readNumber(f.Len))
            return false;
        skipBlanks();
        if (pos_ < s_.size() && s_.at(pos_) == QLatin1Char(',')) {
            ++pos_;
            if (!readNumber(f.Dec))
                return false;
        }
        return expect(')');
    }

    QString s_;
    qsizetype pos_ = 0;
};

} // namespace

int CompileStruc(std::vector<data::StrucDbf> &fields, const QString &text)
{
    fields.clear();
    FieldListParser parser(text);
    std::vector<data::StrucDbf> out;
    while (!parser.atEnd()) {
        std::optional<data::StrucDbf> f = parser.next();
        if (!f || int(out.size()) == kMaxFields)
            return 0;
        out.push_back(*f);
    }
    fields = std::move(out);
    return int(fields.size());
}

} // namespace lang
