// A message that lists more than a callout can hold (every element a description could not
// show, say): its text with the count, the items in a list that scrolls, and "OK". However
// many items there are, the window fits the work area of its screen.
#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;

namespace gui {

class MessageListDialog : public QDialog
{
    Q_OBJECT
public:
    // `text` comes first, then the number of items; the window stands in the middle of `over`
    // (of the screen when none is shown) and deletes itself when closed.
    MessageListDialog(const QString &title, const QString &text, const QStringList &items,
                      QWidget *over);

    QLabel *textLabel() const { return text_; }
    QListWidget *list() const { return list_; }

private:
    QLabel *text_ = nullptr;
    QListWidget *list_ = nullptr;
};

// Shows the list without waiting for it to be read (the window behind goes on working).
MessageListDialog *ShowMessageList(const QString &title, const QString &text,
                                   const QStringList &items, QWidget *over);

} // namespace gui
