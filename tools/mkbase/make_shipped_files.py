#!/usr/bin/env python3
"""Writes the files the distributed base ships beside its tables into base/files/:

  Sablon/<kind>.rtf    the description of each object of the catalogue (object editor)
  Sablon/Prikaz_priem.rtf, Sablon/Zagolovok.rvf
                       templates of a hiring order and of a report heading; the capitalised
                       words are the markers a report replaces by its values
  Sablon/Prikaz_pred.rtf, Sablon/Prikaz_shtat.rtf, Sablon/Shtat_T3.rtf
                       templates of the company-wide HR order, of the staff-change order and
                       of the staff schedule (the documents of MASSOT with those names)
  Ico/*.bmp            16x16 menu pictures of the pay algorithms

mkbase copies base/files/ into every base it writes, byte for byte. Run this after changing
what it writes and commit the result; the output is the same bytes on every run.

    tools/mkbase/make_shipped_files.py [BASE_SOURCE_DIR]
"""

import json
import struct
import sys
from pathlib import Path

# --- RTF -------------------------------------------------------------------------------------

RTF_HEAD = (
    "{\\rtf1\\ansi\\ansicpg1251\\deff0"
    "{\\fonttbl{\\f0\\froman\\fcharset204 Times New Roman;}{\\f1\\fswiss\\fcharset204 Arial;}}"
    "\\paperw11906\\paperh16838\\margl1701\\margr850\\margt1134\\margb1134\n"
)


def rtf_text(text):
    out = []
    for ch in text:
        if ch in "\\{}":
            out.append("\\" + ch)
        elif ord(ch) < 128:
            out.append(ch)
        else:
            out.append("\\'%02x" % ch.encode("cp1251")[0])
    return "".join(out)


def rtf_paragraph(text, align="l", bold=False, size=12, space_after=6):
    b0, b1 = ("\\b ", "\\b0") if bold else ("", "")
    return "\\pard\\q%s\\sa%d\\f0\\fs%d %s%s%s\\par\n" % (
        align, space_after * 20, size * 2, b0, rtf_text(text), b1)


def rtf_document(paragraphs):
    return (RTF_HEAD + "".join(paragraphs) + "}\n").encode("ascii")


DESCRIPTIONS = {
    "SR": ("Справочник \"Сотрудники\"",
           "Сотрудники организации: табельный номер, фамилия, имя и отчество, подразделение и "
           "должность, оклад или часовая ставка, премия, районный коэффициент, данные для "
           "вычетов НДФЛ, адрес регистрации и фактический адрес, табель расчетного месяца.",
           "Справочник открывает команда \"Справочники - Сотрудники\"; по его данным "
           "рассчитывается зарплата месяца и заполняются отчеты. Поля с отметкой "
           "\"Сбрасывать в архив\" при завершении месяца копируются в архив сотрудника."),
    "PSR": ("Справочник \"Физические лица\"",
            "Люди, которые не работают в организации по трудовому договору, но получают от нее "
            "выплаты: номер, фамилия, имя, отчество, дата рождения, ИНН, СНИЛС и адрес.",
            "Справочник открывает команда \"Справочники - Физические лица\"; в нем ведут "
            "людей, которым организация платит не по трудовому договору."),
    "VOP": ("Справочник \"Виды оплат\"",
            "Начисления и удержания: код, наименование, признак начисления и свойства, по "
            "которым расчет складывает суммы (облагается НДФЛ, входит в доход для вычетов, "
            "база алиментов и профсоюзных взносов, районный коэффициент).",
            "Справочник открывает команда \"Справочники - Виды оплат\"; код вида оплаты "
            "указывают в каждом начислении и удержании сотрудника."),
    "PRM": ("Справочник \"Параметры организации\"",
            "Реквизиты организации на каждый расчетный месяц: наименование, ИНН, КПП, банк, "
            "расчетный счет, МРОТ и рабочий календарь по умолчанию.",
            "Окно открывает команда \"Справочники - Параметры организации\"; расчет и отчеты "
            "берут реквизиты того месяца, за который они выполняются."),
    "ARC": ("Документ \"Архив сотрудников\"",
            "Данные сотрудника за каждый закрытый месяц: копия полей справочника сотрудников, "
            "отмеченных \"Сбрасывать в архив\", и начисления и удержания месяца.",
            "Архив пополняет завершение месяца; месяцы сотрудника показывает окно его архива."),
    "JUR1": ("Журнал \"Больничные листы\"",
             "Листки нетрудоспособности сотрудников: номер и дата листка, период болезни, "
             "сумма пособия.",
             "Журнал открывается из меню \"Журналы\"; запись вносят на каждый листок."),
    "KADRS": ("Кадровые приказы",
              "Приказы о приеме, переводе, отпуске, командировке и увольнении сотрудников, "
              "приказы по предприятию и изменения штатного расписания.",
              "NC1 и DOLJ1 - подразделение и должность приказа (при переводе - прежние), NC2 и "
              "DOLJ2 - новые при переводе; DAT1, DAT2 и DAYOTP - дни отпуска.",
              "Вид приказа выбирают, создавая приказ; приказ по предприятию и изменение "
              "штатного расписания открываются в собственных окнах."),
    "NC": ("Перечисление \"Подразделения\"",
           "Подразделения организации с числовыми кодами.",
           "Код подразделения указывают в данных сотрудника и в приказах; перечисление "
           "открывается из меню \"Справочники - Основные\"."),
    "DOLJ": ("Перечисление \"Должности\"",
             "Должности штатного расписания с числовыми кодами.",
             "Код должности указывают в данных сотрудника, в приказах и в штатном расписании; "
             "перечисление открывается из меню \"Справочники - Кадровые\"."),
    "ZT": ("Перечисление \"Статьи затрат\"",
           "Шифры затрат, на которые относится оплата труда: символьный код до 8 знаков.",
           "Шифр указывают в данных сотрудника и в его начислениях; перечисление открывается "
           "из меню \"Справочники - Классификаторы\"."),
}


def description(title, *texts):
    return rtf_document([rtf_paragraph(title, "c", True, 14, 12)] +
                        [rtf_paragraph(t, "j") for t in texts])


HIRING_ORDER = rtf_document([
    rtf_paragraph("ОРГАНИЗАЦИЯ", "c", True, 12, 12),
    rtf_paragraph("ПРИКАЗ № НОМЕР", "c", True, 14, 0),
    rtf_paragraph("от ДАТАПРИКАЗА", "c", False, 12, 12),
    rtf_paragraph("о приеме работника на работу", "c", True, 12, 12),
    rtf_paragraph("Принять на работу ФИО в подразделение ПОДРАЗДЕЛЕНИЕ на должность ДОЛЖНОСТЬ "
                  "с ДАТАПРИЕМА с окладом ОКЛАД руб.", "j"),
    rtf_paragraph("Основание: ОСНОВАНИЕ", "l", False, 12, 24),
    rtf_paragraph("Руководитель организации ____________ РУКОВОДИТЕЛЬ"),
    rtf_paragraph("С приказом ознакомлен ____________ ДАТАОЗНАКОМЛЕНИЯ"),
])

# A marker is found as a whole word between blanks, commas and paragraph ends: no quotes or
# full stops next to one.
SIGNATURES = [
    rtf_paragraph("", "l", False, 12, 12),
    rtf_paragraph("Руководитель организации  ____________  /________________/", "l", False, 12, 12),
]

COMPANY_ORDER = rtf_document([
    rtf_paragraph("ОРГАНИЗАЦИЯ", "c", True, 12, 12),
    rtf_paragraph("ПРИКАЗ № НОМЕР_ПРИКАЗА", "c", True, 14, 0),
    rtf_paragraph("от ДАТА_ПРИКАЗА", "c", False, 12, 12),
    rtf_paragraph("ЗАГОЛОВОК_ПРИКАЗА", "c", True, 12, 12),
    rtf_paragraph("ПРИКАЗЫВАЮ:", "l", True, 12, 6),
    rtf_paragraph("ТАБЛИЦА_ПРИКАЗОВ", "l", False, 10, 12),
] + SIGNATURES + [
    rtf_paragraph("С приказом ознакомлены:  ________________________________________"),
])

STAFF_CHANGE_ORDER = rtf_document([
    rtf_paragraph("ОРГАНИЗАЦИЯ", "c", True, 12, 12),
    rtf_paragraph("ПРИКАЗ № НОМЕР_ПРИКАЗА", "c", True, 14, 0),
    rtf_paragraph("от ДАТА_ПРИКАЗА", "c", False, 12, 12),
    rtf_paragraph("Об изменении штатного расписания", "c", True, 12, 12),
    rtf_paragraph("ПРИКАЗЫВАЮ внести в штатное расписание изменение:", "j", False, 12, 6),
    rtf_paragraph("Структурное подразделение: ПОДРАЗДЕЛЕНИЕ", "l", False, 12, 3),
    rtf_paragraph("Должность: ДОЛЖНОСТЬ", "l", False, 12, 3),
    rtf_paragraph("Количество штатных единиц: СТАВОК", "l", False, 12, 3),
    rtf_paragraph("Примечание: КОММЕНТАРИЙ", "l", False, 12, 12),
] + SIGNATURES)

STAFF_SCHEDULE = rtf_document([
    rtf_paragraph("ОРГАНИЗАЦИЯ", "c", True, 12, 12),
    rtf_paragraph("ШТАТНОЕ РАСПИСАНИЕ", "c", True, 14, 0),
    rtf_paragraph("по состоянию на СОСТОЯНИЕ_НА", "c", False, 12, 12),
    rtf_paragraph("ТАБЛИЦА_ШТАТА", "l", False, 10, 12),
    rtf_paragraph("", "l", False, 12, 12),
    rtf_paragraph("Руководитель кадровой службы  ____________  /________________/", "l", False,
                  12, 12),
    rtf_paragraph("Главный бухгалтер  ____________  /________________/"),
])

# --- RVF: our own format, a signature line, the body's length and the body as JSON ----------


def rvf_document(paragraphs):
    body = {
        "page": {"width": 210, "height": 297, "left": 30, "right": 15, "top": 20, "bottom": 20,
                 "landscape": False},
        "textStyles": [
            {"name": "Обычный", "font": "Times New Roman", "size": 12, "bold": False,
             "italic": False, "underline": False, "strike": False, "overline": False,
             "color": "#000000", "background": "", "hypertext": False},
            {"name": "Заголовок", "font": "Times New Roman", "size": 14, "bold": True,
             "italic": False, "underline": False, "strike": False, "overline": False,
             "color": "#000000", "background": "", "hypertext": False},
        ],
        "paraStyles": [
            {"name": "Обычный", "align": 0, "left": 0, "right": 0, "first": 0, "before": 0,
             "after": 0},
            {"name": "По центру", "align": 1, "left": 0, "right": 0, "first": 0, "before": 0,
             "after": 6},
        ],
        "pictures": [],
        "body": [{"p": para, "s": style, "runs": [{"s": style, "t": text}]}
                 for para, style, text in paragraphs],
    }
    data = json.dumps(body, ensure_ascii=False, separators=(",", ":")).encode("utf-8")
    return b"MARDIAN-RVF 1\n" + str(len(data)).encode("ascii") + b"\n" + data


REPORT_HEADING = rvf_document([
    (1, 1, "ОРГАНИЗАЦИЯ"),
    (1, 1, "Расчетная ведомость за ПЕРИОД"),
    (0, 0, "Подразделение: ПОДРАЗДЕЛЕНИЕ"),
])

# --- BMP: 16x16, 24 bits; the bottom-left pixel's colour is the transparent one -------------

WHITE, BLACK = (255, 255, 255), (0, 0, 0)


def bmp(pixels):
    """pixels: 16 rows of 16 (r, g, b), the top row first."""
    size = len(pixels)
    row_bytes = size * 3
    data = b"".join(bytes(c for r, g, b in row for c in (b, g, r)) for row in reversed(pixels))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, size, size, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    assert row_bytes % 4 == 0
    return header + info + data


def canvas():
    return [[WHITE] * 16 for _ in range(16)]


def rect(p, x0, y0, x1, y1, colour):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            p[y][x] = colour


def frame(p, x0, y0, x1, y1, colour):
    for x in range(x0, x1 + 1):
        p[y0][x] = p[y1][x] = colour
    for y in range(y0, y1 + 1):
        p[y][x0] = p[y][x1] = colour


def calculator():
    p = canvas()
    rect(p, 3, 1, 12, 14, (192, 192, 192))
    frame(p, 3, 1, 12, 14, BLACK)
    rect(p, 5, 3, 10, 5, (0, 96, 0))
    for row in range(3):
        for col in range(3):
            x, y = 5 + col * 2, 7 + row * 2
            rect(p, x, y, x, y, (0, 0, 160))
    rect(p, 11, 7, 11, 12, (160, 0, 0))
    return bmp(p)


def banknote():
    p = canvas()
    rect(p, 1, 4, 14, 11, (120, 200, 120))
    frame(p, 1, 4, 14, 11, (0, 100, 0))
    for y, xs in ((6, (7, 8)), (7, (6, 9)), (8, (6, 9)), (9, (7, 8))):
        for x in xs:
            p[y][x] = (0, 100, 0)
    return bmp(p)


def files():
    out = {("Sablon", kind + ".rtf"): description(*texts) for kind, texts in DESCRIPTIONS.items()}
    out[("Sablon", "Prikaz_priem.rtf")] = HIRING_ORDER
    out[("Sablon", "Zagolovok.rvf")] = REPORT_HEADING
    out[("Sablon", "Prikaz_pred.rtf")] = COMPANY_ORDER
    out[("Sablon", "Prikaz_shtat.rtf")] = STAFF_CHANGE_ORDER
    out[("Sablon", "Shtat_T3.rtf")] = STAFF_SCHEDULE
    out[("Ico", "calc.bmp")] = calculator()
    out[("Ico", "avans.bmp")] = banknote()
    return out


def main():
    base = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "base"
    for (folder, name), data in sorted(files().items()):
        target = base / "files" / folder / name
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(data)
        print(target.relative_to(base), len(data))


if __name__ == "__main__":
    main()
