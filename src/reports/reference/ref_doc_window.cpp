/*
 * Shows one definition's reference documents for editing. Open finds the window by its key or
 * builds one, and Execute loads the list before anything is shown. RefDocList holds the entries
 * and the current index; fillList, showCurrent and showPreview, each calling the next, redraw the
 * widgets from it. Typing goes the other way, from a box into the list, and closeEvent lets the
 * list decide whether the window may go.
 */
#include "reports/reference/ref_doc_window.h"

#include "reports/document/print_form.h"

#include "gui/button_edit.h"
#include "gui/window_host.h"
#include "richtext/document.h"
#include "richtext/document_view.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace reports {

namespace {

// The chooser a window starts with; setFileChooser can replace it. A cancelled dialog gives an
// empty string, which chooseFileClicked takes as no change.
QString systemFileDialog(QWidget *parent, const QString &start)
{
    QFileDialog dialog(parent, QStringLiteral("Справочный материал"), start);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("RTF (*.rtf)"), QStringLiteral("RichView (*.rvf)")});
    dialog.setDefaultSuffix(QStringLiteral("rtf"));
    if (!start.isEmpty())
        dialog.selectFile(start);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace

TFormInfoDoc *TFormInfoDoc::Open(gui::WindowHost &host, int massotRecNo)
{
    // The constructor dereferences dataModule(), so this test has to come before a window is
    // built.
    if (!host.dataModule())
        return nullptr;
    const QString key = QString::number(massotRecNo);
    if (host.ShowOpenChild(QString::fromLatin1(kFormId), key)) {
        for (gui::ChildWindow *w : host.childWindows())
            if (w->isOpenChildOf(QString::fromLatin1(kFormId), key))
                return qobject_cast<TFormInfoDoc *>(w);
        return nullptr;
    }
    auto *w = new TFormInfoDoc(host);
    if (!w->Execute(massotRecNo)) {
        // This window was never shown, so no close event would come to delete it through
        // WA_DeleteOnClose.
        delete w;
        return nullptr;
    }
    return w;
}

TFormInfoDoc::TFormInfoDoc(gui::WindowHost &host, QWidget *parent)
    : gui::ChildWindow(QString::fromLatin1(kFormId), parent), host_(host),
      list_(std::make_unique<RefDocList>(*host.dataModule(), host.messenger(), host.baseFolder())),
      preview_(std::make_unique<richtext::Document>()), chooser_(systemFileDialog)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Справочные материалы"));
    setHelpTopic(QStringLiteral("zarinfodoc.htm"));
    buildLayout();
}

// The base class deletes the child widgets only after the members are gone, so view_ would outlive
// preview_ and keep pointing at it.
TFormInfoDoc::~TFormInfoDoc()
{
    // The view lets go of the document before the document goes.
    view_->setRichDocument(nullptr);
}

void TFormInfoDoc::buildLayout()
{
    auto *toolbar = new QToolBar;
    toolbar->setObjectName(QStringLiteral("ToolBar1"));
    QAction *add = toolbar->addAction(style()->standardIcon(QStyle::SP_FileIcon),
                                      QStringLiteral("Добавить материал (Ins)"));
    add->setObjectName(QStringLiteral("SbAdd"));
    QAction *del = toolbar->addAction(style()->standardIcon(QStyle::SP_TrashIcon),
                                      QStringLiteral("Удалить материал (Del)"));
    del->setObjectName(QStringLiteral("SbDel"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(add, &QAction::triggered, this, &TFormInfoDoc::addClicked);
    connect(del, &QAction::triggered, this, &TFormInfoDoc::deleteClicked);

    entries_ = new QListWidget;
    entries_->setObjectName(QStringLiteral("lbInfo"));
    // Insert and Delete are caught on the list alone; in the name and path boxes they remain
    // ordinary editing keys.
    entries_->installEventFilter(this);
    connect(entries_, &QListWidget::currentRowChanged, this, &TFormInfoDoc::entryChosen);

    name_ = new QLineEdit;
    name_->setObjectName(QStringLiteral("EditName"));
    // textEdited comes from typing only, not from setText, so filling the boxes in showCurrent
    // does not write back into the list.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString &text) {
        list_->rename(text);
        if (QListWidgetItem *item = entries_->currentItem())
            item->setText(text);
    });

    path_ = new gui::ButtonEdit;
    path_->setObjectName(QStringLiteral("EditPath"));
    path_->setButtonIcon(gui::ButtonEdit::findGlyph());
    path_->buttonAction()->setToolTip(QStringLiteral("Найти файл справки"));
    connect(path_, &gui::ButtonEdit::buttonClicked, this, &TFormInfoDoc::chooseFileClicked);
    QAction *openFile = path_->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon),
                                         QLineEdit::TrailingPosition);
    openFile->setToolTip(QStringLiteral("Открыть материал"));
    connect(openFile, &QAction::triggered, this, &TFormInfoDoc::openClicked);
    // The preview follows each keystroke, so a half-typed path shows the "не существует" line
    // until it names a file.
    connect(path_, &QLineEdit::textEdited, this, [this](const QString &text) {
        list_->setPath(text);
        showPreview();
    });

    openLabel_ = new QLabel(QStringLiteral("Материал:"));
    openLabel_->setObjectName(QStringLiteral("LabelOpen"));
    openLabel_->setCursor(Qt::PointingHandCursor);
    openLabel_->setToolTip(QStringLiteral("Открыть материал в окне документа"));
    // A QLabel has no clicked signal; eventFilter turns the mouse release into openClicked.
    openLabel_->installEventFilter(this);

    view_ = new richtext::DocumentView;
    view_->setObjectName(QStringLiteral("rveInfo"));
    view_->setReadOnly(true);
    view_->setRichDocument(preview_.get());

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Название"), name_);
    form->addRow(openLabel_, path_);
    auto *right = new QWidget;
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(form);
    rightLayout->addWidget(view_, 1);

    auto *splitter = new QSplitter;
    splitter->addWidget(entries_);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 500});

    // The toolbar and the splitter were created without a parent; adding them to this layout makes
    // them children of the window, which then deletes them.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(toolbar);
    layout->addWidget(splitter, 1);
    resize(760, 480);
}

bool TFormInfoDoc::Execute(int massotRecNo)
{
    if (!list_->Load(massotRecNo))
        return false;
    // This must be the same text that Open builds from the record number, or an open window would
    // not be found again.
    setWindowKey(QString::number(massotRecNo));
    setWindowTitle(QStringLiteral("Справочные материалы: ") + list_->name());
    fillList();
    showInHost(host_);
    if (list_->current() >= 0)
        entries_->setFocus();
    return true;
}

void TFormInfoDoc::fillList()
{
    // Clearing the list and setting the row can emit currentRowChanged; the flag makes entryChosen
    // ignore it, so the list's current entry is not changed by the refill.
    showing_ = true;
    entries_->clear();
    for (const RefDoc &entry : list_->entries())
        entries_->addItem(entry.Name);
    entries_->setCurrentRow(list_->current());
    // showCurrent raises and drops the flag itself, so the refill of the rows ends before it is
    // called.
    showing_ = false;
    showCurrent();
}

void TFormInfoDoc::showCurrent()
{
    showing_ = true;
    const RefDoc *entry = list_->currentEntry();
    name_->setText(entry ? entry->Name : QString());
    path_->setText(entry ? entry->Path : QString());
    // With an empty list both boxes are blank and disabled, as there is no entry for typing to go
    // to.
    name_->setEnabled(entry != nullptr);
    path_->setEnabled(entry != nullptr);
    showPreview();
    showing_ = false;
}

void TFormInfoDoc::showPreview()
{
    // A fresh document each time: a reader swaps its content in, and the view must never hold
    // a text document that went away.
    auto fresh = std::make_unique<richtext::Document>();
    list_->preview(*fresh);
    // The view is switched to the new document first; the assignment below destroys the old one.
    view_->setRichDocument(fresh.get());
    preview_ = std::move(fresh);
}

void TFormInfoDoc::entryChosen(int row)
{
    if (showing_ || row < 0)
        return;
    // Rows stand in the order of entries(), so the row number serves as the list index.
    list_->select(row);
    showCurrent();
}

void TFormInfoDoc::addClicked()
{
    list_->add();
    // This makes the new entry the current row, so the chooser below fills that entry. If the
    // dialog is cancelled, the entry "Новый" stays with an empty path.
    fillList();
    chooseFileClicked();
}

void TFormInfoDoc::deleteClicked()
{
    if (list_->deleteCurrent(entries_))
        fillList();
}

void TFormInfoDoc::chooseFileClicked()
{
    if (!list_->currentEntry() || !chooser_)
        return;
    const QString start = path_->text().isEmpty() ? host_.baseFolder() : list_->currentFile().path;
    const QString chosen = chooser_(this, start);
    // Called before the test for an empty answer, so it also runs after a cancelled dialog.
    host_.restoreBaseFolder();
    if (chosen.isEmpty())
        return;
    list_->chooseFile(chosen);
    // Only the current entry changed, so its row is renamed in place instead of refilling the
    // list.
    if (QListWidgetItem *item = entries_->currentItem())
        item->setText(list_->currentEntry()->Name);
    showCurrent();
}

void TFormInfoDoc::openClicked()
{
    const RefDoc *entry = list_->currentEntry();
    // checkOpen has already told the user what is wrong with the file, so nothing more is said
    // here.
    if (!entry || !list_->checkOpen(path_))
        return;
    auto *window = new TPrintForm(host_);
    window->setCaption(QLatin1Char(' ') + entry->Name + QLatin1Char(' '));
    // "Сохранить" writes the reference document itself, as the user opened it to edit it.
    const QString path = list_->currentFile().path;
    window->logic().DocFileName = path;
    window->logic().SaveAsFileName = path;
    window->logic().SaveFileName = path;
    window->ExecuteOt(QString(), nullptr);
}

void TFormInfoDoc::closeEvent(QCloseEvent *event)
{
    // Close may write the list and may ask the user. When it returns false the event is ignored,
    // and the window stays open with its edits.
    if (!list_->Close(this)) {
        event->ignore();
        return;
    }
    gui::ChildWindow::closeEvent(event);
}

bool TFormInfoDoc::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == entries_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Insert) {
            addClicked();
            // Returning true keeps the key from the list widget's own handling.
            return true;
        }
        if (key == Qt::Key_Delete) {
            deleteClicked();
            return true;
        }
    } else if (watched == openLabel_) {
        QFont font = openLabel_->font();
        switch (event->type()) {
        case QEvent::Enter:
            font.setUnderline(true);
            openLabel_->setFont(font);
            break;
        case QEvent::Leave:
            font.setUnderline(false);
            openLabel_->setFont(font);
            break;
        case QEvent::MouseButtonRelease:
            openClicked();
            return true;
        default:
            break;
        }
    }
    // Enter and Leave on the label come here as well, after the underline has been changed.
    return gui::ChildWindow::eventFilter(watched, event);
}

} // namespace reports
