#include "richtext/styles.h"

namespace richtext {

QColor fromWinColor(quint32 bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

quint32 toWinColor(const QColor &color)
{
    if (!color.isValid())
        return 0;
    return quint32(color.red()) | quint32(color.green()) << 8 | quint32(color.blue()) << 16;
}

bool TextStyle::sameLook(const TextStyle &o) const
{
    return fontName == o.fontName && size == o.size && bold == o.bold && italic == o.italic &&
           underline == o.underline && strikeOut == o.strikeOut && overline == o.overline &&
           color == o.color && background == o.background && hypertext == o.hypertext;
}

bool ParaStyle::sameLook(const ParaStyle &o) const
{
    return align == o.align && leftIndent == o.leftIndent && rightIndent == o.rightIndent &&
           firstIndent == o.firstIndent && spaceBefore == o.spaceBefore &&
           spaceAfter == o.spaceAfter && lineSpacing == o.lineSpacing &&
           background == o.background && borderSides == o.borderSides &&
           (borderSides == 0 || (borderWidth == o.borderWidth && borderColor == o.borderColor));
}

namespace {

TextStyle makeStyle(const char *name, const char *font, double size, QColor color = Qt::black)
{
    TextStyle s;
    s.name = QString::fromUtf8(name);
    s.fontName = QString::fromUtf8(font);
    s.size = size;
    s.color = color;
    return s;
}

std::vector<ParaStyle> standardParaStyles()
{
    std::vector<ParaStyle> out;
    for (auto [name, align] :
         {std::pair{"Left", Align::Left}, std::pair{"Centered", Align::Center},
          std::pair{"right", Align::Right}, std::pair{"justify", Align::Justify}}) {
        out.emplace_back();
        out.back().name = QString::fromLatin1(name);
        out.back().align = align;
    }
    return out;
}

} // namespace

StyleSheet StyleSheet::documentDefault()
{
    StyleSheet sheet;
    auto &t = sheet.text;
    t.push_back(makeStyle("Normal text", "Arial", 12));
    t.push_back(makeStyle("Heading", "Arial", 10, Qt::blue));
    t.push_back(makeStyle("SubHeading", "Arial", 10, QColor(0, 0, 128)));
    t.push_back(makeStyle("KeyWord", "Arial", 10, QColor(128, 0, 0)));
    t.push_back(makeStyle("Jump1", "Times New Roman", 10, Qt::blue));
    t.back().hypertext = true;
    t.push_back(makeStyle("Jump2", "Times New Roman", 10, Qt::blue));
    t.back().hypertext = true;
    t.push_back(makeStyle("Red", "Arial", 10, Qt::red));
    t.push_back(makeStyle("Double", "Arial", 10));
    t.back().bold = t.back().underline = true;
    t.push_back(makeStyle("Itog", "Arial", 10));
    t.back().bold = true;
    t.push_back(makeStyle("ItogAll", "Arial", 12));
    t.back().bold = true;
    t.push_back(makeStyle("SmallText", "Arial", 8));
    t.push_back(makeStyle("TableText", "Times New Roman", 8));
    sheet.para = standardParaStyles();
    return sheet;
}

StyleSheet StyleSheet::tableDefault()
{
    StyleSheet sheet = documentDefault();
    sheet.text[8] = makeStyle("Itog", "Arial", 8);
    sheet.text[8].bold = true;
    sheet.text.push_back(makeStyle("Font Style", "Arial", 8));
    sheet.text.back().bold = true;
    sheet.text.push_back(makeStyle("Font Style", "Arial", 8));
    return sheet;
}

const TextStyle &StyleSheet::textStyle(int no) const
{
    static const TextStyle fallback;
    if (text.empty())
        return fallback;
    return text[validText(no)];
}

const ParaStyle &StyleSheet::paraStyle(int no) const
{
    static const ParaStyle fallback;
    if (para.empty())
        return fallback;
    return para[validPara(no)];
}

int StyleSheet::findOrAddTextStyle(const TextStyle &style)
{
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i].sameLook(style))
            return int(i);
    text.push_back(style);
    return int(text.size()) - 1;
}

int StyleSheet::findOrAddParaStyle(const ParaStyle &style)
{
    for (size_t i = 0; i < para.size(); ++i)
        if (para[i].sameLook(style))
            return int(i);
    para.push_back(style);
    return int(para.size()) - 1;
}

} // namespace richtext
