// The formula calculator window: formulas typed one per line on the left, the value of each
// line beside it on the right, coloured by its kind. It is created once, closing only hides it,
// and it stays on top of the program's windows.
#pragma once

#include "app/extras/formula_calculator.h"

#include <QWidget>

#include <functional>

class QPushButton;
class QTextEdit;

namespace common {
class Messenger;
}

namespace app {

class FormCalc : public QWidget
{
    Q_OBJECT
public:
    struct Hooks
    {
        std::function<void()> activated;  // the window became active (help topic)
        std::function<void()> helpWanted; // "Справка"
    };

    FormCalc(FormulaCalculator::Host host, common::Messenger &messenger, Hooks hooks = {},
             QWidget *parent = nullptr);

    // Shows the window and puts the focus into the formula pane.
    void Execute();
    // "Рассчитать".
    void Calculate();

    QTextEdit *formulaPane() const { return rve_; }
    QTextEdit *resultPane() const { return rvR_; }
    QPushButton *calculateButton() const { return calculate_; }
    FormulaCalculator &calculator() { return calculator_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showResults(const std::vector<CalcResultLine> &lines);

    FormulaCalculator calculator_;
    common::Messenger &messenger_;
    Hooks hooks_;
    QTextEdit *rve_;
    QTextEdit *rvR_;
    QPushButton *calculate_;
};

} // namespace app
