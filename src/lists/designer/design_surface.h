// The design surface: the grey area around the design form, the design form painting its dot
// grid and holding the page control whose pages are the description's pages, one lightweight
// design control per element, and the selection handles above them. It shows the designer's
// model (form_designer.h) and passes clicks, drags and keys to it; it keeps nothing of its own.
//
// Every design control carries the property "designElement" (the window's own controls do not);
// the widgets inside a design control let the mouse through to it, so that a click on an edit's
// text or a grid's header is a click on the element.
#pragma once

#include "lists/designer/form_designer.h"

#include <QPointer>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <map>
#include <optional>
#include <vector>

class QTabWidget;

namespace lists {

class SelectionHandles;

inline constexpr const char *kDesignElement = "designElement";

class DesignSurface : public QWidget
{
    Q_OBJECT
public:
    DesignSurface(FormDesigner &designer, QWidget *parent = nullptr);

    // The folder whose "Image.jpg" the pictures show.
    void setImageFolder(const QString &folder) { imageFolder_ = folder; }

    // Builds every widget again from the model.
    void rebuild();
    // Puts the widgets where the model has them and redraws the handles.
    void syncGeometry();
    // The cursor of pages and panels while a tool or a field is armed.
    void showArmedCursor();

    QWidget *designForm() const { return form_; }
    QTabWidget *pageControl() const { return tabs_; }
    SelectionHandles *handles() const { return handles_; }
    // The widget of an element or page by name (any case), nullptr when none.
    QWidget *element(const QString &name) const;

signals:
    // Something was placed, deleted or selected: the window refreshes what it shows of it.
    void surfaceChanged();
    void selectionChanged();
    void propertiesRequested();
    // The grey area was clicked: the tools go up.
    void cancelled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QWidget *makeControl(const DesignControl &c, QWidget *parent);
    void watch(QWidget *w, const QString &name);
    void elementPressed(QWidget *w, const QString &name, QMouseEvent *event);
    void containerPressed(const QString &name, QMouseEvent *event);
    void pageChanged(int index);

    FormDesigner &designer_;
    QString imageFolder_;
    QWidget *form_ = nullptr;
    QTabWidget *tabs_ = nullptr;
    SelectionHandles *handles_ = nullptr;
    std::map<QString, QPointer<QWidget>> widgets_;
    bool building_ = false;
    // A drag of the selection started on an element.
    bool dragging_ = false;
    QPoint dragOrigin_;
};

// The handles: eight olive grips around each selected control (or the design form), a frame
// around it; dragging inside moves the selection (the design form by its edge, so that a click
// inside it still reaches its pages), dragging a grip sizes it, the arrow keys move
// it by a pixel, Delete deletes it, a double click and the menu's "Свойства" open its properties.
class SelectionHandles : public QWidget
{
    Q_OBJECT
public:
    SelectionHandles(FormDesigner &designer, DesignSurface &surface);

    // Follows the selection: its rectangles on the surface, the grips, the mask that lets every
    // other click through.
    void follow();
    // The rectangle of a selected control on the surface.
    QRect rectOnSurface(const QString &name) const;
    // The grip at a point of the surface, Move inside a selected control, nullopt elsewhere.
    std::optional<Grip> gripAt(QPoint p) const;
    // The context menu's two commands, for the tests.
    void deleteCommand();

signals:
    void propertiesRequested();
    void changed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    std::vector<QRect> rects() const;
    // Where a press drags the selection: the selected controls, and the design form's edge.
    QRegion moveArea() const;
    std::vector<std::pair<QRect, Grip>> grips() const;

    FormDesigner &designer_;
    DesignSurface &surface_;
    std::optional<Grip> drag_;
    QPoint origin_;
};

} // namespace lists
