/*
 * Runs the dialog that lists the dictionary fields still free to place and passes on the one
 * picked. The constructor fills the list and rows_ in step, so a list row number is also an index
 * into rows_. A change of the current row refreshes the information labels through showInfo, while
 * the button and a double click both end in ChooseClick. That stores the record number, emits
 * chosen and closes the dialog. The column width comes from the widest caption and follows each
 * resize.
 */
#include "lists/designer/field_list_window.h"

#include "data/data_module.h"
#include "gui/window_fit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace lists {
namespace {

constexpr int kColumns = 5;
// Room beside a caption in its column: the item's margins and a gap before the next column.
constexpr int kColumnPadding = 16;

QLabel *infoLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

FieldListWindow::FieldListWindow(data::TDMform &dm, const DesignModel &model,
                                 const std::vector<FieldRow> &dictionary, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), dm_(dm)
{
    setObjectName(QStringLiteral("FormListRec"));
    setWindowTitle(QStringLiteral("Список полей"));
    // Closing deletes the dialog, so it has to be created with new, and a plain pointer to it must
    // not be used after close.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    auto *v = new QVBoxLayout(this);
    auto *top = new QLabel(QStringLiteral("Выберите поле, нажмите \"Выбрать\", затем укажите место "
                                          "на форме и нажмите левую кнопку мыши"),
                           this);
    top->setWordWrap(true);
    v->addWidget(top);
    auto *info = new QHBoxLayout;
    info->setSpacing(5);
    name_ = infoLabel(this, "LabelName");
    type_ = infoLabel(this, "LabelType");
    length_ = infoLabel(this, "LabelLen");
    for (QLabel *l : {name_, type_, length_})
        info->addWidget(l);
    info->addStretch(1);
    v->addLayout(info);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("ListBoxRec"));
    list_->setFlow(QListView::TopToBottom);
    list_->setWrapping(true);
    list_->setResizeMode(QListView::Adjust);
    list_->setUniformItemSizes(true);
    v->addWidget(list_, 1);
    const std::vector<FieldListItem> items = FieldListItems(model, dictionary);
    // rows_ takes a copy of the dictionary row for each item, matched by recNo, so later lookups
    // don't need the dictionary vector passed in.
    for (const FieldListItem &item : items) {
        list_->addItem(item.text);
        for (const FieldRow &row : dictionary)
            if (row.recNo == item.recNo)
                rows_.push_back(row);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    choose_ = new QPushButton(QStringLiteral("Выбрать"), this);
    choose_->setObjectName(QStringLiteral("BitBtn1"));
    auto *close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton *b : {choose_, close}) {
        // In a QDialog push buttons are auto-default, and Enter would click one. Turning that off
        // lets keyPressEvent use Enter for moving the focus.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    v->addLayout(buttons);
    connect(choose_, &QPushButton::clicked, this, &FieldListWindow::ChooseClick);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(list_, &QListWidget::currentRowChanged, this, &FieldListWindow::showInfo);
    connect(list_, &QListWidget::itemDoubleClicked, this, &FieldListWindow::ChooseClick);
    // widest_ has to be known before resize below, because resizeEvent builds the grid from it.
    for (int i = 0; i < list_->count(); ++i)
        widest_ = std::max(widest_, list_->fontMetrics().horizontalAdvance(list_->item(i)->text()));
    // Five columns of whole captions, as far as the screen allows; past that the list scrolls.
    resize(std::clamp(kColumns * (widest_ + kColumnPadding) + 2 * 12 + 8, 640,
                      std::max(640, gui::RoomFor(this).width() * 9 / 10)),
           360);
    // The list was filled before its signal was connected, so the empty labels and the disabled
    // button are set here by hand.
    showInfo();
}

QString FieldListWindow::infoName() const
{
    return name_->text();
}

QString FieldListWindow::infoType() const
{
    return type_->text();
}

QString FieldListWindow::infoLength() const
{
    return length_->text();
}

void FieldListWindow::showInfo()
{
    // currentRow is -1 while nothing is current; the labels are then cleared and the choice is
    // disabled.
    const int row = list_->currentRow();
    const bool selected = row >= 0 && row < int(rows_.size());
    choose_->setEnabled(selected);
    if (!selected) {
        name_->clear();
        type_->clear();
        length_->clear();
        return;
    }
    const FieldInfo info = FieldInfoOf(rows_[size_t(row)]);
    name_->setText(QStringLiteral("Поле ") + info.name);
    type_->setText(QStringLiteral("Тип ") + info.type);
    length_->setText(QStringLiteral("Длина ") + info.length);
}

void FieldListWindow::ChooseClick()
{
    const int row = list_->currentRow();
    if (row < 0 || row >= int(rows_.size()))
        return;
    // The number is stored before the signal goes out, so a slot on chosen can already read it.
    dm_.PickedStrucRec = int(rows_[size_t(row)].recNo);
    emit chosen();
    close();
}

void FieldListWindow::resizeEvent(QResizeEvent *event)
{
    // The margins subtracted here match those added in the constructor. With a widest caption of
    // 150 the window asks for 5 * 166 + 32 = 862, and (862 - 32) / 5 gives 166 again. In a
    // narrower window the caption's width wins and fewer columns fit.
    QDialog::resizeEvent(event);
    // The list is laid out after this: its width follows the window's, less the margins.
    const int width =
        std::max(widest_ + kColumnPadding, (event->size().width() - 2 * 12 - 8) / kColumns);
    list_->setGridSize(QSize(width, list_->fontMetrics().height() + 4));
}

void FieldListWindow::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter moves to the next widget; other keys, Escape among them, keep the QDialog
        // behaviour.
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace lists
