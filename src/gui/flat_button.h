// The flat push button of the callouts: a plain face in the dialog's colour, a thin border with
// rounded or square corners, and a focus mark on the default or focused button.
#pragma once

#include <QColor>
#include <QPushButton>

namespace gui {

class FlatButton : public QPushButton
{
    Q_OBJECT
public:
    enum class Shape
    {
        Rect,
        RoundRect
    };

    explicit FlatButton(const QString &caption, QWidget *parent = nullptr);

    QColor color() const { return color_; }
    void setColor(const QColor &c);
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor &c);
    QColor downColor() const { return downColor_; }
    void setDownColor(const QColor &c);
    QColor focusRectColor() const { return focusRectColor_; }
    void setFocusRectColor(const QColor &c);
    Shape shape() const { return shape_; }
    void setShape(Shape s);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    template <typename T> void assign(T &field, const T &value)
    {
        // Repaint only on a change: callers set the colours every time a dialog is built.
        if (field == value)
            return;
        field = value;
        update();
    }

    QColor color_;
    QColor borderColor_;
    QColor downColor_;
    QColor focusRectColor_;
    Shape shape_ = Shape::Rect;
};

} // namespace gui
