/*
 * Holds the opening steps shared by windows on one employee, and the frame of the opening-data
 * windows: employee field, name, year and buttons. The months themselves are reached through calls
 * such as changeEmployee, changeYear, showMonths and saveAll. Changing the employee or the year,
 * or closing without a save, first asks mayLeave, and a refusal leaves the loaded data and the
 * fields in step. showing_ marks values set by code, so that the signals they raise are not taken
 * for the user's changes.
 */
#include "payroll/history/opening_window.h"

#include "common/field_types.h"
#include "common/messenger.h"
#include "common/numbers.h"
#include "data/data_module.h"
#include "gui/button_edit.h"
#include "gui/services.h"
#include "gui/window_host.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

namespace payroll {

data::TDMform *NewWindowForCurrentEmployee(gui::WindowHost &host, const char *formId)
{
    data::TDMform *dm = host.dataModule();
    if (!dm)
        return nullptr;
    if (common::TextToInt(dm->CurrentKey) == 0) {
        host.messenger().InfoBox(nullptr, QStringLiteral("Не выбран сотрудник"));
        return nullptr;
    }
    // When the host shows a window already open for this employee, nullptr tells the caller not to
    // build a second one.
    if (host.ShowOpenChild(QString::fromLatin1(formId), dm->CurrentKey))
        return nullptr;
    return dm;
}

// Nothing is returned here: the request carries the field as its target and the window as its
// caller.
void PickEmployee(gui::WindowHost &host, gui::ButtonEdit *edit, QWidget *caller)
{
    gui::PickRequest r;
    r.kind = QStringLiteral("SR");
    r.current = edit->text().trimmed();
    r.target = edit;
    r.callerName = caller->objectName();
    r.caller = caller;
    host.services().PickRecord(r);
}

OpeningDataWindow::OpeningDataWindow(const char *formId, gui::WindowHost &host)
    : gui::ChildWindow(QString::fromLatin1(formId)), host_(host)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

QHBoxLayout *OpeningDataWindow::buildEmployeeRow(const QString &yearCaption)
{
    editTn_ = new gui::ButtonEdit;
    editTn_->setObjectName(QStringLiteral("EditTn"));
    const QString mask = common::FieldEditMask(QStringLiteral("N"), 6, 0, QString());
    // The mask is cut at its first semicolon and given a space as its blank character, so places
    // not yet filled look empty.
    editTn_->setInputMask(mask.section(QLatin1Char(';'), 0, 0) + QStringLiteral("; "));
    editTn_->setMaximumWidth(110);
    editTn_->buttonAction()->setToolTip(QStringLiteral("Список сотрудников"));
    editFio_ = new QLineEdit;
    editFio_->setObjectName(QStringLiteral("EditFIO"));
    editFio_->setReadOnly(true);
    editFio_->setFocusPolicy(Qt::NoFocus);
    year_ = new QSpinBox;
    year_->setObjectName(QStringLiteral("SpinEditYear"));
    year_->setRange(2000, 3000);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Табельный")));
    top->addWidget(editTn_);
    top->addWidget(editFio_, 1);
    top->addWidget(new QLabel(yearCaption));
    top->addWidget(year_);

    connect(year_, &QSpinBox::valueChanged, this, &OpeningDataWindow::yearChanged);
    connect(editTn_, &QLineEdit::editingFinished, this, &OpeningDataWindow::leftTn);
    connect(editTn_, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!showing_)
            setWindowKey(text.trimmed());
    });
    connect(editTn_, &gui::ButtonEdit::buttonClicked, this,
            [this] { PickEmployee(host_, editTn_, this); });
    return top;
}

QHBoxLayout *OpeningDataWindow::buildButtonRow(const QList<QWidget *> &left)
{
    const auto button = [](const QString &caption, const char *name) {
        auto *b = new QPushButton(caption);
        b->setObjectName(QString::fromLatin1(name));
        // In a dialog, an auto-default button can be pressed by Enter from another field, which
        // here could save or close while a number is being typed.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton *save = button(QStringLiteral("Записать"), "BitBtnSave");
    QPushButton *help = button(QStringLiteral("Справка"), "BitBtnHelp");
    QPushButton *close = button(QStringLiteral("Закрыть"), "BitBtnClose");
    auto *row = new QHBoxLayout;
    for (QWidget *w : left)
        row->addWidget(w);
    row->addStretch(1);
    row->addWidget(save);
    row->addWidget(help);
    row->addWidget(close);
    connect(save, &QPushButton::clicked, this, &OpeningDataWindow::SaveClick);
    connect(help, &QPushButton::clicked, this, [this] { host_.ShowHelp(); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    close_ = close;
    return row;
}

void OpeningDataWindow::showOpened(const QString &key, int maxYear)
{
    setWindowKey(key);
    showing_ = true;
    editTn_->setText(key);
    editFio_->setText(employeeName());
    // The limit goes before the value, since a year set under an older, lower limit would be cut
    // to it. Both calls can emit valueChanged, which showing_ mutes.
    year_->setMaximum(maxYear);
    year_->setValue(year());
    showing_ = false;
    showMonths();
}

void OpeningDataWindow::yearChanged(int year)
{
    if (showing_ || year == this->year())
        return;
    // On a refusal the box returns to the loaded year: with 2024 loaded and 2025 chosen, it shows
    // 2024 again. showing_ keeps that step back from being handled as another change.
    if (!mayLeave(year_)) {
        showing_ = true;
        year_->setValue(this->year());
        showing_ = false;
        return;
    }
    changeYear(year);
    showMonths();
}

void OpeningDataWindow::leftTn()
{
    const QString text = editTn_->text().trimmed();
    if (text.isEmpty() || common::TextToInt(text) == employee())
        return;
    // Asked while the old employee is still the current one, before changeEmployee replaces him.
    if (!mayLeave(editTn_)) {
        // showing_ is left false on purpose of effect: textChanged then sets the window key back
        // along with the field.
        editTn_->setText(QString::number(employee()));
        return;
    }
    if (!changeEmployee(text, editTn_)) {
        // The rejected number stays in the field to be corrected. The focus returns only after the
        // focus change that may have raised editingFinished is over.
        QTimer::singleShot(0, editTn_, [this] { editTn_->setFocus(); });
        return;
    }
    editFio_->setText(employeeName());
    showMonths();
}

void OpeningDataWindow::SaveClick()
{
    if (!saveAll(this))
        return;
    // Set before close(), so closeEvent does not ask mayLeave about data just saved. If saveAll
    // fails, the window stays open with its entries.
    saved_ = true;
    close();
}

void OpeningDataWindow::closeEvent(QCloseEvent *event)
{
    // close_ is null until buildButtonRow has run; the window itself then stands in as the control
    // given to mayLeave.
    if (!saved_ && !mayLeave(close_ ? close_ : this)) {
        event->ignore();
        return;
    }
    gui::ChildWindow::closeEvent(event);
}

// Returns true even when the save did not go through, so the key counts as handled either way.
bool OpeningDataWindow::saveKeyPressed()
{
    SaveClick();
    return true;
}

} // namespace payroll
