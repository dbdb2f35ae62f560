#include "app/startup/base_chooser.h"

#include "app/extras/help_viewer.h"
#include "app/startup/base_entry_dialog.h"
#include "common/messenger.h"
#include "data/data_module.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace app {

namespace {

QPushButton *makeButton(const QString &objectName, const QString &text)
{
    auto *b = new QPushButton(text);
    b->setObjectName(objectName);
    b->setAutoDefault(false);
    return b;
}

} // namespace

BaseChooser::BaseChooser(data::TDMform &dm, common::Messenger &messenger, QWidget *parent)
    : FieldDialog(parent), dm_(dm), messenger_(messenger), list_(dm, table_),
      grid_(new QTableWidget(0, 2)), status_(new QStatusBar), version_(new QLabel),
      select_(makeButton(QStringLiteral("BitBtnSelect"), QStringLiteral("Выбрать"))),
      add_(makeButton(QStringLiteral("BitBtnAdd"), QStringLiteral("Добавить"))),
      edit_(makeButton(QStringLiteral("BitBtnEdit"), QStringLiteral("Править"))),
      delete_(makeButton(QStringLiteral("BitBtnDelete"), QStringLiteral("Удалить")))
{
    setObjectName(QStringLiteral("FormSelectBD"));
    setWindowTitle(QStringLiteral("Выбор информационной базы \"Мардиан\""));
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setHorizontalHeaderLabels({QString(), QStringLiteral("Название")});
    grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setColumnWidth(0, 16);
    grid_->verticalHeader()->hide();
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    version_->setObjectName(QStringLiteral("LabelVersion"));
    status_->setObjectName(QStringLiteral("StatusBar1"));
    status_->setSizeGripEnabled(false);

    auto *help = makeButton(QStringLiteral("BitBtnHelp"), QStringLiteral("Справка"));
    auto *cancel = makeButton(QStringLiteral("BitBtnCancel"), QStringLiteral("Отмена"));
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {select_, add_, edit_, delete_, help, cancel})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(version_);
    auto *body = new QHBoxLayout;
    body->addWidget(grid_, 1);
    body->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(status_);
    resize(560, 320);

    connect(select_, &QPushButton::clicked, this, &BaseChooser::SelectClick);
    connect(add_, &QPushButton::clicked, this, &BaseChooser::AddClick);
    connect(edit_, &QPushButton::clicked, this, &BaseChooser::EditClick);
    connect(delete_, &QPushButton::clicked, this, &BaseChooser::DeleteClick);
    const auto showHelp = [this] {
        if (help_)
            help_();
    };
    connect(help, &QPushButton::clicked, this, showHelp);
    AddHelpKey(this, showHelp);
    connect(cancel, &QPushButton::clicked, this, &BaseChooser::reject);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, &BaseChooser::SelectClick);
    connect(grid_, &QTableWidget::currentCellChanged, this, &BaseChooser::onRowChanged);
}

BaseChooser::~BaseChooser() = default;

QString BaseChooser::Execute()
{
    answer_.clear();
    exec();
    list_.close();
    return answer_;
}

QPushButton *BaseChooser::button(const QString &objectName) const
{
    return findChild<QPushButton *>(objectName);
}

void BaseChooser::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!loaded_)
        load();
}

void BaseChooser::load()
{
    loaded_ = true;
    version_->setText(QStringLiteral("версия ") + dm_.VersionText);
    if (!table_.isOpen() && !list_.open())
        return;
    const uint32_t active = list_.active();
    fillGrid();
    enableButtons();
    if (active > 0)
        goToRecno(active);
    else if (grid_->rowCount() > 0)
        grid_->setCurrentCell(0, 1);
    grid_->setFocus();
}

void BaseChooser::fillGrid()
{
    const std::vector<BaseEntry> entries = list_.entries();
    grid_->setRowCount(int(entries.size()));
    for (int row = 0; row < int(entries.size()); ++row) {
        auto *mark = new QTableWidgetItem;
        mark->setData(Qt::UserRole, entries[size_t(row)].recno);
        grid_->setItem(row, 0, mark);
        auto *name = new QTableWidgetItem(entries[size_t(row)].name);
        name->setData(Qt::UserRole + 1,
                      QDir::toNativeSeparators(list_.folderOf(entries[size_t(row)].path)));
        grid_->setItem(row, 1, name);
    }
    onRowChanged();
}

void BaseChooser::enableButtons()
{
    add_->setEnabled(list_.canAdd());
    edit_->setEnabled(list_.canEdit());
    delete_->setEnabled(list_.canDelete());
}

uint32_t BaseChooser::currentRecno() const
{
    const int row = grid_->currentRow();
    if (row < 0 || !grid_->item(row, 0))
        return 0;
    return grid_->item(row, 0)->data(Qt::UserRole).toUInt();
}

void BaseChooser::goToRecno(uint32_t recno)
{
    for (int row = 0; row < grid_->rowCount(); ++row)
        if (grid_->item(row, 0)->data(Qt::UserRole).toUInt() == recno) {
            grid_->setCurrentCell(row, 1);
            return;
        }
}

void BaseChooser::onRowChanged()
{
    // The row under the cursor is the current row: it alone carries the marker.
    const int row = grid_->currentRow();
    const QIcon marker = style()->standardIcon(QStyle::SP_ArrowRight);
    for (int r = 0; r < grid_->rowCount(); ++r)
        if (QTableWidgetItem *mark = grid_->item(r, 0))
            mark->setIcon(r == row ? marker : QIcon());
    marked_ = currentRecno();
    if (row >= 0 && grid_->item(row, 1))
        status_->showMessage(grid_->item(row, 1)->data(Qt::UserRole + 1).toString());
}

void BaseChooser::SelectClick()
{
    const uint32_t recno = currentRecno();
    const QString folder = list_.choose(recno);
    if (folder.isEmpty()) {
        messenger_.ErrorBox(
            select_, QStringLiteral("Не нахожу папку ") + list_.folderOf(list_.entry(recno).path),
            -15, 30);
        answer_.clear();
        grid_->setFocus();
        return;
    }
    answer_ = folder;
    accept();
}

void BaseChooser::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && grid_->hasFocus() && grid_->currentRow() >= 0) {
        SelectClick();
        return;
    }
    FieldDialog::keyPressEvent(event);
}

uint32_t BaseChooser::runEntry(QChar mode)
{
    BaseEntryDialog dialog(list_, mode, currentRecno(), this);
    return entryRunner_ ? entryRunner_(dialog) : dialog.Execute();
}

void BaseChooser::AddClick()
{
    if (!add_->isEnabled())
        return;
    const uint32_t recno = runEntry(QLatin1Char('n'));
    if (recno > 0) {
        fillGrid();
        goToRecno(recno);
        grid_->setFocus();
        enableButtons();
    }
}

void BaseChooser::EditClick()
{
    if (!edit_->isEnabled())
        return;
    const uint32_t recno = runEntry(QLatin1Char('k'));
    if (recno > 0) {
        fillGrid();
        goToRecno(recno);
        grid_->setFocus();
    }
}

void BaseChooser::DeleteClick()
{
    if (!delete_->isEnabled())
        return;
    const uint32_t recno = currentRecno();
    const int h = grid_->verticalHeader()->defaultSectionSize();
    const int r = grid_->currentRow();
    const QString text = BaseListEditor::deleteQuestion(list_.entry(recno).name);
    if (messenger_.ConfirmBox(grid_, text, 50, -(h / 2 + h * r + 5)) && list_.remove(recno)) {
        fillGrid();
        if (grid_->rowCount() > 0)
            grid_->setCurrentCell(qMin(r, grid_->rowCount() - 1), 1);
    }
    enableButtons();
    grid_->setFocus();
}

} // namespace app
