// The two toolbars of the document window and their menus: every command goes to the editor,
// whose commands keep the style model of the document.
#include "reports/document/document_dialogs.h"
#include "reports/document/format_dialogs.h"
#include "reports/document/print_form.h"

#include "common/messenger.h"
#include "gui/editors/rich_text_editor.h"
#include "gui/window_host.h"
#include "richtext/document.h"
#include "richtext/table.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace reports {

namespace {

QAction *add(QToolBar *bar, const QString &text, const QString &tip, QObject *to,
             std::function<void()> run)
{
    QAction *a = bar->addAction(text);
    a->setToolTip(tip.isEmpty() ? text : tip);
    QObject::connect(a, &QAction::triggered, to, [run = std::move(run)] { run(); });
    return a;
}

QAction *add(QMenu *menu, const QString &text, QObject *to, std::function<void()> run)
{
    QAction *a = menu->addAction(text);
    QObject::connect(a, &QAction::triggered, to, [run = std::move(run)] { run(); });
    return a;
}

// A button with a drop-down menu of commands.
void addMenuButton(QToolBar *bar, const QString &text, QMenu *menu)
{
    auto *button = new QToolButton(bar);
    button->setText(text);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(button);
}

// A button showing a small drawing instead of its text (drawn, so it needs no font of the
// machine).
void showDrawn(QToolBar *bar, QAction *action, const std::function<void(QPainter &)> &draw)
{
    QPixmap face(16, 16);
    face.fill(Qt::transparent);
    QPainter p(&face);
    p.setPen(QPen(Qt::black, 1));
    draw(p);
    p.end();
    action->setIcon(QIcon(face));
    if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action)))
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

// A button whose face shows how the text it makes looks.
QAction *addLook(QToolBar *bar, const QString &text, const QString &tip,
                 const std::function<void(QFont &)> &look)
{
    QAction *a = bar->addAction(text);
    a->setToolTip(tip);
    a->setCheckable(true);
    QFont font = bar->font();
    look(font);
    a->setFont(font);
    return a;
}

// Find and replace: one small window that stays open while the user works.
class FindDialog : public QDialog
{
public:
    FindDialog(QWidget *parent, gui::RichTextEditor &editor, common::Messenger &messenger)
        : QDialog(parent), editor_(editor), messenger_(messenger)
    {
        setWindowTitle(QStringLiteral("Найти и заменить"));
        auto *grid = new QGridLayout(this);
        what_ = new QLineEdit(this);
        with_ = new QLineEdit(this);
        caseBox_ = new QCheckBox(QStringLiteral("С учётом регистра"), this);
        wordBox_ = new QCheckBox(QStringLiteral("Слово целиком"), this);
        backBox_ = new QCheckBox(QStringLiteral("Назад"), this);
        grid->addWidget(new QLabel(QStringLiteral("Найти:"), this), 0, 0);
        grid->addWidget(what_, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Заменить на:"), this), 1, 0);
        grid->addWidget(with_, 1, 1);
        grid->addWidget(caseBox_, 2, 1);
        grid->addWidget(wordBox_, 3, 1);
        grid->addWidget(backBox_, 4, 1);
        auto *find = new QPushButton(QStringLiteral("Найти далее"), this);
        auto *replace = new QPushButton(QStringLiteral("Заменить"), this);
        auto *all = new QPushButton(QStringLiteral("Заменить все"), this);
        auto *close = new QPushButton(QStringLiteral("Закрыть"), this);
        grid->addWidget(find, 0, 2);
        grid->addWidget(replace, 1, 2);
        grid->addWidget(all, 2, 2);
        grid->addWidget(close, 3, 2);
        connect(find, &QPushButton::clicked, this, &FindDialog::findNext);
        connect(replace, &QPushButton::clicked, this, [this] {
            if (!editor_.replace(what_->text(), with_->text(), options()))
                findNext();
        });
        connect(all, &QPushButton::clicked, this, [this] {
            const int n = editor_.replaceAll(what_->text(), with_->text(), options());
            messenger_.InfoBox(this, QStringLiteral("Заменено: %1").arg(n));
        });
        connect(close, &QPushButton::clicked, this, &QDialog::close);
    }

    void showFor(bool replacing)
    {
        with_->setEnabled(replacing);
        show();
        raise();
        what_->setFocus();
    }

    void findNext()
    {
        if (what_->text().isEmpty())
            return;
        if (!editor_.find(what_->text(), options()))
            messenger_.InfoBox(this, QStringLiteral("Текст \"%1\" не найден").arg(what_->text()));
    }

    bool hasText() const { return !what_->text().isEmpty(); }

private:
    richtext::FindOptions options() const
    {
        return {caseBox_->isChecked(), wordBox_->isChecked(), backBox_->isChecked()};
    }

    gui::RichTextEditor &editor_;
    common::Messenger &messenger_;
    QLineEdit *what_, *with_;
    QCheckBox *caseBox_, *wordBox_, *backBox_;
};

} // namespace

void TPrintForm::buildToolbars()
{
    QStyle *st = style();
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->setIconSize(QSize(16, 16));
    layout()->addWidget(bar);
    gui::RichTextEditor *e = editor_;

    QAction *newAction = add(bar, QStringLiteral("Новый"), {}, this, [this] { newDocument(); });
    QAction *openAction = add(bar, QStringLiteral("Открыть"), {}, this, [this] { openDocument(); });
    add(bar, QStringLiteral("Страница"), QStringLiteral("Параметры страницы"), this, [this, e] {
        richtext::PageSetup page = e->document().pageSetup();
        if (AskPageSetup(this, page)) {
            e->document().pageSetup() = page;
            e->updatePageWidth();
        }
    });
    QAction *saveAction =
        add(bar, QStringLiteral("Сохранить"), {}, this, [this] { saveDocument(); });
    add(bar, QStringLiteral("Сохранить как"), {}, this, [this] { saveDocumentAs(); });
    add(bar, QStringLiteral("Сохранить в EXCEL"), {}, this, [this] { saveToExcel(); });
    add(bar, QStringLiteral("Просмотр"), QStringLiteral("Предварительный просмотр"), this,
        [this] { preview(); });
    add(bar, QStringLiteral("Печать"), {}, this, [this] { print(); });
    newAction->setIcon(st->standardIcon(QStyle::SP_FileIcon));
    openAction->setIcon(st->standardIcon(QStyle::SP_DialogOpenButton));
    saveAction->setIcon(st->standardIcon(QStyle::SP_DialogSaveButton));
    // Ctrl+N, Ctrl+O and Ctrl+S reach the window's own commands whatever has the focus in it.
    for (auto [action, key] :
         {std::pair{newAction, QKeySequence::New}, std::pair{openAction, QKeySequence::Open},
          std::pair{saveAction, QKeySequence::Save}}) {
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }
    bar->addSeparator();
    add(bar, QStringLiteral("↶"), QStringLiteral("Отменить"), this, [e] { e->undo(); });
    add(bar, QStringLiteral("↷"), QStringLiteral("Повторить"), this, [e] { e->redo(); });
    bar->addSeparator();
    auto *caseMenu = new QMenu(this);
    add(caseMenu, QStringLiteral("ВСЕ ПРОПИСНЫЕ"), this,
        [e] { e->changeCase(richtext::CaseChange::Upper); });
    add(caseMenu, QStringLiteral("все строчные"), this,
        [e] { e->changeCase(richtext::CaseChange::Lower); });
    add(caseMenu, QStringLiteral("Начинать С Прописных"), this,
        [e] { e->changeCase(richtext::CaseChange::Capitalize); });
    addMenuButton(bar, QStringLiteral("Аа"), caseMenu);
    bar->addSeparator();
    const QString aligns[] = {QStringLiteral("По левому краю"), QStringLiteral("По центру"),
                              QStringLiteral("По правому краю"), QStringLiteral("По ширине")};
    for (int i = 0; i < 4; ++i) {
        alignActions_[i] =
            add(bar, aligns[i], aligns[i], this, [e, i] { e->setAlignment(richtext::Align(i)); });
        alignActions_[i]->setCheckable(true);
        showDrawn(bar, alignActions_[i], [i](QPainter &p) {
            // Lines of a paragraph as the alignment sets them.
            const int lengths[] = {12, 8, 12, 6};
            for (int l = 0; l < 4; ++l) {
                const int w = i == 3 ? 12 : lengths[l];
                const int x = i == 0 || i == 3 ? 2 : i == 1 ? 8 - w / 2 : 14 - w;
                p.drawLine(x, 3 + 3 * l, x + w, 3 + 3 * l);
            }
        });
    }
    bar->addSeparator();
    auto *find = new FindDialog(this, *e, host_.messenger());
    add(bar, QStringLiteral("Найти"), {}, this, [find] {
        find->showFor(false);
    })->setShortcut(QKeySequence::Find);
    add(bar, QStringLiteral("Далее"), QStringLiteral("Найти далее"), this, [find] {
        if (find->hasText())
            find->findNext();
        else
            find->showFor(false);
    });
    add(bar, QStringLiteral("Заменить"), {}, this, [find] { find->showFor(true); });
    bar->addSeparator();
    add(bar, QStringLiteral("⤓"), QStringLiteral("Вставить разрыв страницы"), this,
        [e] { e->insertPageBreak(); });
    add(bar, QStringLiteral("⤒"), QStringLiteral("Удалить разрыв страницы"), this,
        [e] { e->removePageBreak(); });
    addMenuButton(bar, QStringLiteral("Абзац"), paragraphMenu());
    addMenuButton(bar, QStringLiteral("Вставка"), insertMenu());
    bar->addSeparator();
    add(bar, QStringLiteral("Всё"), QStringLiteral("Выделить всё"), this, [e] { e->selectAll(); });
    readOnlyAction_ = add(bar, QStringLiteral("Запрет"), QStringLiteral("Запрет редактирования"),
                          this, [this] { setReadOnly(readOnlyAction_->isChecked()); });
    readOnlyAction_->setCheckable(true);
    QAction *marks = add(bar, QStringLiteral("¶"), QStringLiteral("Непечатаемые знаки"), this, {});
    marks->setCheckable(true);
    connect(marks, &QAction::toggled, e, &gui::RichTextEditor::setShowSpecialCharacters);

    auto *format = new QToolBar(this);
    format->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout()->addWidget(format);
    buildFormatBar(format);
}

void TPrintForm::buildFormatBar(QToolBar *bar)
{
    gui::RichTextEditor *e = editor_;
    auto *fontBox = new QFontComboBox(bar);
    fontBox->setEditable(true);
    bar->addWidget(fontBox);
    connect(fontBox, &QComboBox::textActivated, e, &gui::RichTextEditor::setFontName);
    auto *sizeBox = new QComboBox(bar);
    sizeBox->setEditable(true);
    for (int size : {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        sizeBox->addItem(QString::number(size));
    bar->addWidget(sizeBox);
    connect(sizeBox, &QComboBox::textActivated, this, [e](const QString &text) {
        bool ok = false;
        const double size = text.toDouble(&ok);
        if (ok && size >= 1 && size <= 1638)
            e->setFontSize(size);
    });
    connect(e, &gui::RichTextEditor::currentTextStyleChanged, bar, [e, fontBox, sizeBox] {
        fontBox->setEditText(e->currentLook().fontName);
        sizeBox->setEditText(QString::number(e->currentLook().size));
    });
    add(bar, QStringLiteral("A+"), QStringLiteral("Увеличить шрифт"), this, [e] { e->growFont(); });
    add(bar, QStringLiteral("A−"), QStringLiteral("Уменьшить шрифт"), this,
        [e] { e->shrinkFont(); });
    bar->addSeparator();
    bold_ = addLook(bar, QStringLiteral("Ж"), QStringLiteral("Полужирный"),
                    [](QFont &f) { f.setBold(true); });
    italic_ = addLook(bar, QStringLiteral("К"), QStringLiteral("Курсив"),
                      [](QFont &f) { f.setItalic(true); });
    underline_ = addLook(bar, QStringLiteral("Ч"), QStringLiteral("Подчёркнутый"),
                         [](QFont &f) { f.setUnderline(true); });
    strike_ = addLook(bar, QStringLiteral("abc"), QStringLiteral("Зачёркнутый"),
                      [](QFont &f) { f.setStrikeOut(true); });
    overline_ = addLook(bar, QStringLiteral("Н"), QStringLiteral("Надчёркнутый"),
                        [](QFont &f) { f.setOverline(true); });
    connect(bold_, &QAction::triggered, e, &gui::RichTextEditor::setBold);
    connect(italic_, &QAction::triggered, e, &gui::RichTextEditor::setItalic);
    connect(underline_, &QAction::triggered, e, &gui::RichTextEditor::setUnderline);
    connect(strike_, &QAction::triggered, e, &gui::RichTextEditor::setStrikeOut);
    connect(overline_, &QAction::triggered, e, &gui::RichTextEditor::setOverline);
    bar->addSeparator();
    numbering_ = add(bar, QStringLiteral("1."), QStringLiteral("Нумерация"), this, [this, e] {
        e->setList(numbering_->isChecked() ? richtext::ListKind::Number : richtext::ListKind::None);
        refreshParagraphButtons();
    });
    bullets_ = add(bar, QStringLiteral("•"), QStringLiteral("Маркеры"), this, [this, e] {
        e->setList(bullets_->isChecked() ? richtext::ListKind::Bullet : richtext::ListKind::None);
        refreshParagraphButtons();
    });
    numbering_->setCheckable(true);
    bullets_->setCheckable(true);
    add(bar, QStringLiteral("⇤"), QStringLiteral("Уменьшить отступ"), this,
        [e] { e->decreaseIndent(); });
    add(bar, QStringLiteral("⇥"), QStringLiteral("Увеличить отступ"), this,
        [e] { e->increaseIndent(); });
    bar->addSeparator();
    add(bar, QStringLiteral("Цвет"), QStringLiteral("Цвет шрифта"), this, [this, e] {
        const QColor c = QColorDialog::getColor(e->currentLook().color, this);
        if (c.isValid())
            e->setTextColor(c);
    });
    add(bar, QStringLiteral("Фон"), QStringLiteral("Цвет фона шрифта"), this, [this, e] {
        const QColor c = QColorDialog::getColor(Qt::yellow, this);
        if (c.isValid())
            e->setTextBackground(c);
    });
    add(bar, QStringLiteral("Абзац"), QStringLiteral("Цвет абзаца"), this, [this, e] {
        const QColor c = QColorDialog::getColor(Qt::white, this);
        if (c.isValid())
            e->setParagraphColor(c);
    });
    QAction *sup = add(bar, QStringLiteral("x²"), QStringLiteral("Верхний индекс"), this, {});
    QAction *sub = add(bar, QStringLiteral("x₂"), QStringLiteral("Нижний индекс"), this, {});
    sup->setCheckable(true);
    sub->setCheckable(true);
    connect(sup, &QAction::triggered, e, &gui::RichTextEditor::setSuperscript);
    connect(sub, &QAction::triggered, e, &gui::RichTextEditor::setSubscript);
    bar->addSeparator();
    addMenuButton(bar, QStringLiteral("Таблица"), tableMenu());
    // The lines of the selected cells: a side's button turns it off where the caret's cell has
    // it, else on.
    const std::pair<int, QString> sides[] = {{richtext::kBorderLeft, QStringLiteral("Слева")},
                                             {richtext::kBorderRight, QStringLiteral("Справа")},
                                             {richtext::kBorderTop, QStringLiteral("Сверху")},
                                             {richtext::kBorderBottom, QStringLiteral("Снизу")}};
    // A cell drawn dotted, with the sides the button sets drawn solid.
    const auto cellFace = [](int solid) {
        return [solid](QPainter &p) {
            const QLine lines[] = {{2, 2, 2, 13}, {2, 2, 13, 2}, {13, 2, 13, 13}, {2, 13, 13, 13}};
            const int bits[] = {richtext::kBorderLeft, richtext::kBorderTop, richtext::kBorderRight,
                                richtext::kBorderBottom};
            for (int k = 0; k < 4; ++k) {
                p.setPen(QPen(Qt::black, solid & bits[k] ? 2 : 1,
                              solid & bits[k] ? Qt::SolidLine : Qt::DotLine));
                p.drawLine(lines[k]);
            }
        };
    };
    for (const auto &[side, name] : sides) {
        const int bit = side;
        QAction *a = add(bar, name, QStringLiteral("Граница ячеек: ") + name.toLower(), this,
                         [e, bit] { e->setCellBorderSides(bit, !(e->cellBorderSides() & bit)); });
        showDrawn(bar, a, cellFace(bit));
    }
    showDrawn(bar,
              add(bar, QStringLiteral("Все"), QStringLiteral("Все границы ячеек"), this,
                  [e] { e->setCellBorderSides(richtext::kBorderAll, true); }),
              cellFace(richtext::kBorderAll));
    showDrawn(bar,
              add(bar, QStringLiteral("Нет"), QStringLiteral("Без границ ячеек"), this,
                  [e] { e->setCellBorderSides(richtext::kBorderAll, false); }),
              cellFace(0));
}

QMenu *TPrintForm::paragraphMenu()
{
    gui::RichTextEditor *e = editor_;
    auto *menu = new QMenu(this);
    add(menu, QStringLiteral("По левому краю"), this,
        [e] { e->setAlignment(richtext::Align::Left); });
    add(menu, QStringLiteral("По центру"), this, [e] { e->setAlignment(richtext::Align::Center); });
    add(menu, QStringLiteral("По правому краю"), this,
        [e] { e->setAlignment(richtext::Align::Right); });
    add(menu, QStringLiteral("По ширине"), this,
        [e] { e->setAlignment(richtext::Align::Justify); });
    menu->addSeparator();
    add(menu, QStringLiteral("Абзац..."), this, [this, e] {
        richtext::ParaStyle look = e->document().styles().paraStyle(e->currentParaStyle());
        if (AskParagraph(this, look))
            e->changeParagraph([&look](richtext::ParaStyle &s) {
                s.align = look.align;
                s.leftIndent = look.leftIndent;
                s.rightIndent = look.rightIndent;
                s.firstIndent = look.firstIndent;
                s.spaceBefore = look.spaceBefore;
                s.spaceAfter = look.spaceAfter;
                s.lineSpacing = look.lineSpacing;
            });
    });
    add(menu, QStringLiteral("Границы и заливка..."), this, [this, e] {
        richtext::ParaStyle look = e->document().styles().paraStyle(e->currentParaStyle());
        if (AskParagraphBorders(this, look))
            e->changeParagraph([&look](richtext::ParaStyle &s) {
                s.borderSides = look.borderSides;
                s.borderWidth = look.borderWidth;
                s.borderColor = look.borderColor;
                s.background = look.background;
            });
    });
    add(menu, QStringLiteral("Увеличить отступ"), this, [e] { e->increaseIndent(); });
    add(menu, QStringLiteral("Уменьшить отступ"), this, [e] { e->decreaseIndent(); });
    menu->addSeparator();
    add(menu, QStringLiteral("Маркированный список"), this,
        [e] { e->setList(richtext::ListKind::Bullet); });
    add(menu, QStringLiteral("Нумерованный список"), this,
        [e] { e->setList(richtext::ListKind::Number); });
    add(menu, QStringLiteral("Убрать список"), this, [e] { e->setList(richtext::ListKind::None); });
    menu->addSeparator();
    add(menu, QStringLiteral("Одинарный интервал"), this, [e] { e->setLineSpacing(100); });
    add(menu, QStringLiteral("Полуторный интервал"), this, [e] { e->setLineSpacing(150); });
    add(menu, QStringLiteral("Двойной интервал"), this, [e] { e->setLineSpacing(200); });
    menu->addSeparator();
    add(menu, QStringLiteral("Цвет абзаца..."), this, [this, e] {
        const QColor c = QColorDialog::getColor(Qt::white, this);
        if (c.isValid())
            e->setParagraphColor(c);
    });
    add(menu, QStringLiteral("Без цвета абзаца"), this, [e] { e->setParagraphColor(QColor()); });
    return menu;
}

QMenu *TPrintForm::insertMenu()
{
    gui::RichTextEditor *e = editor_;
    auto *menu = new QMenu(this);
    add(menu, QStringLiteral("Файл..."), this, [this, e] {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Вставить файл"), {},
                                                          OpenFilters().join(QStringLiteral(";;")));
        QString error;
        if (!path.isEmpty() && !e->insertFile(path, &error))
            host_.messenger().ErrorBox(this, error);
    });
    add(menu, QStringLiteral("Рисунок..."), this, [this, e] {
        const QString path = QFileDialog::getOpenFileName(
            this, QStringLiteral("Вставить рисунок"), {},
            QStringLiteral("Рисунки (*.png *.jpg *.jpeg *.bmp *.wmf *.emf)"));
        QString error;
        if (!path.isEmpty() && !e->insertPicture(path, &error))
            host_.messenger().ErrorBox(this, error);
    });
    add(menu, QStringLiteral("Горизонтальная линия"), this, [e] { e->insertHorizontalLine(); });
    add(menu, QStringLiteral("Гиперссылка..."), this, [this, e] {
        QString text = e->textCursor().selectedText(), target;
        if (AskHyperlink(this, text, target))
            e->insertHyperlink(text, target);
    });
    add(menu, QStringLiteral("Символ..."), this, [this, e] {
        QString symbol;
        if (AskSymbol(this, symbol))
            e->insertText(symbol);
    });
    return menu;
}

QMenu *TPrintForm::tableMenu()
{
    gui::RichTextEditor *e = editor_;
    auto *menu = new QMenu(this);
    add(menu, QStringLiteral("Вставить таблицу..."), this, [this, e] {
        int rows = 3, cols = 2;
        if (AskTableSize(this, rows, cols))
            e->insertTable(rows, cols);
    });
    menu->addSeparator();
    add(menu, QStringLiteral("Вставить строку выше"), this, [e] { e->insertRowsAbove(); });
    add(menu, QStringLiteral("Вставить строку ниже"), this, [e] { e->insertRowsBelow(); });
    add(menu, QStringLiteral("Вставить столбец слева"), this, [e] { e->insertColumnsLeft(); });
    add(menu, QStringLiteral("Вставить столбец справа"), this, [e] { e->insertColumnsRight(); });
    menu->addSeparator();
    add(menu, QStringLiteral("Удалить строки"), this, [e] { e->deleteRows(); });
    add(menu, QStringLiteral("Удалить столбцы"), this, [e] { e->deleteColumns(); });
    add(menu, QStringLiteral("Удалить таблицу"), this, [e] { e->deleteTable(); });
    menu->addSeparator();
    add(menu, QStringLiteral("Преобразовать в текст"), this, [e] { e->tableToText(); });
    add(menu, QStringLiteral("Разделить таблицу"), this, [this, e] {
        if (e->isInTable() && !e->splitTable())
            host_.messenger().WarningBox(this,
                                         QStringLiteral("Таблицу нельзя разделить по этой строке"));
    });
    menu->addSeparator();
    add(menu, QStringLiteral("Объединить ячейки"), this, [this, e] {
        if (!e->mergeCells())
            host_.messenger().WarningBox(this, QStringLiteral("Эти ячейки нельзя объединить"));
    });
    add(menu, QStringLiteral("Разбить ячейку"), this, [e] { e->splitCell(); });
    menu->addSeparator();
    QMenu *valign = menu->addMenu(QStringLiteral("Выравнивание в ячейке"));
    add(valign, QStringLiteral("По верху"), this, [e] { e->setCellVAlign(richtext::VAlign::Top); });
    add(valign, QStringLiteral("По середине"), this,
        [e] { e->setCellVAlign(richtext::VAlign::Middle); });
    add(valign, QStringLiteral("По низу"), this,
        [e] { e->setCellVAlign(richtext::VAlign::Bottom); });
    add(menu, QStringLiteral("Цвет ячеек..."), this, [this, e] {
        const QColor c = QColorDialog::getColor(Qt::white, this);
        if (c.isValid())
            e->setCellFill(c);
    });
    QMenu *select = menu->addMenu(QStringLiteral("Выделить"));
    using Part = gui::RichTextEditor::TablePart;
    add(select, QStringLiteral("Таблицу"), this, [e] { e->selectInTable(Part::Table); });
    add(select, QStringLiteral("Строки"), this, [e] { e->selectInTable(Part::Rows); });
    add(select, QStringLiteral("Столбцы"), this, [e] { e->selectInTable(Part::Columns); });
    add(select, QStringLiteral("Ячейку"), this, [e] { e->selectInTable(Part::Cell); });
    QMenu *lines = menu->addMenu(QStringLiteral("Границы ячеек"));
    add(lines, QStringLiteral("Все"), this,
        [e] { e->setCellBorderSides(richtext::kBorderAll, true); });
    add(lines, QStringLiteral("Нет"), this,
        [e] { e->setCellBorderSides(richtext::kBorderAll, false); });
    menu->addSeparator();
    add(menu, QStringLiteral("Сортировка..."), this, [this, e] {
        const std::optional<richtext::Table> t = richtext::tableAt(e->document(), e->textCursor());
        if (!t)
            return;
        if (AskSort(this, t->columns(), sortOptions_) && !e->sortTable(sortOptions_))
            host_.messenger().WarningBox(
                this, QStringLiteral("Строки с объединёнными ячейками не сортируются"));
    });
    add(menu, QStringLiteral("Свойства таблицы..."), this, [this, e] {
        std::optional<richtext::Table> t = e->wholeTable();
        if (!t)
            return;
        const QTextTableFormat f = t->qtTable()->format();
        TableLook look;
        look.frameWidth = f.border();
        look.lineWidth = f.doubleProperty(richtext::kCellLineWidth);
        look.padding = f.cellPadding();
        look.spacing = f.cellSpacing();
        if (f.borderBrush().style() != Qt::NoBrush)
            look.frameColor = f.borderBrush().color();
        if (f.hasProperty(richtext::kCellLineColor))
            look.lineColor = f.colorProperty(richtext::kCellLineColor);
        if (f.hasProperty(QTextFormat::BackgroundBrush))
            look.fill = f.background().color();
        if (!AskTableProperties(this, look))
            return;
        t->setFrame(look.frameWidth, richtext::BorderStyle(f.intProperty(richtext::kFrameStyle)),
                    look.frameColor);
        t->setCellLines(look.lineWidth,
                        richtext::BorderStyle(f.intProperty(richtext::kCellLineStyle)),
                        look.lineColor);
        t->setPadding(look.padding);
        t->setCellSpacing(look.spacing, look.spacing);
        t->setFill(look.fill);
    });
    return menu;
}

void TPrintForm::refreshLookButtons()
{
    const richtext::TextStyle &look = editor_->currentLook();
    bold_->setChecked(look.bold);
    italic_->setChecked(look.italic);
    underline_->setChecked(look.underline);
    strike_->setChecked(look.strikeOut);
    overline_->setChecked(look.overline);
}

void TPrintForm::refreshParagraphButtons()
{
    const int align =
        int(editor_->document().styles().paraStyle(editor_->currentParaStyle()).align);
    for (int i = 0; i < 4; ++i)
        alignActions_[i]->setChecked(i == align);
    const richtext::ListKind list = editor_->currentList();
    bullets_->setChecked(list == richtext::ListKind::Bullet);
    numbering_->setChecked(list == richtext::ListKind::Number);
}

} // namespace reports
