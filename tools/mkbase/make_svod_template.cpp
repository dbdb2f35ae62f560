// Makes the base's workbook template Sablon/Svod.xlsx: the sum sheet of the report "Свод
// начислений и удержаний (EXCEL)". The report puts the organisation and the period into B2 and
// B3 (EXCELCELL) and its sum lines into B6..B10; B12 is a formula the workbook recalculates when
// it is opened. The same bytes on every run (the creation time is fixed), so the shipped file
// changes only when this program does.
//
//     make_svod_template base/files/Sablon/Svod.xlsx
#include <xlsxwriter.h>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_svod_template OUT.xlsx\n");
        return 2;
    }
    lxw_workbook *wb = workbook_new(argv[1]);
    if (!wb)
        return 1;
    lxw_doc_properties properties = {};
    char title_text[] = "Свод начислений и удержаний";
    properties.title = title_text;
    properties.created = 1735689600; // 2025-01-01, as the base's tables
    workbook_set_properties(wb, &properties);

    lxw_format *title = workbook_add_format(wb);
    format_set_bold(title);
    format_set_font_size(title, 14);
    lxw_format *label = workbook_add_format(wb);
    format_set_bold(label);
    lxw_format *head = workbook_add_format(wb);
    format_set_bold(head);
    format_set_border(head, LXW_BORDER_THIN);
    format_set_bg_color(head, 0xDDEBF7);
    format_set_align(head, LXW_ALIGN_CENTER);
    lxw_format *name = workbook_add_format(wb);
    format_set_border(name, LXW_BORDER_THIN);
    lxw_format *money = workbook_add_format(wb);
    format_set_border(money, LXW_BORDER_THIN);
    format_set_num_format(money, "# ##0.00");
    lxw_format *count = workbook_add_format(wb);
    format_set_border(count, LXW_BORDER_THIN);
    format_set_num_format(count, "0");
    lxw_format *check = workbook_add_format(wb);
    format_set_italic(check);
    format_set_num_format(check, "# ##0.00");

    lxw_worksheet *ws = workbook_add_worksheet(wb, "Свод");
    worksheet_set_column(ws, 0, 0, 34, nullptr);
    worksheet_set_column(ws, 1, 1, 40, nullptr);
    worksheet_write_string(ws, 0, 0, "Свод начислений и удержаний", title);
    worksheet_write_string(ws, 1, 0, "Организация:", label);
    worksheet_write_string(ws, 2, 0, "Период:", label);
    worksheet_write_string(ws, 4, 0, "Показатель", head);
    worksheet_write_string(ws, 4, 1, "Сумма", head);
    const char *rows[] = {"Начислено", "Удержано", "в том числе налог на доходы (302)", "К выплате",
                          "Рассчитано сотрудников"};
    for (int i = 0; i < 5; ++i) {
        worksheet_write_string(ws, lxw_row_t(5 + i), 0, rows[i], name);
        worksheet_write_blank(ws, lxw_row_t(5 + i), 1, i == 4 ? count : money);
    }
    worksheet_write_string(ws, 11, 0, "Начислено минус удержано", check);
    worksheet_write_formula(ws, 11, 1, "=B6-B7", check);
    return workbook_close(wb) == LXW_NO_ERROR ? 0 : 1;
}
