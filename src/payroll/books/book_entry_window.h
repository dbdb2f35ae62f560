// The entry window of a reference book ("Корректировка"): the code and name of one entry, new,
// a copy of a row or the row itself. A numeric book proposes the next code; its code field takes
// as many digits as the book's code length. Leaving the code field for anything but "Закрыть"
// warns of a code another entry has; "Записать" (Ctrl+Enter) refuses an empty code, an empty name
// and a taken code, each with its callout at the field. A save the engine refuses (the row
// locked by another workstation, a read-only file) shows its message and the window stays open
// with what was typed.
//
// It sets the data module's ListRecNo to 0 when it opens and to the saved row after saving (the
// language's LASTREC reads it), and tells the list it was opened from the saved row directly.
// It reads and writes on a ReferenceBook of its own.
#pragma once

#include "gui/child_window.h"
#include "payroll/books/reference_book.h"

#include <QPointer>

class QLineEdit;
class QPushButton;

namespace gui {
class WindowHost;
}

namespace payroll {

class BookListWindow;

class BookEntryWindow : public gui::ChildWindow
{
    Q_OBJECT
public:
    static constexpr const char *kFormId = "FormSprOneKor";

    // Opens the entry window for the row (mode 'n' new, 'c' copy of the row, 'k' the row) and
    // shows it in the host. nullptr when the book cannot be opened (the message was shown).
    static BookEntryWindow *Execute(gui::WindowHost &host, const BookHeader &header, QChar mode,
                                    uint32_t recNo, BookListWindow *list = nullptr);

    QChar mode() const { return mode_; }
    QLineEdit *codeField() const { return editCod_; }
    QLineEdit *nameField() const { return editName_; }
    QPushButton *saveButton() const { return bitBtn1_; }
    QPushButton *closeButton() const { return bitBtn2_; }

    // "Записать": true when the entry was written (the window then closes).
    bool BitBtn1Click();
    // Leaving the code field: warns of a code another entry of the book has.
    void EditCodExit();

protected:
    bool saveKeyPressed() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    BookEntryWindow(gui::WindowHost &host, BookListWindow *list);
    bool open(const BookHeader &header, QChar mode, uint32_t recNo);
    void buildWidgets();

    gui::WindowHost &host_;
    ReferenceBook book_;
    QPointer<BookListWindow> list_;
    QChar mode_;
    uint32_t recNo_ = 0;
    bool checking_ = false; // the code check's callout is up

    QLineEdit *editCod_ = nullptr;
    QLineEdit *editName_ = nullptr;
    QPushButton *bitBtn1_ = nullptr;
    QPushButton *bitBtn2_ = nullptr;
};

} // namespace payroll
