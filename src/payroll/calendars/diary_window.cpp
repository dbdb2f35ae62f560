/*
 * Builds the window for one month of a work calendar and turns what the user does there into calls
 * on calendar_, which holds the data and does the writing. Execute opens the table, loads the pay
 * month and shows the window. Later moves go through navigate: save the focused hour field, move
 * calendar_, then redraw with ShowMonth. Slots are numbered from 1, while slots_ is indexed from
 * 0. The flag muted_ silences the save handlers while the code itself changes the fields or a
 * message box takes the focus.
 */
#include "payroll/calendars/diary_window.h"

#include "common/dates.h"
#include "gui/window_host.h"

#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace payroll {

namespace {

const char *const kWeekdays[] = {"Понедельник", "Вторник", "Среда",      "Четверг",
                                 "Пятница",     "Суббота", "Воскресенье"};

// The day length as the hour fields show hours: "8", "7.5".
class HoursSpinBox : public QDoubleSpinBox
{
public:
    // The stock text would print both decimals, "8.00" for 8 hours.
    QString textFromValue(double value) const override { return WorkCalendar::HoursText(value); }
};

QPushButton *button(const char *caption, const char *name)
{
    // Captions hold Cyrillic text and are read as UTF-8; object names are plain ASCII, so Latin-1
    // is enough for them.
    auto *b = new QPushButton(QString::fromUtf8(caption));
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

DiaryWindow *DiaryWindow::Execute(gui::WindowHost &host)
{
    // The constructor dereferences the data module to build calendar_, so a host without one must
    // be turned away before a window is created.
    if (!host.dataModule())
        return nullptr;
    auto *window = new DiaryWindow(host);
    if (!window->calendar_.Open()) {
        delete window;
        return nullptr;
    }
    // calendar_ has to load its month first: ShowMonth only copies its state into the widgets, and
    // in the reverse order it would show hours and totals that were not read yet.
    window->calendar_.ShowPayMonth();
    window->ShowMonth(true);
    window->showInHost(host);
    return window;
}

// The widgets are created here without a parent; they become children of the window when their
// layouts are added to the main layout below.
DiaryWindow::DiaryWindow(gui::WindowHost &host)
    : gui::ChildWindow(QString::fromLatin1(kFormId)), host_(host),
      calendar_(*host.dataModule(), host.messenger()), number_(new QSpinBox),
      length_(new HoursSpinBox), days_(new QLabel), hours_(new QLabel),
      save_(button("Сохранить", "BitBtn1")), close_(button("Закрыть", "BitBtn2")),
      help_(button("Справка", "RzBitBtn1"))
{
    setWindowTitle(QStringLiteral("Рабочие календари"));
    setHelpTopic(QString::fromLatin1(kHelpTopic));

    number_->setObjectName(QStringLiteral("RxSpinEdit1"));
    number_->setRange(WorkCalendar::kFirstCalendar, WorkCalendar::kLastCalendar);
    number_->setKeyboardTracking(false); // "12" typed is calendar 12, not 1 and then 12
    length_->setObjectName(QStringLiteral("RxSpinEdit2"));
    // With the C locale the field reads '.' as its decimal sign, the same sign that HoursText
    // writes, whatever the system's regional settings are.
    length_->setLocale(QLocale::c());
    length_->setRange(0, WorkCalendar::kMaxHours);
    length_->setDecimals(2);
    length_->setKeyboardTracking(false);
    days_->setObjectName(QStringLiteral("LDay"));
    hours_->setObjectName(QStringLiteral("LHour"));

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Рабочий календарь")));
    top->addWidget(number_);
    top->addSpacing(24);
    top->addWidget(new QLabel(QStringLiteral("Продолжительность рабочего дня")));
    top->addWidget(length_);
    top->addWidget(new QLabel(QStringLiteral("час.")));
    top->addStretch();

    auto *totals = new QHBoxLayout;
    totals->addWidget(new QLabel(QStringLiteral("Итого")));
    totals->addSpacing(12);
    totals->addWidget(new QLabel(QStringLiteral("Дней")));
    totals->addWidget(days_);
    totals->addSpacing(12);
    totals->addWidget(new QLabel(QStringLiteral("Часов")));
    totals->addWidget(hours_);
    totals->addStretch();
    QFont bold = days_->font();
    bold.setBold(true);
    days_->setFont(bold);
    hours_->setFont(bold);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(help_);
    buttons->addStretch();
    buttons->addWidget(save_);
    buttons->addWidget(close_);

    // This layout belongs to the window, so adding the rows to it hands all their widgets to the
    // window. The findChildren call at the end of the constructor depends on that.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buildGrid());
    layout->addLayout(totals);
    layout->addWidget(buildNavigation());
    layout->addLayout(buttons);

    // Connected after the fields are set up: setRange moves number_ from 0 to 1 and emits
    // valueChanged, which would otherwise load a month from inside the constructor.
    connect(number_, &QSpinBox::valueChanged, this, &DiaryWindow::RxSpinEdit1Change);
    // editingFinished comes on Enter or when the field is left, so stepping from 8 to 7 with the
    // arrows does not ask for a confirmation at each step.
    connect(length_, &QDoubleSpinBox::editingFinished, this, &DiaryWindow::RxSpinEdit2Exit);
    // Both close the window: every change is written when it is made.
    connect(save_, &QPushButton::clicked, this, &QWidget::close);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    connect(help_, &QPushButton::clicked, this, [this] { host_.ShowHelp(); });

    // Page Up and Page Down page the months from every control, spin fields included.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

DiaryWindow::~DiaryWindow() = default;

QWidget *DiaryWindow::buildGrid()
{
    auto *grid = new QWidget;
    auto *layout = new QGridLayout(grid);
    layout->setHorizontalSpacing(10);
    layout->setVerticalSpacing(4);
    for (int row = 0; row < 7; ++row) {
        auto *label = new QLabel(QString::fromUtf8(kWeekdays[row]));
        // Rows 5 and 6 are Saturday and Sunday.
        if (row >= 5)
            label->setStyleSheet(QStringLiteral("color: #a00000"));
        layout->addWidget(label, row, 0);
    }
    // The form limits the shape of the text, not its value: "25" or "999.99" can be typed, and the
    // limit of 24 hours is checked only when the day is saved.
    static const QRegularExpression hoursForm(QStringLiteral("^ *\\d{0,3}(\\.\\d{0,2})? *$"));
    for (int slot = 1; slot <= MonthGrid::kSlots; ++slot) {
        Slot &s = slots_[size_t(slot - 1)];
        s.button = new QToolButton;
        s.button->setObjectName(QStringLiteral("RzToolButton%1").arg(slot));
        s.button->setAutoRaise(true);
        s.button->setCursor(Qt::PointingHandCursor);
        s.button->setFixedWidth(30);
        // The button itself does not take the focus; its click passes the focus to the hour field
        // beside it. A field left that way is saved through its own editingFinished.
        s.button->setFocusPolicy(Qt::NoFocus);
        s.field = new QLineEdit;
        s.field->setObjectName(QStringLiteral("MaskEdit%1").arg(slot));
        s.field->setValidator(new QRegularExpressionValidator(hoursForm, s.field));
        s.field->setAlignment(Qt::AlignRight);
        s.field->setFixedWidth(s.field->fontMetrics().horizontalAdvance(QStringLiteral("999.99")) +
                               14);
        auto *cell = new QHBoxLayout;
        cell->setSpacing(0);
        cell->addWidget(s.button);
        cell->addWidget(s.field);
        cell->addStretch();
        // Column 0 holds the weekday names, so the weeks start at column 1. Slot 10, for example,
        // has row 2 and week 1, and lands in the Wednesday line, layout column 2.
        layout->addLayout(cell, MonthGrid::Row(slot), 1 + MonthGrid::Column(slot));
        // The slot number is captured by value, because the loop variable is gone by the time a
        // handler runs.
        connect(s.button, &QToolButton::clicked, this, [this, slot] {
            hourField(slot)->setFocus();
            hourField(slot)->selectAll();
        });
        connect(s.field, &QLineEdit::editingFinished, this, [this, slot] { SaveDay(slot); });
    }
    return grid;
}

QWidget *DiaryWindow::buildNavigation()
{
    auto *bar = new QWidget;
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    // The order of the items is the order of the buttons from left to right.
    const struct
    {
        const char *caption, *name;
        void (DiaryWindow::*click)();
    } items[] = {{"Предыдущий месяц", "sbMonthDec", &DiaryWindow::sbMonthDecClick},
                 {"Год назад", "sbYearDec", &DiaryWindow::sbYearDecClick},
                 {"Текущая расчетная дата", "sbNow", &DiaryWindow::sbNowClick},
                 {"Год вперед", "sbYearInc", &DiaryWindow::sbYearIncClick},
                 {"Следующий месяц", "sbMonthInc", &DiaryWindow::sbMonthIncClick}};
    for (const auto &item : items) {
        QPushButton *b = button(item.caption, item.name);
        connect(b, &QPushButton::clicked, this, item.click);
        layout->addWidget(b);
    }
    return bar;
}

void DiaryWindow::ShowMonth(bool length)
{
    // Hiding a field that has the focus can make it emit editingFinished. calendar_ already stands
    // on the new month by then, so an unmuted SaveDay would write the old text to a day of the new
    // month.
    muted_ = true;
    setWindowTitle(calendar_.Caption());
    {
        const QSignalBlocker quiet(number_);
        number_->setValue(calendar_.calendar());
    }
    // The length is left alone after a change made in that very field, since it already shows the
    // value just written.
    if (length) {
        const QSignalBlocker quiet(length_);
        length_->setValue(calendar_.dayLength());
    }
    const MonthGrid &grid = calendar_.grid();
    for (int slot = 1; slot <= MonthGrid::kSlots; ++slot) {
        const Slot &s = slots_[size_t(slot - 1)];
        const int day = grid.DayOfSlot(slot);
        s.button->setVisible(day > 0);
        s.field->setVisible(day > 0);
        // A hidden slot is emptied so that it keeps no hours of the month shown before.
        if (day == 0) {
            s.field->clear();
            continue;
        }
        s.button->setText(QString::number(day));
        s.button->setToolTip(common::DateToText(1, calendar_.DateOf(day)));
        s.field->setText(WorkCalendar::HoursText(calendar_.Hours(day)));
    }
    showTotals();
    muted_ = false;
}

void DiaryWindow::showTotals()
{
    days_->setText(QString::number(calendar_.totals().days));
    hours_->setText(WorkCalendar::HoursText(calendar_.totals().hours));
}

void DiaryWindow::SaveDay(int slot)
{
    if (muted_)
        return;
    const int day = calendar_.grid().DayOfSlot(slot);
    if (day == 0)
        return;
    QLineEdit *field = hourField(slot);
    // Text that cannot be parsed counts as Failed without a message, and the field goes back to
    // the stored hours.
    const std::optional<double> hours = WorkCalendar::ParseHours(field->text());
    muted_ = true; // a message box takes the focus: the field's leaving is this very save
    const WorkCalendar::SaveResult result =
        hours ? calendar_.SaveDay(day, *hours, field) : WorkCalendar::SaveResult::Failed;
    // The field is rewritten after every outcome, so it shows what the calendar now holds: "7.50"
    // becomes "7.5", and a refused "25" gives way to the day's former hours.
    field->setText(WorkCalendar::HoursText(calendar_.Hours(day)));
    showTotals();
    muted_ = false;
    // Only a refused value brings the user back to the field, with its text selected for retyping.
    // This comes after muted_ is cleared, so leaving the field later saves as usual.
    if (result == WorkCalendar::SaveResult::Refused) {
        field->setFocus();
        field->selectAll();
    }
}

void DiaryWindow::saveFocusedDay()
{
    // Page Up, Page Down and closing the window can come while an hour field still has the focus
    // and has not emitted editingFinished, so the field is looked up and saved directly.
    QWidget *focused = focusWidget();
    for (int slot = 1; slot <= MonthGrid::kSlots; ++slot)
        if (hourField(slot) == focused)
            SaveDay(slot);
}

template <typename Move> void DiaryWindow::navigate(Move move)
{
    // The save must come before the move, because SaveDay takes the day, month and calendar from
    // the current state of calendar_.
    saveFocusedDay();
    move();
    ShowMonth(true);
}

void DiaryWindow::sbMonthDecClick()
{
    navigate([this] { calendar_.MonthDec(); });
}
void DiaryWindow::sbMonthIncClick()
{
    navigate([this] { calendar_.MonthInc(); });
}
void DiaryWindow::sbYearDecClick()
{
    navigate([this] { calendar_.YearDec(); });
}
void DiaryWindow::sbYearIncClick()
{
    navigate([this] { calendar_.YearInc(); });
}
void DiaryWindow::sbNowClick()
{
    navigate([this] { calendar_.ShowPayMonth(); });
}

void DiaryWindow::RxSpinEdit1Change()
{
    if (muted_)
        return;
    // number_ already shows the new number here, but calendar_ still has the old one, so the
    // focused day is saved to the calendar it was typed for.
    navigate([this] { calendar_.SetCalendar(number_->value()); });
}

void DiaryWindow::RxSpinEdit2Exit()
{
    if (muted_)
        return;
    muted_ = true; // the question takes the focus, which must not ask again
    const bool written = calendar_.ChangeDayLength(length_->value(), length_);
    muted_ = false;
    if (written) {
        ShowMonth(false);
    } else {
        // The change was declined, failed or was no change at all, so the field returns to the
        // length calendar_ holds; ChangeDayLength has just read it again from the table.
        const QSignalBlocker quiet(length_);
        length_->setValue(calendar_.dayLength());
    }
}

void DiaryWindow::hover(QToolButton *button, bool over)
{
    QFont font = button->font();
    font.setBold(over);
    font.setUnderline(over);
    button->setFont(font);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, over ? QColor(128, 0, 128) : QColor(Qt::black));
    button->setPalette(palette);
}

bool DiaryWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_PageUp) {
            sbMonthIncClick();
            // Returning true stops the key here; a spin box would otherwise also step its own
            // value on Page Up or Page Down.
            return true;
        }
        if (key == Qt::Key_PageDown) {
            sbMonthDecClick();
            return true;
        }
    } else if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        if (auto *b = qobject_cast<QToolButton *>(watched))
            hover(b, event->type() == QEvent::Enter);
    }
    return gui::ChildWindow::eventFilter(watched, event);
}

void DiaryWindow::closeEvent(QCloseEvent *event)
{
    // Both buttons, the save key and the window's own close control end up here, so this is the
    // last point at which a typed day can be written.
    saveFocusedDay();
    gui::ChildWindow::closeEvent(event);
}

bool DiaryWindow::saveKeyPressed()
{
    // Takes the same path as a click on the button: close, then closeEvent, which saves the
    // focused day.
    save_->click();
    return true;
}

} // namespace payroll
