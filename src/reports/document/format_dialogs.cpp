#include "reports/document/format_dialogs.h"

#include "reports/document/dialog_parts.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>

#include <array>

namespace reports {

namespace {

bool run(QDialog &dialog, QFormLayout *form)
{
    addOkCancel(dialog, form);
    return dialog.exec() == QDialog::Accepted;
}

// A button that shows a colour and lets the user pick another; `none` offers no colour.
class ColorButton : public QPushButton
{
public:
    ColorButton(QWidget *parent, QColor color, bool none) : QPushButton(parent), color_(color)
    {
        show();
        connect(this, &QPushButton::clicked, this, [this, none] {
            const QColor c = QColorDialog::getColor(color_.isValid() ? color_ : Qt::white, this);
            if (c.isValid())
                color_ = c;
            else if (none)
                color_ = QColor();
            show();
        });
    }
    QColor color() const { return color_; }

private:
    void show()
    {
        setText(color_.isValid() ? color_.name() : QStringLiteral("нет"));
        setStyleSheet(color_.isValid() ? QStringLiteral("background:%1").arg(color_.name())
                                       : QString());
    }
    QColor color_;
};

} // namespace

bool AskParagraph(QWidget *parent, richtext::ParaStyle &style)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Абзац"));
    auto *form = new QFormLayout(&dialog);
    auto *align = new QComboBox(&dialog);
    align->addItems({QStringLiteral("По левому краю"), QStringLiteral("По центру"),
                     QStringLiteral("По правому краю"), QStringLiteral("По ширине")});
    align->setCurrentIndex(int(style.align));
    const QString pt = QStringLiteral("пт");
    QDoubleSpinBox *left = measureBox(dialog, style.leftIndent, richtext::kMaxIndent, pt);
    QDoubleSpinBox *right = measureBox(dialog, style.rightIndent, richtext::kMaxIndent, pt);
    QDoubleSpinBox *first = measureBox(dialog, style.firstIndent, richtext::kMaxIndent, pt);
    first->setMinimum(-richtext::kMaxIndent);
    QDoubleSpinBox *before = measureBox(dialog, style.spaceBefore, 500, pt);
    QDoubleSpinBox *after = measureBox(dialog, style.spaceAfter, 500, pt);
    auto *spacing = new QComboBox(&dialog);
    spacing->addItems(
        {QStringLiteral("Одинарный"), QStringLiteral("Полуторный"), QStringLiteral("Двойной")});
    spacing->setCurrentIndex(style.lineSpacing >= 200 ? 2 : style.lineSpacing >= 150 ? 1 : 0);
    form->addRow(QStringLiteral("Выравнивание:"), align);
    form->addRow(QStringLiteral("Отступ слева:"), left);
    form->addRow(QStringLiteral("Отступ справа:"), right);
    form->addRow(QStringLiteral("Первая строка:"), first);
    form->addRow(QStringLiteral("Интервал перед:"), before);
    form->addRow(QStringLiteral("Интервал после:"), after);
    form->addRow(QStringLiteral("Междустрочный:"), spacing);
    if (!run(dialog, form))
        return false;
    style.align = richtext::Align(align->currentIndex());
    style.leftIndent = left->value();
    style.rightIndent = right->value();
    style.firstIndent = first->value();
    style.spaceBefore = before->value();
    style.spaceAfter = after->value();
    style.lineSpacing = std::array{100, 150, 200}[spacing->currentIndex()];
    return true;
}

bool AskParagraphBorders(QWidget *parent, richtext::ParaStyle &style)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Границы и заливка"));
    auto *form = new QFormLayout(&dialog);
    const std::pair<int, QString> sides[] = {{richtext::kBorderLeft, QStringLiteral("Слева")},
                                             {richtext::kBorderTop, QStringLiteral("Сверху")},
                                             {richtext::kBorderRight, QStringLiteral("Справа")},
                                             {richtext::kBorderBottom, QStringLiteral("Снизу")}};
    std::vector<std::pair<int, QCheckBox *>> boxes;
    for (const auto &[bit, name] : sides) {
        auto *box = new QCheckBox(name, &dialog);
        box->setChecked(style.borderSides & bit);
        form->addRow(name == sides[0].second ? QStringLiteral("Границы:") : QString(), box);
        boxes.push_back({bit, box});
    }
    QDoubleSpinBox *width = measureBox(dialog, style.borderWidth, 20, QStringLiteral("пикс."));
    width->setMinimum(0.5);
    auto *color = new ColorButton(&dialog, style.borderColor, false);
    auto *fill = new ColorButton(&dialog, style.background, true);
    form->addRow(QStringLiteral("Толщина:"), width);
    form->addRow(QStringLiteral("Цвет границ:"), color);
    form->addRow(QStringLiteral("Заливка:"), fill);
    if (!run(dialog, form))
        return false;
    style.borderSides = 0;
    for (const auto &[bit, box] : boxes)
        if (box->isChecked())
            style.borderSides |= bit;
    style.borderWidth = width->value();
    style.borderColor = color->color();
    style.background = fill->color();
    return true;
}

bool AskTableProperties(QWidget *parent, TableLook &look)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Свойства таблицы"));
    auto *form = new QFormLayout(&dialog);
    const QString px = QStringLiteral("пикс.");
    QDoubleSpinBox *frame = measureBox(dialog, look.frameWidth, 20, px);
    QDoubleSpinBox *lines = measureBox(dialog, look.lineWidth, 20, px);
    QDoubleSpinBox *padding = measureBox(dialog, look.padding, 50, px);
    QDoubleSpinBox *spacing = measureBox(dialog, look.spacing, 50, px);
    auto *frameColor = new ColorButton(&dialog, look.frameColor, false);
    auto *lineColor = new ColorButton(&dialog, look.lineColor, false);
    auto *fill = new ColorButton(&dialog, look.fill, true);
    form->addRow(QStringLiteral("Рамка таблицы:"), frame);
    form->addRow(QStringLiteral("Цвет рамки:"), frameColor);
    form->addRow(QStringLiteral("Линии ячеек:"), lines);
    form->addRow(QStringLiteral("Цвет линий:"), lineColor);
    form->addRow(QStringLiteral("Поля ячеек:"), padding);
    form->addRow(QStringLiteral("Между ячейками:"), spacing);
    form->addRow(QStringLiteral("Заливка:"), fill);
    if (!run(dialog, form))
        return false;
    look = {frame->value(),      lines->value(),     padding->value(), spacing->value(),
            frameColor->color(), lineColor->color(), fill->color()};
    return true;
}

bool AskSort(QWidget *parent, int columns, richtext::SortOptions &options)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Сортировка"));
    auto *form = new QFormLayout(&dialog);
    auto *column = new QSpinBox(&dialog);
    column->setRange(1, columns);
    column->setValue(options.column + 1);
    auto *order = new QComboBox(&dialog);
    order->addItems({QStringLiteral("По возрастанию"), QStringLiteral("По убыванию")});
    order->setCurrentIndex(options.ascending ? 0 : 1);
    auto *heading = new QSpinBox(&dialog);
    heading->setRange(0, 100);
    heading->setValue(options.headingRows);
    auto *ignoreCase = new QCheckBox(QStringLiteral("Без учёта регистра"), &dialog);
    ignoreCase->setChecked(options.ignoreCase);
    form->addRow(QStringLiteral("Столбец:"), column);
    form->addRow(QStringLiteral("Порядок:"), order);
    form->addRow(QStringLiteral("Строк заголовка:"), heading);
    form->addRow(ignoreCase);
    if (!run(dialog, form))
        return false;
    options.column = column->value() - 1;
    options.ascending = order->currentIndex() == 0;
    options.headingRows = heading->value();
    options.ignoreCase = ignoreCase->isChecked();
    return true;
}

} // namespace reports
