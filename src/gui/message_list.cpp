#include "gui/message_list.h"

#include "gui/window_fit.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace gui {

MessageListDialog::MessageListDialog(const QString &title, const QString &text,
                                     const QStringList &items, QWidget *over)
    : QDialog(over ? over->window() : nullptr)
{
    setObjectName(QStringLiteral("MessageList"));
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);
    auto *v = new QVBoxLayout(this);
    text_ = new QLabel(text + QStringLiteral("\nВсего: %1").arg(items.size()), this);
    text_->setObjectName(QStringLiteral("Message"));
    text_->setWordWrap(true);
    v->addWidget(text_);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("Items"));
    list_->setUniformItemSizes(true); // many thousands of lines lay out at once
    list_->addItems(items);
    v->addWidget(list_, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    v->addWidget(buttons);

    // Half the work area at most, in the middle of the window it is about.
    const QRect room = RoomFor(this);
    resize(std::min(room.width() / 2, std::max(480, list_->sizeHintForColumn(0) + 48)),
           std::min(room.height() / 2, 480));
    QRect place(QPoint(0, 0), size());
    place.moveCenter(over && over->isVisible()
                         ? QRect(over->mapToGlobal(QPoint(0, 0)), over->size()).center()
                         : room.center());
    setGeometry(FitInto(place, room));
}

MessageListDialog *ShowMessageList(const QString &title, const QString &text,
                                   const QStringList &items, QWidget *over)
{
    auto *dialog = new MessageListDialog(title, text, items, over);
    dialog->show();
    return dialog;
}

} // namespace gui
