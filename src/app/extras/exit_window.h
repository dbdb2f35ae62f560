// The exit window: a borderless window shaped like its picture that asks whether to end the
// program. "Да" answers true, "Нет" false; the window can be dragged by any point of it.
#pragma once

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QRegion>

class QPushButton;

namespace app {

// The region of the picture's shape: every pixel whose colour differs from the top-left
// pixel's (the background), row by row in runs. A picture that is all background gives an empty
// region.
QRegion BitmapToRegion(const QImage &picture);

// The window's picture, 409 x 152, drawn on a one-colour background.
QImage ExitPicture();

class FormClosePGM : public QDialog
{
    Q_OBJECT
public:
    explicit FormClosePGM(QWidget *parent = nullptr);

    // Shows the window modally; true for "Да".
    bool Execute();

    QPushButton *yesButton() const { return yes_; }
    QPushButton *noButton() const { return no_; }
    const QImage &picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage picture_;
    QPushButton *yes_;
    QPushButton *no_;
    bool dragging_ = false;
    QPoint pressOffset_;
};

} // namespace app
