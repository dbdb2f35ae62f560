#include "richtext/plain_text.h"
#include "richtext/table_chain.h"

#include "xbase/codepage.h"

#include <QTextDocument>

namespace richtext {

QStringList wrapLine(const QString &line, int wrap)
{
    QStringList out;
    QString rest = line;
    while (wrap > 0 && rest.size() > wrap) {
        int cut = int(rest.lastIndexOf(QLatin1Char(' '), wrap));
        if (cut <= 0)
            out << rest.left(wrap), rest = rest.mid(wrap);
        else
            out << rest.left(cut), rest = rest.mid(cut + 1);
    }
    out << rest;
    return out;
}

static QByteArray toCp1251(const QString &text, int *replaced)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const int b = xbase::fromUnicode(ch.unicode(), xbase::CodePage::Cp1251);
        if (b >= 0) {
            out += char(b);
            continue;
        }
        std::string utf8;
        xbase::appendUtf8(utf8, ch.unicode());
        const xbase::Encoded plain = xbase::fromUtf8(utf8, xbase::CodePage::Cp1251);
        if (plain.ok) {
            out += QByteArray::fromStdString(plain.bytes);
        } else {
            out += '?';
            if (replaced)
                ++*replaced;
        }
    }
    return out;
}

QByteArray writePlainText(const Document &doc, TextEncoding encoding, int wrap, int *replaced)
{
    // Long tables that an editor holds as chains are written as the one table each is.
    if (const std::unique_ptr<Document> joined = joinedCopy(doc))
        return writePlainText(*joined, encoding, wrap, replaced);
    if (replaced)
        *replaced = 0;
    QString text;
    QStringList lines = doc.textDocument()->toPlainText().split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        QString clean = line;
        clean.replace(QChar(0x2028), QLatin1Char(' ')).replace(QChar::Nbsp, QLatin1Char(' '));
        clean.remove(QChar::ObjectReplacementCharacter);
        for (const QString &part : wrapLine(clean, wrap))
            text += part + QStringLiteral("\r\n");
    }
    if (encoding == TextEncoding::Cp1251)
        return toCp1251(text, replaced);
    QByteArray out("\xFF\xFE", 2);
    for (QChar ch : text) {
        out += char(ch.unicode() & 0xFF);
        out += char(ch.unicode() >> 8);
    }
    return out;
}

bool readPlainText(const QByteArray &data, TextEncoding encoding, Document &doc, QString *error)
{
    QString text;
    if (encoding == TextEncoding::Cp1251) {
        text.reserve(data.size());
        for (char c : data)
            text += QChar(char16_t(xbase::toUnicode(uchar(c), xbase::CodePage::Cp1251)));
    } else {
        bool bigEndian = data.startsWith("\xFE\xFF");
        qsizetype start = (bigEndian || data.startsWith("\xFF\xFE")) ? 2 : 0;
        if ((data.size() - start) % 2 != 0) {
            if (error)
                *error = QStringLiteral("Текст UTF-16 повреждён: нечётное число байтов");
            return false;
        }
        for (qsizetype i = start; i + 1 < data.size(); i += 2) {
            const uchar a = uchar(data[i]), b = uchar(data[i + 1]);
            text += QChar(char16_t(bigEndian ? (a << 8 | b) : (b << 8 | a)));
        }
    }
    Document scratch(doc.styles());
    scratch.pageSetup() = doc.pageSetup();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    if (!text.isEmpty())
        scratch.addParagraph(text, 0, 0);
    scratch.moveCaretToStart();
    doc.swap(scratch);
    return true;
}

} // namespace richtext
