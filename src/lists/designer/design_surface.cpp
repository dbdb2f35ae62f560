#include "lists/designer/design_surface.h"

#include "common/codepage_text.h"
#include "gui/stored_look.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>

namespace lists {
namespace {

constexpr int kGridStep = 8;
constexpr int kGrip = 6;
const QColor kOlive(128, 128, 0);

// The design form and its pages: the dot grid the elements are laid out on.
class DotGrid : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // Only the part asked for is painted, a tile of one dot at a time: a design form may be
    // thousands of pixels wide, and the window shows a small part of it.
    void paintEvent(QPaintEvent *event) override
    {
        QPixmap tile(kGridStep, kGridStep);
        tile.fill(palette().color(QPalette::Button));
        {
            QPainter dot(&tile);
            dot.setPen(palette().color(QPalette::WindowText));
            dot.drawPoint(0, 0);
        }
        QPainter p(this);
        p.fillRect(event->rect(), QBrush(tile));
    }
};

// The widgets a design control is made of let the mouse through to it.
void letMouseThrough(QWidget *control)
{
    for (QWidget *inner : control->findChildren<QWidget *>())
        if (!inner->property(kDesignElement).toBool())
            inner->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void applyLook(QWidget *w, const DesignControl &c)
{
    w->setFont(
        gui::StoredFont(c.font.name, c.font.size, c.font.bold, c.font.italic, c.font.underline));
    QPalette pal = w->palette();
    const QColor text = gui::StoredColor(c.font.color).color(pal);
    pal.setColor(QPalette::WindowText, text);
    pal.setColor(QPalette::ButtonText, text);
    pal.setColor(QPalette::Text, text);
    if (c.background != kReferenceBackground) {
        pal.setColor(QPalette::Window, gui::StoredColor(c.background).color(pal));
        w->setAutoFillBackground(true);
    }
    w->setPalette(pal);
}

QWidget *fieldEdit(const DesignControl &c, QWidget *parent)
{
    auto *w = new QWidget(parent);
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    auto *edit = new QLineEdit(c.caption.isEmpty() ? c.name : c.caption, w);
    edit->setReadOnly(true);
    h->addWidget(edit);
    if (c.editor != EditorKind::NoButton) {
        auto *b = new QToolButton(w);
        b->setFixedWidth(17);
        if (c.editor == EditorKind::DropDown)
            b->setArrowType(Qt::DownArrow);
        else
            b->setText(c.editor == EditorKind::Search ? QStringLiteral("...")
                                                      : QStringLiteral("@"));
        h->addWidget(b);
    }
    return w;
}

QWidget *grid(const DesignControl &c, const TObjInfo &r, QWidget *parent)
{
    auto *t = new QTableWidget(1, int(c.columnWidths.size()), parent);
    t->verticalHeader()->hide();
    const QStringList titles = r.Items.split(QLatin1Char(','));
    for (int k = 0; k < t->columnCount(); ++k) {
        t->setHorizontalHeaderItem(k, new QTableWidgetItem(k < titles.size() ? titles[k] : ""));
        t->setColumnWidth(k, c.columnWidths[size_t(k)]);
    }
    return t;
}

} // namespace

DesignSurface::DesignSurface(FormDesigner &designer, QWidget *parent)
    : QWidget(parent), designer_(designer)
{
    setObjectName(QStringLiteral("Panel1001"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(pal);
    handles_ = new SelectionHandles(designer_, *this);
    connect(handles_, &SelectionHandles::propertiesRequested, this,
            &DesignSurface::propertiesRequested);
    connect(handles_, &SelectionHandles::changed, this, [this] {
        syncGeometry();
        emit selectionChanged();
    });
}

QWidget *DesignSurface::element(const QString &name) const
{
    const auto it = widgets_.find(common::AnsiUpperCase(name));
    return it == widgets_.end() ? nullptr : it->second.data();
}

void DesignSurface::watch(QWidget *w, const QString &name)
{
    w->setObjectName(name);
    w->setProperty(kDesignElement, true);
    w->installEventFilter(this);
    widgets_[name] = w;
}

QWidget *DesignSurface::makeControl(const DesignControl &c, QWidget *parent)
{
    const TObjInfo &r = designer_.model().records[c.record];
    QWidget *w = nullptr;
    switch (c.kind) {
    case ControlKind::Panel:
        w = new QGroupBox(c.caption, parent);
        break;
    case ControlKind::Label: {
        auto *l = new QLabel(c.caption, parent);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        w = l;
        break;
    }
    case ControlKind::Bevel: {
        auto *f = new QFrame(parent);
        f->setFrameShape(QFrame::Box);
        f->setFrameShadow(QFrame::Sunken);
        w = f;
        break;
    }
    case ControlKind::Image: {
        auto *l = new QLabel(parent);
        const QString file = QDir(imageFolder_).filePath(QStringLiteral("Image.jpg"));
        if (!imageFolder_.isEmpty() && QFile::exists(file)) {
            l->setPixmap(QPixmap(file));
            l->setScaledContents(true);
        }
        w = l;
        break;
    }
    case ControlKind::RichView:
        w = new QTextEdit(parent);
        break;
    case ControlKind::Button:
        w = new QPushButton(c.caption, parent);
        break;
    case ControlKind::FieldEdit:
        w = fieldEdit(c, parent);
        break;
    case ControlKind::CheckBox:
        w = new QCheckBox(c.caption, parent);
        break;
    case ControlKind::Grid:
        w = grid(c, r, parent);
        break;
    }
    w->setFocusPolicy(Qt::NoFocus);
    applyLook(w, c);
    letMouseThrough(w);
    watch(w, c.name);
    w->setGeometry(c.left, c.top, c.width, c.height);
    return w;
}

void DesignSurface::rebuild()
{
    building_ = true;
    widgets_.clear();
    // The click that asked for the rebuild may still be on its way through the old widgets.
    if (form_) {
        form_->hide();
        form_->deleteLater();
    }
    const DesignModel &m = designer_.model();
    form_ = new DotGrid(this);
    form_->setObjectName(QStringLiteral("PanelMain"));
    form_->setFont(gui::StoredFont(m.form.font.name, m.form.font.size));
    form_->installEventFilter(this);
    tabs_ = new QTabWidget(form_);
    tabs_->setObjectName(QStringLiteral("PageControlMain"));
    tabs_->setFocusPolicy(Qt::NoFocus);
    for (const DesignPage &p : m.pages) {
        auto *page = new DotGrid;
        watch(page, p.name);
        tabs_->addTab(page, p.caption);
    }
    for (const DesignControl &c : m.controls) {
        QWidget *parent = c.kind == ControlKind::Button ? form_ : element(c.container);
        if (parent)
            makeControl(c, parent)->show();
    }
    for (const DesignControl &c : m.controls)
        if (c.kind == ControlKind::Button)
            if (QWidget *w = element(c.name))
                w->raise();
    if (designer_.activePage() >= 0)
        tabs_->setCurrentIndex(designer_.activePage());
    connect(tabs_, &QTabWidget::currentChanged, this, &DesignSurface::pageChanged);
    form_->show();
    building_ = false;
    syncGeometry();
    showArmedCursor();
}

void DesignSurface::syncGeometry()
{
    const DesignModel &m = designer_.model();
    if (!form_)
        return;
    form_->setGeometry(m.form.left, m.form.top, m.form.width, m.form.height);
    tabs_->setGeometry(form_->rect());
    for (const DesignControl &c : m.controls)
        if (QWidget *w = element(c.name))
            w->setGeometry(c.left, c.top, c.width, c.height);
    setMinimumSize(m.form.left + m.form.width + 16, m.form.top + m.form.height + 16);
    handles_->raise();
    handles_->setGeometry(rect());
    handles_->follow();
}

void DesignSurface::showArmedCursor()
{
    const bool armed = designer_.tool() != InsertTool::None || designer_.armedField() != 0;
    const Qt::CursorShape shape = designer_.tool() != InsertTool::None ? Qt::DragCopyCursor
                                  : armed                              ? Qt::SizeAllCursor
                                                                       : Qt::ArrowCursor;
    for (const DesignPage &p : designer_.model().pages)
        if (QWidget *w = element(p.name))
            w->setCursor(shape);
    for (const DesignControl &c : designer_.model().controls)
        if (c.kind == ControlKind::Panel)
            if (QWidget *w = element(c.name))
                w->setCursor(shape);
}

void DesignSurface::pageChanged(int index)
{
    if (building_)
        return;
    designer_.setActivePage(index);
    syncGeometry(); // the handles of a control on a page no longer shown go out of sight
}

void DesignSurface::mousePressEvent(QMouseEvent *event)
{
    // The grey area: everything armed or selected goes.
    designer_.CancelAll();
    syncGeometry();
    showArmedCursor();
    emit cancelled();
    emit selectionChanged();
    event->accept();
}

void DesignSurface::containerPressed(const QString &name, QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const bool placed = designer_.MouseDown(name, at.x(), at.y(), this);
    if (placed) {
        rebuild();
        emit surfaceChanged();
    } else {
        showArmedCursor();
    }
}

void DesignSurface::elementPressed(QWidget *w, const QString &name, QMouseEvent *event)
{
    designer_.shift = event->modifiers().testFlag(Qt::ShiftModifier);
    const DesignControl *c = name.isEmpty() ? nullptr : designer_.model().control(name);
    const bool panel = c && c->kind == ControlKind::Panel;
    const bool armed = designer_.tool() != InsertTool::None || designer_.armedField() != 0;
    if (w == form_ || panel) {
        // The design form and panels take what is armed; else the click selects them.
        if (armed) {
            containerPressed(name, event);
            return;
        }
        designer_.Detach();
    }
    designer_.SelectControl(name);
    syncGeometry();
    handles_->setFocus();
    designer_.BeginDrag();
    dragging_ = true;
    dragOrigin_ = event->globalPosition().toPoint();
    emit selectionChanged();
}

bool DesignSurface::eventFilter(QObject *watched, QEvent *event)
{
    auto *w = qobject_cast<QWidget *>(watched);
    const QEvent::Type type = event->type();
    if (!w || (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
               type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick))
        return QWidget::eventFilter(watched, event);
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QString name = w == form_ ? QString() : w->objectName();
    const bool page = std::any_of(designer_.model().pages.begin(), designer_.model().pages.end(),
                                  [&](const DesignPage &p) { return p.name == name; });
    switch (type) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton)
            return true;
        if (page) {
            designer_.Detach();
            containerPressed(name, mouse);
            syncGeometry();
            emit selectionChanged();
        } else {
            elementPressed(w, name, mouse);
        }
        return true;
    case QEvent::MouseMove:
        if (dragging_ && (mouse->buttons() & Qt::LeftButton)) {
            const QPoint d = mouse->globalPosition().toPoint() - dragOrigin_;
            designer_.DragTo(Grip::Move, d.x(), d.y());
            syncGeometry();
        }
        return true;
    case QEvent::MouseButtonRelease:
        dragging_ = false;
        return true;
    case QEvent::MouseButtonDblClick:
        if (!page)
            emit propertiesRequested();
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- handles ----

SelectionHandles::SelectionHandles(FormDesigner &designer, DesignSurface &surface)
    : QWidget(&surface), designer_(designer), surface_(surface)
{
    setObjectName(QStringLiteral("StretchHandle1"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(Qt::SizeAllCursor);
}

QRect SelectionHandles::rectOnSurface(const QString &name) const
{
    if (name.isEmpty())
        return designer_.geometryOf({});
    QWidget *w = surface_.element(name);
    if (!w || !w->isVisibleTo(&surface_))
        return {};
    return QRect(w->mapTo(&surface_, QPoint(0, 0)), w->size());
}

std::vector<QRect> SelectionHandles::rects() const
{
    std::vector<QRect> out;
    if (designer_.formSelected())
        out.push_back(rectOnSurface({}));
    for (const QString &name : designer_.selection())
        if (const QRect r = rectOnSurface(name); r.isValid())
            out.push_back(r);
    return out;
}

std::vector<std::pair<QRect, Grip>> SelectionHandles::grips() const
{
    std::vector<std::pair<QRect, Grip>> out;
    for (const QRect &r : rects()) {
        const int l = r.left() - kGrip, t = r.top() - kGrip;
        const int cx = r.center().x() - kGrip / 2, cy = r.center().y() - kGrip / 2;
        const int rt = r.left() + r.width(), b = r.top() + r.height();
        const std::pair<QPoint, Grip> at[] = {
            {{l, t}, Grip::TopLeft},    {{cx, t}, Grip::Top},         {{rt, t}, Grip::TopRight},
            {{rt, cy}, Grip::Right},    {{rt, b}, Grip::BottomRight}, {{cx, b}, Grip::Bottom},
            {{l, b}, Grip::BottomLeft}, {{l, cy}, Grip::Left},
        };
        for (const auto &[p, g] : at)
            out.push_back({QRect(p, QSize(kGrip, kGrip)), g});
    }
    return out;
}

QRegion SelectionHandles::moveArea() const
{
    QRegion area;
    for (const QString &name : designer_.selection())
        if (const QRect r = rectOnSurface(name); r.isValid())
            area += r;
    // The design form moves by its edge: a click inside it is for its pages and elements.
    if (designer_.formSelected()) {
        const QRect form = rectOnSurface({});
        area += QRegion(form) - QRegion(form.adjusted(kGrip, kGrip, -kGrip, -kGrip));
    }
    return area;
}

std::optional<Grip> SelectionHandles::gripAt(QPoint p) const
{
    for (const auto &[r, g] : grips())
        if (r.contains(p))
            return g;
    if (moveArea().contains(p))
        return Grip::Move;
    return std::nullopt;
}

void SelectionHandles::follow()
{
    QRegion region = moveArea();
    for (const auto &[r, g] : grips())
        region += r;
    if (region.isEmpty()) {
        hide();
        return;
    }
    setMask(region);
    show();
    raise();
    update();
}

void SelectionHandles::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(QPen(kOlive, 1, Qt::DotLine));
    for (const QRect &r : rects())
        p.drawRect(r.adjusted(0, 0, -1, -1));
    for (const auto &[r, g] : grips())
        p.fillRect(r, kOlive);
}

void SelectionHandles::mousePressEvent(QMouseEvent *event)
{
    setFocus();
    drag_ = gripAt(event->position().toPoint());
    origin_ = event->globalPosition().toPoint();
    if (drag_)
        designer_.BeginDrag();
}

void SelectionHandles::mouseMoveEvent(QMouseEvent *event)
{
    if (!drag_ || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint d = event->globalPosition().toPoint() - origin_;
    designer_.DragTo(*drag_, d.x(), d.y());
    emit changed();
}

void SelectionHandles::mouseReleaseEvent(QMouseEvent *)
{
    drag_.reset();
}

void SelectionHandles::mouseDoubleClickEvent(QMouseEvent *)
{
    emit propertiesRequested();
}

void SelectionHandles::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete) {
        deleteCommand();
        return;
    }
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        QWidget::keyPressEvent(event);
        return;
    }
    designer_.KeyOnHandles(event->key());
    emit changed();
}

void SelectionHandles::deleteCommand()
{
    designer_.DeleteSelection(this);
    surface_.rebuild();
    emit surface_.surfaceChanged();
    emit surface_.selectionChanged();
}

void SelectionHandles::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PopupMenuRec"));
    menu.addAction(QStringLiteral("Свойства"), this, &SelectionHandles::propertiesRequested);
    menu.addAction(QStringLiteral("Удалить"), this, &SelectionHandles::deleteCommand);
    menu.exec(event->globalPos());
}

} // namespace lists
