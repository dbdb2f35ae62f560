#include "payroll/closing/closing_text.h"

#include "payroll/shared/service_texts.h"

#include "common/numbers.h"
#include "richtext/document.h"
#include "richtext/picture.h"
#include "richtext/styles.h"
#include "richtext/table.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

namespace payroll {

namespace {

enum Style
{
    Normal = 0,
    Heading = 1,
    Subheading = 2,
    Keywords = 3,
    Go = 6
};
constexpr int kCentered = 1;

// The mark of a stage line: a grey dot, or a green arrow for the stage that runs.
richtext::Picture stageMark(bool running)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (running) {
        p.setBrush(QColor(0, 128, 0));
        const QPointF arrow[] = {{3, 2}, {14, 8}, {3, 14}};
        p.drawPolygon(arrow, 3);
    } else {
        p.setBrush(QColor(128, 128, 128));
        p.drawEllipse(QRectF(4, 4, 8, 8));
    }
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {bytes, QStringLiteral("png")};
}

void addStageLine(richtext::Document &doc, int stage, const QString &title, ClosingPhase phase)
{
    const bool running = (stage == 1 && phase == ClosingPhase::Totals) ||
                         (stage == 2 && phase == ClosingPhase::Archiving) ||
                         (stage == 3 && phase == ClosingPhase::Closing);
    doc.addParagraph(QStringLiteral("  "), running ? Go : Keywords);
    doc.addPicture(stageMark(running));
    doc.addText(QString::number(stage) + title, running ? Go : Keywords);
}

void addTotals(richtext::Document &doc, const ClosingTotals &values)
{
    richtext::Table t = doc.addTable(2, 3);
    t.initClassic(1, 0x00C0C0C0, 0, 0x00C0C0C0);
    const QString headers[] = {QStringLiteral("Начислено"), QStringLiteral("Удержано"),
                               QStringLiteral("На руки")};
    const double amounts[] = {values.accrued, values.deducted, values.toPay};
    for (int col = 0; col < 3; ++col) {
        t.setColumnWidth(col, richtext::ColumnWidth::fixed(150));
        t.setCellText(0, col, headers[col], Heading, kCentered);
        t.setCellText(1, col, TotalText(amounts[col]), Subheading, kCentered);
    }
    t.setCellFill(1, 2, QColor(192, 192, 192));
}

void addPressLine(richtext::Document &doc, const QString &start)
{
    doc.addParagraph(start);
    doc.addText(QStringLiteral("Продолжить"), Heading);
    doc.addText(QStringLiteral(" , в противном случае нажмите "));
    doc.addText(QStringLiteral("Отменить"), Heading);
}

} // namespace

QString TotalText(double value)
{
    // Fifteen digits: the totals of a large organisation run past ten.
    return common::FormatNumber(15, 2, QLatin1Char('.'), value, true);
}

richtext::StyleSheet EndOfMonthStyles()
{
    richtext::StyleSheet sheet = ServiceStyleSheet();
    sheet.text.push_back(ServiceTextStyle("Go", QColor(128, 0, 0), true, true));
    return sheet;
}

void ShowEndOfMonthSteps(richtext::Document &doc, ClosingPhase phase, bool totals,
                         const ClosingTotals &values)
{
    doc.clear();
    SetTextMargins(doc, 25, 20, 25, 20);

    doc.addParagraph(QStringLiteral("   При выполнении данной функции завершается расчет "));
    doc.addText(QStringLiteral("текущего месяца"), Heading);
    doc.addText(QStringLiteral(" и происходит подготовка для расчета "));
    doc.addText(QStringLiteral("следующего месяца"), Heading);
    doc.addText(QStringLiteral(", т.е. текущие данные сбрасываются в архив, а долги за работником "
                               "и предприятием переходят на следующий расчетный месяц. Процедура "
                               "завершения месяца включает в себя три этапа:"));
    doc.addParagraph(QString());

    addStageLine(doc, 1, QStringLiteral(" Расчет контрольных цифр"), phase);
    if (totals)
        addTotals(doc, values);
    addStageLine(doc, 2, QStringLiteral(" Архивирование данных на момент завершения"), phase);
    addStageLine(doc, 3, QStringLiteral(" Непосредственно завершение месяца"), phase);
    doc.addParagraph(QString());

    if (phase == ClosingPhase::Closed) {
        AddSeparator(doc);
        richtext::TextStyle underlined = doc.styles().textStyle(Go);
        underlined.underline = true;
        underlined.name = QStringLiteral("Go");
        doc.addParagraph(QStringLiteral("Успешное завершение месяца! "),
                         doc.findOrAddTextStyle(underlined), kCentered);
        return;
    }
    doc.addParagraph(QStringLiteral("   Вы можете отложить выполнение данной функции, если "
                                    "считаете это преждевременным."));
    if (phase == ClosingPhase::Ready) {
        AddSeparator(doc);
        addPressLine(doc, QStringLiteral("  Для того, чтобы начать 1-й этап завершения месяца "
                                         "нажмите "));
    } else if (phase == ClosingPhase::TotalsPassed) {
        AddSeparator(doc);
        addPressLine(doc, QStringLiteral("  Если Вас устраивают контрольные цифры и Вы все еще "
                                         "хотите завершить месяц нажмите "));
    }
}

} // namespace payroll
