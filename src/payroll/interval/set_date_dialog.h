// The month-interval dialog "Установить интервал дат": a modal dialog over MonthInterval that the
// lists' date button and the one-employee document open through gui::Services::AskMonthInterval
// (IntervalHandlers below).
#pragma once

#include "payroll/interval/month_interval.h"

#include "gui/services.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace common {
class Messenger;
}

namespace gui {
class WindowHost;
}

namespace payroll {

class TFormSetDate : public QDialog
{
    Q_OBJECT
public:
    TFormSetDate(common::Messenger &messenger, QWidget *parent = nullptr);

    // Shows the dialog on the two month keys (a day key serves too) with the caption in its
    // frame. Both keys come back from the controls however it closes; true only after an
    // accepted "Установить", whose end may not pass `limit` ("yyyymm"; empty: the pay month).
    bool Execute(QString &fromKey, QString &toKey, const QString &caption,
                 const QString &limit = {});

    const MonthInterval &interval() const { return interval_; }

    void BitBtn1Click(); // "Установить"
    void BitBtn2Click(); // "Отменить"

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildWidgets();
    void showInterval();

    common::Messenger &messenger_;
    MonthInterval interval_{{}, {}, {}};
    bool result_ = false;
    bool updating_ = false;
    QGroupBox *group_ = nullptr;
    QSpinBox *year_[2] = {};
    QComboBox *month_[2] = {};
    QLabel *label1_ = nullptr;
    QPushButton *set_ = nullptr;
};

// The AskMonthInterval entry: the dialog over the host's main window, with its messenger.
gui::Services::Handlers IntervalHandlers(gui::WindowHost &host);

} // namespace payroll
