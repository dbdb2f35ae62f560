// The style model of rich-text documents: numbered text styles and paragraph styles. Every
// fragment of a document carries the number of its text style and every paragraph the number of
// its paragraph style; the look of a fragment is always the look of its style, so redefining a
// style restyles the whole document at once.
#pragma once

#include <QColor>
#include <QString>
#include <vector>

namespace richtext {

// Colours stored in definitions are Windows colour numbers: 0x00BBGGRR.
QColor fromWinColor(quint32 bgr);
quint32 toWinColor(const QColor &color);

struct TextStyle
{
    QString name;
    QString fontName = QStringLiteral("Arial");
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool overline = false;
    QColor color = QColor(Qt::black);
    QColor background; // invalid: no background
    bool hypertext = false;

    // Equal look: every property but the name.
    bool sameLook(const TextStyle &other) const;
    bool operator==(const TextStyle &other) const = default;
};

enum class Align
{
    Left = 0,
    Center = 1,
    Right = 2,
    Justify = 3
};

// Sides of a paragraph's border (ParaStyle::borderSides).
enum BorderSide
{
    kBorderLeft = 1,
    kBorderTop = 2,
    kBorderRight = 4,
    kBorderBottom = 8,
    kBorderAll = 15
};

struct ParaStyle
{
    QString name;
    Align align = Align::Left;
    double leftIndent = 0; // points
    double rightIndent = 0;
    double firstIndent = 0;
    double spaceBefore = 0;
    double spaceAfter = 0;
    int lineSpacing = 100;  // percent of single spacing: 100, 150, 200
    QColor background;      // the paragraph's fill; invalid: none
    int borderSides = 0;    // BorderSide bits
    double borderWidth = 1; // layout units
    QColor borderColor = QColor(Qt::black);

    bool sameLook(const ParaStyle &other) const;
    bool operator==(const ParaStyle &other) const = default;
};

class StyleSheet
{
public:
    // The sheet of the document window and the work buffers: 0 "Normal text" .. 11 "TableText".
    static StyleSheet documentDefault();
    // The sheet of script-made tables: as above, with 8 "Itog" in Arial 8 bold and two more
    // styles, 12 and 13 "Font Style" (Arial 8 bold, Arial 8).
    static StyleSheet tableDefault();

    std::vector<TextStyle> text;
    std::vector<ParaStyle> para;

    // A style number outside the sheet falls back to style 0, as unknown styles do on load.
    const TextStyle &textStyle(int no) const;
    const ParaStyle &paraStyle(int no) const;
    int validText(int no) const { return no >= 0 && no < int(text.size()) ? no : 0; }
    int validPara(int no) const { return no >= 0 && no < int(para.size()) ? no : 0; }

    // The first style with the same look, or a new one appended; returns its number.
    int findOrAddTextStyle(const TextStyle &style);
    int findOrAddParaStyle(const ParaStyle &style);

    bool operator==(const StyleSheet &other) const = default;
};

} // namespace richtext
