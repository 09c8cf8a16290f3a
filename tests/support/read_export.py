"""Reads an exported workbook or report back and prints what the tests check, as JSON.

    read_export.py workbook FILE.xlsx
    read_export.py report FILE.html

Run with Debian's /usr/bin/python3 (python3-openpyxl, python3-lxml). A missing
module ends with an error, so the calling test fails instead of passing blind.
"""
import json
import re
import sys
import zipfile


ESCAPED = re.compile(r"_x([0-9A-Fa-f]{4})_")


def read_string_table(xml_source):
    """The shared strings as spreadsheet programs show them: every _xHHHH_ is the
    character HHHH, in one pass (a literal "_x0041_" is stored as "_x005F_x0041_").
    openpyxl's own reader only drops "x005F_" and keeps the other escapes."""
    from openpyxl.cell.text import Text
    from openpyxl.xml.constants import SHEET_MAIN_NS
    from openpyxl.xml.functions import iterparse

    strings = []
    for _, node in iterparse(xml_source):
        if node.tag == "{%s}si" % SHEET_MAIN_NS:
            text = Text.from_tree(node).content
            strings.append(ESCAPED.sub(lambda m: chr(int(m.group(1), 16)), text))
            node.clear()
    return strings


def read_workbook(path):
    import openpyxl
    import openpyxl.reader.excel
    from openpyxl.cell.cell import MergedCell

    openpyxl.reader.excel.read_string_table = read_string_table
    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    cells = {}
    blank_styles = {}
    for row in sheet.iter_rows():
        for cell in row:
            if isinstance(cell, MergedCell):
                style = "merged"
            else:
                style = "%s/%s" % ("bold" if cell.font.b else "plain", cell.alignment.horizontal)
            if cell.value is None or cell.value == "":
                blank_styles[style] = blank_styles.get(style, 0) + 1
                continue
            cells["%d,%d" % (cell.row - 1, cell.column - 1)] = {
                "v": cell.value,
                "type": type(cell.value).__name__,
                "style": style,
            }
    widths = {}
    for key, dim in sheet.column_dimensions.items():
        if dim.customWidth or dim.width:
            for c in range(dim.min, dim.max + 1):
                widths[str(c - 1)] = dim.width
    # openpyxl without Pillow drops pictures silently: read the anchor itself.
    anchors = []
    with zipfile.ZipFile(path) as z:
        names = z.namelist()
        if "xl/drawings/drawing1.xml" in names:
            xml = z.read("xl/drawings/drawing1.xml").decode("utf-8")
            for anchor in re.findall(r"<xdr:twoCellAnchor.*?</xdr:twoCellAnchor>", xml, re.S):
                def corner(tag):
                    part = re.search(r"<xdr:%s>(.*?)</xdr:%s>" % (tag, tag), anchor, re.S).group(1)
                    return {k: int(re.search(r"<xdr:%s>(-?\d+)</xdr:%s>" % (k, k), part).group(1))
                            for k in ("col", "colOff", "row", "rowOff")}
                anchors.append({"from": corner("from"), "to": corner("to")})
        media = [n for n in names if n.startswith("xl/media/")]
    return {
        "sheets": book.sheetnames,
        "creator": book.properties.creator,
        "lastModifiedBy": book.properties.lastModifiedBy,
        "maxRow": sheet.max_row,
        "maxColumn": sheet.max_column,
        "cells": cells,
        "blankStyles": blank_styles,
        "merged": sorted(str(r) for r in sheet.merged_cells.ranges),
        "widths": widths,
        "anchors": anchors,
        "media": media,
    }


def read_report(path):
    import lxml.html

    with open(path, "rb") as f:
        raw = f.read()
    text = raw.decode("utf-8")
    doc = lxml.html.document_fromstring(raw, parser=lxml.html.HTMLParser(encoding="utf-8"))
    body = doc.find("body")
    images = [{"src": i.get("src"), "alt": i.get("alt"), "width": i.get("width"), "height": i.get("height")}
              for i in doc.iter("img")]
    table = doc.find(".//table")
    rows = []
    if table is not None:
        for tr in table.iter("tr"):
            rows.append({"tags": [c.tag for c in tr], "texts": [c.text_content() for c in tr]})
    return {
        "lines": text.count("\n"),
        "title": doc.findtext(".//title"),
        "bodyStyle": body.get("style") if body is not None else None,
        "order": [c.tag for c in body] if body is not None else [],
        "h1": [e.text_content() for e in doc.iter("h1")],
        "h1Style": [e.get("style") for e in doc.iter("h1")],
        "h2": [e.text_content() for e in doc.iter("h2")],
        "h4": [e.text_content() for e in doc.iter("h4")],
        "p": [e.text_content() for e in doc.iter("p")],
        "images": images,
        "tableAttributes": dict(table.attrib) if table is not None else {},
        "rows": rows,
        "scripts": len(list(doc.iter("script"))),
    }


def main():
    kind, path = sys.argv[1], sys.argv[2]
    result = read_workbook(path) if kind == "workbook" else read_report(path)
    json.dump(result, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
