// The text output of a definition with VAROT 1: its result document (one line per output row,
// and the templates around them) saved as txt\ot<k>.txt in the Windows code page, then copied to
// the file the user chooses, byte for byte or in the DOS code page ("DOS-кодировка"), and the
// chosen name kept in the definition (NAMETXT) for the next run.
//
// A line is never wrapped: a fixed-width record longer than 80 characters stays one line, as the
// program reading the file expects (the document window's own text export keeps its wrapping).
#pragma once

#include <QString>

#include <functional>

namespace richtext {
class Document;
}

namespace reports {

class ReportEngine;

// The save dialog ("Текстовый (*.txt)", default extension "txt") starting with the proposed
// name; the chosen path, empty when cancelled.
using TextFileChooser = std::function<QString(const QString &proposed)>;

// The name the dialog starts with: NAMEFILE's (the data module's OutputFileName) when a program
// set one, else the definition's NAMETXT; a name stored relative to the base is given under it.
QString ProposedTextFileName(ReportEngine &engine);

// The whole text output. The chosen path, empty when the user cancelled (no file is written,
// NAMETXT stays) or a write failed (told through the data module's messenger).
QString WriteTextOutput(ReportEngine &engine, const richtext::Document &result,
                        const TextFileChooser &choose);

} // namespace reports
