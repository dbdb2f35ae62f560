#include "gui/font_color_dialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <utility>

namespace gui {
namespace {

// The sixteen colours every Windows font dialog offers, in its order.
const std::pair<const char *, QRgb> kColors[] = {
    {"Черный", 0x000000},       {"Бордовый", 0x800000},    {"Зеленый", 0x008000},
    {"Оливковый", 0x808000},    {"Темно-синий", 0x000080}, {"Фиолетовый", 0x800080},
    {"Сине-зеленый", 0x008080}, {"Серый", 0x808080},       {"Серебристый", 0xC0C0C0},
    {"Красный", 0xFF0000},      {"Салатовый", 0x00FF00},   {"Желтый", 0xFFFF00},
    {"Синий", 0x0000FF},        {"Фуксия", 0xFF00FF},      {"Голубой", 0x00FFFF},
    {"Белый", 0xFFFFFF},
};

QIcon swatch(const QColor &color)
{
    QPixmap p(16, 12);
    p.fill(color);
    return QIcon(p);
}

} // namespace

FontColorDialog::FontColorDialog(const FontChoice &initial, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Шрифт"));
    colorChooser = [this](const QColor &current) {
        return QColorDialog::getColor(current, this, QStringLiteral("Цвет шрифта"));
    };

    family_ = new QComboBox;
    family_->setObjectName(QStringLiteral("family"));
    family_->setEditable(true);
    family_->addItems(QFontDatabase::families());
    size_ = new QSpinBox;
    size_->setRange(1, 1000);
    bold_ = new QCheckBox(QStringLiteral("Жирный"));
    italic_ = new QCheckBox(QStringLiteral("Курсив"));
    underline_ = new QCheckBox(QStringLiteral("Подчеркнутый"));
    strikeOut_ = new QCheckBox(QStringLiteral("Зачеркнутый"));
    color_ = new QComboBox;
    color_->setObjectName(QStringLiteral("color"));
    for (const auto &[name, rgb] : kColors)
        color_->addItem(swatch(QColor(rgb)), QString::fromUtf8(name), QColor(rgb));
    color_->addItem(QStringLiteral("Другой..."));
    sample_ = new QLabel(QStringLiteral("АаБбВв AaBbYyZz"));
    sample_->setAlignment(Qt::AlignCenter);
    sample_->setMinimumSize(220, 60);
    sample_->setFrameShape(QFrame::StyledPanel);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Шрифт:"), family_);
    form->addRow(QStringLiteral("Размер:"), size_);
    auto *styles = new QHBoxLayout;
    for (QCheckBox *b : {bold_, italic_, underline_, strikeOut_})
        styles->addWidget(b);
    form->addRow(QStringLiteral("Начертание:"), styles);
    form->addRow(QStringLiteral("Цвет:"), color_);
    form->addRow(QStringLiteral("Образец:"), sample_);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    setChoice(initial);
    connect(family_, &QComboBox::currentTextChanged, this, &FontColorDialog::showSample);
    connect(size_, &QSpinBox::valueChanged, this, &FontColorDialog::showSample);
    for (QCheckBox *b : {bold_, italic_, underline_, strikeOut_})
        connect(b, &QCheckBox::toggled, this, &FontColorDialog::showSample);
    connect(color_, &QComboBox::activated, this, &FontColorDialog::colorPicked);
}

bool FontColorDialog::getFont(FontChoice &choice, QWidget *parent, const QString &title)
{
    FontColorDialog d(choice, parent);
    if (!title.isEmpty())
        d.setWindowTitle(title);
    if (d.exec() != QDialog::Accepted)
        return false;
    choice = d.choice();
    return true;
}

FontChoice FontColorDialog::choice() const
{
    FontChoice c;
    c.family = family_->currentText().trimmed();
    c.size = size_->value();
    c.color = colorValue_;
    c.bold = bold_->isChecked();
    c.italic = italic_->isChecked();
    c.underline = underline_->isChecked();
    c.strikeOut = strikeOut_->isChecked();
    return c;
}

void FontColorDialog::setChoice(const FontChoice &c)
{
    if (family_->findText(c.family) < 0)
        family_->insertItem(0, c.family);
    family_->setCurrentText(c.family);
    size_->setValue(c.size);
    bold_->setChecked(c.bold);
    italic_->setChecked(c.italic);
    underline_->setChecked(c.underline);
    strikeOut_->setChecked(c.strikeOut);
    setColor(c.color);
}

// The colour's own entry when it is one of the sixteen, else "Другой..." showing it.
void FontColorDialog::setColor(const QColor &color)
{
    colorValue_ = color;
    const int other = color_->count() - 1;
    int index = other;
    for (int i = 0; i < other; ++i)
        if (color_->itemData(i).value<QColor>().rgb() == color.rgb())
            index = i;
    color_->setItemIcon(other, index == other ? swatch(color) : QIcon());
    color_->setCurrentIndex(index);
    showSample();
}

void FontColorDialog::colorPicked(int index)
{
    if (index < color_->count() - 1) {
        setColor(color_->itemData(index).value<QColor>());
        return;
    }
    const QColor picked = colorChooser ? colorChooser(colorValue_) : QColor();
    setColor(picked.isValid() ? picked : colorValue_);
}

void FontColorDialog::showSample()
{
    const FontChoice c = choice();
    QFont f(c.family);
    f.setPointSize(c.size);
    f.setBold(c.bold);
    f.setItalic(c.italic);
    f.setUnderline(c.underline);
    f.setStrikeOut(c.strikeOut);
    sample_->setFont(f);
    QPalette p = sample_->palette();
    p.setColor(QPalette::WindowText, c.color);
    sample_->setPalette(p);
}

} // namespace gui
