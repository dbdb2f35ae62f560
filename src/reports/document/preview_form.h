// The print preview ("Предосмотр"): the pages of a document window's document as they will be
// printed, with zoom, paging and "Печать", which runs the document window's own print routine.
// The preview holds its document window by a guarded pointer: once that window has closed,
// "Печать" is disabled.
#pragma once

#include "gui/child_window.h"

#include <QPointer>

#include <memory>

class QAction;
class QComboBox;
class QLabel;

namespace gui {
class WindowHost;
}
namespace richtext {
class PageLayout;
class PreviewWidget;
} // namespace richtext

namespace reports {

class TPrintForm;

class TPreviewForm : public gui::ChildWindow
{
    Q_OBJECT
public:
    explicit TPreviewForm(gui::WindowHost &host);
    ~TPreviewForm() override;

    // Shows the pages (at least one), registers the tab and goes to the first page.
    void Execute(TPrintForm *document, std::shared_ptr<const richtext::PageLayout> pages);

    richtext::PreviewWidget &view() { return *view_; }
    QComboBox &zoomBox() { return *zoomBox_; }
    // What the zoom box asks: a percentage 10..500 or a fit mode; anything else is refused with
    // a message and the zoom stays.
    void applyZoomText(const QString &text);
    QString pageText() const;
    bool canPrint() const;
    bool print();

    QAction *firstAction() const { return first_; }
    QAction *previousAction() const { return previous_; }
    QAction *nextAction() const { return next_; }
    QAction *lastAction() const { return last_; }

private:
    void pageChanged();
    void zoomChanged(int percent);

    gui::WindowHost &host_;
    richtext::PreviewWidget *view_;
    QComboBox *zoomBox_ = nullptr;
    QLabel *pageLabel_ = nullptr;
    QAction *print_ = nullptr;
    QAction *first_ = nullptr, *previous_ = nullptr, *next_ = nullptr, *last_ = nullptr;
    QPointer<TPrintForm> document_;
};

} // namespace reports
