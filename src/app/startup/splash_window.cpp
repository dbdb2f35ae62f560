#include "app/startup/splash_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTime>
#include <QTimer>

namespace app {

namespace {

QLabel *makeLabel(const QString &objectName, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

SplashWindow::SplashWindow(QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog),
      label1_(makeLabel(QStringLiteral("Label1"), QColor(0xC0, 0xC0, 0xC0), this)),
      label2_(makeLabel(QStringLiteral("Label2"), QColor(0x80, 0x00, 0x80), this)),
      version_(makeLabel(QStringLiteral("LabelVersion"), Qt::white, this)), timer_(new QTimer(this))
{
    setObjectName(QStringLiteral("FormPict"));
    setFixedSize(470, 352);
    setAttribute(Qt::WA_TranslucentBackground);
    version_->setText(QStringLiteral("версия"));
    version_->setGeometry(250, 20, 190, 20);
    version_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label1_->setGeometry(30, 300, 300, 20);
    label2_->hide();
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &SplashWindow::tick);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void SplashWindow::setVersion(const QString &version)
{
    version_->setText(QStringLiteral("версия ") + version);
}

data::StartupResult SplashWindow::Execute(const Checks &checks)
{
    checks_ = checks;
    result_ = {};
    // The checks start once the window has been painted, so the user sees what runs.
    QTimer::singleShot(0, this, &SplashWindow::runChecks);
    timer_->start();
    exec();
    timer_->stop();
    return result_;
}

void SplashWindow::runChecks()
{
    if (checksStarted_)
        return;
    checksStarted_ = true;
    elapsed_.start();
    if (checks_)
        result_ = checks_(this);
    // What the checks found has been said in messages; the card never calls a failure success.
    label1_->setText(result_.verdict ? QStringLiteral("Проверка успешно завершена...")
                                     : QStringLiteral("Запуск прерван"));
    label1_->adjustSize();
    label2_->move(label1_->x() + label1_->width() + 10, label1_->y());
    checksDone_ = true;
    // A refused start closes at once; the messages have been seen.
    if (!result_.verdict)
        reject();
    else if (closeAfterMs_ <= 0)
        accept();
}

void SplashWindow::tick()
{
    if (!checksDone_)
        return;
    if (!result_.verdict) {
        reject();
        return;
    }
    label2_->setText(
        QTime(0, 0).addMSecs(int(elapsed_.elapsed())).toString(QStringLiteral("hh:mm:ss")));
    label2_->adjustSize();
    label2_->show();
    if (elapsed_.elapsed() > closeAfterMs_)
        accept();
}

void SplashWindow::ShowLabel(const QString &text)
{
    if (!text.isEmpty()) {
        label1_->setText(text);
        label1_->adjustSize();
    }
    // The checks run on this thread: let the label repaint between them.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void SplashWindow::PlaySound(const QString &file)
{
    if (play_)
        play_(file);
}

void SplashWindow::paintEvent(QPaintEvent *)
{
    // A rounded card with a gradient stands for the picture.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 28, 28);
    QLinearGradient fill(0, 0, 0, height());
    fill.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
    fill.setColorAt(1, QColor(0x0b, 0x22, 0x45));
    p.fillPath(shape, fill);
    p.setPen(QPen(QColor(0xAE, 0xD7, 0xFF), 2));
    p.drawPath(shape);
    QFont title = font();
    title.setPointSize(30);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 110, width(), 60), Qt::AlignCenter, QStringLiteral("Мардиан"));
    QFont sub = font();
    sub.setPointSize(12);
    p.setFont(sub);
    p.setPen(QColor(0xAE, 0xD7, 0xFF));
    p.drawText(QRect(0, 170, width(), 30), Qt::AlignCenter,
               QStringLiteral("Расчет заработной платы и кадры"));
}

void SplashWindow::keyPressEvent(QKeyEvent *event)
{
    if (checksDone_) {
        result_.verdict ? accept() : reject();
        return;
    }
    event->ignore(); // Esc must not close the window while the checks run
}

void SplashWindow::mousePressEvent(QMouseEvent *)
{
    if (checksDone_)
        result_.verdict ? accept() : reject();
}

} // namespace app
