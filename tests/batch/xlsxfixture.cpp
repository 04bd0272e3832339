// Writes the XLSX fixture of tst_batchfiles with libxlsxwriter, in a process of its own: that
// library's ZIP calls (minizip's zipOpen3 …) bind to QuaZip's copies of the same names when both
// live in one process. Usage: xlsxfixture OUT.xlsx [constant-memory]

#include <xlsxwriter.h>

#include <cstring>

int main(int argc, char *argv[])
{
    if (argc < 2)
        return 2;
    lxw_workbook_options options = {};
    options.constant_memory = argc > 2 && std::strcmp(argv[2], "constant-memory") == 0 ? LXW_TRUE : LXW_FALSE;
    lxw_workbook *book = workbook_new_opt(argv[1], &options);
    if (!book)
        return 1;
    lxw_worksheet *sheet = workbook_add_worksheet(book, "清单");
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "yyyy\"年\"m\"月\"d\"日\"");
    lxw_format *money = workbook_add_format(book);
    format_set_num_format(money, "#,##0.00");
    const char *header[] = {"日期", "单号", "客户名称", "品名", "数量", "单价", "金额"};
    for (int c = 0; c < 7; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), header[c], nullptr);
    lxw_datetime when = {2026, 12, 13, 0, 0, 0};
    worksheet_write_datetime(sheet, 1, 0, &when, date);
    worksheet_write_string(sheet, 1, 1, "000123", nullptr); // text keeps its zeros
    worksheet_write_string(sheet, 1, 2, "北京泓穆科技有限公司", nullptr);
    worksheet_write_string(sheet, 1, 3, "打印纸", nullptr);
    worksheet_write_number(sheet, 1, 4, 3, nullptr);
    worksheet_write_number(sheet, 1, 5, 0.1, money);
    // A formula with the result the spreadsheet showed (0.1 * 3 is 0.30000000000000004 in binary).
    worksheet_write_formula_num(sheet, 1, 6, "=E2*F2", money, 0.1 * 3);
    // Row 4, after an empty row 3; cells left out are empty.
    worksheet_write_number(sheet, 3, 1, 124, nullptr);
    worksheet_write_string(sheet, 3, 3, "碳带", nullptr);
    return workbook_close(book) == LXW_NO_ERROR ? 0 : 1;
}
