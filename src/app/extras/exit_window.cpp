#include "app/extras/exit_window.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>

namespace app {

QRegion BitmapToRegion(const QImage &picture)
{
    QRegion region;
    if (picture.isNull())
        return region;
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb background = image.pixel(0, 0);
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        int x = 0;
        while (x < width) {
            while (x < width && row[x] == background)
                ++x;
            if (x == width)
                break;
            const int start = x;
            while (x < width && row[x] != background)
                ++x;
            region += QRect(start, y, x - start, 1);
        }
    }
    return region;
}

QImage ExitPicture()
{
    // A rounded plate with a tab on the left, on a magenta background that nothing inside uses.
    QImage image(409, 152, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);

    QPainterPath plate;
    plate.setFillRule(Qt::WindingFill); // the union of the plate and the tab, one outline
    plate.addRoundedRect(QRectF(6, 14, 396, 132), 28, 28);
    plate.addEllipse(QRectF(0, 0, 78, 78));
    QLinearGradient fill(0, 0, 0, 152);
    fill.setColorAt(0, QColor(255, 244, 214));
    fill.setColorAt(1, QColor(238, 205, 150));
    p.setPen(QPen(QColor(128, 0, 0), 3));
    p.setBrush(fill);
    p.drawPath(plate.simplified());

    // The sign in the round tab: a door with an arrow leading out.
    p.setPen(QPen(QColor(128, 0, 0), 3));
    p.setBrush(QColor(255, 255, 255));
    p.drawRect(22, 18, 26, 40);
    p.setBrush(QColor(128, 0, 0));
    const QPolygon arrow({QPoint(40, 34), QPoint(58, 34), QPoint(58, 27), QPoint(70, 38),
                          QPoint(58, 49), QPoint(58, 42), QPoint(40, 42)});
    p.drawPolygon(arrow);

    p.setPen(QColor(128, 0, 0));
    QFont title(QStringLiteral("Arial"), 13, QFont::Bold);
    p.setFont(title);
    p.drawText(QRect(88, 26, 300, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Мардиан"));
    QFont text(QStringLiteral("Arial"), 11);
    p.setFont(text);
    p.setPen(QColor(40, 20, 0));
    p.drawText(QRect(88, 52, 300, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Завершить работу с программой?"));
    return image;
}

FormClosePGM::FormClosePGM(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), picture_(ExitPicture()),
      yes_(new QPushButton(QStringLiteral("Да"), this)),
      no_(new QPushButton(QStringLiteral("Нет"), this))
{
    setObjectName(QStringLiteral("FormClosePGM"));
    setWindowTitle(QStringLiteral("Завершение работы"));
    setFixedSize(picture_.size());
    yes_->setGeometry(199, 88, 75, 25);
    no_->setGeometry(281, 88, 75, 25);
    no_->setDefault(true);
    connect(yes_, &QPushButton::clicked, this, &QDialog::accept);
    connect(no_, &QPushButton::clicked, this, &QDialog::reject);

    const QRegion shape = BitmapToRegion(picture_);
    if (!shape.isEmpty())
        setMask(shape);
}

bool FormClosePGM::Execute()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    return exec() == QDialog::Accepted;
}

void FormClosePGM::paintEvent(QPaintEvent *)
{
    QPainter(this).drawImage(0, 0, picture_);
}

void FormClosePGM::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QDialog::mousePressEvent(event);
    dragging_ = true;
    pressOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void FormClosePGM::mouseMoveEvent(QMouseEvent *event)
{
    if (dragging_)
        move(event->globalPosition().toPoint() - pressOffset_);
}

void FormClosePGM::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        dragging_ = false;
}

} // namespace app
