#include "reports/document/preview_form.h"

#include "common/messenger.h"
#include "gui/window_host.h"
#include "reports/document/print_form.h"
#include "richtext/preview_widget.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace reports {

TPreviewForm::TPreviewForm(gui::WindowHost &host)
    : gui::ChildWindow(QStringLiteral("PreviewForm")), host_(host),
      view_(new richtext::PreviewWidget(this))
{
    setWindowTitle(QStringLiteral("Предосмотр"));
    setHelpTopic(QStringLiteral("zarprint.htm"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    print_ = bar->addAction(QStringLiteral("Печать"), this, &TPreviewForm::print);

    zoomBox_ = new QComboBox(bar);
    zoomBox_->setEditable(true);
    zoomBox_->setInsertPolicy(QComboBox::NoInsert);
    zoomBox_->setMaxVisibleItems(20);
    zoomBox_->addItems({QStringLiteral("200%"), QStringLiteral("150%"), QStringLiteral("100%"),
                        QStringLiteral("75%"), QStringLiteral("50%"), QStringLiteral("25%"),
                        QStringLiteral("10%"), richtext::kZoomPageWidth, richtext::kZoomFullPage});
    zoomBox_->setMinimumContentsLength(18);
    bar->addWidget(zoomBox_);
    connect(zoomBox_, &QComboBox::textActivated, this, &TPreviewForm::applyZoomText);
    connect(zoomBox_->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { applyZoomText(zoomBox_->currentText()); });

    bar->addAction(QStringLiteral("+"), view_, &richtext::PreviewWidget::zoomIn)
        ->setToolTip(QStringLiteral("Увеличить"));
    bar->addAction(QStringLiteral("−"), view_, &richtext::PreviewWidget::zoomOut)
        ->setToolTip(QStringLiteral("Уменьшить"));
    bar->addSeparator();
    bar->addWidget(new QLabel(QStringLiteral(" Страница: "), bar));
    pageLabel_ = new QLabel(bar);
    pageLabel_->setMinimumWidth(70);
    bar->addWidget(pageLabel_);
    first_ = bar->addAction(QStringLiteral("|<"), view_, &richtext::PreviewWidget::firstPage);
    previous_ = bar->addAction(QStringLiteral("<"), view_, &richtext::PreviewWidget::previousPage);
    next_ = bar->addAction(QStringLiteral(">"), view_, &richtext::PreviewWidget::nextPage);
    last_ = bar->addAction(QStringLiteral(">|"), view_, &richtext::PreviewWidget::lastPage);
    first_->setToolTip(QStringLiteral("Первая страница"));
    previous_->setToolTip(QStringLiteral("Предыдущая страница"));
    next_->setToolTip(QStringLiteral("Следующая страница"));
    last_->setToolTip(QStringLiteral("Последняя страница"));
    bar->addSeparator();
    bar->addAction(QStringLiteral("По ширине"), view_, &richtext::PreviewWidget::fitPageWidth)
        ->setToolTip(richtext::kZoomPageWidth);
    bar->addAction(QStringLiteral("Страница целиком"), view_, &richtext::PreviewWidget::fitFullPage)
        ->setToolTip(richtext::kZoomFullPage);
    bar->addSeparator();
    bar->addAction(QStringLiteral("Закрыть"), this, &QWidget::close);
    layout->addWidget(bar);
    layout->addWidget(view_, 1);

    connect(view_, &richtext::PreviewWidget::pageChanged, this, &TPreviewForm::pageChanged);
    connect(view_, &richtext::PreviewWidget::zoomChanged, this, &TPreviewForm::zoomChanged);
    resize(800, 700);
    zoomChanged(view_->zoomPercent());
}

TPreviewForm::~TPreviewForm() = default;

void TPreviewForm::Execute(TPrintForm *document, std::shared_ptr<const richtext::PageLayout> pages)
{
    document_ = document;
    if (document) {
        setWindowTitle(QStringLiteral("Предосмотр: %1").arg(document->windowTitle()));
        connect(document, &QObject::destroyed, this, [this] { print_->setEnabled(false); });
    }
    showInHost(host_);
    view_->setPages(std::move(pages));
    view_->firstPage();
    print_->setEnabled(canPrint());
}

void TPreviewForm::applyZoomText(const QString &text)
{
    const richtext::ZoomRequest zoom = richtext::parseZoomText(text);
    if (zoom.mode == richtext::ZoomMode::PageWidth) {
        view_->fitPageWidth();
    } else if (zoom.mode == richtext::ZoomMode::FullPage) {
        view_->fitFullPage();
    } else if (!zoom.inRange()) {
        host_.messenger().ErrorBox(zoomBox_,
                                   QStringLiteral("Пожалуйста введите число от 10 до 500"));
    } else {
        view_->setZoomPercent(zoom.percent);
    }
    zoomChanged(view_->zoomPercent());
}

void TPreviewForm::zoomChanged(int percent)
{
    zoomBox_->setEditText(QStringLiteral("%1%").arg(percent));
}

void TPreviewForm::pageChanged()
{
    pageLabel_->setText(view_->pageText());
    // Only the ways that lead somewhere: a single page has none.
    const bool back = view_->canGoBack();
    const bool forward = view_->canGoForward();
    first_->setEnabled(back);
    previous_->setEnabled(back);
    next_->setEnabled(forward);
    last_->setEnabled(forward);
    print_->setEnabled(canPrint());
}

QString TPreviewForm::pageText() const
{
    return pageLabel_->text();
}

bool TPreviewForm::canPrint() const
{
    return document_ != nullptr;
}

bool TPreviewForm::print()
{
    if (!document_) {
        print_->setEnabled(false);
        return false;
    }
    return document_->print();
}

} // namespace reports
