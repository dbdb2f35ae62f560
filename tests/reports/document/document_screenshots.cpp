// Pictures of the document window and the preview, taken under an X server (not a test): a
// list of the demonstration base's employees with their pay over several sheets, in the window,
// then in the preview at the page width and at 50 %; then a report of ten thousand rows. Each stays
// on screen for a few seconds (for a screenshot tool) and is also written to <folder>/<name>.png.
#include "../screenshot_pause.h"
#include "fake_window_host.h"

#include "demo_staff.h"

#include "common/messenger.h"
#include "data/data_module.h"
#include "gui/editors/rich_text_editor.h"
#include "reports/document/document_dialogs.h"
#include "reports/document/document_window_service.h"
#include "reports/document/format_dialogs.h"
#include "reports/document/preview_form.h"
#include "reports/document/print_form.h"
#include "richtext/font_names.h"
#include "richtext/preview_widget.h"
#include "richtext/rvf_format.h"
#include "richtext/table.h"
#include "xbase/environment.h"
#include "xbase/table.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QTimer>

#include <filesystem>
#include <functional>

using reportstest::keep;
using reportstest::wait;

namespace {

// A dialog of the window's commands: its picture kept while it is up, then cancelled.
void keepDialog(const QString &folder, const QString &name, const std::function<void()> &ask)
{
    QTimer::singleShot(1500, [folder, name] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d)
            return;
        d->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
        QTimer::singleShot(2500, d, &QDialog::reject);
    });
    ask();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    richtext::MapStoredFontNames();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QTemporaryDir baseDir;
    const std::filesystem::path folder = baseDir.path().toStdString();
    testbase::writeDemoBase(folder);
    const QString base = baseDir.path();
    QDir(base).mkpath(QStringLiteral("TXT"));

    xbase::Environment env;
    common::RecordingMessenger messenger;
    data::TDMform dm(env, messenger, base);
    dm.SetBaseFolder(base);
    std::vector<doctest::DemoEmployee> staff;
    if (!doctest::ReadDemoEmployees(dm, staff))
        return 1;
    QStringList names, numbers;
    std::vector<double> salaries;
    for (const doctest::DemoEmployee &e : staff) {
        names << e.fullName();
        numbers << e.number;
        salaries.push_back(e.salary);
    }

    // A statement of six months: one block of rows per month, the total at the end.
    richtext::Document doc(richtext::StyleSheet::tableDefault());
    doc.addParagraph(QStringLiteral("Расчетная ведомость за I полугодие"), 9, 1);
    doc.addParagraph(QStringLiteral("ООО \"Демонстрационная база\""), 11, 1);
    richtext::Table t = doc.addTable(1, 6);
    const QStringList heads{QStringLiteral("Таб. №"), QStringLiteral("Фамилия, имя, отчество"),
                            QStringLiteral("Месяц"),  QStringLiteral("Оклад"),
                            QStringLiteral("НДФЛ"),   QStringLiteral("К выплате")};
    for (int c = 0; c < heads.size(); ++c) {
        t.setCellText(0, c, heads[c], 12, 1);
        t.setCellFill(0, c, QColor(0xE0, 0xE0, 0xE0));
    }
    const QStringList months{QStringLiteral("январь"), QStringLiteral("февраль"),
                             QStringLiteral("март"),   QStringLiteral("апрель"),
                             QStringLiteral("май"),    QStringLiteral("июнь")};
    double total = 0;
    for (const QString &month : months)
        for (int i = 0; i < names.size(); ++i) {
            const int r = t.rows();
            t.appendRows(1);
            const double tax = std::round(salaries[i] * 13) / 100;
            t.setCellText(r, 0, numbers[i], 13, 2);
            t.setCellText(r, 1, names[i], 13);
            t.setCellText(r, 2, month, 13, 1);
            t.setCellText(r, 3, QString::number(salaries[i], 'f', 2), 13, 2);
            t.setCellText(r, 4, QString::number(tax, 'f', 2), 13, 2);
            t.setCellText(r, 5, QString::number(salaries[i] - tax, 'f', 2), 13, 2);
            total += salaries[i] - tax;
        }
    const int last = t.rows();
    t.appendRows(1);
    t.merge(last, 0, 5, 1);
    t.setCellText(last, 0, QStringLiteral("Итого по ведомости"), 8);
    t.setCellText(last, 5, QString::number(total, 'f', 2), 8, 2);
    doc.addParagraph(QStringLiteral("Главный бухгалтер ______________"), 0);
    QFile file(base + QStringLiteral("/TXT/ot1_1.rvf"));
    file.open(QIODevice::WriteOnly);
    file.write(richtext::writeRvf(doc));
    file.close();

    gui::FakeWindowHost host;
    host.folder = base;
    gui::DocumentWindowRequest request;
    request.caption = QStringLiteral("Отчет: Расчетная ведомость");
    request.loadFile = QStringLiteral("TXT\\ot1_1.rvf");
    request.pageNumbers = true;
    request.readOnlyNote = true;
    reports::TPrintForm *w = reports::OpenDocumentWindow(host, request);
    w->resize(1100, 760);
    w->move(20, 20);
    keep(w, out, QStringLiteral("document_window"));
    keepDialog(out, QStringLiteral("page_setup"), [w] {
        richtext::PageSetup page = w->editor().document().pageSetup();
        reports::AskPageSetup(w, page);
    });
    keepDialog(out, QStringLiteral("paragraph"), [w] {
        richtext::ParaStyle look;
        reports::AskParagraph(w, look);
    });
    w->preview();
    auto *preview = qobject_cast<reports::TPreviewForm *>(host.childWindows().last());
    preview->resize(900, 760);
    preview->move(40, 40);
    preview->applyZoomText(richtext::kZoomPageWidth);
    preview->view().nextPage();
    keep(preview, out, QStringLiteral("preview_page_width"));
    preview->applyZoomText(QStringLiteral("50"));
    keep(preview, out, QStringLiteral("preview_50"));

    // A long report (ten thousand rows): the window shows its first page at once; then the
    // rows around the first joint of the parts the editor holds it in.
    richtext::Document big(richtext::StyleSheet::tableDefault());
    big.addParagraph(QStringLiteral("Свод начислений за январь"), 11, 1);
    richtext::Table bt = big.addTable(1, 8);
    for (int c = 0; c < 8; ++c) {
        bt.setColumnWidth(c, richtext::ColumnWidth::fromCaption(big, c == 1 ? 24 : 10, 11));
        bt.setCellText(0, c,
                       c == 1 ? QStringLiteral("Фамилия И.О.") : QStringLiteral("Графа %1").arg(c),
                       12, 1);
        bt.setCellFill(0, c, QColor(0xE0, 0xE0, 0xE0));
    }
    bt.appendRows(10000);
    for (int r = 1; r <= 10000; ++r) {
        bt.setCellText(r, 0, QString::number(r), 11, 2);
        bt.setCellText(r, 1, names[r % names.size()], 11);
        for (int c = 2; c < 8; ++c)
            bt.setCellText(r, c, QString::number((r * 37 + c * 11) % 100000 / 100.0, 'f', 2), 11,
                           2);
    }
    QFile bigFile(base + QStringLiteral("/TXT/ot2_1.rvf"));
    bigFile.open(QIODevice::WriteOnly);
    bigFile.write(richtext::writeRvf(big));
    bigFile.close();
    request.caption = QStringLiteral("Отчет: Свод начислений");
    request.loadFile = QStringLiteral("TXT\\ot2_1.rvf");
    QElapsedTimer opening;
    opening.start();
    reports::TPrintForm *longWindow = reports::OpenDocumentWindow(host, request);
    longWindow->resize(1100, 760);
    longWindow->move(60, 30);
    longWindow->grab();
    qInfo("the long report showed its first page in %lld ms", opening.elapsed());
    keep(longWindow, out, QStringLiteral("document_window_long_report"));
    auto *secondPart = qobject_cast<QTextTable *>(
        longWindow->editor().document().textDocument()->rootFrame()->childFrames().at(1));
    QTextCursor atJoint = secondPart->cellAt(10, 1).firstCursorPosition();
    longWindow->editor().setTextCursor(atJoint);
    keep(longWindow, out, QStringLiteral("document_window_long_report_joint"));
    return 0;
}
