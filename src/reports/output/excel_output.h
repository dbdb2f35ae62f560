// The workbook a report ends in: when the sum-sheet template is a workbook, a copy of it in the
// base's doc folder, its cells filled from the run (the EXCELCELL records the programs queued,
// then the sum lines that name a sheet and a cell), and opened with the desktop's program.
// The copy of a template and period is made once and filled again by every later run of that
// period; "Последний отчет" opens the copy of the period set in the runner window.
#pragma once

#include "platform/xlsx_filler.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace common {
class Messenger;
class ProgressSink;
} // namespace common
namespace lang {
struct FillExcel;
}

namespace reports {

class ReportColumns;
class ReportEngine;

enum class WorkbookTemplate
{
    None,     // not a workbook: the template is a rich-text one (or none is named)
    Fillable, // .xlsx, .xlsm
    OldBinary // .xls, which only a spreadsheet program can fill
};
WorkbookTemplate WorkbookTemplateKind(const QString &templateName);

// doc\<template name without its extension>_<from>_<to>.<the template's extension>, the stored
// name under the base folder.
QString ExcelTargetName(const QString &templateName, const QString &fromKey, const QString &toKey);

// The cells of a run in the order they are written: the records queued by EXCELCELL, then one
// per sum line with ExcelList (its sheet, 0 none) and ExcelCell, valued by its sum (mode 1).
std::vector<platform::WorkbookCell> ExcelCellsOfRun(ReportColumns &columns,
                                                    const std::vector<lang::FillExcel> &queued);

// Opens a filled workbook for the user: the desktop's program (platform::OpenWithDesktop); a
// test records the call. False when nothing could open it.
using OpenFile = std::function<bool(const QString &path)>;

// Fills the run's workbook (the sum-sheet template named by the definition) and opens it. The
// user is told of everything that went wrong through the data module's messenger: an old .xls
// template, a missing or damaged template, a target that cannot be written (the previous copy
// stays), the records that could not be set (once, after the fill), no program to open it (with
// where the file lies). The filled copy's path, empty when none was written.
QString FillExcelTemplate(ReportEngine &engine, const QString &templateName,
                          common::ProgressSink *progress, const OpenFile &open);

// "Последний отчет" of a report whose sum sheet is a workbook: opens the copy of the period
// given (the one set in the window now); "Не нахожу документ <name>" when there is none.
bool OpenLastWorkbook(const QString &baseFolder, const QString &templateName,
                      const QString &fromKey, const QString &toKey, common::Messenger &messenger,
                      const OpenFile &open);

} // namespace reports
