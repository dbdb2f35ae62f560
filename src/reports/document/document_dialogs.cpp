#include "reports/document/document_dialogs.h"

#include "reports/document/dialog_parts.h"
#include "richtext/page_setup.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace reports {

namespace {

bool chooseFile(QWidget *parent, bool save, const QStringList &filters, int &index, QString &path)
{
    QString selected = filters.value(index);
    const QString caption = save ? QStringLiteral("Сохранить как") : QStringLiteral("Открыть");
    const QString joined = filters.join(QStringLiteral(";;"));
    path = save ? QFileDialog::getSaveFileName(parent, caption, {}, joined, &selected)
                : QFileDialog::getOpenFileName(parent, caption, {}, joined, &selected);
    index = int(filters.indexOf(selected));
    return !path.isEmpty();
}

} // namespace

bool QtDocumentDialogs::chooseSaveFile(const QStringList &filters, int &index, QString &path)
{
    return chooseFile(parent_, true, filters, index, path);
}

bool QtDocumentDialogs::chooseOpenFile(const QStringList &filters, int &index, QString &path)
{
    return chooseFile(parent_, false, filters, index, path);
}

bool QtDocumentDialogs::choosePrint(QPrinter &printer, PrintChoice &choice)
{
    QPrintDialog dialog(&printer, parent_);
    dialog.setMinMax(1, choice.pageCount);
    printer.setFromTo(1, choice.pageCount);
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintPageRange |
                                                       QAbstractPrintDialog::PrintCollateCopies |
                                                       QAbstractPrintDialog::PrintToFile;
    if (choice.selectionOffered)
        options |= QAbstractPrintDialog::PrintSelection;
    dialog.setOptions(options);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    switch (dialog.printRange()) {
    case QAbstractPrintDialog::Selection:
        choice.range = PrintChoice::Selection;
        break;
    case QAbstractPrintDialog::PageRange:
        choice.range = PrintChoice::PageRange;
        choice.fromPage = printer.fromPage();
        choice.toPage = printer.toPage();
        break;
    default:
        choice.range = PrintChoice::AllPages;
    }
    choice.copies = printer.copyCount();
    choice.collate = printer.collateCopies();
    return true;
}

bool AskTableSize(QWidget *parent, int &rows, int &cols)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Вставить таблицу"));
    auto *form = new QFormLayout(&dialog);
    auto *rowBox = new QSpinBox(&dialog);
    rowBox->setRange(1, 1000);
    rowBox->setValue(rows);
    auto *colBox = new QSpinBox(&dialog);
    colBox->setRange(1, 100);
    colBox->setValue(cols);
    form->addRow(QStringLiteral("Строк:"), rowBox);
    form->addRow(QStringLiteral("Столбцов:"), colBox);
    addOkCancel(dialog, form);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    rows = rowBox->value();
    cols = colBox->value();
    return true;
}

bool AskPageSetup(QWidget *parent, richtext::PageSetup &page)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Параметры страницы"));
    auto *form = new QFormLayout(&dialog);
    const QString mm = QStringLiteral("мм");
    QDoubleSpinBox *width = measureBox(dialog, page.widthMm, 2000, mm);
    QDoubleSpinBox *height = measureBox(dialog, page.heightMm, 2000, mm);
    QDoubleSpinBox *left = measureBox(dialog, page.leftMm, 500, mm);
    QDoubleSpinBox *right = measureBox(dialog, page.rightMm, 500, mm);
    QDoubleSpinBox *top = measureBox(dialog, page.topMm, 500, mm);
    QDoubleSpinBox *bottom = measureBox(dialog, page.bottomMm, 500, mm);
    auto *landscape = new QCheckBox(QStringLiteral("Альбомная"), &dialog);
    landscape->setChecked(page.landscape);
    form->addRow(QStringLiteral("Ширина листа:"), width);
    form->addRow(QStringLiteral("Высота листа:"), height);
    form->addRow(QStringLiteral("Поле слева:"), left);
    form->addRow(QStringLiteral("Поле справа:"), right);
    form->addRow(QStringLiteral("Поле сверху:"), top);
    form->addRow(QStringLiteral("Поле снизу:"), bottom);
    form->addRow(QStringLiteral("Ориентация:"), landscape);
    addOkCancel(dialog, form);
    while (dialog.exec() == QDialog::Accepted) {
        richtext::PageSetup chosen{width->value(),        height->value(), left->value(),
                                   right->value(),        top->value(),    bottom->value(),
                                   landscape->isChecked()};
        // Margins that leave no room for text are not taken.
        const QSizeF paper = chosen.paperSizeMm();
        if (paper.width() - chosen.leftMm - chosen.rightMm < 10 ||
            paper.height() - chosen.topMm - chosen.bottomMm < 10 || chosen.widthMm < 10 ||
            chosen.heightMm < 10)
            continue;
        page = chosen;
        return true;
    }
    return false;
}

bool AskHyperlink(QWidget *parent, QString &text, QString &target)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Гиперссылка"));
    auto *form = new QFormLayout(&dialog);
    auto *textEdit = new QLineEdit(text, &dialog);
    auto *targetEdit = new QLineEdit(target, &dialog);
    form->addRow(QStringLiteral("Текст:"), textEdit);
    form->addRow(QStringLiteral("Адрес:"), targetEdit);
    addOkCancel(dialog, form);
    if (dialog.exec() != QDialog::Accepted || textEdit->text().isEmpty())
        return false;
    text = textEdit->text();
    target = targetEdit->text();
    return true;
}

bool AskSymbol(QWidget *parent, QString &symbol)
{
    static const QString symbols = QStringLiteral(
        "§№«»„“”‘’–—…•·°±×÷≈≠≤≥∞√∑‰€₽$"
        "£¥©®™¼½¾¹²³←↑→↓↔αβγδπΩµ");
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Символ"));
    auto *grid = new QGridLayout(&dialog);
    for (int i = 0; i < symbols.size(); ++i) {
        auto *button = new QPushButton(symbols.mid(i, 1), &dialog);
        button->setFixedSize(32, 32);
        QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &symbol, i] {
            symbol = symbols.mid(i, 1);
            dialog.accept();
        });
        grid->addWidget(button, i / 12, i % 12);
    }
    return dialog.exec() == QDialog::Accepted;
}

} // namespace reports
