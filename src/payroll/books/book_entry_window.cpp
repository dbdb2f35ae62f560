/*
 * Edits one entry of a reference book in a window of its own. Execute builds the window, open()
 * loads the book and fills the fields, and BitBtn1Click saves, tells the list which row was
 * written and closes. mode_ and recNo_, set in open(), decide later whether the save and the
 * duplicate check deal with an existing row. The duplicate check on leaving the code field comes
 * from the focus events that eventFilter sees.
 */
#include "payroll/books/book_entry_window.h"

#include "payroll/books/book_list_window.h"

#include "common/messenger.h"
#include "common/text_routines.h"
#include "data/data_module.h"
#include "gui/window_host.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace payroll {

namespace {

constexpr int kCharacterCodeWidth = 20; // CODC C(20)
constexpr int kNameWidth = 100;         // NAME C(100)
// The width given to BreakLines for the tooltip that shows the whole name.
constexpr int kHintWidth = 80;

} // namespace

BookEntryWindow *BookEntryWindow::Execute(gui::WindowHost &host, const BookHeader &header,
                                          QChar mode, uint32_t recNo, BookListWindow *list)
{
    // The constructor dereferences the data module, so this test has to come first.
    if (!host.dataModule())
        return nullptr;
    auto *window = new BookEntryWindow(host, list);
    // A window that was never shown gets no close, so WA_DeleteOnClose would not free it and it is
    // deleted by hand.
    if (!window->open(header, mode, recNo)) {
        delete window;
        return nullptr;
    }
    window->showInHost(host);
    // When an existing row is edited the cursor starts in the name, otherwise in the code. The
    // test uses the mode that open() settled on, not the argument.
    if (window->mode_ == QLatin1Char('k'))
        window->editName_->setFocus();
    else
        window->editCod_->setFocus();
    return window;
}

BookEntryWindow::BookEntryWindow(gui::WindowHost &host, BookListWindow *list)
    : gui::ChildWindow(QString::fromLatin1(kFormId)), host_(host), book_(*host.dataModule()),
      list_(list)
{
    // Closing destroys the window, so a pointer returned by Execute is good only until then.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Корректировка"));
    setHelpTopic(QStringLiteral("zarsprone.htm"));
    buildWidgets();
}

void BookEntryWindow::buildWidgets()
{
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    editCod_ = new QLineEdit(this);
    editCod_->setObjectName(QStringLiteral("EditCod"));
    // Sends the field's FocusOut through eventFilter, which starts the duplicate check.
    editCod_->installEventFilter(this);
    editCod_->setMaximumWidth(200);
    editName_ = new QLineEdit(this);
    editName_->setObjectName(QStringLiteral("EditName"));
    editName_->setMaxLength(kNameWidth);
    editName_->setMinimumWidth(420);
    connect(editName_, &QLineEdit::textChanged, this, [this](const QString &text) {
        editName_->setToolTip(common::BreakLines(text, kHintWidth));
    });
    form->addRow(QStringLiteral("Код"), editCod_);
    form->addRow(QStringLiteral("Наименование"), editName_);
    layout->addLayout(form);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    bitBtn1_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton),
                               QStringLiteral("Записать"), this);
    bitBtn1_->setObjectName(QStringLiteral("BitBtn1"));
    bitBtn1_->setToolTip(QStringLiteral("Записать (Ctrl+Enter)"));
    bitBtn2_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton),
                               QStringLiteral("Закрыть"), this);
    bitBtn2_->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(bitBtn1_);
    buttons->addWidget(bitBtn2_);
    layout->addLayout(buttons);
    connect(bitBtn1_, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(bitBtn2_, &QPushButton::clicked, this, &QWidget::close);
}

bool BookEntryWindow::open(const BookHeader &header, QChar mode, uint32_t recNo)
{
    data::TDMform &dm = *host_.dataModule();
    // Cleared before the book is opened, so it is 0 even when opening fails.
    dm.ListRecNo = 0;
    if (!book_.open(header))
        return false;
    recNo_ = recNo;
    if (header.numeric()) {
        const int digits = header.codeDigits();
        // With 4 digits the pattern is \d{0,4}: "0042" can be typed, "12a" cannot. An empty field
        // matches too, so the validator does not enforce a code.
        editCod_->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("\\d{0,%1}").arg(digits)), editCod_));
        editCod_->setMaxLength(digits);
    } else {
        editCod_->setMaxLength(kCharacterCodeWidth);
    }
    // startEntry returns the mode to work in along with the first texts, and that mode is kept.
    // recNo_ keeps the row number passed in.
    const EntryStart start = book_.startEntry(mode, recNo);
    mode_ = start.mode;
    editCod_->setText(start.code);
    editName_->setText(start.name);
    return true;
}

void BookEntryWindow::EditCodExit()
{
    const QString code = editCod_->text().trimmed();
    if (code.isEmpty() || !book_.isOpen())
        return;
    bool duplicate = false;
    try {
        // Editing row 7 passes 7, so the row's own code is not held against it. A new entry or a
        // copy passes 0, having no row yet.
        duplicate = book_.isDuplicate(code, mode_ == QLatin1Char('k') ? recNo_ : 0);
    } catch (const std::exception &e) {
        // A check that fails only shows its message. The field may still be left, and saving
        // remains possible to try.
        host_.messenger().ErrorBox(editCod_, QString::fromStdString(e.what()));
        return;
    }
    if (!duplicate)
        return;
    host_.messenger().ErrorBox(editCod_, QStringLiteral("Повторение кода!"));
    // The focus is still moving to another widget here, so setting it back waits for the event
    // loop. With the field as context, the call is dropped if the window is gone by then.
    QTimer::singleShot(0, editCod_, [field = editCod_] { field->setFocus(); });
}

bool BookEntryWindow::BitBtn1Click()
{
    const SaveResult r =
        book_.save(mode_, recNo_, editCod_->text(), editName_->text(), editCod_, editName_);
    // The window stays open with the typed texts, and the focus goes to the field the save names.
    // For another reason the focus stays where it is.
    if (!r.saved) {
        if (r.field == EntryField::Name)
            editName_->setFocus();
        else if (r.field == EntryField::Code)
            editCod_->setFocus();
        return false;
    }
    host_.dataModule()->ListRecNo = int(r.recNo);
    // list_ is a QPointer and turns null when the list is closed before this window.
    if (list_)
        list_->entrySaved(r.recNo);
    close();
    return true;
}

bool BookEntryWindow::saveKeyPressed()
{
    // The key counts as handled even when the save was refused.
    BitBtn1Click();
    return true;
}

bool BookEntryWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the code field for another control of the window checks it; not for "Закрыть"
    // (Esc closes before the field is left) nor "Записать" (the save checks), and not when
    // another window or the callout takes the focus.
    if (watched == editCod_ && event->type() == QEvent::FocusOut && !checking_ && isVisible()) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Qt has already recorded the new focus widget when it delivers FocusOut, so this is where
        // the focus is going.
        QWidget *next = QApplication::focusWidget();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            next != bitBtn1_ && next != bitBtn2_) {
            // The message box can make the field lose focus again. The flag keeps that from
            // starting a second check inside the first.
            checking_ = true;
            EditCodExit();
            checking_ = false;
        }
    }
    return gui::ChildWindow::eventFilter(watched, event);
}

} // namespace payroll
