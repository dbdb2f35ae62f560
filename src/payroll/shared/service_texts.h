// The explanatory texts of the service windows (month closing, archive, restore, index
// recovery): their style sheet and the small pieces they are built of. A paragraph is written as a
// run of pieces, each in its own text style.
#pragma once

#include "richtext/styles.h"

#include <QString>

#include <initializer_list>

namespace richtext {
class Document;
}

namespace payroll {

// Text styles: 0 "Normal text" Arial 10, 1 "Heading" bold blue, 2 "Subheading" bold navy,
// 3 "Keywords" italic maroon, 4 "Jump 1" and 5 "Jump 2" underlined green, 6 "Red" bold red of
// `redSize` points (underlined when asked), 7 "Font Style" bold red 10; paragraphs 0 plain and
// 1 "Centered".
namespace ServiceStyle {
enum Text
{
    Normal = 0,
    Heading = 1,
    Subheading = 2,
    Keywords = 3,
    Jump1 = 4,
    Jump2 = 5,
    Red = 6,
    FontStyle = 7
};
enum Para
{
    Plain = 0,
    Centered = 1
};
} // namespace ServiceStyle

// Styles 0 to 5 and both paragraph styles; each window adds its own from 6 on.
richtext::StyleSheet ServiceStyleSheet();
// The sheet with 6 "Red" and 7 "Font Style".
richtext::StyleSheet ServiceStyles(double redSize, bool redUnderlined);
// A text style of the sheet's font.
richtext::TextStyle ServiceTextStyle(const char *name, QColor color, bool bold = false,
                                     bool italic = false, bool underline = false, double size = 10);

struct TextPiece
{
    QString text;
    int style = ServiceStyle::Normal;
};

// A new paragraph made of the pieces.
void AddPieces(richtext::Document &doc, std::initializer_list<TextPiece> pieces,
               int para = ServiceStyle::Plain);
void AddEmptyLine(richtext::Document &doc);
// A paragraph with a line across the page.
void AddSeparator(richtext::Document &doc);
// The space between the view's edges and the text, in pixels.
void SetTextMargins(richtext::Document &doc, int left, int top, int right, int bottom);
// Moves the text down so that it stands in the middle of a view `viewHeight` pixels high (the
// document laid out in the view's width).
void CentreTextVertically(richtext::Document &doc, int viewHeight);

} // namespace payroll
