#include "app/startup/base_entry_dialog.h"

#include "app/startup/base_list_editor.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace app {

BaseEntryDialog::BaseEntryDialog(BaseListEditor &list, QChar mode, uint32_t recno, QWidget *parent)
    : FieldDialog(parent), list_(list), mode_(mode), recno_(recno), result_(recno),
      name_(new QLineEdit), folder_(new QLineEdit), ok_(new QPushButton(QStringLiteral("OK")))
{
    setObjectName(QStringLiteral("FormDbEdit"));
    setWindowTitle(QStringLiteral("Регистрация информационной базы"));
    name_->setObjectName(QStringLiteral("EditName"));
    folder_->setObjectName(QStringLiteral("EditPath"));
    ok_->setObjectName(QStringLiteral("BitBtnOk"));
    auto *pick = new QToolButton;
    pick->setObjectName(QStringLiteral("ButtonPath"));
    pick->setText(QStringLiteral("..."));
    auto *cancel = new QPushButton(QStringLiteral("Отмена"));
    cancel->setObjectName(QStringLiteral("BitBtnCancel"));

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Название")), 0, 0);
    grid->addWidget(name_, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Путь")), 1, 0);
    grid->addWidget(folder_, 1, 1);
    grid->addWidget(pick, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    setMinimumWidth(480);

    connect(name_, &QLineEdit::textChanged, this,
            [this](const QString &text) { ok_->setEnabled(!text.trimmed().isEmpty()); });
    connect(pick, &QToolButton::clicked, this, &BaseEntryDialog::pickFolder);
    connect(ok_, &QPushButton::clicked, this, &BaseEntryDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &BaseEntryDialog::reject);
    fill();
}

uint32_t BaseEntryDialog::Execute()
{
    exec();
    return result_;
}

void BaseEntryDialog::fill()
{
    const BaseEntry entry = list_.entry(recno_);
    name_->setText(mode_ == QLatin1Char('k') ? entry.name : list_.newEntryName());
    // The folder itself, wherever the list keeps it relative to the data root.
    folder_->setText(entry.path.isEmpty() ? QString() : list_.folderOf(entry.path));
    ok_->setEnabled(!name_->text().trimmed().isEmpty());
}

void BaseEntryDialog::pickFolder()
{
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Выбор каталога информационной базы"), folder_->text());
    if (!folder.isEmpty())
        folder_->setText(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

void BaseEntryDialog::accept()
{
    if (name_->text().trimmed().isEmpty())
        return;
    if (mode_ == QLatin1Char('k')) {
        if (!list_.edit(recno_, name_->text().trimmed(), folder_->text()))
            return;
        result_ = recno_;
    } else {
        const uint32_t recno = list_.add(name_->text().trimmed(), folder_->text());
        if (recno == 0)
            return;
        result_ = recno;
    }
    QDialog::accept();
}

void BaseEntryDialog::ctrlEnterPressed()
{
    if (ok_->isEnabled())
        accept();
}

} // namespace app
