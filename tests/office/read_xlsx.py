#!/usr/bin/python3
"""Reads a workbook back for the export tests and prints it as JSON:
{"sheets": [...], "freeze": "A2", "filter": "A1:C3", "landscape": bool,
 "widths": {"A": 12.3}, "rows": [[cell, ...], ...]}
where a cell is null or {"v": value, "t": "n"|"s"|"d"|"b", "fmt": number format, "bold": bool,
"size": points, "color": "RRGGBB" or null}.
Dates come as ISO texts with "t": "d"."""
import datetime
import json
import sys

import openpyxl


def cell(c):
    if c.value is None:
        return None
    v = c.value
    t = c.data_type
    if c.is_date or isinstance(v, (datetime.datetime, datetime.date)):
        t = "d"
        v = v.isoformat()
    elif isinstance(v, bool):
        t = "b"
    elif isinstance(v, (int, float)):
        t = "n"
    else:
        t = "s"
    color = None
    if c.font and c.font.color is not None and c.font.color.type == "rgb":
        color = str(c.font.color.rgb)[-6:].upper()
    return {"v": v, "t": t, "fmt": c.number_format, "bold": bool(c.font and c.font.b),
            "size": float(c.font.sz) if c.font and c.font.sz else None, "color": color}


def main(path):
    wb = openpyxl.load_workbook(path)
    ws = wb.worksheets[0]
    out = {
        "sheets": wb.sheetnames,
        "freeze": ws.freeze_panes,
        "filter": ws.auto_filter.ref,
        "landscape": ws.page_setup.orientation == "landscape",
        "widths": {k: d.width for k, d in ws.column_dimensions.items() if d.width},
        "rows": [[cell(c) for c in row] for row in ws.iter_rows()],
    }
    print(json.dumps(out, ensure_ascii=False))


if __name__ == "__main__":
    main(sys.argv[1])
