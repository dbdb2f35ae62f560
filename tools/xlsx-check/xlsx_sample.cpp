// Writes a template with libxlsxwriter and fills it through the workbook filler, as a report
// run does; check.sh opens the result in LibreOffice and compares the values it reads.
//     xlsx-sample OUT_DIR        writes OUT_DIR/template.xlsx and OUT_DIR/filled.xlsx
#include "platform/xlsx_filler.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <xlsxwriter.h>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: xlsx-sample OUT_DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const QString source = out.filePath(QStringLiteral("template.xlsx"));
    lxw_workbook *wb = workbook_new(QFile::encodeName(source).constData());
    lxw_format *money = workbook_add_format(wb);
    format_set_num_format(money, "0.00");
    lxw_worksheet *title = workbook_add_worksheet(wb, "Титул");
    lxw_worksheet *sums = workbook_add_worksheet(wb, "Свод");
    worksheet_write_string(title, 0, 0, "Свод начислений", nullptr);
    worksheet_write_number(sums, 1, 1, 0, money);
    worksheet_write_number(sums, 2, 1, 0, money);
    worksheet_write_formula(sums, 3, 1, "=B2-B3", money);
    worksheet_write_formula(sums, 4, 1, "=B2*2", money);
    workbook_define_name(wb, "Итог", "=Свод!$B$6");
    if (workbook_close(wb) != LXW_NO_ERROR)
        return 1;

    const platform::WorkbookFillResult r = platform::FillWorkbook(
        source, out.filePath(QStringLiteral("filled.xlsx")),
        {{1, QStringLiteral("A2"), QStringLiteral("ООО \"Ромашка\" & сыновья")},
         {1, QStringLiteral("A3"), QStringLiteral("Январь - март 2025 г.")},
         {2, QStringLiteral("B2"), QStringLiteral("15 300.50")},
         {2, QStringLiteral("B3"), QStringLiteral("1989")},
         {2, QStringLiteral("B5"), QStringLiteral("текст вместо формулы")},
         {2, QStringLiteral("Итог"), QStringLiteral("25")},
         {2, QStringLiteral("D1:E2"), QStringLiteral("-7.25")}});
    if (!r.ok() || !r.cellErrors.isEmpty()) {
        std::fprintf(stderr, "%s%s%s\n", qPrintable(r.damage), qPrintable(r.writeError),
                     qPrintable(r.cellErrors.join(QLatin1Char('\n'))));
        return 1;
    }
    return 0;
}
