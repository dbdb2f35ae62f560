/*
 * Turns a node's value into text at the end of the evaluation buffer, either plainly or through a
 * template. appendTransform() has checkPicture() refuse an unsupported picture before anything is
 * written, then splits the picture and lets the node's type choose the formatter. Numbers are
 * placed into the slots from the decimal point outwards; text is appended first and then poured
 * through the template. Upper-casing comes last and touches just the bytes added by this call.
 */
#include "xbase/expr_transform.h"

#include "xbase/error.h"
#include "xbase/expr_number.h"

#include <cmath>

namespace xbase::expr_detail {
namespace {

struct Picture
{
    bool upper = false;
    // A view into the picture passed in, valid as long as that text is.
    std::string_view mask;
};

Picture split(std::string_view pic)
{
    Picture p;
    if (!pic.empty() && pic[0] == '@') {
        size_t end = pic.find(' ');
        std::string_view codes = pic.substr(1, end == std::string_view::npos ? end : end - 1);
        // "@! 99" gives upper = true and the mask "99". With any other code the whole picture, "@"
        // included, stays in the mask.
        p.upper = codes == "!";
        p.mask = end == std::string_view::npos ? std::string_view() : pic.substr(end + 1);
        if (!p.upper)
            p.mask = pic; // reported by checkPicture
    } else {
        p.mask = pic;
    }
    return p;
}

bool isSlot(char c)
{
    return c == '9' || c == '#';
}

// Template over a number: digits fill the slots from the point leftwards; a separator shows
// only between digits; a minus sign takes the slot left of the first digit.
void formatNumberMask(std::string &out, double v, std::string_view mask)
{
    size_t point = mask.find('.');
    size_t intEnd = point == std::string_view::npos ? mask.size() : point;
    int decSlots = 0;
    for (size_t i = intEnd; i < mask.size(); ++i)
        decSlots += isSlot(mask[i]);
    char digits[2 * exprnum::kMaxWidth + 4];
    // The sign is left out here and placed later, once it is known which slot is free.
    int n = exprnum::formatFixed(std::fabs(v), decSlots, digits);
    // A value that rounds to zero gets no minus: -0.001 in "9.99" shows as 0.00.
    bool negative = v < 0 && n > 0 && exprnum::round(std::fabs(v), decSlots) != 0;
    std::string_view num(digits, size_t(n > 0 ? n : 0));
    size_t dot = num.find('.');
    std::string_view intPart = num.substr(0, dot), frac;
    if (dot != std::string_view::npos)
        frac = num.substr(dot + 1);

    std::string res(mask);
    size_t pos = out.size();
    bool overflow = n < 0;
    // Integer part, right to left.
    long k = long(intPart.size()) - 1;
    long lastFilled = -1;
    // 1234.5 in "99,999.99" fills 4, 3, 2, the comma, then 1, and blanks the first slot: "
    // 1,234.50".
    for (long i = long(intEnd) - 1; i >= 0 && !overflow; --i) {
        char m = mask[size_t(i)];
        if (isSlot(m)) {
            res[size_t(i)] = k >= 0 ? intPart[size_t(k--)] : ' ';
            if (res[size_t(i)] != ' ')
                lastFilled = i;
        } else if (m == ',') {
            res[size_t(i)] = k >= 0 ? ',' : ' ';
        }
    }
    // Digits left over mean the number is too wide. A lone 0 may be dropped, so 0.5 in ".99" gives
    // ".50".
    if (k >= 0 && !(k == 0 && intPart == "0"))
        overflow = true;
    if (negative && !overflow) {
        long at = lastFilled < 0 ? long(intEnd) : lastFilled;
        long slot = at - 1;
        // Takes the nearest blank left of the digits, which may be a blanked comma: -123 in
        // "9,999" gives " -123". With no blank left the number does not fit.
        while (slot >= 0 && res[size_t(slot)] != ' ')
            --slot;
        if (slot < 0)
            overflow = true;
        else
            res[size_t(slot)] = '-';
    }
    // Decimals, left to right.
    size_t f = 0;
    for (size_t i = intEnd + 1; i < mask.size(); ++i)
        if (isSlot(mask[i]))
            res[i] = f < frac.size() ? frac[f++] : '0';
    if (overflow)
        for (char &ch : res)
            ch = '*';
    out.insert(pos, res);
}

// Template over text: each slot takes the next character, other mask characters stay.
void formatTextMask(std::string &out, size_t at, std::string_view mask)
{
    // The text is taken out of the buffer and written back through the mask; characters beyond the
    // last slot are dropped, so "12345" in "99.99" gives "12.34".
    std::string text = out.substr(at);
    out.resize(at);
    size_t k = 0;
    for (char m : mask) {
        if (isSlot(m))
            out += k < text.size() ? text[k++] : ' ';
        else
            out += m;
    }
}

} // namespace

std::string checkPicture(std::string_view pic, ExprType type)
{
    if (pic.empty())
        return {};
    Picture p = split(pic);
    if (!pic.empty() && pic[0] == '@' && !p.upper)
        return "шаблон «" + std::string(pic) + "» не поддерживается";
    for (char c : p.mask)
        if (!isSlot(c) && c != '.' && c != ',')
            return "шаблон «" + std::string(pic) + "» не поддерживается";
    if ((type == ExprType::Date || type == ExprType::Logical) && !p.mask.empty())
        return "шаблон «" + std::string(pic) + "» не подходит для даты и логического значения";
    return {};
}

void appendTransform(EvalCtx &ctx, const ExprNode &n, std::string_view pic)
{
    std::string why = checkPicture(pic, n.type);
    if (!why.empty())
        throw Error(ErrorCode::BadExpression,
                    "Ошибка в выражении «" + (ctx.text ? *ctx.text : std::string()) + "»: " + why);
    Picture p = split(pic);
    std::string &b = *ctx.buf;
    // Earlier output in the shared buffer ends here and must stay untouched.
    size_t at = b.size();
    switch (n.type) {
    case ExprType::Numeric:
        if (p.mask.empty())
            exprnum::appendPlain(b, n.num(ctx), n.decimals);
        else
            formatNumberMask(b, n.num(ctx), p.mask);
        break;
    case ExprType::Date:
        jdn::appendDtoc(b, n.date(ctx));
        break;
    case ExprType::Logical:
        b += n.log(ctx) ? ".T." : ".F.";
        break;
    default:
        n.str(ctx);
        if (!p.mask.empty())
            formatTextMask(b, at, p.mask);
    }
    if (p.upper)
        for (size_t i = at; i < b.size(); ++i)
            b[i] = char(upperByte(static_cast<unsigned char>(b[i]), ctx.cp));
}

} // namespace xbase::expr_detail
