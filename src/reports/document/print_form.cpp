#include "reports/document/print_form.h"

#include "common/messenger.h"
#include "gui/editors/rich_text_editor.h"
#include "gui/window_host.h"
#include "reports/document/document_dialogs.h"
#include "reports/document/preview_form.h"
#include "richtext/document.h"
#include "richtext/search.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace reports {

// The editor as the logic sees it.
class TPrintForm::EditorLink : public DocumentEditor
{
public:
    explicit EditorLink(gui::RichTextEditor &editor) : editor_(editor) {}

    richtext::Document &document() override { return editor_.document(); }
    void setDocument(std::unique_ptr<richtext::Document> doc) override
    {
        editor_.setDocument(std::move(doc));
    }
    bool isModified() const override { return editor_.isModified(); }
    void setModified(bool modified) override { editor_.setModified(modified); }
    bool isReadOnly() const override { return editor_.isReadOnly(); }
    std::unique_ptr<richtext::Document> selection() const override
    {
        if (!editor_.hasSelection())
            return nullptr;
        return richtext::copySelection(editor_.document(), editor_.textCursor());
    }
    void pageChanged() override { editor_.updatePageWidth(); }

private:
    gui::RichTextEditor &editor_;
};

TPrintForm::TPrintForm(gui::WindowHost &host, DocumentDialogs *dialogs)
    : gui::ChildWindow(QStringLiteral("PrintForm")), host_(host),
      editor_(new gui::RichTextEditor(this)), link_(std::make_unique<EditorLink>(*editor_))
{
    if (!dialogs) {
        ownDialogs_ = std::make_unique<QtDocumentDialogs>(this);
        dialogs = ownDialogs_.get();
    }
    logic_ =
        std::make_unique<PrintFormLogic>(*link_, host.messenger(), *dialogs, host.baseFolder());
    setWindowTitle(QStringLiteral("Форма для печати"));
    setHelpTopic(QStringLiteral("zarprint.htm"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolbars();
    layout->addWidget(editor_, 1);
    buildStatusBar();
    buildContextMenu();
    resize(900, 640);

    connect(editor_, &gui::RichTextEditor::changed, this, [this] {
        status_->setText(QStringLiteral("Изменено"));
        // The caret moves an edit makes leave "Изменено" standing until the edit is over.
        if (!editing_) {
            editing_ = true;
            QTimer::singleShot(0, this, [this] { editing_ = false; });
        }
    });
    connect(editor_, &gui::RichTextEditor::caretMoved, this, [this](int line, int column) {
        if (!editing_)
            status_->setText(QStringLiteral("%1 : %2").arg(line).arg(column));
        refreshParagraphButtons();
    });
    connect(editor_, &gui::RichTextEditor::currentTextStyleChanged, this,
            &TPrintForm::refreshLookButtons);
    connect(editor_, &gui::RichTextEditor::currentParaStyleChanged, this,
            &TPrintForm::refreshParagraphButtons);
}

TPrintForm::~TPrintForm() = default;

void TPrintForm::setCaption(const QString &caption)
{
    setWindowTitle(caption);
    logic_->caption = caption;
}

void TPrintForm::show()
{
    if (logic_->ReadOnlyNote)
        note_->setText(QStringLiteral("Редактирование запрещено"));
    readOnlyAction_->setChecked(editor_->isReadOnly());
    if (logic_->caption.isEmpty())
        logic_->caption = windowTitle();
    showInHost(host_);
    editor_->setFocus();
    QTextCursor start = editor_->textCursor();
    start.movePosition(QTextCursor::StartOfLine);
    editor_->setTextCursor(start);
    status_->clear();
}

void TPrintForm::ExecuteOt(const QString &callerName, gui::RichTextEditor *callerEditor)
{
    logic_->ExecuteOt(callerName);
    callerEditor_ = callerEditor;
    show();
}

void TPrintForm::Execute(const std::vector<TInfoColumn> &columns, int count)
{
    logic_->Execute(columns, count);
    show();
}

// --- commands

bool TPrintForm::newDocument()
{
    if (!logic_->newDocument())
        return false;
    setWindowTitle(logic_->caption);
    status_->clear();
    refreshLookButtons();
    refreshParagraphButtons();
    return true;
}

bool TPrintForm::openDocument()
{
    const bool done = logic_->open();
    editor_->setFocus();
    return done;
}

bool TPrintForm::saveDocument()
{
    if (!logic_->save())
        return false;
    status_->clear();
    return true;
}

bool TPrintForm::saveDocumentAs()
{
    const bool done = logic_->saveAs();
    editor_->setFocus();
    return done;
}

bool TPrintForm::saveToExcel()
{
    const bool done = logic_->saveToExcel();
    editor_->setFocus();
    return done;
}

bool TPrintForm::print()
{
    return logic_->print();
}

bool TPrintForm::preview()
{
    std::shared_ptr<const richtext::PageLayout> pages = logic_->previewPages();
    if (!pages)
        return false;
    auto *form = new TPreviewForm(host_);
    form->Execute(this, std::move(pages));
    return true;
}

void TPrintForm::setReadOnly(bool on)
{
    editor_->setReadOnly(on);
    readOnlyAction_->setChecked(on);
}

QString TPrintForm::statusText() const
{
    return status_->text();
}

QString TPrintForm::readOnlyNoteText() const
{
    return note_->text();
}

// --- closing

void TPrintForm::closeEvent(QCloseEvent *event)
{
    const CloseOutcome outcome = logic_->closeRequested();
    if (!outcome.close) {
        event->ignore();
        return;
    }
    giveBackToCaller(outcome);
    host_.restoreBaseFolder();
    event->accept();
}

// The caller's editor takes the written-back document, when the caller's window is still open.
void TPrintForm::giveBackToCaller(const CloseOutcome &outcome)
{
    if (!outcome.reloadCaller || logic_->CallerName.isEmpty())
        return;
    bool open = false;
    for (gui::ChildWindow *child : host_.childWindows())
        if (child != this &&
            child->objectName().compare(logic_->CallerName, Qt::CaseInsensitive) == 0) {
            open = true;
            host_.ShowOpenChild(child->formId(), child->windowKey());
        }
    if (!open || !callerEditor_)
        return;
    QString error;
    if (!callerEditor_->loadFile(outcome.reloadFrom, &error))
        host_.messenger().ErrorBox(nullptr, error);
}

// --- status bar and buttons

void TPrintForm::buildStatusBar()
{
    auto *bar = new QStatusBar(this);
    bar->setSizeGripEnabled(false);
    status_ = new QLabel(bar);
    status_->setMinimumWidth(300);
    note_ = new QLabel(bar);
    note_->setMinimumWidth(200);
    bar->addWidget(status_);
    bar->addWidget(note_);
    layout()->addWidget(bar);
}

void TPrintForm::buildContextMenu()
{
    auto *menu = new QMenu(this);
    menu->addAction(QStringLiteral("Вырезать"), editor_, &gui::RichTextEditor::cut);
    menu->addAction(QStringLiteral("Копировать"), editor_, &gui::RichTextEditor::copy);
    menu->addAction(QStringLiteral("Вставить"), editor_, &gui::RichTextEditor::paste);
    menu->addAction(QStringLiteral("Удалить"), editor_, &gui::RichTextEditor::deleteSelection);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Предварительный просмотр"), this, &TPrintForm::preview);
    menu->addAction(QStringLiteral("Печать"), this, &TPrintForm::print);
    // The editor's view (its focus proxy) would show Qt's own menu.
    QWidget *view = editor_->focusProxy();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this,
            [view, menu](const QPoint &at) { menu->popup(view->mapToGlobal(at)); });
}

} // namespace reports
