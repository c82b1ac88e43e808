"""Reads an .xls workbook with xlrd and prints it as JSON: the sheet names, the size of the first sheet and
its cells as [value, type, bold, number format] (dates as [y, m, d, h, mi, s]): every cell ("rows") when
the sheet is small, or only the cells named after the file name as "row,column" ("cells")."""
import json
import sys

import xlrd

book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sheet = book.sheet_by_index(0)


def describe(r, c):
    cell = sheet.cell(r, c)
    xf = book.xf_list[cell.xf_index]
    font = book.font_list[xf.font_index]
    fmt = book.format_map[xf.format_key].format_str
    value = cell.value
    if cell.ctype == xlrd.XL_CELL_DATE:
        value = list(xlrd.xldate_as_tuple(value, book.datemode))
    kind = {xlrd.XL_CELL_EMPTY: "empty", xlrd.XL_CELL_TEXT: "text", xlrd.XL_CELL_NUMBER: "number",
            xlrd.XL_CELL_DATE: "date", xlrd.XL_CELL_BOOLEAN: "bool", xlrd.XL_CELL_BLANK: "blank"}.get(cell.ctype, "other")
    return [value, kind, bool(font.bold), fmt]


result = {"sheets": book.sheet_names(), "nrows": sheet.nrows, "ncols": sheet.ncols,
          "widths": [sheet.colinfo_map[c].width if c in sheet.colinfo_map else None for c in range(sheet.ncols)]}
if len(sys.argv) > 2:
    result["cells"] = [describe(*map(int, arg.split(","))) for arg in sys.argv[2:]]
else:
    result["rows"] = [[describe(r, c) for c in range(sheet.ncols)] for r in range(sheet.nrows)]
print(json.dumps(result))
