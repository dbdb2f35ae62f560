/*
 * Runs a modal question over a borrowed vector of parameters, where each Init text is both the
 * starting value and the place the answer goes. The constructor turns the first count_ parameters
 * into controls, kept in controls_ at the same index, which is how readBack pairs them up again.
 * Execute waits for the dialog, then readBack copies the control texts to Init and passes each one
 * through SetParamVariable to the current variable store. The vector must outlive the dialog and
 * keep its size meanwhile.
 */
#include "reports/runner/parms_form.h"

#include "common/dates.h"
#include "common/field_types.h"
#include "common/numbers.h"
#include "common/text_routines.h"
#include "data/data_module.h"
#include "data/table_fields.h"
#include "gui/date_edit.h"
#include "gui/masked_edit.h"
#include "gui/window_fit.h"
#include "lang/value.h"
#include "lang/vars.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace reports {

namespace {

constexpr int kComboMinWidth = 145;
// Caps the width of a text edit only; a longer text can still be typed and scrolls inside the
// field.
constexpr int kMaxTextChars = 50;

bool isType(const InfoParm &p, const char *type)
{
    return LatinParamType(p.Type) == QLatin1String(type);
}

int charWidth(const QWidget &w)
{
    return w.fontMetrics().horizontalAdvance(QLatin1Char('X'));
}

// A number as the mask of its edit takes it: the whole part right-aligned in its places, then
// the point and the decimals, so that "1000.00" does not stand at the mask's left edge.
QString maskedNumberText(const QString &init, int length, int decimals)
{
    // With length 10 and 2 decimals, "1000.5" splits into "1000" and "5"; the whole part is padded
    // to 10 - 2 - 1 = 7 places and the fraction filled to "50", so the text is again 10 characters
    // long.
    const QString number = common::NumericText(init);
    if (decimals <= 0)
        return common::PadLeft(number.section(QLatin1Char('.'), 0, 0), length);
    const QString whole = number.section(QLatin1Char('.'), 0, 0);
    // Surplus decimals are cut, not rounded: "3.149" with 2 decimals becomes "3.14".
    const QString fraction = number.section(QLatin1Char('.'), 1, 1).left(decimals);
    // The lower bound of 1 keeps a place for the whole part when the length leaves none, as with
    // length 2 and 2 decimals.
    return common::PadLeft(whole, std::max(length - decimals - 1, 1)) + QLatin1Char('.') +
           common::PadRight(fraction, decimals, QLatin1Char('0'));
}

// The name only decorates the window caption, so a closed table, a position past the end or a
// failed read gives an empty name instead of stopping the question.
QString definitionNameOf(data::TDMform &dm)
{
    if (!dm.TableOt.isOpen() || dm.TableOt->eof())
        return {};
    try {
        return data::detail::trimmedTextOf(*dm.TableOt.get(), "NAMEOT");
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace

QStringList ParamListItems(const QString &list)
{
    // Only one empty item is dropped from the end. "A;;B" keeps its empty middle item, because a
    // number parameter stores the item's index and the later items must not move up. An empty list
    // text splits into one empty item and so ends as no items.
    QStringList items = list.split(QLatin1Char(';'));
    if (!items.isEmpty() && items.last().isEmpty())
        items.removeLast();
    return items;
}

void SetParamVariable(lang::TVars &vars, const InfoParm &param)
{
    const QString type = LatinParamType(param.Type);
    if (type == QLatin1String("C")) {
        vars.SetVar(param.Name, lang::Value::fromQString(param.Init));
    } else if (type == QLatin1String("N")) {
        vars.SetVar(param.Name,
                    lang::Value::number(common::TextToNumber(common::NumericText(param.Init))));
    } else if (type == QLatin1String("D")) {
        // Set before the conversion, so that a throw leaves the empty date to be stored and the
        // variable never keeps its previous value.
        QDate date = common::EmptyDate();
        try {
            date = common::TextToDate(param.Init);
        } catch (const std::exception &) {
            // A value that is no date reads as the empty date.
        }
        vars.SetVar(param.Name, lang::Value::date(double(common::DayNumber(date))));
    }
}

// The count is clamped to the vector's size, so the loops here and in readBack can index params_
// without a further check.
TFormParms::TFormParms(std::vector<InfoParm> &params, int count, const QString &kindName,
                       const QString &definitionName, common::Messenger &messenger, QWidget *parent)
    : QDialog(parent), params_(params), count_(std::clamp(count, 0, int(params.size()))),
      messenger_(messenger), scroll_(new QScrollArea),
      ok_(new QPushButton(QStringLiteral("Установить"))),
      cancel_(new QPushButton(QStringLiteral("Отменить")))
{
    setObjectName(QStringLiteral("FormParms"));
    const QString kind = kindName == QLatin1String("ot") ? QStringLiteral("Параметры отчета")
                                                         : QStringLiteral("Параметры алгоритма");
    setWindowTitle(kind + QStringLiteral(" \"") + definitionName + QLatin1Char('"'));

    auto *rows = new QWidget;
    auto *form = new QFormLayout(rows);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->setLabelAlignment(Qt::AlignLeft);
    for (int i = 0; i < count_; ++i) {
        const InfoParm &p = params_[size_t(i)];
        // A blank message would leave the row without a label, so the parameter's name stands in.
        auto *label = new QLabel(p.Msg.trimmed().isEmpty() ? p.Name : p.Msg);
        label->setObjectName(QStringLiteral("Label%1").arg(i));
        QWidget *control = makeControl(i, p);
        label->setBuddy(control);
        form->addRow(label, control);
        controls_.push_back(control);
    }
    scroll_->setWidget(rows);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);

    // Enter moves to the next control; only Ctrl+Enter confirms.
    for (QPushButton *b : {ok_, cancel_}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    ok_->setObjectName(QStringLiteral("BitBtn1"));
    cancel_->setObjectName(QStringLiteral("BitBtn2"));
    connect(ok_, &QPushButton::clicked, this, &TFormParms::confirm);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scroll_, 1);
    layout->addLayout(buttons);

    // Wide enough for every row; then grown when shown until no scroll bar is left.
    resize(std::max(460, rows->sizeHint().width() + 40),
           count_ > 1 ? count_ * 30 + 40 + ok_->sizeHint().height() + 20 : 120);
}

// A list decides the control before the type does, so a number with a list becomes a combo box and
// not a masked edit. The object names carry the row index.
QWidget *TFormParms::makeControl(int i, const InfoParm &p)
{
    if (!p.List.isEmpty()) {
        auto *combo = new QComboBox;
        combo->setObjectName(QStringLiteral("Combo%1").arg(i));
        const QStringList items = ParamListItems(p.List);
        combo->addItems(items);
        qsizetype longest = 0;
        for (const QString &item : items)
            longest = std::max(longest, item.size());
        // Room for the longest item plus two characters, measured in the combo's own font, but at
        // least kComboMinWidth.
        combo->setMinimumWidth(std::max(charWidth(*combo) * int(longest + 2), kComboMinWidth));
        if (isType(p, "N")) {
            combo->setEditable(false);
            // Init holds an index here, kept within the list: with three items "7" selects index 2
            // and "-1" selects index 0.
            combo->setCurrentIndex(
                std::min(int(std::max<qint64>(common::TextToInt(p.Init), 0)), combo->count() - 1));
        } else {
            combo->setEditable(true);
            // Typed text is the value itself and must not become a new item of the list when Enter
            // is pressed.
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->setEditText(p.Init);
        }
        return combo;
    }
    if (isType(p, "D")) {
        auto *date = new gui::DateEdit;
        date->setObjectName(QStringLiteral("Date%1").arg(i));
        // A blank date opens on today's date instead of an empty field.
        if (p.Init.trimmed().isEmpty() || common::IsBlankDateText(p.Init))
            date->setDate(QDate::currentDate());
        else
            date->setText(p.Init);
        date->checkOnLeave(messenger_);
        return date;
    }
    auto *edit = new gui::MaskedEdit;
    edit->setObjectName(QStringLiteral("Edit%1").arg(i));
    if (isType(p, "C") && p.Len > 10)
        edit->setMinimumWidth(std::min(p.Len, kMaxTextChars) * charWidth(*edit));
    if (isType(p, "N")) {
        // An empty mask falls through to the plain edit below, which shows Init unchanged.
        const QString mask = common::FieldEditMask(QStringLiteral("N"), p.Len, p.Dec, {});
        if (!mask.isEmpty()) {
            // Only the mask proper is kept; the part after the semicolon tells Qt which character
            // shows an unfilled place, here a space, matching the padding of maskedNumberText. The
            // mask goes in before the text, which is then fitted to it.
            edit->setInputMask(mask.section(QLatin1Char(';'), 0, 0) + QStringLiteral("; "));
            edit->setText(maskedNumberText(p.Init, p.Len, p.Dec));
            return edit;
        }
    }
    edit->setText(p.Init);
    return edit;
}

// Ctrl+Enter can arrive while the focus is still in a date field, before its check on leaving has
// run, so the dates are checked again here.
void TFormParms::confirm()
{
    // A date that is no date keeps the dialog open with the focus on it.
    for (QWidget *c : controls_)
        if (auto *date = qobject_cast<gui::DateEdit *>(c)) {
            if (!gui::CheckDateEdit(messenger_, *date)) {
                date->setFocus();
                return;
            }
        }
    accept();
}

// Needs the controls as the constructor left them, one for each index below count_. A number with
// a list goes back as the item's index, the same form makeControl reads.
void TFormParms::readBack()
{
    for (int i = 0; i < count_; ++i) {
        InfoParm &p = params_[size_t(i)];
        QWidget *c = controls_[size_t(i)];
        if (auto *combo = qobject_cast<QComboBox *>(c)) {
            if (isType(p, "N"))
                p.Init = QString::number(combo->currentIndex());
            else if (isType(p, "C"))
                p.Init = combo->currentText();
        } else if (auto *edit = qobject_cast<QLineEdit *>(c)) {
            p.Init = edit->text();
        }
        // Comes after Init is updated, since the variable is set from Init; without a current
        // store only Init changes.
        if (lang::CurrentVars)
            SetParamVariable(*lang::CurrentVars, p);
    }
}

bool TFormParms::Execute()
{
    const bool confirmed = exec() == QDialog::Accepted;
    // Runs after a cancel too, so a caller that wants the old values back must keep its own copy
    // of Init.
    readBack();
    return confirmed;
}

bool TFormParms::Execute(std::vector<InfoParm> &params, const QString &kindName, int count,
                         data::TDMform &dm, QWidget *parent)
{
    TFormParms dialog(params, count, kindName, definitionNameOf(dm), dm.messenger(), parent);
    return dialog.Execute();
}

// Receives the keys the focused control leaves unhandled. Enter is consumed here and does not
// reach QDialog, whose own handling looks for a default button to press.
void TFormParms::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // The keypad's Enter carries a keypad modifier as well, so Ctrl is tested as a bit and not
        // by equality.
        if (event->modifiers() & Qt::ControlModifier)
            confirm();
        else
            focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event); // Esc rejects
}

void TFormParms::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Growing happens on the first show only; a later show keeps the size the user has given the
    // window.
    if (!grown_) {
        grown_ = true;
        // Once the rows are laid out: only then do the scroll bars show what is missing.
        QTimer::singleShot(0, this, [this] { gui::GrowFormToFit(this, scroll_); });
    }
}

} // namespace reports
