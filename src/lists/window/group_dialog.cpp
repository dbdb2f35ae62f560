/*
 * Creates and renames the group rows of a list's table and runs the window that asks for the name.
 * Execute builds and shows the window. Its constructor fills the two fields, reading the group's
 * row first in mode 'k', and BitBtn1Click, reached from the button or the save key, calls
 * RenameGroup or CreateGroup. Both return a record number, and 0 means nothing was written and
 * keeps the window open; any other number goes into ReselectRow before the window closes.
 */
#include "lists/window/group_dialog.h"

#include "lists/window/list_groups.h"

#include "common/messenger.h"
#include "data/numbering.h"
#include "data/table_fields.h"
#include "gui/window_host.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lists {

using namespace data::detail;

uint32_t CreateGroup(data::TDMform &dm, const QString &kind, qint64 parent, const QString &name)
{
    // The table is opened for this one append and closed again below, so no cursor stays open
    // between saves.
    data::TableObject table(QStringLiteral("TableFolder"));
    if (!dm.OpenFile(table, kind, 0).ok())
        return 0;
    uint32_t recNo = 0;
    // The callback sets everything but the code, which comes back as the result: the new row is
    // marked as a group and hung under `parent`, 0 being the root.
    const qint64 code = data::AppendWithNextCod(dm, table, [&](xbase::Table &t) {
        t.setNumber(fieldOf(t, "IS_FOLDER"), 1);
        t.setNumber(fieldOf(t, "PARENT"), double(parent));
        t.setText(fieldOf(t, GroupNameField(kind)), name.toStdString());
    });
    // The record number has to be taken before CloseTable, while the cursor still stands on the
    // appended row.
    if (code > 0)
        recNo = table->recno();
    dm.CloseTable(table);
    return recNo;
}

uint32_t RenameGroup(data::TDMform &dm, const QString &kind, uint32_t recNo, const QString &name)
{
    QString held;
    const bool written = WriteGroupTable(
        dm, kind,
        [&](xbase::Table &t) {
            t.goTo(recNo);
            // Read before edit(), so that the message below can name the group as it is stored,
            // not as it was just typed, when another workstation holds the row.
            held = trimmedTextOf(t, GroupNameField(kind));
            t.edit();
            t.setText(fieldOf(t, GroupNameField(kind)), name.toStdString());
            t.post();
        },
        [&] {
            return QStringLiteral("Группу \"%1\" правит другой пользователь. Запись невозможна.")
                .arg(held);
        });
    return written ? recNo : 0;
}

TFormAddFolder *TFormAddFolder::Execute(gui::WindowHost &host, const QString &kind, qint64 parent,
                                        QChar mode, uint32_t recNo)
{
    auto *w = new TFormAddFolder(host, kind, parent, mode, recNo);
    w->showInHost(host);
    w->editName_->setFocus();
    return w;
}

TFormAddFolder::TFormAddFolder(gui::WindowHost &host, const QString &kind, qint64 parent,
                               QChar mode, uint32_t recNo)
    : gui::ChildWindow(QStringLiteral("FormAddFolder")), host_(host), kind_(kind), parent_(parent),
      mode_(mode), recNo_(recNo)
{
    // The window frees itself on closing, so the pointer Execute returns must not be used after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Создать группу"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    editName_ = new QLineEdit(this);
    editName_->setObjectName(QStringLiteral("EditName"));
    editName_->setMinimumWidth(280); // room for a name and for the caption that repeats it
    editCod_ = new QLineEdit(this);
    editCod_->setObjectName(QStringLiteral("EditCod"));
    // The code is never typed: shown as the number it is (a numeric input mask would pad it
    // with its blank character into another number).
    editCod_->setAlignment(Qt::AlignRight);
    editCod_->setEnabled(false);
    form->addRow(QStringLiteral("Наименование"), editName_);
    form->addRow(QStringLiteral("Код"), editCod_);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *save = new QPushButton(QStringLiteral("Записать"), this);
    save->setObjectName(QStringLiteral("BitBtn1"));
    auto *close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(save);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(save, &QPushButton::clicked, this, &TFormAddFolder::BitBtn1Click);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    data::TDMform &dm = *host.dataModule();
    // In mode 'n' this number is for show only: CreateGroup never reads the field back. In mode
    // 'k' the row's own COD replaces it below.
    editCod_->setText(QString::number(data::RetCod(dm, kind)));
    if (mode == QLatin1Char('k')) {
        data::TableObject table(QStringLiteral("TableFolder"));
        if (dm.OpenFile(table, kind, 0).ok()) {
            try {
                table->goTo(recNo);
                editCod_->setText(QString::number(intOf(*table.get(), "COD")));
                editName_->setText(trimmedTextOf(*table.get(), GroupNameField(kind)));
            } catch (const std::exception &e) {
                // A failed read is reported and execution goes on to CloseTable, so the table is
                // closed on both paths.
                reportError(dm, e);
            }
            dm.CloseTable(table);
        }
        // Has to follow the read above: the caption is built from the name just put into the
        // field.
        setWindowTitle(QStringLiteral("Править группу \"%1\"").arg(editName_->text()));
    }
}

bool TFormAddFolder::saveKeyPressed()
{
    // The result is true even when the write was refused and the window stays open.
    BitBtn1Click();
    return true;
}

void TFormAddFolder::BitBtn1Click()
{
    data::TDMform &dm = *host_.dataModule();
    const QString name = editName_->text();
    // Only 'k' renames; any other mode creates.
    const uint32_t recNo = mode_ == QLatin1Char('k') ? RenameGroup(dm, kind_, recNo_, name)
                                                     : CreateGroup(dm, kind_, parent_, name);
    if (recNo == 0)
        return; // said why; the window stays
    dm.ReselectRow = int(recNo);
    close();
}

} // namespace lists
