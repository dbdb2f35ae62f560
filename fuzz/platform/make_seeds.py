#!/usr/bin/env python3
"""Writes the starting corpus of fuzz_xlsx: small workbooks as the text form the target packs
(a "=== name" line before each part), one with a calculation chain, names and a shared formula,
one with a chart sheet, one whose elements carry a prefix, and the base's own template as a zip."""
import os
import sys
from pathlib import Path

out = Path(sys.argv[1] if len(sys.argv) > 1 else "corpus_xlsx")
out.mkdir(parents=True, exist_ok=True)

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
CT = "http://schemas.openxmlformats.org/package/2006/content-types"
DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'


def package(parts):
    return "".join("=== %s\n%s\n" % (name, body) for name, body in parts).encode("utf-8")


def types(*overrides):
    return DECL + ('<Types xmlns="%s"><Default Extension="rels" ContentType="application/'
                   'vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" '
                   'ContentType="application/xml"/>%s</Types>' % (CT, "".join(
                       '<Override PartName="%s" ContentType="%s"/>' % o for o in overrides)))


ROOT_RELS = DECL + ('<Relationships xmlns="%s"><Relationship Id="rId1" Type="%s/officeDocument" '
                    'Target="xl/workbook.xml"/></Relationships>' % (PKG, REL))


def rels(*items):
    return DECL + '<Relationships xmlns="%s">%s</Relationships>' % (PKG, "".join(
        '<Relationship Id="%s" Type="%s/%s" Target="%s"/>' % (i, REL, t, target)
        for i, t, target in items))


def sheet(rows, prefix=""):
    p = prefix + ":" if prefix else ""
    ns = ' xmlns%s="%s"' % (":" + prefix if prefix else "", MAIN)
    return DECL + '<%sworksheet%s><%ssheetData>%s</%ssheetData></%sworksheet>' % (
        p, ns, p, rows.replace("<", "<" + p).replace("<" + p + "/", "</" + p), p, p)


full = package([
    ("[Content_Types].xml", types(("/xl/workbook.xml", "application/vnd.openxmlformats-"
                                   "officedocument.spreadsheetml.sheet.main+xml"),
                                  ("/xl/calcChain.xml", "application/vnd.openxmlformats-"
                                   "officedocument.spreadsheetml.calcChain+xml"))),
    ("_rels/.rels", ROOT_RELS),
    ("xl/workbook.xml", DECL + '<workbook xmlns="%s" xmlns:r="%s"><sheets>'
     '<sheet name="Свод" sheetId="1" r:id="rId1"/><sheet name="Лист 2" sheetId="2" r:id="rId2"/>'
     '<sheet name="Третий" sheetId="3" r:id="rId3"/></sheets><definedNames>'
     '<definedName name="Итог">Свод!$C$7</definedName>'
     '<definedName name="Name1">\'Лист 2\'!$A$1:$B$2,Свод!$E$1</definedName>'
     '<definedName name="Local" localSheetId="0">Свод!$A$1</definedName>'
     '</definedNames><calcPr calcId="191029"/></workbook>' % (MAIN, REL)),
    ("xl/_rels/workbook.xml.rels", rels(("rId1", "worksheet", "worksheets/sheet1.xml"),
                                        ("rId2", "worksheet", "worksheets/sheet2.xml"),
                                        ("rId3", "worksheet", "/xl/worksheets/sheet3.xml"),
                                        ("rId4", "calcChain", "calcChain.xml"))),
    ("xl/worksheets/sheet1.xml", sheet(
        '<row r="2" s="3" customFormat="1"><c r="A2" s="1"><v>1</v></c><c r="B2" t="s"><v>0</v>'
        '</c></row><row r="5"><c r="B5" s="2"><f t="shared" ref="B5:B7" si="0">A5*2</f><v>2</v>'
        '</c></row><row><c><v>3</v></c><c r="C6"><f t="shared" si="0"/><v>4</v></c></row>'
        '<row r="7"><c r="B7"><f t="array" ref="B7:C7">A1:B1</f></c></row>')),
    ("xl/worksheets/sheet2.xml", sheet('<row r="1"><c r="A1" t="inlineStr"><is><t xml:space='
                                       '"preserve"> a </t></is></c></row>')),
    ("xl/worksheets/sheet3.xml", DECL + '<worksheet xmlns="%s"><cols><col min="1" max="3" '
     'style="4"/></cols></worksheet>' % MAIN),
    ("xl/calcChain.xml", DECL + '<calcChain xmlns="%s"><c r="B5" i="1"/></calcChain>' % MAIN),
])
(out / "full.txt").write_bytes(full)

chart = package([
    ("[Content_Types].xml", types()),
    ("_rels/.rels", ROOT_RELS),
    ("xl/workbook.xml", DECL + '<workbook xmlns="%s" xmlns:r="%s"><sheets>'
     '<sheet name="A" sheetId="1" r:id="rId1"/><sheet name="График" sheetId="2" r:id="rId2"/>'
     '<sheet name="C" sheetId="3" r:id="rId3"/></sheets></workbook>' % (MAIN, REL)),
    ("xl/_rels/workbook.xml.rels", rels(("rId1", "worksheet", "worksheets/sheet1.xml"),
                                        ("rId2", "chartsheet", "chartsheets/sheet1.xml"),
                                        ("rId3", "worksheet", "worksheets/sheet2.xml"))),
    ("xl/worksheets/sheet1.xml", sheet("")),
    ("xl/chartsheets/sheet1.xml", DECL + '<chartsheet xmlns="%s"/>' % MAIN),
    ("xl/worksheets/sheet2.xml", sheet('<row r="3"><c r="A3"><v>1</v></c></row>')),
])
(out / "chart.txt").write_bytes(chart)

prefixed = package([
    ("_rels/.rels", ROOT_RELS),
    ("xl/workbook.xml", DECL + '<x:workbook xmlns:x="%s" xmlns:rel="%s"><x:sheets>'
     '<x:sheet name="S" sheetId="1" rel:id="rId1"/></x:sheets></x:workbook>' % (MAIN, REL)),
    ("xl/_rels/workbook.xml.rels", rels(("rId1", "worksheet", "worksheets/sheet1.xml"))),
    ("xl/worksheets/sheet1.xml", sheet('<row r="1"><c r="A1"><v>1</v></c></row>', "x")),
])
(out / "prefixed.txt").write_bytes(prefixed)

shipped = Path(__file__).resolve().parents[2] / "base" / "files" / "Sablon" / "Svod.xlsx"
if shipped.exists():
    (out / "svod.xlsx").write_bytes(shipped.read_bytes())
