#include "app/extras/about_box.h"

#include "app/extras/update_check.h"
#include "platform/desktop_open.h"

#include <QBoxLayout>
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

QString greenLink(const QString &href, const QString &text, const QString &hint)
{
    return QStringLiteral("<a href=\"%1\" title=\"%2\" style=\"color:green\">%3</a>")
        .arg(href.toHtmlEscaped(), hint.toHtmlEscaped(), text.toHtmlEscaped());
}

} // namespace

const QString FormAbout::kSiteAddress = QStringLiteral("https://www.example.org/mardian/");
const QString FormAbout::kMailAddress = QStringLiteral("mailto:mardian@example.org");

MachineFacts MachineFacts::current()
{
    return {platform::ComputerName(), platform::UserName(), platform::ReadMemoryStatus()};
}

QString MemoryText(const std::optional<platform::MemoryStatus> &memory)
{
    if (!memory)
        return QStringLiteral("нет данных");
    return QString::asprintf("%0.0f Mb", double(memory->totalPhysical) / kMegabyte) +
           QStringLiteral(" Свободно: ") +
           QString::asprintf("%0.3f Mb", double(memory->availablePhysical) / kMegabyte);
}

QString AboutHtml(const MachineFacts &facts)
{
    QString html;
    html += QStringLiteral("<p align=\"center\" style=\"font-size:14pt\">%1</p>")
                .arg(keyword(QStringLiteral("Мардиан версия ") + kProgramVersion));
    html += QStringLiteral("<p align=\"center\">Расчет зарплаты и кадровый учет<br/>"
                           "© Талвек, 2003–2024<br/>"
                           "Авторы: группа разработчиков «Талвек»<br/>"
                           "Телефон: +7 (000) 000-00-00<br/>%1<br/>%2</p>")
                .arg(greenLink(FormAbout::kSiteAddress, QStringLiteral("Сайт программы"),
                               QStringLiteral("Зайти на сайт разработчика")),
                     greenLink(FormAbout::kMailAddress, QStringLiteral("Написать письмо"),
                               QStringLiteral("Написать автору")));
    html += QStringLiteral("<p align=\"left\">%1%2<br/>%3%4<br/>%5%6</p>")
                .arg(caption(QStringLiteral("Компьютер: ")), keyword(facts.computer),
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

void FormAbout::followLink(const QUrl &link)
{
    const QString target = link.toString();
    if (target == kSiteAddress || target == kMailAddress)
        platform::OpenWithDesktop(target);
    else
        close();
}

} // namespace app
