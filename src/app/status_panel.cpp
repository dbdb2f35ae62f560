#include "app/status_panel.h"

#include "app/lock_keys.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QTimer>

namespace app {

namespace {

constexpr int kPanelHeight = 21;
constexpr int kImageSize = 16;

} // namespace

StatusPanel::StatusPanel(QWidget *parent) : QWidget(parent), keysTimer_(new QTimer(this))
{
    setObjectName(QStringLiteral("PanelStat"));
    setFixedHeight(kPanelHeight);
    org_ = makeLabel("LabelNameOrg", "Название организации");
    bevel1_ = makeBevel("Bevel1");
    imageDate_ = makeImage("ImageDate", QStyle::SP_FileDialogDetailedView);
    date_ = makeLabel("LabelDate", "Расчетный месяц");
    bevel2_ = makeBevel("Bevel2");
    imageComputer_ = makeImage("ImageComputer", QStyle::SP_ComputerIcon);
    computer_ = makeLabel("LabelComputer", "Имя компьютера");
    bevel3_ = makeBevel("Bevel3");
    imageUser_ = makeImage("ImageUser", QStyle::SP_DirHomeIcon);
    user_ = makeLabel("LabelUser", "Активный пользователь");
    for (auto [label, name] : {std::pair{&caps_, "KeyStatusCaps"}, std::pair{&num_, "KeyStatusNum"},
                               std::pair{&insert_, "KeyStatusInsert"}}) {
        *label = new QLabel(this);
        (*label)->setObjectName(QString::fromLatin1(name));
        (*label)->setFixedWidth(34);
        (*label)->setAlignment(Qt::AlignCenter);
        (*label)->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    }
    version_ = new QLabel(this);
    version_->setObjectName(QStringLiteral("RzVersionInfoStatus1"));

    connect(keysTimer_, &QTimer::timeout, this, &StatusPanel::refreshLockKeys);
    keysTimer_->start(400);
    refreshLockKeys();
}

QLabel *StatusPanel::makeLabel(const char *name, const char *hint)
{
    auto *l = new QLabel(this);
    l->setObjectName(QString::fromLatin1(name));
    l->setToolTip(QString::fromUtf8(hint));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(0x80, 0, 0)); // maroon
    l->setPalette(p);
    l->setCursor(Qt::PointingHandCursor);
    l->installEventFilter(this);
    return l;
}

QLabel *StatusPanel::makeImage(const char *name, int icon)
{
    auto *l = new QLabel(this);
    l->setObjectName(QString::fromLatin1(name));
    l->setPixmap(
        style()->standardIcon(QStyle::StandardPixmap(icon)).pixmap(kImageSize, kImageSize));
    l->setFixedSize(kImageSize, kImageSize);
    l->installEventFilter(this);
    return l;
}

QFrame *StatusPanel::makeBevel(const char *name)
{
    auto *b = new QFrame(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    return b;
}

QLabel *StatusPanel::label(const QString &name) const
{
    return findChild<QLabel *>(name);
}

void StatusPanel::setTexts(const StatusBarTexts &t)
{
    org_->setText(t.organisation);
    date_->setText(t.payMonth);
    computer_->setText(t.computer);
    user_->setText(t.user);
    version_->setText(t.version);
    layoutParts();
}

void StatusPanel::setPayMonth(const QString &text)
{
    date_->setText(text);
}

void StatusPanel::refreshLockKeys()
{
    const LockKeys keys = ReadLockKeys();
    caps_->setText(keys.known && keys.caps ? QStringLiteral("CAPS") : QString());
    num_->setText(keys.known && keys.num ? QStringLiteral("NUM") : QString());
    insert_->setText(InsertIndicatorText(ApplicationInsertKeyState().toggled()));
}

void StatusPanel::layoutParts()
{
    for (QLabel *l : {org_, date_, computer_, user_, version_})
        l->adjustSize();
    StatusBarWidths w;
    w.organisation = org_->width();
    w.date = date_->width();
    w.computer = computer_->width();
    w.user = user_->width();
    w.image = kImageSize;
    w.caps = caps_->width();
    w.num = num_->width();
    const StatusBarGeometry g = LayoutStatusBar(w);
    const int h = height();
    auto place = [h](QWidget *widget, int left) { widget->move(left, (h - widget->height()) / 2); };
    place(org_, 4);
    for (auto [bevel, left] :
         {std::pair{bevel1_, g.bevel1}, std::pair{bevel2_, g.bevel2}, std::pair{bevel3_, g.bevel3}})
        bevel->setGeometry(left, 1, 3, h - 2);
    place(imageDate_, g.imageDate);
    place(date_, g.labelDate);
    place(imageComputer_, g.imageComputer);
    place(computer_, g.labelComputer);
    place(imageUser_, g.imageUser);
    place(user_, g.labelUser);
    caps_->setFixedHeight(h - 2);
    num_->setFixedHeight(h - 2);
    insert_->setFixedHeight(h - 2);
    place(caps_, g.keyCaps);
    place(num_, g.keyNum);
    place(insert_, g.keyInsert);
    place(version_, width() - version_->width() - 6);
}

void StatusPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

bool StatusPanel::eventFilter(QObject *watched, QEvent *event)
{
    auto *label = qobject_cast<QLabel *>(watched);
    if (!label)
        return QWidget::eventFilter(watched, event);
    if ((event->type() == QEvent::Enter || event->type() == QEvent::Leave) &&
        label->cursor().shape() == Qt::PointingHandCursor && label->pixmap().isNull()) {
        QFont f = label->font();
        f.setUnderline(event->type() == QEvent::Enter);
        label->setFont(f);
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        if (label == date_ || label == imageDate_)
            emit payMonthClicked();
        else if (label == computer_ || label == imageComputer_)
            emit computerClicked();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace app
