#!/usr/bin/python3
"""The reference export of a history view: the rows of a tab-separated UTF-8
file (\\t, \\r, \\n and \\\\ escaped; columns as the outgoing-calls grid shows
them: #, 일자, 시간, 전화번호, 상담초, 녹취화일, 콜결과, 콜메모) written by
openpyxl in write-only mode as the console lays out its workbook: the row
number and seconds as numbers, the day and time as a date and a time, the
rest as text. Only the workbook's writing and saving are timed; prints ms."""
import datetime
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
headers = ["#", "일자", "시간", "전화번호", "상담초", "녹취화일", "콜결과", "콜메모"]

start = time.perf_counter()
book = Workbook(write_only=True)
sheet = book.create_sheet("통화내역")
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
    day = WriteOnlyCell(sheet, value=datetime.date.fromisoformat(row[1]))
    day.number_format = "yyyy-mm-dd"
    hour, minute = row[2].split(":")
    moment = WriteOnlyCell(sheet, value=datetime.time(int(hour), int(minute)))
    moment.number_format = "hh:mm"
    out = [int(row[0]), day, moment, row[3] or None, int(row[4]) if row[4] else None, row[5] or None,
           row[6] or None]
    note = row[7].replace("\r\n", "\n")
    if "\n" in note:
        cell = WriteOnlyCell(sheet, value=note)
        cell.alignment = wrap
        out.append(cell)
    else:
        out.append(note or None)
    sheet.append(out)
book.save(target)
print("%.3f" % ((time.perf_counter() - start) * 1000))
