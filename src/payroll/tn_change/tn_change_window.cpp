/*
 * Turns what the user does in the boxes and buttons into calls of TnChange, and its answers into
 * button states, focus and pane text. An accepted old number resets the pane and the search range;
 * a typed or found new number is checked and enables "Записать"; saving runs the change and shows
 * its result. acceptedOld_ remembers the accepted text, so that leaving the old box unchanged does
 * not start everything afresh.
 */
#include "payroll/tn_change/tn_change_window.h"

#include "payroll/tn_change/tn_change_texts.h"

#include "common/field_types.h"
#include "common/numbers.h"
#include "data/data_module.h"
#include "data/lookups.h"
#include "gui/masked_edit.h"
#include "gui/window_host.h"
#include "richtext/document_view.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace payroll {

namespace {

// A six-digit number box, masked as the tables' number fields are.
QLineEdit *numberBox(const char *name)
{
    auto *box = new gui::MaskedEdit;
    box->setObjectName(QString::fromLatin1(name));
    // Only the part of the stored mask before its first semicolon is used. Qt takes the character
    // after the semicolon as the blank, so unfilled places show as spaces, and the handlers trim
    // the text or convert it to a number.
    const QString stored = common::FieldEditMask(QStringLiteral("N"), 6, 0, QString());
    box->setInputMask(stored.section(QLatin1Char(';'), 0, 0) + QStringLiteral("; "));
    box->setMaximumWidth(110);
    return box;
}

QPushButton *button(const QString &caption, const char *name)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

TnChangeWindow *TnChangeWindow::Execute(gui::WindowHost &host)
{
    if (host.ShowOpenChild(QString::fromLatin1(kFormId), {}))
        return nullptr;
    // The constructor dereferences the data module, so this test has to come before it.
    if (!host.dataModule())
        return nullptr;
    auto *window = new TnChangeWindow(host);
    const qint64 current = window->logic_.CurrentNumber();
    window->oldBox_->setText(current > 0 ? QString::number(current) : QString());
    // Remembering the text as accepted spares a second lookup when the user leaves the untouched
    // box. If the current employee is not accepted, the window still opens, with no name in its
    // introduction.
    if (current > 0 && window->logic_.AcceptOldNumber(current))
        window->acceptedOld_ = window->oldBox_->text().trimmed();
    // Must follow the acceptance above: the name is shown only when the logic already has an
    // employee.
    window->ShowIntroduction();
    window->showInHost(host);
    window->newBox_->setFocus();
    return window;
}

TnChangeWindow::TnChangeWindow(gui::WindowHost &host)
    : gui::ChildWindow(QString::fromLatin1(kFormId)), host_(host),
      logic_(*host.dataModule(), host.messenger()), doc_(TnChangeStyles()),
      view_(new richtext::DocumentView), oldBox_(numberBox("EditTnOld")),
      newBox_(numberBox("EditTn")), from_(numberBox("EditRange1")), to_(numberBox("EditRange2")),
      find_(button(QStringLiteral("Искать"), "RzBitBtn1")),
      save_(button(QStringLiteral("Записать"), "BitBtn1")),
      help_(button(QStringLiteral("Справка"), "RzBitBtn2")),
      close_(button(QStringLiteral("Закрыть"), "BitBtn2"))
{
    setWindowTitle(QStringLiteral("Сменить Табельный номер"));
    setHelpTopic(QString::fromLatin1(kHelpTopic));
    resize(560, 420);
    view_->setObjectName(QStringLiteral("rv"));
    view_->setRichDocument(&doc_);
    view_->setReadOnly(true);
    view_->setFocusPolicy(Qt::NoFocus);
    save_->setEnabled(false);
    logic_.setAnchors({oldBox_, newBox_, from_, save_});

    auto *numbers = new QGridLayout;
    numbers->addWidget(new QLabel(QStringLiteral("Старый Табельный номер")), 0, 0);
    numbers->addWidget(oldBox_, 0, 1);
    numbers->addWidget(new QLabel(QStringLiteral("Новый Табельный номер")), 1, 0);
    numbers->addWidget(newBox_, 1, 1);
    auto *range = new QHBoxLayout;
    range->addWidget(new QLabel(QStringLiteral("Диапазон: от")));
    range->addWidget(from_);
    range->addWidget(new QLabel(QStringLiteral("до")));
    range->addWidget(to_);
    range->addWidget(find_);
    range->addStretch();
    numbers->addLayout(range, 2, 0, 1, 3);
    numbers->setColumnStretch(2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save_);
    buttons->addWidget(help_);
    buttons->addWidget(close_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(view_, 1);
    layout->addLayout(numbers);
    layout->addLayout(buttons);
    setTabOrder(oldBox_, newBox_);
    setTabOrder(newBox_, from_);
    setTabOrder(from_, to_);
    setTabOrder(to_, find_);
    setTabOrder(find_, save_);
    setTabOrder(save_, help_);
    setTabOrder(help_, close_);

    // editingFinished comes on Enter as well as on leaving the box, so the handler has to put up
    // with repeated calls for the same text.
    connect(oldBox_, &QLineEdit::editingFinished, this, &TnChangeWindow::EditTnOldExit);
    // textEdited is emitted for the user's typing but not for setText or clear. Code that fills or
    // empties this box therefore has to update "Записать" itself.
    connect(newBox_, &QLineEdit::textEdited, this, &TnChangeWindow::EditTnChange);
    connect(newBox_, &QLineEdit::editingFinished, this, &TnChangeWindow::EditTnExit);
    connect(find_, &QPushButton::clicked, this, &TnChangeWindow::FindClick);
    connect(save_, &QPushButton::clicked, this, &TnChangeWindow::SaveClick);
    // The window is the active one when its button is pressed: its topic is the current one.
    connect(help_, &QPushButton::clicked, this, [this] {
        host_.setHelpTopic(helpTopic());
        host_.ShowHelp();
    });
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
}

TnChangeWindow::~TnChangeWindow() = default;

void TnChangeWindow::ShowIntroduction()
{
    data::TDMform &dm = *host_.dataModule();
    ShowTnChangeIntroduction(doc_, logic_.oldNumber() > 0 ? data::pFio(dm, 0) : QString());
    newBox_->clear();
    from_->setText(QStringLiteral("1"));
    to_->setText(QString::number(999999));
    from_->setVisible(true);
    to_->setVisible(true);
    // Clearing the new number above triggered no check, so the button is switched off here by
    // hand.
    save_->setEnabled(false);
}

void TnChangeWindow::EditTnOldExit()
{
    const QString typed = oldBox_->text().trimmed();
    // Without this return, merely passing through the box would erase the new number and the range
    // already entered.
    if (typed == acceptedOld_ && logic_.oldNumber() > 0)
        return;
    // A refusal has also cleared the logic's employee, so the remembered text and the save button
    // go with it. The focus returns so that another number can be typed.
    if (!logic_.AcceptOldNumber(common::TextToInt(typed))) {
        acceptedOld_.clear();
        save_->setEnabled(false);
        oldBox_->setFocus();
        return;
    }
    acceptedOld_ = typed;
    ShowIntroduction();
    newBox_->setFocus();
}

void TnChangeWindow::updateSave(TnChange::Check check)
{
    save_->setEnabled(logic_.oldNumber() > 0 && check == TnChange::Check::Free);
}

void TnChangeWindow::EditTnChange()
{
    // Runs while the user types, so refusals stay silent here and are shown only on leaving the
    // box. A number that is not the pending one opens the tables again at each change.
    updateSave(logic_.CheckNewNumber(newBox_->text(), false));
}

void TnChangeWindow::EditTnExit()
{
    // Leaving for "Закрыть" (or for the old number's box) asks nothing.
    QWidget *next = QApplication::focusWidget();
    // By the time a box reports that it lost the focus, Qt already names the widget that receives
    // it, which is how the destination is known here.
    if (next == close_ || next == oldBox_)
        return;
    const TnChange::Check check = logic_.CheckNewNumber(newBox_->text(), true);
    updateSave(check);
    // An empty box may be left freely; only a number that is taken or has rows behind it pulls the
    // focus back.
    if (check == TnChange::Check::InUse || check == TnChange::Check::UsedBefore)
        newBox_->setFocus();
}

void TnChangeWindow::FindClick()
{
    QString from = from_->text();
    const qint64 found = logic_.FindFreeNumber(from, to_->text());
    if (found == 0) {
        from_->setFocus();
        return;
    }
    from_->setText(from);
    newBox_->setText(QString::number(found));
    // setText emits no textEdited, so the check is called directly. This is what enables
    // "Записать" for the number found.
    EditTnChange();
    newBox_->setFocus();
}

void TnChangeWindow::SaveClick()
{
    // The save key reaches this method without going through the button, so the disabled state has
    // to be tested here as well.
    if (!save_->isEnabled())
        return;
    // Read before the change, because a successful ChangeNumber replaces the logic's old number
    // with the new one.
    const qint64 oldTn = logic_.oldNumber();
    const qint64 newTn = common::TextToInt(newBox_->text());
    // The button goes off and pending events are handled before the run, so a second click already
    // waiting meets a disabled button and does not start another change.
    save_->setEnabled(false);
    QApplication::processEvents();
    switch (logic_.ChangeNumber(newTn)) {
    case TnChange::Outcome::Declined:
        // Checks the typed number again, so after a "Нет" to the question the button comes back if
        // the number is still free.
        EditTnChange();
        newBox_->setFocus();
        return;
    case TnChange::Outcome::Stopped:
        // The journal stays: "Записать" again continues the renumbering.
        save_->setEnabled(true);
        return;
    case TnChange::Outcome::Done:
        break;
    }
    // The old box and its remembered text both take the new number. Otherwise the next leaving of
    // the box would look like a new choice and replace the result with the introduction.
    oldBox_->setText(QString::number(newTn));
    acceptedOld_ = oldBox_->text().trimmed();
    newBox_->clear();
    ShowTnChangeResult(doc_, data::pFio(*host_.dataModule(), 0), oldTn, newTn);
}

bool TnChangeWindow::saveKeyPressed()
{
    // True is returned even when SaveClick did nothing because the button was disabled.
    SaveClick();
    return true;
}

} // namespace payroll
