#!/usr/bin/python3
"""Prints what a workbook holds, as JSON, for the tests: every sheet's name,
its cells as text (escaped characters read back; dates and times in ISO form)
(with the cell's data type), the header row's bold flags,
the frozen cell, the autofilter range, column widths and wrapped cells."""
import datetime
import json
import sys

import openpyxl
from openpyxl.utils.escape import unescape

book = openpyxl.load_workbook(sys.argv[1])
sheets = []
for sheet in book.worksheets:
    rows = []
    wrapped = []
    for row in sheet.iter_rows():
        cells = []
        for cell in row:
            value = cell.value
            # A text cell stores characters XML cannot hold as "_xHHHH_".
            if isinstance(value, str):
                value = unescape(value)
            elif isinstance(value, (datetime.datetime, datetime.date, datetime.time)):
                value = value.isoformat()
            cells.append({"v": "" if value is None else (value if isinstance(value, str) else repr(value)),
                          "t": cell.data_type})
            if cell.alignment is not None and cell.alignment.wrap_text:
                wrapped.append(cell.coordinate)
        rows.append(cells)
    widths = {}
    for letter, dim in sheet.column_dimensions.items():
        widths[letter] = dim.width
    sheets.append({
        "name": sheet.title,
        "rows": rows,
        "headerBold": [bool(c.font and c.font.b) for c in sheet[1]] if sheet.max_row >= 1 else [],
        "freeze": sheet.freeze_panes,
        "filter": sheet.auto_filter.ref,
        "widths": widths,
        "wrapped": wrapped,
    })
json.dump({"sheets": sheets}, sys.stdout, ensure_ascii=False)
