#include "payroll/seniority/staj_window.h"

#include "common/dates.h"
#include "common/messenger.h"
#include "common/paths.h"
#include "data/data_module.h"
#include "data/lookups.h"
#include "gui/date_edit.h"
#include "gui/window_host.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace payroll {

namespace {

const QString kFilter = QStringLiteral("Интервалы стажа (*.stj)");
const QString kFirstStart = QStringLiteral("01.01.2000");

class DialogChooser : public StajFileChooser
{
public:
    explicit DialogChooser(QWidget *parent) : parent_(parent) {}
    QString chooseSaveFile(const QString &folder, const QString &proposedName) override
    {
        QFileDialog dialog(parent_, QString(), folder, kFilter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("stj"));
        dialog.selectFile(proposedName);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? QFileInfo(dialog.selectedFiles().first()).absoluteFilePath()
                   : QString();
    }
    QString chooseOpenFile(const QString &folder) override
    {
        QFileDialog dialog(parent_, QString(), folder, kFilter);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QStringLiteral("stj"));
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().first()
                   : QString();
    }

private:
    QWidget *parent_;
};

// A link label keeps its caption in its accessible name; a disabled one shows it grey, as a
// rich-text link would keep its link colour.
void setLinkEnabled(QLabel *label, bool on)
{
    label->setEnabled(on);
    label->setText(on ? QStringLiteral("<a href=\"#\">%1</a>").arg(label->accessibleName())
                      : QStringLiteral("<span style=\"color:#808080\">%1</span>")
                            .arg(label->accessibleName()));
    label->setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QLabel *link(const char *caption, const char *name)
{
    auto *label = new QLabel;
    label->setObjectName(QString::fromLatin1(name));
    label->setAccessibleName(QString::fromUtf8(caption));
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // A click on a link leaves the focus where it is: "Удалить" acts on the list's selection
    // and is enabled only while the list has the focus.
    label->setFocusPolicy(Qt::NoFocus);
    setLinkEnabled(label, true);
    return label;
}

QString styled(const QString &text, const char *style)
{
    return QStringLiteral("<span style=\"%1\">%2</span>")
        .arg(QString::fromLatin1(style), text.toHtmlEscaped());
}

const char *const kError = "color:#ff0000; font-weight:bold";
const char *const kLength = "color:#800000; font-style:italic";
const char *const kFigure = "color:#000080; font-weight:bold";

} // namespace

StajWindow *StajWindow::Execute(gui::WindowHost &host)
{
    auto *window = new StajWindow(host);
    window->showInHost(host);
    return window;
}

StajWindow::StajWindow(gui::WindowHost &host)
    : gui::ChildWindow(QString::fromLatin1(kFormId)), host_(host),
      ownChooser_(std::make_unique<DialogChooser>(this)), chooser_(ownChooser_.get()),
      start_(new gui::DateEdit), end_(new gui::DateEdit), calculation_(new gui::DateEdit),
      add_(new QPushButton(QStringLiteral("Добавить"))), rv1_(new QLabel), list_(new QListWidget),
      rv2_(new QLabel), clearLink_(link("Очистить список интервалов", "RzURLLabel1")),
      loadLink_(link("Загрузить", "RzURLLabel2")), saveLink_(link("Сохранить", "RzURLLabel3")),
      deleteLink_(link("Удалить", "RzURLLabel4")),
      close_(new QPushButton(QStringLiteral("Закрыть"))),
      help_(new QPushButton(QStringLiteral("Справка")))
{
    setWindowTitle(QStringLiteral("Расчет трудового стажа"));
    setHelpTopic(QString::fromLatin1(kHelpTopic));
    start_->setObjectName(QStringLiteral("DateEdit1"));
    end_->setObjectName(QStringLiteral("DateEdit2"));
    calculation_->setObjectName(QStringLiteral("DateEditRas"));
    calculation_->setToolTip(QStringLiteral("Дата, на которую расчитывается стаж"));
    add_->setObjectName(QStringLiteral("BitBtnAdd"));
    rv1_->setObjectName(QStringLiteral("rv1"));
    list_->setObjectName(QStringLiteral("RxCheckListBox1"));
    rv2_->setObjectName(QStringLiteral("rv2"));
    rv2_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    rv2_->setMinimumWidth(260);
    close_->setObjectName(QStringLiteral("RzBitBtnClose"));
    help_->setObjectName(QStringLiteral("RzBitBtn2"));

    auto *dates = new QGridLayout;
    dates->addWidget(new QLabel(QStringLiteral("Дата приема ")), 0, 0);
    dates->addWidget(frameOf(start_, "RzBorder1"), 1, 0);
    dates->addWidget(new QLabel(QStringLiteral("Дата увольнения")), 0, 1);
    dates->addWidget(frameOf(end_, "RzBorder2"), 1, 1);
    dates->addWidget(add_, 1, 2);
    dates->addWidget(new QLabel(QStringLiteral("Расчетная дата")), 0, 4);
    dates->addWidget(frameOf(calculation_, "RzBorderRas"), 1, 4);
    dates->setColumnStretch(3, 1);

    auto *links = new QHBoxLayout;
    for (QLabel *l : {clearLink_, loadLink_, saveLink_, deleteLink_})
        links->addWidget(l);
    links->addStretch();

    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Интервалы работы:")));
    left->addWidget(list_, 1);
    left->addLayout(links);
    auto *body = new QHBoxLayout;
    body->addLayout(left, 3);
    body->addWidget(rv2_, 2);

    auto *notes = new QLabel(
        QStringLiteral("     В таблицу вводятся даты приема на работу и увольнения с нее на "
                       "основании трудовой книжки или иных\nподтверждающих стаж документов.\n"
                       "     Расчет производится в календарном порядке, учитывается, что каждые 30 "
                       "дней переводятся в полные\nмесяцы, а каждые 12 месяцев – в полные года."));
    notes->setWordWrap(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(help_);
    buttons->addStretch();
    buttons->addWidget(close_);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(dates);
    layout->addWidget(rv1_);
    layout->addLayout(body, 1);
    layout->addWidget(notes);
    layout->addLayout(buttons);

    // A change that leaves a date not valid keeps the user in its field until it is mended.
    for (gui::DateEdit *field : {start_, end_})
        connect(field, &QLineEdit::textChanged, this, [this, field] {
            CheckInterval();
            if (!common::IsDateText(field->text()))
                field->setFocus();
        });
    connect(calculation_, &QLineEdit::textChanged, this, &StajWindow::DateEditRasChange);
    calculation_->checkOnLeave(host_.messenger());
    connect(add_, &QPushButton::clicked, this, &StajWindow::BitBtnAddClick);
    connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (filling_)
            return;
        periods_.setTicked(list_->row(item), item->checkState() == Qt::Checked);
        ShowStajTotal();
    });
    connect(list_, &QListWidget::currentRowChanged, this, &StajWindow::updateLinks);
    connect(clearLink_, &QLabel::linkActivated, this, &StajWindow::RzURLLabel1Click);
    connect(loadLink_, &QLabel::linkActivated, this, &StajWindow::RzURLLabel2Click);
    connect(saveLink_, &QLabel::linkActivated, this, &StajWindow::RzURLLabel3Click);
    connect(deleteLink_, &QLabel::linkActivated, this, &StajWindow::RzURLLabel4Click);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    connect(help_, &QPushButton::clicked, this, [this] { host_.ShowHelp(); });
    list_->installEventFilter(this);

    // Opening: the calculation date is today, which moves the end to the day before.
    start_->setText(kFirstStart);
    end_->setDate(QDate::currentDate());
    calculation_->setDate(QDate::currentDate());
    CheckInterval();
    updateLinks();
}

StajWindow::~StajWindow() = default;

QFrame *StajWindow::frameOf(gui::DateEdit *field, const char *name)
{
    auto *frame = new QFrame;
    frame->setObjectName(QString::fromLatin1(name));
    auto *layout = new QHBoxLayout(frame);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(field);
    setFrame(field, true);
    return frame;
}

void StajWindow::setFrame(gui::DateEdit *field, bool valid)
{
    auto *frame = qobject_cast<QFrame *>(field->parentWidget());
    if (!frame)
        return;
    frame->setProperty("invalid", !valid);
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; }")
                             .arg(frame->objectName(), valid ? QStringLiteral("palette(button)")
                                                             : QStringLiteral("#ff0000")));
}

bool StajWindow::frameShowsInvalid(const gui::DateEdit *field) const
{
    const QWidget *frame = field->parentWidget();
    return frame && frame->property("invalid").toBool();
}

void StajWindow::CheckInterval()
{
    const IntervalCheck check = periods_.CheckInterval(start_->text(), end_->text());
    setFrame(start_, check.startValid);
    setFrame(end_, check.endValid);
    rv1_->setText(styled(check.text, check.canAdd() ? kLength : kError));
    add_->setEnabled(check.canAdd());
}

void StajWindow::DateEditRasChange()
{
    const bool valid = common::IsDateText(calculation_->text());
    setFrame(calculation_, valid);
    if (!valid)
        return;
    const QDate calculation = calculation_->date();
    if (end_->date().isValid() && end_->date() >= calculation)
        end_->setDate(calculation.addDays(-1));
}

void StajWindow::BitBtnAddClick()
{
    const QDate end = end_->date();
    if (!periods_.Add(start_->text(), end_->text()))
        return;
    fillList();
    ShowStajTotal();
    start_->setDate(end.addDays(1));
    end_->setDate(QDate::currentDate());
    updateLinks();
}

void StajWindow::fillList()
{
    filling_ = true;
    const int row = list_->currentRow();
    list_->clear();
    for (const StajInterval &p : periods_.periods()) {
        auto *item = new QListWidgetItem(IntervalText(p), list_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(p.ticked ? Qt::Checked : Qt::Unchecked);
    }
    if (list_->count() > 0)
        list_->setCurrentRow(std::clamp(row, 0, list_->count() - 1));
    filling_ = false;
}

void StajWindow::ShowStajTotal()
{
    const common::StajPeriod total = periods_.Total();
    const QString indent = QStringLiteral("&nbsp;").repeated(10);
    QString html = QStringLiteral("Всего интервалов: ") +
                   styled(QString::number(periods_.TickedCount()), kFigure) +
                   QStringLiteral("<br>Общий стаж работы: <br>") + indent +
                   styled(common::StajText(total), kFigure) +
                   QStringLiteral("<br><br>Дата для больничного:<br>") + indent;
    if (common::IsDateText(calculation_->text()))
        html += styled(common::DateToText(2, SickLeaveDate(total, calculation_->date())), kFigure);
    rv2_->setText(html);
}

void StajWindow::updateLinks()
{
    setLinkEnabled(saveLink_, !periods_.isEmpty());
    setLinkEnabled(deleteLink_,
                   list_->hasFocus() && !periods_.isEmpty() && list_->currentRow() >= 0);
}

void StajWindow::RzURLLabel1Click()
{
    periods_.Clear();
    fillList();
    start_->setText(kFirstStart);
    end_->setDate(QDate::currentDate());
    rv2_->clear();
    CheckInterval();
    updateLinks();
}

void StajWindow::RzURLLabel4Click()
{
    const int row = list_->currentRow();
    if (row < 0 || row >= periods_.count())
        return;
    periods_.Remove(row);
    fillList();
    ShowStajTotal();
    CheckInterval();
    updateLinks();
}

QString StajWindow::stajFolder() const
{
    const QString base = host_.baseFolder().isEmpty() && host_.dataModule()
                             ? host_.dataModule()->BaseFolder()
                             : host_.baseFolder();
    return common::PathUnder(base, QStringLiteral("STAJ"));
}

void StajWindow::RzURLLabel3Click()
{
    if (periods_.isEmpty())
        return;
    QString name;
    if (data::TDMform *dm = host_.dataModule())
        name = data::pFio(*dm, 0).trimmed();
    if (!name.isEmpty())
        name = StajFileName(name) + QStringLiteral(".stj");
    QString path = chooser_->chooseSaveFile(stajFolder(), name);
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".stj");
    periods_.SaveStajFile(path, calculation_->text(), host_.messenger(), saveLink_);
}

void StajWindow::RzURLLabel2Click()
{
    const QString path = chooser_->chooseOpenFile(stajFolder());
    if (path.isEmpty())
        return;
    QString date = calculation_->text();
    if (!periods_.LoadStajFile(path, date, host_.messenger(), loadLink_))
        return;
    fillList();
    calculation_->setText(date);
    ShowStajTotal();
    CheckInterval();
    updateLinks();
}

bool StajWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == list_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        updateLinks();
    if (watched == list_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        RzURLLabel4Click();
        return true;
    }
    return gui::ChildWindow::eventFilter(watched, event);
}

} // namespace payroll
