#include "app/extras/quick_start_steps.h"

#include <algorithm>

namespace app {

namespace {

GuideStep step(QString title, QString caption, QString command, QStringList lines,
               QString helpTopic, QString warning = {})
{
    GuideStep s;
    s.title = std::move(title);
    s.commandCaption = std::move(caption);
    s.command = std::move(command);
    s.lines = std::move(lines);
    s.helpTopic = std::move(helpTopic);
    s.warning = std::move(warning);
    return s;
}

std::vector<GuideStep> makeSteps()
{
    std::vector<GuideStep> steps;
    steps.push_back(step(
        QStringLiteral(" - Установить расчетную дату"), QStringLiteral("Сервис - Расчетный период"),
        QStringLiteral("RasPerItemClick"),
        {QStringLiteral("Укажите месяц и год, за которые будет начисляться зарплата."),
         QStringLiteral("Расчетный месяц виден в заголовке главного окна и в строке состояния.")},
        QStringLiteral("zardate.htm")));
    steps.push_back(step(
        QStringLiteral(" - Занести параметры организации"),
        QStringLiteral("Справочники - Параметры организации"),
        QStringLiteral("ActionParmOrgExecute"),
        {QStringLiteral("Заполните краткое и полное наименование организации, банк и расчетный "
                        "счет."),
         QStringLiteral("Параметры хранятся отдельно для каждого расчетного месяца.")},
        QStringLiteral("zarparm.htm")));
    steps.push_back(step(
        QStringLiteral(" - Справочник видов оплат"), QStringLiteral("Справочники - Виды оплат"),
        QStringLiteral("SprVopExecute"),
        {QStringLiteral("Просмотрите начисления и удержания, которые поставляются с программой."),
         QStringLiteral("Добавьте недостающие виды оплат и проверьте их признаки.")},
        QStringLiteral("zarsprvop.htm"),
        QStringLiteral("Править признаки нужно очень аккуратно!")));
    steps.push_back(step(
        QStringLiteral(" - Заполните список подразделений "),
        QStringLiteral("Справочники - Основные - Подразделения"), QStringLiteral("ItemNcClick"),
        {QStringLiteral("Введите коды и названия всех подразделений организации."),
         QStringLiteral("Код подразделения указывается затем в карточке сотрудника.")},
        QStringLiteral("zarsprnc.htm")));
    GuideStep employees =
        step(QStringLiteral(" - Заполнить список сотрудников "),
             QStringLiteral("Справочники - Сотрудники"), QStringLiteral("SprRabExecute"),
             {QStringLiteral("Введите каждого сотрудника: табельный номер, фамилию, имя, отчество, "
                             "подразделение и должность."),
              QStringLiteral("Состав полей карточки сотрудника настраивается в разделе %1.")},
             QStringLiteral("zarsprsr.htm"));
    employees.secondLinkCaption = QStringLiteral("Сервис - Администрирование");
    employees.secondLinkTopic = QStringLiteral("zaradmin.htm");
    steps.push_back(employees);
    steps.push_back(step(
        QStringLiteral(" - Заполнить архив сотрудников помесячно"),
        QStringLiteral("Документы - Ввод данных с начала года"), QStringLiteral("AddArcItemClick"),
        {QStringLiteral("Для каждого сотрудника введите начисления за месяцы с начала года."),
         QStringLiteral("Эти данные нужны для расчета налогов и среднего заработка.")},
        QStringLiteral("zararcadd.htm"),
        QStringLiteral("Это необходимо только в том случае, если вы начинаете расчет не с начала "
                       "года!!! Иначе этот шаг можно пропустить.")));
    steps.push_back(
        step(QStringLiteral(" - Заполнить рабочий календарь(и) "),
             QStringLiteral("Справочники - Рабочие календари"), QStringLiteral("DiaryExecute"),
             {QStringLiteral("Отметьте рабочие и выходные дни и число рабочих часов каждого дня."),
              QStringLiteral("Для каждого режима работы заведите свой календарь.")},
             QStringLiteral("zardiary.htm")));
    steps.push_back(step(
        QStringLiteral(" - Заполнить табельные данные "),
        QStringLiteral("Документы - Табельные данные"), QStringLiteral("ActionTabExecute"),
        {QStringLiteral("Введите отработанные дни и часы каждого сотрудника за расчетный месяц."),
         QStringLiteral("Отпуска, больничные и командировки отмечаются своими видами оплат.")},
        QStringLiteral("zartab.htm")));
    steps.push_back(
        step(QStringLiteral(" - Выполнить расчет зарплаты "),
             QStringLiteral("Документы - Ввод начислений и удержаний"),
             QStringLiteral("ActionHandExecute"),
             {QStringLiteral("Введите разовые начисления и удержания, которые не рассчитываются "
                             "сами."),
              QStringLiteral("Рассчитайте зарплату всех сотрудников: <b>Расчет - Табель</b>.")},
             QStringLiteral("zarrastab.htm")));
    steps.push_back(
        step(QStringLiteral(" - Печать расчетных листков "),
             QStringLiteral("Сервис - Редактор отчетов"), QStringLiteral("EditOtItemClick"),
             {QStringLiteral("При необходимости измените форму расчетного листка."),
              QStringLiteral("Напечатайте листки: <b>Отчеты - Расчетная ведомость - Расчетный "
                             "листок.</b>")},
             QStringLiteral("zarotkvi.htm")));
    steps.push_back(step(QStringLiteral(" - Печать отчетов по налогам"), QString(), QString(),
                         {QStringLiteral("Отчеты по налогам собраны в меню <b>Отчеты</b>:"),
                          QStringLiteral("- сводная ведомость начислений и удержаний;"),
                          QStringLiteral("- налоговые карточки сотрудников;"),
                          QStringLiteral("- справки о доходах сотрудников;"),
                          QStringLiteral("- расчеты по страховым взносам.")},
                         QString()));
    steps.push_back(step(
        QStringLiteral(" -  Завершение расчетного месяца"),
        QStringLiteral("Сервис - Завершить месяц"), QStringLiteral("EndItemClick"),
        {QStringLiteral("Перед завершением убедитесь, что расчет выполнен и отчеты напечатаны."),
         QStringLiteral("Вернуться к прошлому месяцу можно через <b>Сервис - Расчетный период - "
                        "Изменение.</b>")},
        QStringLiteral("zarendmonth.htm")));
    return steps;
}

const QString kFont = QStringLiteral("font-family:Arial;");

QString link(const QString &href, const QString &caption)
{
    return QStringLiteral("<a href=\"%1\" style=\"color:green;text-decoration:none\">%2</a>")
        .arg(href.toHtmlEscaped(), caption.toHtmlEscaped());
}

QString line(const QString &html)
{
    return QStringLiteral("<p style=\"%1font-size:10pt;white-space:pre-wrap\">%2</p>")
        .arg(kFont, html);
}

} // namespace

const std::vector<GuideStep> &GuideSteps()
{
    static const std::vector<GuideStep> steps = makeSteps();
    return steps;
}

void GuideStepModel::next()
{
    go(current_ + 1);
}

void GuideStepModel::previous()
{
    go(current_ - 1);
}

void GuideStepModel::go(int n)
{
    current_ = std::clamp(n, 1, kLastStep);
}

QString CommandLinkHref(const QString &command)
{
    return QStringLiteral("cmd:") + command;
}

QString HelpLinkHref(const QString &topic)
{
    return QStringLiteral("help:") + topic;
}

QString GuideStepHtml(int n, const std::function<bool(const QString &)> &commandAvailable)
{
    n = std::clamp(n, 1, GuideStepModel::kLastStep);
    const GuideStep &s = GuideSteps()[size_t(n - 1)];
    QString html =
        QStringLiteral(
            "<p style=\"%1font-size:12pt;font-weight:bold;color:blue;white-space:pre-wrap\">"
            "Шаг %2%3</p><hr/><p> </p>")
            .arg(kFont)
            .arg(n)
            .arg(s.title.toHtmlEscaped());
    int number = 1;
    if (!s.commandCaption.isEmpty()) {
        const bool available = commandAvailable && commandAvailable(s.command);
        const QString command = available ? link(CommandLinkHref(s.command), s.commandCaption)
                                          : QStringLiteral("<span style=\"color:gray\">%1</span>")
                                                .arg(s.commandCaption.toHtmlEscaped());
        html += line(QStringLiteral("     %1. Запустить ").arg(number++) + command);
    }
    for (QString text : s.lines) {
        if (text.contains(QLatin1String("%1")))
            text = text.arg(link(HelpLinkHref(s.secondLinkTopic), s.secondLinkCaption));
        // Steps without a command list their items under one numbered line.
        const bool item = text.startsWith(QLatin1Char('-'));
        html += line(item ? QStringLiteral("          ") + text
                          : QStringLiteral("     %1. ").arg(number++) + text);
    }
    if (!s.warning.isEmpty())
        html += QStringLiteral("<p style=\"%1font-size:10pt;font-weight:bold;color:navy\">%2</p>")
                    .arg(kFont, s.warning.toHtmlEscaped());
    html += QStringLiteral("<p align=\"right\" style=\"%1font-size:10pt\">%2</p>")
                .arg(kFont, link(HelpLinkHref(s.helpTopic), QStringLiteral("Подробнее...")));
    return html;
}

} // namespace app
