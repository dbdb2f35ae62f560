// Pictures of the form designer on a base folder (the demo base made by `mkbase --demo`): the
// employee form on the page "Форма" with two controls selected, the properties window of the
// button "Записать" with a script, and the field list. Run under an X server; not a test.
//   lists_designer_screenshots <base folder> <picture folder>
#include "lists/designer/designer_page.h"
#include "lists/designer/field_list_window.h"
#include "lists/designer/properties_window.h"
#include "lists/objects/object_window.h"

#include "data/data_module.h"
#include "fake_window_host.h"
#include "gui/editors/code_editor.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>

namespace {

void settle()
{
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(out);
    xbase::Environment env;
    gui::FakeWindowHost host;
    data::TDMform dm(env, host.messages, QString::fromLocal8Bit(argv[1]));
    dm.SetBaseFolder(QString::fromLocal8Bit(argv[1]));
    host.dm = &dm;
    host.folder = QString::fromLocal8Bit(argv[1]);
    lists::EditorArguments a;
    a.kind = QStringLiteral("SR");
    lists::ObjectWindow *w = lists::ObjectWindow::Execute(host, a);
    if (!w)
        return 1;
    w->resize(1000, 720);
    w->showPage(QStringLiteral("Форма"));
    lists::DesignerPage *page = w->designer();
    lists::FormDesigner &d = page->designer();
    // The label beside the surname, and the surname's edit.
    for (const lists::DesignControl &c : page->model().controls)
        if (c.kind == lists::ControlKind::Label && c.caption == QStringLiteral("Фамилия"))
            d.SelectControl(c.name);
    d.shift = true;
    d.SelectControl(QStringLiteral("FAM"));
    d.shift = false;
    page->surface()->syncGeometry();
    settle();
    w->grab().save(out + QStringLiteral("/designer_selection.png"));

    d.Detach();
    d.SelectControl(QStringLiteral("BITBTN1"));
    page->BitBtnSvClick();
    lists::PropertiesWindow *p = page->propertiesWindow();
    p->script()->setCode(QStringLiteral("Отметка = 1\r\nСообщить(\"Записано\")"));
    p->setCurrentPage(QStringLiteral("Действие"));
    settle();
    p->grab().save(out + QStringLiteral("/designer_properties_button.png"));
    d.Detach();
    d.SelectControl(QStringLiteral("FAM"));
    page->BitBtnSvClick();
    p->setCurrentPage(QStringLiteral("Тип"));
    settle();
    p->grab().save(out + QStringLiteral("/designer_properties_field.png"));
    p->close();

    page->btnFieldsClick();
    page->fieldList()->list()->setCurrentRow(0);
    settle();
    page->fieldList()->grab().save(out + QStringLiteral("/designer_field_list.png"));
    for (const common::MessageRequest &m : host.messages.messages)
        qWarning("%s", qPrintable(m.text));
    delete w;
    dm.CloseAllFiles();
    return 0;
}
