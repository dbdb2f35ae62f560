#include "app/extras/formula_calculator_window.h"

#include "common/messenger.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace app {

namespace {

QTextCharFormat formatOf(CalcStyle style)
{
    QTextCharFormat f;
    switch (style) {
    case CalcStyle::Number:
    case CalcStyle::Logic:
        f.setFontWeight(QFont::Bold);
        break;
    case CalcStyle::String:
        f.setForeground(Qt::red);
        break;
    case CalcStyle::Date:
        f.setForeground(Qt::darkGreen);
        break;
    case CalcStyle::Normal:
        break;
    }
    return f;
}

QTextEdit *pane(QWidget *parent, const QString &name)
{
    auto *edit = new QTextEdit(parent);
    edit->setObjectName(name);
    edit->setFont(QFont(QStringLiteral("Arial"), 10));
    // One formula per line, its result on the same line: no wrapping on either side.
    edit->setLineWrapMode(QTextEdit::NoWrap);
    return edit;
}

} // namespace

FormCalc::FormCalc(FormulaCalculator::Host host, common::Messenger &messenger, Hooks hooks,
                   QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), calculator_(std::move(host)),
      messenger_(messenger), hooks_(std::move(hooks)), rve_(pane(this, QStringLiteral("rve"))),
      rvR_(pane(this, QStringLiteral("rvR"))),
      calculate_(new QPushButton(QStringLiteral("Рассчитать"), this))
{
    setObjectName(QStringLiteral("FormCalc"));
    setWindowTitle(QStringLiteral("Формульный калькулятор"));
    resize(512, 225);
    // Pasted formulas arrive as plain text.
    rve_->setAcceptRichText(false);
    rvR_->setReadOnly(true);
    rve_->installEventFilter(this);

    auto *splitter = new QSplitter(this);
    splitter->setObjectName(QStringLiteral("RxSplitter2"));
    splitter->addWidget(rve_);
    splitter->addWidget(rvR_);
    splitter->setStretchFactor(0, 1);
    splitter->setSizes({512 - 151, 151});

    auto *clear = new QPushButton(QStringLiteral("Очистить"), this);
    auto *help = new QPushButton(QStringLiteral("Справка"), this);
    auto *close = new QPushButton(QStringLiteral("Закрыть"), this);
    for (QPushButton *b : {calculate_, clear, help, close})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(calculate_);
    buttons->addWidget(clear);
    buttons->addStretch();
    buttons->addWidget(help);
    buttons->addWidget(close);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(4, 4, 4, 4);
    box->addWidget(splitter, 1);
    box->addLayout(buttons);

    connect(calculate_, &QPushButton::clicked, this, &FormCalc::Calculate);
    connect(clear, &QPushButton::clicked, this, [this] {
        rve_->clear();
        rve_->setFocus();
    });
    connect(help, &QPushButton::clicked, this, [this] {
        if (hooks_.helpWanted)
            hooks_.helpWanted();
    });
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
}

void FormCalc::Execute()
{
    show();
    raise();
    activateWindow();
    rve_->setFocus();
}

void FormCalc::Calculate()
{
    const CalcEvaluation result = calculator_.Evaluate(rve_->toPlainText());
    switch (result.outcome) {
    case CalcEvaluation::Outcome::NothingToDo:
        return;
    case CalcEvaluation::Outcome::Refused:
        messenger_.WarningBox(calculate_, QStringLiteral("Калькулятор недоступен, пока "
                                                         "выполняется отчет или алгоритм"));
        return;
    case CalcEvaluation::Outcome::CompileError:
        showResults(result.lines);
        messenger_.ErrorBox(rve_, result.compileError);
        return;
    case CalcEvaluation::Outcome::Done:
        showResults(result.lines);
        return;
    }
}

void FormCalc::showResults(const std::vector<CalcResultLine> &lines)
{
    rvR_->clear();
    rvR_->setEnabled(false);
    QTextCursor cursor(rvR_->document());
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            cursor.insertBlock();
        cursor.insertText(lines[i].text, formatOf(lines[i].style));
    }
    rvR_->setEnabled(true);
}

bool FormCalc::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the formula pane evaluates, and the pane still gets its new line.
    if (watched == rve_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            calculate_->click();
    }
    return QWidget::eventFilter(watched, event);
}

void FormCalc::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FormCalc::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && hooks_.activated)
        hooks_.activated();
    QWidget::changeEvent(event);
}

} // namespace app
