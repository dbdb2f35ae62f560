/*
 * Shows a modal dialog for choosing a month interval and hands the result back as two keys. All
 * arithmetic is in interval_: a handler changes it and then calls showInterval, which rewrites
 * both rows and the heading, so a change that moves the other end is seen at once. The updating_
 * flag keeps that rewriting from coming back as user input. Execute loads interval_, runs the
 * dialog and reads the keys out again, and result_ carries whether the interval was accepted.
 */
#include "payroll/interval/set_date_dialog.h"

#include "common/dates.h"
#include "common/messenger.h"
#include "common/month_presets.h"
#include "gui/tool_icons.h"
#include "gui/window_host.h"
#include "payroll/shared/service_windows.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace payroll {

// The messenger is kept by reference and must outlive the dialog. The interval here is only a
// starting value, and Execute replaces it before anything is shown.
TFormSetDate::TFormSetDate(common::Messenger &messenger, QWidget *parent)
    : QDialog(parent), messenger_(messenger)
{
    setObjectName(QStringLiteral("FormSetDate"));
    setWindowTitle(QStringLiteral("Установить интервал дат"));
    buildWidgets();
}

void TFormSetDate::buildWidgets()
{
    auto *layout = new QVBoxLayout(this);
    group_ = new QGroupBox;
    group_->setObjectName(QStringLiteral("RzGroupBox1"));
    auto *grid = new QGridLayout(group_);
    // Row 0 is the start and row 1 the end. MonthInterval numbers the ends 1 and 2, hence which =
    // i + 1, and the labels become Label6 and Label7.
    for (int i = 0; i < 2; ++i) {
        const int which = i + 1;
        auto *label = new QLabel(which == 1 ? QStringLiteral("Начало") : QStringLiteral("Конец"));
        label->setObjectName(QStringLiteral("Label%1").arg(which + 5));
        year_[i] = new QSpinBox;
        year_[i]->setObjectName(QStringLiteral("EditGod%1").arg(which));
        year_[i]->setRange(MonthInterval::kFirstYear, MonthInterval::kLastYear);
        month_[i] = new QComboBox;
        month_[i]->setObjectName(QStringLiteral("ComboBoxMes%1").arg(which));
        for (int m = 1; m <= 12; ++m)
            month_[i]->addItem(common::MonthName(m));
        QToolButton *back =
            gui::ArrowButton(Qt::LeftArrow, QStringLiteral("RzSpinButtons%1DownLeft").arg(which));
        QToolButton *on =
            gui::ArrowButton(Qt::RightArrow, QStringLiteral("RzSpinButtons%1UpRight").arg(which));
        // Connected after setRange and the addItem loop on purpose. Both raise change signals, the
        // spin box moving from 0 to 1970 and the list selecting its first item, and a handler
        // running then would reach showInterval while the second row and label1_ are still null.
        connect(year_[i], &QSpinBox::valueChanged, this, [this, which](int y) {
            if (updating_)
                return;
            interval_.setYear(which, y);
            showInterval();
        });
        // The list index counts from 0 and months from 1, so index 2 is March.
        connect(month_[i], &QComboBox::currentIndexChanged, this, [this, which](int m) {
            if (updating_)
                return;
            interval_.setMonth(which, m + 1);
            showInterval();
        });
        // The step buttons need no updating_ test, because showInterval never presses them.
        connect(back, &QToolButton::clicked, this, [this, which] {
            interval_.step(which, -1);
            showInterval();
        });
        connect(on, &QToolButton::clicked, this, [this, which] {
            interval_.step(which, 1);
            showInterval();
        });
        grid->addWidget(label, i, 0);
        grid->addWidget(year_[i], i, 1);
        grid->addWidget(month_[i], i, 2);
        grid->addWidget(back, i, 3);
        grid->addWidget(on, i, 4);
    }
    layout->addWidget(group_);

    label1_ = new QLabel;
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setAlignment(Qt::AlignCenter);
    QFont bold = label1_->font();
    bold.setBold(true);
    label1_->setFont(bold);
    // Wide enough for the longest heading, so the dialog never changes its width.
    label1_->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(
                                 QStringLiteral("Сентябрь 2025 года - Сентябрь 2026 года")) +
                             16);
    layout->addWidget(label1_);

    auto *buttons = new QHBoxLayout;
    auto *find = new QToolButton;
    find->setObjectName(QStringLiteral("SbFind"));
    find->setText(QStringLiteral("..."));
    find->setToolTip(QStringLiteral("Поиск "));
    find->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(find);
    menu->setObjectName(QStringLiteral("PopupDay"));
    const QStringList &captions = common::MonthPresetCaptions();
    // The separators split the presets into items 0 to 3, 4 to 6 and 7 onwards. Object names
    // follow a different split: items 0 to 6 are Id1 to Id7, and item 7 starts again at M1.
    for (int i = 0; i < captions.size(); ++i) {
        if (i == 4 || i == 7)
            menu->addSeparator();
        QAction *a = menu->addAction(captions[i], this, [this, i] {
            interval_.choosePreset(i);
            showInterval();
        });
        a->setObjectName(i < 7 ? QStringLiteral("Id%1").arg(i + 1)
                               : QStringLiteral("M%1").arg(i - 6));
    }
    find->setMenu(menu);
    buttons->addWidget(find);
    buttons->addStretch();
    set_ = new QPushButton(QStringLiteral("Установить"));
    set_->setObjectName(QStringLiteral("BitBtn1"));
    auto *cancel = new QPushButton(QStringLiteral("Отменить"));
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    // Enter walks the controls; only a click or Space presses a button.
    for (QPushButton *b : {set_, cancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    connect(set_, &QPushButton::clicked, this, &TFormSetDate::BitBtn1Click);
    connect(cancel, &QPushButton::clicked, this, &TFormSetDate::BitBtn2Click);
    layout->addLayout(buttons);
}

// The controls show the interval again: every handler ends here.
void TFormSetDate::showInterval()
{
    // Without the flag, setting the start's month would call setMonth, which may push the other
    // end. An interval such as 2025-11 to 2025-02, which setYear deliberately leaves alone, would
    // then change just by being displayed.
    updating_ = true;
    year_[0]->setValue(interval_.fromYear());
    month_[0]->setCurrentIndex(interval_.fromMonth() - 1);
    year_[1]->setValue(interval_.toYear());
    month_[1]->setCurrentIndex(interval_.toMonth() - 1);
    updating_ = false;
    label1_->setText(interval_.text());
}

bool TFormSetDate::Execute(QString &fromKey, QString &toKey, const QString &caption,
                           const QString &limit)
{
    // Cleared on each run, so an earlier acceptance cannot leak into a run that is closed with Esc
    // or the window's close button.
    result_ = false;
    // An empty limit means the current pay month, so an interval run from here always has a limit
    // unless CurrentPayMonth itself returns an empty text.
    interval_ = MonthInterval(fromKey, toKey, limit.isEmpty() ? common::CurrentPayMonth() : limit);
    group_->setTitle(caption);
    showInterval();
    exec();
    // The keys come back in six-character form whatever was passed in, "20250315" returning as
    // "202503". They are also changed after a cancel, so the caller has to look at the result
    // before using them.
    fromKey = interval_.fromKey();
    toKey = interval_.toKey();
    return result_;
}

// A refused interval keeps the dialog open with the user's choice intact and puts the focus on the
// start's year. result_ turns true only past this check.
void TFormSetDate::BitBtn1Click()
{
    const QString refusal = interval_.refusal();
    if (!refusal.isEmpty()) {
        messenger_.ErrorBox(set_, refusal, true);
        year_[0]->setFocus();
        return;
    }
    result_ = true;
    accept();
}

void TFormSetDate::BitBtn2Click()
{
    result_ = false;
    reject();
}

void TFormSetDate::keyPressEvent(QKeyEvent *event)
{
    // Enter is used up here as a move to the next control and does not reach QDialog, which would
    // treat it as a press of the default button. Both the main and the keypad key count.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event); // Esc rejects: the answer stays false
}

// The handler keeps a plain pointer to the host, so the host has to outlive the returned handlers.
gui::Services::Handlers IntervalHandlers(gui::WindowHost &host)
{
    gui::Services::Handlers h;
    gui::WindowHost *hostPtr = &host;
    h.AskMonthInterval = [hostPtr](QString &from, QString &to, const QString &caption,
                                   const QString &limit) {
        // A new dialog is made for each request. It can live on the stack because Execute returns
        // only after the modal loop has ended. Its parent is whichever window is active at that
        // moment, possibly none.
        TFormSetDate dialog(hostPtr->messenger(), QApplication::activeWindow());
        AddHelpKey(dialog, *hostPtr);
        return dialog.Execute(from, to, caption, limit);
    };
    return h;
}

} // namespace payroll
