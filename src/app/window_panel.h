// The panel of tabs at the edge of the main window, one tab per open child window. A tab keeps
// the handle of its child window; the main window decides what picking or closing a tab does.
#pragma once

#include "app/window_panel_rules.h"

#include <QTabBar>
#include <QWidget>

namespace app {

// The tab control of the panel. It draws its tabs itself: the tab styles, coloured tabs and the
// bold current tab of the settings are not styles Qt knows, and side panels may keep their text
// horizontal.
class PanelTabBar : public QTabBar
{
    Q_OBJECT
public:
    explicit PanelTabBar(QWidget *parent = nullptr);

    void setPanelLayout(const PanelLayout &layout);
    const PanelLayout &panelLayout() const { return layout_; }
    void setTabStyle(TabStyle style);
    TabStyle tabStyle() const { return style_; }
    void setSoftCorners(bool on);
    void setColoredTabs(bool on);
    void setBoldCurrent(bool on);
    void setTabColor(const QColor &color);
    // Width of the tabs along a top or bottom panel (the tab-width rule sets it).
    void setTabWidth(int width);

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
    void paintEvent(QPaintEvent *event) override;
    void tabInserted(int index) override;
    void tabRemoved(int index) override;

private:
    bool sidePanel() const;
    QPainterPath tabOutline(const QRectF &rect, bool current) const;
    void showCloseButtonOnCurrentOnly();
    void placeSideCloseButton();

    PanelLayout layout_;
    TabStyle style_ = TabStyle::RoundCorners;
    bool softCorners_ = true;
    bool coloredTabs_ = true;
    bool boldCurrent_ = true;
    QColor tabColor_;
};

// Panel1: the frame that holds the tab control and takes the panel's colour.
class WindowPanel : public QWidget
{
    Q_OBJECT
public:
    explicit WindowPanel(QWidget *parent = nullptr);

    PanelTabBar *tabs() const { return tabs_; }

    // Tab operations by child-window handle (the tab's data).
    int addTab(int handle, const QString &caption);
    void removeTab(int handle);
    void setTabCaption(int handle, const QString &caption);
    void setCurrentHandle(int handle);
    int currentHandle() const;
    int indexOf(int handle) const;
    int count() const { return tabs_->count(); }

    void applyLayout(const PanelLayout &layout);
    void setPanelColor(const QColor &color);
    QColor panelColor() const;

signals:
    void tabPicked(int handle);
    void tabCloseRequested(int handle);
    void contextMenuWanted(const QPoint &globalPos);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    PanelTabBar *tabs_;
};

} // namespace app
