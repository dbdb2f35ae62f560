#include "app/extras/about_box.h"

#include "app/extras/update_check.h"

#include <QBoxLayout>
#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>

namespace app {

namespace {

constexpr double kMegabyte = 1024.0 * 1024.0;

QString keyword(const QString &text)
{
    return QStringLiteral("<span style=\"font-family:Arial;font-weight:bold;color:maroon\">%1"
                          "</span>")
        .arg(text.toHtmlEscaped());
}

QString caption(const QString &text)
{
    return QStringLiteral("<i style=\"color:purple\">%1</i>").arg(text.toHtmlEscaped());
}

} // namespace

const QString FormAbout::kSiteAddress = QStringLiteral("https://www.example.org/mardian/");

MachineFacts MachineFacts::current(const QString &baseFolder)
{
    return {platform::ComputerName(), platform::UserName(), platform::ReadMemoryStatus(),
            baseFolder};
}

QString MemoryText(const std::optional<platform::MemoryStatus> &memory)
{
    if (!memory)
        return QStringLiteral("нет данных");
    return QString::asprintf("%0.0f", double(memory->totalPhysical) / kMegabyte) +
           QStringLiteral(" МБ Свободно: ") +
           QString::asprintf("%0.3f", double(memory->availablePhysical) / kMegabyte) +
           QStringLiteral(" МБ");
}

QString AboutHtml(const MachineFacts &facts)
{
    QString html;
    html += QStringLiteral("<p align=\"center\" style=\"font-size:14pt\">%1</p>")
                .arg(keyword(QStringLiteral("Мардиан версия ") + kProgramVersion));
    html += QStringLiteral("<p align=\"center\">Расчет зарплаты и кадровый учет</p>");
    html +=
        QStringLiteral("<p align=\"left\">%1%2<br/>%3%4<br/>%5%6<br/>%7%8</p>")
            .arg(caption(QStringLiteral("Информационная база: ")),
                 keyword(facts.baseFolder.isEmpty() ? QStringLiteral("не выбрана")
                                                    : QDir::toNativeSeparators(facts.baseFolder)),
                 caption(QStringLiteral("Компьютер: ")), keyword(facts.computer),
                 caption(QStringLiteral("Пользователь: ")), keyword(facts.user),
                 caption(QStringLiteral("Память: ")), keyword(MemoryText(facts.memory)));
    return html;
}

FormAbout::FormAbout(QWidget *parent, MachineFacts facts)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), rvInfo_(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("О программе"));
    setAttribute(Qt::WA_DeleteOnClose);
    rvInfo_->setObjectName(QStringLiteral("rvInfo"));
    rvInfo_->setOpenLinks(false);
    rvInfo_->setFrameShape(QFrame::NoFrame);
    // The view takes the window's colour.
    QPalette pal = rvInfo_->palette();
    pal.setColor(QPalette::Base, palette().color(QPalette::Window));
    rvInfo_->setPalette(pal);
    rvInfo_->document()->setDocumentMargin(10);
    rvInfo_->setHtml(AboutHtml(facts));

    auto *closeButton = new QPushButton(QStringLiteral("Закрыть"), this);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto *box = new QVBoxLayout(this);
    box->addWidget(rvInfo_, 1);
    box->addLayout(buttons);
    connect(rvInfo_, &QTextBrowser::anchorClicked, this, &FormAbout::followLink);
    growToFit();
}

void FormAbout::growToFit()
{
    // Wide enough for the longest line, tall enough for every line: no scroll bars.
    QTextDocument *doc = rvInfo_->document();
    doc->setTextWidth(-1);
    const int width = qBound(360, int(doc->idealWidth()) + 24, 900);
    doc->setTextWidth(width);
    const int height = int(doc->size().height()) + 8;
    rvInfo_->setMinimumSize(width, height);
    adjustSize();
}

void FormAbout::Execute()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
}

void FormAbout::followLink(const QUrl &)
{
    close();
}

} // namespace app
