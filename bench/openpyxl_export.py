#!/usr/bin/python3
"""The reference export: the rows of a tab-separated UTF-8 file (\\t, \\r, \\n
and \\\\ escaped) written by openpyxl in write-only mode as the console lays out
its workbook. Only the workbook's writing and saving are timed; prints ms."""
import sys
import time

from openpyxl import Workbook
from openpyxl.cell import WriteOnlyCell
from openpyxl.styles import Alignment, Font


def unescape(text):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            out.append({"t": "\t", "r": "\r", "n": "\n", "\\": "\\"}[text[i + 1]])
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


rows_file, target, widths = sys.argv[1], sys.argv[2], [int(w) for w in sys.argv[3].split(",")]
with open(rows_file, encoding="utf-8") as f:
    rows = [[unescape(cell) for cell in line.rstrip("\n").split("\t")] for line in f]
headers = ["#", "전화번호", "이름", "그룹", "주소", "노트"]

start = time.perf_counter()
book = Workbook(write_only=True)
sheet = book.create_sheet("연락처")
for i, w in enumerate(widths):
    sheet.column_dimensions[chr(ord("A") + i)].width = w / 7
sheet.freeze_panes = "A2"
sheet.auto_filter.ref = "A1:%s%d" % (chr(ord("A") + len(headers) - 1), len(rows) + 1)
bold = Font(bold=True)
wrap = Alignment(wrap_text=True, vertical="top")
header_cells = []
for h in headers:
    cell = WriteOnlyCell(sheet, value=h)
    cell.font = bold
    header_cells.append(cell)
sheet.append(header_cells)
for row in rows:
    out = [int(row[0])]
    for text in row[1:]:
        text = text.replace("\r\n", "\n")
        if "\n" in text:
            cell = WriteOnlyCell(sheet, value=text)
            cell.alignment = wrap
            out.append(cell)
        else:
            out.append(text if text else None)
    sheet.append(out)
book.save(target)
print("%.3f" % ((time.perf_counter() - start) * 1000))
