// .rvf: a signature line, a line with the byte length of the body, then the body as compact
// JSON (UTF-8). The length line lets a truncated file be told from a damaged one.
#include "richtext/rvf_format.h"

#include "richtext/table.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace richtext {

namespace {

// Limits that keep a damaged or hostile file from exhausting memory or the stack.
constexpr int kMaxDepth = 16;           // tables inside tables
constexpr qint64 kMaxCells = 4'000'000; // cells of all tables together
constexpr int kMaxColumns = 1000;
constexpr qint64 kMaxBodyBytes = 1024LL << 20; // 1 GiB
constexpr int kMaxStyles = 65536;

QString colorText(const QColor &c)
{
    return c.isValid() ? c.name() : QString();
}

QColor textColor(const QJsonValue &v)
{
    const QString s = v.toString();
    return s.isEmpty() ? QColor() : QColor::fromString(s);
}

QString brushText(const QBrush &b)
{
    return b.style() == Qt::NoBrush ? QString() : b.color().name();
}

// --- writing

class Writer
{
public:
    explicit Writer(const Document &doc) : doc_(doc) {}

    QJsonArray frameItems(QTextFrame::iterator it) const
    {
        QJsonArray items;
        for (; !it.atEnd(); ++it) {
            if (QTextFrame *f = it.currentFrame()) {
                if (auto *t = qobject_cast<QTextTable *>(f))
                    items.append(table(t));
            } else {
                items.append(paragraph(it.currentBlock()));
            }
        }
        return items;
    }

private:
    QJsonObject paragraph(const QTextBlock &b) const
    {
        const QTextBlockFormat bf = b.blockFormat();
        QJsonObject p;
        p["p"] = bf.intProperty(kParaStyleNo);
        if (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            p["break"] = true;
        if (bf.hasProperty(kTextFlow))
            p["flow"] = bf.intProperty(kTextFlow);
        p["s"] = std::max(0, Document::styleOf(b.charFormat()));
        QJsonArray runs;
        for (auto it = b.begin(); !it.atEnd(); ++it)
            runs.append(run(it.fragment()));
        if (!runs.isEmpty())
            p["runs"] = runs;
        return p;
    }

    QJsonObject run(const QTextFragment &frag) const
    {
        const QTextCharFormat cf = frag.charFormat();
        QJsonObject r;
        r["s"] = std::max(0, Document::styleOf(cf));
        if (cf.isImageFormat()) {
            const QTextImageFormat img = cf.toImageFormat();
            r["pic"] = img.name();
            r["w"] = img.width();
            r["h"] = img.height();
            r["n"] = frag.length(); // one object character per picture
            return r;
        }
        r["t"] = frag.text();
        if (cf.hasProperty(QTextFormat::AnchorHref))
            r["href"] = cf.anchorHref();
        if (cf.hasProperty(QTextFormat::TextVerticalAlignment))
            r["va"] = int(cf.verticalAlignment());
        return r;
    }

    QJsonObject table(QTextTable *t) const
    {
        const QTextTableFormat tf = t->format();
        QJsonObject o;
        o["rows"] = t->rows();
        o["cols"] = t->columns();
        QJsonObject look;
        look["frameWidth"] = tf.border();
        look["frameStyle"] = tf.intProperty(kFrameStyle);
        look["frameColor"] = brushText(tf.borderBrush());
        look["frameLight"] = colorText(tf.colorProperty(kFrameLightColor));
        look["lineWidth"] = tf.doubleProperty(kCellLineWidth);
        look["lineStyle"] = tf.intProperty(kCellLineStyle);
        look["lineColor"] = colorText(tf.colorProperty(kCellLineColor));
        look["fill"] = brushText(tf.background());
        look["padding"] = tf.cellPadding();
        look["cellH"] = tf.doubleProperty(kCellHSpacing);
        look["cellV"] = tf.doubleProperty(kCellVSpacing);
        look["borderH"] = tf.doubleProperty(kBorderHSpacing);
        look["borderV"] = tf.doubleProperty(kBorderVSpacing);
        look["width"] = tf.width().type() == QTextLength::FixedLength ? tf.width().rawValue() : 0;
        o["look"] = look;
        QJsonArray widths;
        const QList<QTextLength> constraints = tf.columnWidthConstraints();
        for (int c = 0; c < t->columns(); ++c)
            widths.append(c < constraints.size() &&
                                  constraints[c].type() == QTextLength::FixedLength
                              ? constraints[c].rawValue()
                              : 0.0);
        o["widths"] = widths;
        QJsonArray cells;
        for (int r = 0; r < t->rows(); ++r)
            for (int c = 0; c < t->columns(); ++c) {
                QTextTableCell cell = t->cellAt(r, c);
                if (cell.row() == r && cell.column() == c)
                    cells.append(this->cell(cell));
            }
        o["cells"] = cells;
        return QJsonObject{{"table", o}};
    }

    QJsonObject cell(const QTextTableCell &cell) const
    {
        const QTextTableCellFormat f = cell.format().toTableCellFormat();
        QJsonObject o;
        o["r"] = cell.row();
        o["c"] = cell.column();
        if (cell.rowSpan() > 1)
            o["rs"] = cell.rowSpan();
        if (cell.columnSpan() > 1)
            o["cs"] = cell.columnSpan();
        if (f.hasProperty(QTextFormat::BackgroundBrush))
            o["fill"] = brushText(f.background());
        o["valign"] = int(f.verticalAlignment());
        if (f.hasProperty(kCellRotation))
            o["rot"] = f.intProperty(kCellRotation);
        if (f.hasProperty(kCellBestHeight))
            o["best"] = f.doubleProperty(kCellBestHeight);
        if (f.hasProperty(QTextFormat::TableCellLeftBorder)) {
            o["lineWidth"] = f.leftBorder();
            o["lines"] =
                QJsonArray{brushText(f.leftBorderBrush()), brushText(f.topBorderBrush()),
                           brushText(f.rightBorderBrush()), brushText(f.bottomBorderBrush())};
        }
        o["body"] = frameItems(cell.begin());
        return o;
    }

    const Document &doc_;
};

QJsonObject styleJson(const TextStyle &s)
{
    return QJsonObject{{"name", s.name},
                       {"font", s.fontName},
                       {"size", s.size},
                       {"bold", s.bold},
                       {"italic", s.italic},
                       {"underline", s.underline},
                       {"strike", s.strikeOut},
                       {"overline", s.overline},
                       {"color", colorText(s.color)},
                       {"background", colorText(s.background)},
                       {"hypertext", s.hypertext}};
}

QJsonObject paraJson(const ParaStyle &s)
{
    return QJsonObject{{"name", s.name},         {"align", int(s.align)},
                       {"left", s.leftIndent},   {"right", s.rightIndent},
                       {"first", s.firstIndent}, {"before", s.spaceBefore},
                       {"after", s.spaceAfter}};
}

// --- reading

struct Failure
{
    QString message;
};

class Reader
{
public:
    explicit Reader(Document &doc) : doc_(doc) {}

    void styles(const QJsonObject &root)
    {
        StyleSheet sheet;
        const QJsonArray text = root["textStyles"].toArray();
        const QJsonArray para = root["paraStyles"].toArray();
        if (text.isEmpty() || text.size() > kMaxStyles || para.size() > kMaxStyles)
            throw Failure{QStringLiteral("неверная таблица стилей")};
        for (const QJsonValue &v : text) {
            const QJsonObject o = v.toObject();
            TextStyle s;
            s.name = o["name"].toString();
            s.fontName = o["font"].toString(QStringLiteral("Arial"));
            s.size = std::clamp(o["size"].toDouble(10), 1.0, 1638.0);
            s.bold = o["bold"].toBool();
            s.italic = o["italic"].toBool();
            s.underline = o["underline"].toBool();
            s.strikeOut = o["strike"].toBool();
            s.overline = o["overline"].toBool();
            s.color = textColor(o["color"]);
            s.background = textColor(o["background"]);
            s.hypertext = o["hypertext"].toBool();
            sheet.text.push_back(s);
        }
        for (const QJsonValue &v : para) {
            const QJsonObject o = v.toObject();
            ParaStyle s;
            s.name = o["name"].toString();
            s.align = Align(std::clamp(o["align"].toInt(), 0, 3));
            s.leftIndent = o["left"].toDouble();
            s.rightIndent = o["right"].toDouble();
            s.firstIndent = o["first"].toDouble();
            s.spaceBefore = o["before"].toDouble();
            s.spaceAfter = o["after"].toDouble();
            sheet.para.push_back(s);
        }
        if (sheet.para.empty())
            sheet.para = StyleSheet::documentDefault().para;
        doc_.setStyleSheet(sheet);
    }

    void page(const QJsonObject &o)
    {
        PageSetup p;
        auto mm = [&](const char *key, double def) {
            return std::clamp(o[key].toDouble(def), 0.0, 5000.0);
        };
        p.widthMm = mm("width", p.widthMm);
        p.heightMm = mm("height", p.heightMm);
        p.leftMm = mm("left", p.leftMm);
        p.rightMm = mm("right", p.rightMm);
        p.topMm = mm("top", p.topMm);
        p.bottomMm = mm("bottom", p.bottomMm);
        p.landscape = o["landscape"].toBool();
        if (p.widthMm < 10 || p.heightMm < 10)
            throw Failure{QStringLiteral("неверный размер страницы")};
        doc_.pageSetup() = p;
    }

    void pictures(const QJsonArray &list)
    {
        for (const QJsonValue &v : list) {
            const QJsonObject o = v.toObject();
            Picture pic;
            pic.format = o["format"].toString();
            pic.data = QByteArray::fromBase64(o["data"].toString().toLatin1());
            names_.insert(o["name"].toString(), doc_.registerPicture(pic));
        }
    }

    // Fills a container (the document or a cell) whose cursor stands in an empty paragraph.
    void items(const QJsonArray &list, QTextCursor &cur, int depth)
    {
        if (depth > kMaxDepth)
            throw Failure{QStringLiteral("слишком глубокая вложенность таблиц")};
        bool fresh = true; // the cursor's paragraph is still empty and unused
        for (const QJsonValue &v : list) {
            const QJsonObject o = v.toObject();
            if (o.contains("table")) {
                table(o["table"].toObject(), cur, depth);
                fresh = true;
            } else {
                if (!fresh)
                    cur.insertBlock();
                paragraph(o, cur);
                fresh = false;
            }
        }
    }

private:
    void paragraph(const QJsonObject &o, QTextCursor &cur)
    {
        QTextBlockFormat bf = doc_.blockFormat(o["p"].toInt());
        if (o["break"].toBool())
            bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        if (o.contains("flow"))
            bf.setProperty(kTextFlow, o["flow"].toInt());
        cur.setBlockFormat(bf);
        doc_.setBlockTextStyle(cur, o["s"].toInt());
        for (const QJsonValue &rv : o["runs"].toArray()) {
            const QJsonObject r = rv.toObject();
            QTextCharFormat cf = doc_.charFormat(r["s"].toInt());
            if (r.contains("pic")) {
                const QString name = names_.value(r["pic"].toString());
                if (name.isEmpty())
                    continue; // a picture the file does not hold
                QTextImageFormat img;
                img.merge(cf);
                img.setName(name);
                img.setWidth(std::clamp(r["w"].toDouble(), 0.0, 100000.0));
                img.setHeight(std::clamp(r["h"].toDouble(), 0.0, 100000.0));
                for (int i = 0; i < std::clamp(r["n"].toInt(1), 1, 1000); ++i)
                    cur.insertImage(img);
                continue;
            }
            if (r.contains("href"))
                cf.setAnchorHref(r["href"].toString());
            if (r.contains("va"))
                cf.setVerticalAlignment(QTextCharFormat::VerticalAlignment(r["va"].toInt()));
            QString text = r["t"].toString();
            // Paragraph and frame marks inside a run would change the structure.
            text.replace(QChar::ParagraphSeparator, QLatin1Char(' '));
            text.remove(QChar(0xFDD0)).remove(QChar(0xFDD1));
            text.replace(QLatin1Char('\n'), QLatin1Char(' '))
                .replace(QLatin1Char('\r'), QLatin1Char(' '));
            cur.insertText(text, cf);
        }
    }

    QTextTableFormat tableFormat(const QJsonObject &look, int cols, const QJsonArray &widths)
    {
        QTextTableFormat f;
        f.setBorder(std::clamp(look["frameWidth"].toDouble(), 0.0, 100.0));
        f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        f.setProperty(kFrameStyle, look["frameStyle"].toInt());
        if (QColor c = textColor(look["frameColor"]); c.isValid())
            f.setBorderBrush(c);
        if (QColor c = textColor(look["frameLight"]); c.isValid())
            f.setProperty(kFrameLightColor, c);
        f.setProperty(kCellLineWidth, std::clamp(look["lineWidth"].toDouble(), 0.0, 100.0));
        f.setProperty(kCellLineStyle, look["lineStyle"].toInt());
        if (QColor c = textColor(look["lineColor"]); c.isValid())
            f.setProperty(kCellLineColor, c);
        if (QColor c = textColor(look["fill"]); c.isValid())
            f.setBackground(c);
        f.setCellPadding(std::clamp(look["padding"].toDouble(), 0.0, 1000.0));
        const double ch = look["cellH"].toDouble(), cv = look["cellV"].toDouble();
        f.setCellSpacing(ch);
        f.setProperty(kCellHSpacing, ch);
        f.setProperty(kCellVSpacing, cv);
        f.setPadding(look["borderH"].toDouble());
        f.setProperty(kBorderHSpacing, look["borderH"].toDouble());
        f.setProperty(kBorderVSpacing, look["borderV"].toDouble());
        if (double w = look["width"].toDouble(); w > 0)
            f.setWidth(QTextLength(QTextLength::FixedLength, w));
        QList<QTextLength> constraints;
        bool anyFixed = false;
        for (int c = 0; c < cols; ++c) {
            const double w = widths.at(c).toDouble();
            anyFixed = anyFixed || w > 0;
            constraints.append(w > 0 ? QTextLength(QTextLength::FixedLength, w) : QTextLength());
        }
        if (anyFixed) // all automatic is Qt's default: no constraints at all
            f.setColumnWidthConstraints(constraints);
        return f;
    }

    void table(const QJsonObject &o, QTextCursor &cur, int depth)
    {
        const int rows = o["rows"].toInt(), cols = o["cols"].toInt();
        if (rows < 1 || cols < 1 || cols > kMaxColumns || qint64(rows) * cols > kMaxCells - cells_)
            throw Failure{QStringLiteral("неверный размер таблицы")};
        cells_ += qint64(rows) * cols;
        QTextTable *t = cur.insertTable(
            rows, cols, tableFormat(o["look"].toObject(), cols, o["widths"].toArray()));
        const QJsonArray cells = o["cells"].toArray();
        for (const QJsonValue &v : cells)
            merge(t, v.toObject());
        for (const QJsonValue &v : cells)
            cell(t, v.toObject(), depth);
        cur = t->lastCursorPosition();
        cur.movePosition(QTextCursor::NextBlock);
    }

    void merge(QTextTable *t, const QJsonObject &o)
    {
        const int r = o["r"].toInt(-1), c = o["c"].toInt(-1);
        const int rs = o["rs"].toInt(1), cs = o["cs"].toInt(1);
        if (r < 0 || c < 0 || rs < 1 || cs < 1 || r + rs > t->rows() || c + cs > t->columns())
            throw Failure{QStringLiteral("неверная ячейка таблицы")};
        if (rs == 1 && cs == 1)
            return;
        for (int i = r; i < r + rs; ++i)
            for (int j = c; j < c + cs; ++j) {
                QTextTableCell x = t->cellAt(i, j);
                if (x.rowSpan() != 1 || x.columnSpan() != 1)
                    throw Failure{QStringLiteral("пересекающиеся объединения ячеек")};
            }
        t->mergeCells(r, c, rs, cs);
    }

    void cell(QTextTable *t, const QJsonObject &o, int depth)
    {
        QTextTableCell cell = t->cellAt(o["r"].toInt(), o["c"].toInt());
        if (cell.row() != o["r"].toInt() || cell.column() != o["c"].toInt())
            throw Failure{QStringLiteral("ячейка внутри объединённой")};
        QTextTableCellFormat f = cell.format().toTableCellFormat();
        if (QColor c = textColor(o["fill"]); c.isValid())
            f.setBackground(c);
        f.setVerticalAlignment(
            QTextCharFormat::VerticalAlignment(std::clamp(o["valign"].toInt(), 0, 8)));
        if (o.contains("rot"))
            f.setProperty(kCellRotation, o["rot"].toInt());
        if (o.contains("best"))
            f.setProperty(kCellBestHeight, o["best"].toDouble());
        if (o.contains("lines")) {
            const QJsonArray l = o["lines"].toArray();
            f.setBorder(std::clamp(o["lineWidth"].toDouble(), 0.0, 100.0));
            f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            f.setLeftBorderBrush(textColor(l.at(0)));
            f.setTopBorderBrush(textColor(l.at(1)));
            f.setRightBorderBrush(textColor(l.at(2)));
            f.setBottomBorderBrush(textColor(l.at(3)));
        }
        cell.setFormat(f);
        QTextCursor c = cell.firstCursorPosition();
        items(o["body"].toArray(), c, depth + 1);
    }

    Document &doc_;
    QHash<QString, QString> names_; // picture name in the file -> name in the document
    qint64 cells_ = 0;
};

} // namespace

QByteArray writeRvf(const Document &doc)
{
    QJsonObject root;
    const PageSetup &p = doc.pageSetup();
    root["page"] =
        QJsonObject{{"width", p.widthMm},      {"height", p.heightMm}, {"left", p.leftMm},
                    {"right", p.rightMm},      {"top", p.topMm},       {"bottom", p.bottomMm},
                    {"landscape", p.landscape}};
    QJsonArray text, para, pictures;
    for (const TextStyle &s : doc.styles().text)
        text.append(styleJson(s));
    for (const ParaStyle &s : doc.styles().para)
        para.append(paraJson(s));
    for (auto it = doc.pictures().begin(); it != doc.pictures().end(); ++it)
        pictures.append(QJsonObject{{"name", it.key()},
                                    {"format", it->format},
                                    {"data", QString::fromLatin1(it->data.toBase64())}});
    root["textStyles"] = text;
    root["paraStyles"] = para;
    root["pictures"] = pictures;
    root["body"] = Writer(doc).frameItems(doc.textDocument()->rootFrame()->begin());
    const QByteArray body = QJsonDocument(root).toJson(QJsonDocument::Compact);
    return QByteArray(kRvfSignature) + ' ' + QByteArray::number(kRvfVersion) + '\n' +
           QByteArray::number(body.size()) + '\n' + body;
}

static bool fail(QString *error, const QString &why)
{
    if (error)
        *error = QStringLiteral("Документ повреждён: %1").arg(why);
    return false;
}

bool readRvf(const QByteArray &data, Document &doc, QString *error)
{
    const int firstEnd = data.indexOf('\n');
    const QByteArray signature = data.left(firstEnd);
    if (firstEnd < 0 || !signature.startsWith(QByteArray(kRvfSignature) + ' '))
        return fail(error, QStringLiteral("это не документ .rvf"));
    bool ok = false;
    const int version = signature.mid(sizeof kRvfSignature).toInt(&ok);
    if (!ok || version < 1)
        return fail(error, QStringLiteral("неверная строка заголовка"));
    if (version > kRvfVersion) {
        if (error)
            *error = QStringLiteral("Документ записан более новой версией программы (формат %1)")
                         .arg(version);
        return false;
    }
    const int secondEnd = data.indexOf('\n', firstEnd + 1);
    const qint64 length = data.mid(firstEnd + 1, secondEnd - firstEnd - 1).toLongLong(&ok);
    if (secondEnd < 0 || !ok || length < 0 || length > kMaxBodyBytes)
        return fail(error, QStringLiteral("неверная длина"));
    const QByteArray body = data.mid(secondEnd + 1);
    if (body.size() != length)
        return fail(error, body.size() < length ? QStringLiteral("файл обрезан")
                                                : QStringLiteral("лишние данные в конце"));
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(body, &parseError);
    if (json.isNull() || !json.isObject())
        return fail(error, parseError.errorString());
    const QJsonObject root = json.object();
    Document scratch;
    try {
        Reader reader(scratch);
        reader.styles(root);
        reader.page(root["page"].toObject());
        reader.pictures(root["pictures"].toArray());
        QTextCursor cur(scratch.textDocument());
        reader.items(root["body"].toArray(), cur, 0);
    } catch (const Failure &f) {
        return fail(error, f.message);
    }
    scratch.moveCaretToStart();
    doc.swap(scratch);
    return true;
}

} // namespace richtext
