// The dialogs of the document window's paragraph and table commands: each starts from the
// look at the caret and answers the look chosen (false when cancelled).
#pragma once

#include "richtext/editing.h"
#include "richtext/styles.h"

#include <QColor>

class QWidget;

namespace reports {

// Alignment, indents, spacing before and after, line spacing.
bool AskParagraph(QWidget *parent, richtext::ParaStyle &style);
// Borders around the paragraph (sides, width, colour) and its fill.
bool AskParagraphBorders(QWidget *parent, richtext::ParaStyle &style);

// What the table properties dialog shows and sets.
struct TableLook
{
    double frameWidth = 1;
    double lineWidth = 1;
    double padding = 0;
    double spacing = 0;
    QColor frameColor = Qt::black;
    QColor lineColor = Qt::black;
    QColor fill; // invalid: none
};
bool AskTableProperties(QWidget *parent, TableLook &look);

// The column to sort by (from 0), the direction, and the heading rows left in place.
bool AskSort(QWidget *parent, int columns, richtext::SortOptions &options);

} // namespace reports
